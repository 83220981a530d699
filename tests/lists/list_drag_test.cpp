// Rows dragged with the mouse: to another place in their table (a move; Ctrl a copy), into
// another table of their kind (a copy), refused where another kind's rows would go or
// nothing would change; each drop one Undo step, and a row being typed in kept first.
#include "tests/lists/list_fixture.h"

#include <QMimeData>
#include <algorithm>
#include <memory>

#include "platform/container/container_widget.h"
#include "platform/pmdrag.h"
#include "platform/system/drag_impl.h"
#include "platform/window/window_impl.h"
#include "tests/drop_support.h"

namespace {

using namespace listtest;

// Each row has its own name and its own day in January 1990, so a row in the wrong place shows in
// the names and in the stored bytes alike. Only Ann has more cells filled, which lets a copy be
// checked for carrying the whole row.
std::string threeRows()
{
    return addressRow({"Ann", "212", "555-0100", "", "", ""}, date(1, 1, 1990)) +
           addressRow({"Bo", "", "", "", "", ""}, date(2, 1, 1990)) + addressRow({"Cy", "", "", "", "", ""}, date(3, 1, 1990));
}

// Gives an item's text as a person would see it on opening the menu. The menu belongs to the
// frame, the view's parent, so it is looked up there and not under the view itself.
std::string menuText(HWND view, USHORT id)
{
    HWND menu = WinWindowFromID(WinQueryWindow(view, QW_PARENT), FID_MENU);
    // A window gets WM_INITMENU when its menu is about to open; sent before the query, it gives
    // the view its chance to bring the item texts up to date.
    WinSendMsg(view, WM_INITMENU, MPFROMSHORT(ADDR_CMD_EDIT), MPFROMHWND(menu));
    char buffer[128] = {};
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof buffer), MPFROMP(buffer));
    return buffer;
}

class RowDragTest : public ListTest {
protected:
    // The cast gives null for a window that is no container, and rowPoint uses the result
    // unchecked: pass container windows only.
    static pm::ContainerWidget* widget(HWND cnr) { return dynamic_cast<pm::ContainerWidget*>(pm::widgetOf(cnr)); }

    // A point on the row in the left pane, fraction of the way down it, in the container's
    // lower-left coordinates; the row none: below the last row.
    static POINTL rowPoint(HWND cnr, PRECORDCORE row, double fraction)
    {
        pm::ContainerWidget* w = widget(cnr);
        auto* pane = w->leftPane();
        QPoint p;
        if (row) {
            // The row's rectangle is in the coordinates of the pane's viewport, so the point is
            // built there and mapped to the whole widget further down.
            const QRect r = pane->visualRect(w->model()->indexOf(pm::RecordStore::nodeOf(row)));
            p = QPoint(r.left() + 8, r.top() + static_cast<int>(fraction * r.height()));
        } else {
            // Four pixels above the lower edge lies below the last row only while the rows do not
            // fill the pane, as with the few rows used here.
            p = QPoint(8, pane->viewport()->height() - 4);
        }
        p = pane->viewport()->mapTo(w, p);
        // Qt counts y down from the top, the container's points count up from the bottom: in a
        // widget 200 high, y 30 becomes 200 - 1 - 30 = 169.
        return POINTL{p.x(), w->height() - 1 - p.y()};
    }

    // Takes the row by its middle and lets it go at the given fraction of the target row. Both
    // points are worked out before the drag, while the rows still stand where the caller saw them.
    // The result is the DO_ code of what was done, DO_NONE for a refused drop.
    static USHORT dragRow(HWND from, PRECORDCORE row, HWND to, PRECORDCORE target, double fraction,
                          ULONG keys = pmtest::KC_NONE)
    {
        const POINTL a = rowPoint(from, row, 0.5);
        const POINTL b = rowPoint(to, target, fraction);
        const USHORT done = pmtest::drag(from, a.x, a.y, to, b.x, b.y, keys);
        // What the drop left in the event queue runs before the caller looks at the rows.
        pmtest::processEvents();
        return done;
    }

    // The cast from the record core to the address record relies on the core being the first thing
    // in it.
    static std::vector<std::string> names(HWND cnr)
    {
        std::vector<std::string> out;
        for (PRECORDCORE r : rows(cnr))
            out.push_back(reinterpret_cast<AddressRecord*>(r)->nameText);
        return out;
    }

    // The node's bytes are read only after the view's rows are stored into it, so two results can
    // be compared to see whether the table changed.
    std::string stored(HWND view, NodeRecord* node)
    {
        store(view);
        return contentOf(node);
    }
};

// Within one table: each place, moved or copied, undone and redone through the saved bytes.
TEST_F(RowDragTest, WithinItsTableARowMovesOrWithCtrlIsCopied)
{
    struct Case {
        const char* what;
        int row;     // dragged
        int target;  // the row let go on; -1: below the last row
        double at;   // how far down that row
        ULONG keys;
        USHORT done;
        std::vector<std::string> order;
        const char* undo;  // the Undo item after it
    };
    // A drop in the upper part of a row (0.2) goes before it, in the lower part (0.8) after it. So
    // row 0 let go at 0.2 of row 1 would land where it already is, and is refused. With Ctrl the
    // same place is fine, because a copy beside the original does change the table.
    const Case cases[] = {
        {"the first after the last", 0, 2, 0.8, pmtest::KC_NONE, DO_MOVE, {"Bo", "Cy", "Ann"}, "~Undo move of Ann"},
        {"the last before the first", 2, 0, 0.2, pmtest::KC_NONE, DO_MOVE, {"Cy", "Ann", "Bo"}, "~Undo move of Cy"},
        {"below the last row", 0, -1, 0, pmtest::KC_NONE, DO_MOVE, {"Bo", "Cy", "Ann"}, "~Undo move of Ann"},
        {"with Ctrl, a copy", 0, 1, 0.8, pmtest::KC_CTRL, DO_COPY, {"Ann", "Bo", "Ann", "Cy"}, "~Undo drop of Ann"},
        {"with Ctrl onto itself", 1, 1, 0.8, pmtest::KC_CTRL, DO_COPY, {"Ann", "Bo", "Bo", "Cy"}, "~Undo drop of Bo"},
        {"after itself: nothing would change", 1, 1, 0.8, pmtest::KC_NONE, DO_NONE, {"Ann", "Bo", "Cy"}, nullptr},
        {"before the next: nothing would change", 0, 1, 0.2, pmtest::KC_NONE, DO_NONE, {"Ann", "Bo", "Cy"}, nullptr},
    };
    // Each case has its own node and view, so no order or Undo step carries over from the case
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, threeRows(), 3);
        HWND view = open(node);
        HWND cnr = cnrOf(node);
        const std::string before = stored(view, node);
        const std::vector<PRECORDCORE> r = rows(cnr);
        EXPECT_EQ(dragRow(cnr, r[c.row], cnr, c.target < 0 ? nullptr : r[c.target], c.at, c.keys), c.done);
        EXPECT_EQ(names(cnr), c.order);
        if (c.done == DO_NONE) {
            EXPECT_EQ(stored(view, node), before);
            // rfind with position 0 matches at the start alone, so whatever follows the wanted
            // text in the item does not matter.
            EXPECT_EQ(menuText(view, ADDR_CMD_UNDO).rfind("~Undo", 0), 0u);
            WinSendMsg(view, WM_CLOSE, nullptr, nullptr);
            continue;
        }
        const std::vector<PRECORDCORE> now = rows(cnr);
        // A move keeps the record itself: the pointer taken before the drag must still be in the
        // table, exactly once.
        if (c.done == DO_MOVE)
            EXPECT_EQ(std::count(now.begin(), now.end(), r[c.row]), 1) << "the same row, not a copy";
        // A moved row stays selected under its old pointer. A copy is a new record, and both copy
        // cases drop at 0.8, so it stands one after the target: Ann dropped on row 1 gives Ann,
        // Bo, Ann, Cy with the new one at 2.
        EXPECT_EQ(SelectedRow(cnr), c.done == DO_MOVE ? r[c.row] : now[static_cast<size_t>(c.target + 1)]);
        EXPECT_EQ(menuText(view, ADDR_CMD_UNDO).rfind(c.undo, 0), 0u) << menuText(view, ADDR_CMD_UNDO);
        const std::string after = stored(view, node);
        EXPECT_NE(after, before);
        EXPECT_TRUE(theDocument.documentModified);
        // Undo and Redo are compared by the stored bytes, which would also show a lost cell or
        // date that the list of names cannot.
        command(view, ADDR_CMD_UNDO);
        EXPECT_EQ(stored(view, node), before);
        command(view, ADDR_CMD_REDO);
        EXPECT_EQ(stored(view, node), after);
        WinSendMsg(view, WM_CLOSE, nullptr, nullptr);
        pmtest::processEvents();
    }
}

// Into another table: the kind's rows come as a copy, the source keeps its row; another
// kind's rows are refused and change nothing.
TEST_F(RowDragTest, IntoAnotherTableOfItsKindARowIsCopied)
{
    NodeRecord* source = makeNode(KIND_ADDRESS_BOOK, threeRows(), 3);
    NodeRecord* other = makeNode(KIND_ADDRESS_BOOK, addressRow({"Dee", "", "", "", "", ""}, date(4, 1, 1990)), 1);
    NodeRecord* tasks = makeNode(KIND_TODO_LIST, todoRow(date(1, 1, 2020), date(0, 0, 0), date(0, 0, 0), 0, "t"), 1);
    HWND sourceView = open(source);
    HWND otherView = open(other);
    HWND tasksView = open(tasks);
    const std::string sourceBytes = stored(sourceView, source);
    const std::string tasksBytes = stored(tasksView, tasks);
    HWND from = cnrOf(source);
    // The pointer serves for both drags, since the source table keeps its row each time.
    PRECORDCORE ann = rows(from)[0];

    EXPECT_EQ(dragRow(from, ann, cnrOf(other), rows(cnrOf(other))[0], 0.2), DO_COPY) << "a copy without Ctrl";
    EXPECT_EQ(names(cnrOf(other)), (std::vector<std::string>{"Ann", "Dee"}));
    EXPECT_EQ(stored(otherView, other),
              addressRow({"Ann", "212", "555-0100", "", "", ""}, date(1, 1, 1990)) + addressRow({"Dee", "", "", "", "", ""}, date(4, 1, 1990)))
        << "the row's bytes, its date too";
    EXPECT_EQ(stored(sourceView, source), sourceBytes);
    // The step is undone in the view that received the row; the source was not changed and has
    // nothing to undo.
    command(otherView, ADDR_CMD_UNDO);
    EXPECT_EQ(names(cnrOf(other)), (std::vector<std::string>{"Dee"}));

    EXPECT_EQ(dragRow(from, ann, cnrOf(tasks), rows(cnrOf(tasks))[0], 0.8), DO_NONE) << "another kind's rows";
    EXPECT_EQ(stored(tasksView, tasks), tasksBytes);
    EXPECT_EQ(stored(sourceView, source), sourceBytes);
}

// From another running copy a drag carries the row block under the format's name alone, with
// no source here: always a copy; a block that is no whole row is refused and adds nothing.
TEST_F(RowDragTest, ARowFromAnotherRunningCopyIsCopiedAndADamagedOneAddsNothing)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, threeRows(), 3);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    const std::string before = stored(view, node);
    const std::string dee = addressRow({"Dee", "", "", "", "", ""}, date(4, 1, 1990));
    // The cases share one table: the first ends with an Undo, so the second starts again from Ann,
    // Bo, Cy.
    struct Case {
        const char* what;
        std::string block;
        Qt::DropAction done;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"a whole row", dee, Qt::CopyAction, {"Ann", "Dee", "Bo", "Cy"}},
        {"a row cut short", dee.substr(0, dee.size() - 2), Qt::IgnoreAction, {"Ann", "Bo", "Cy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The block holds a pointer into the case's string, which lives on through the drop.
        const DRAGBLOCK block{formatOf(KIND_ADDRESS_BOOK), c.block.data(), static_cast<ULONG>(c.block.size())};
        std::unique_ptr<QMimeData> data(pm::dragMimeData(&block, 1, "Dee"));
        const POINTL at = rowPoint(cnr, rows(cnr)[0], 0.8);
        QWidget* w = pm::widgetOf(cnr);
        // Set to zero for each case, so that the one alarm counted below is from this drop.
        pmtest::resetAlarms();
        // SendDrop takes Qt's coordinates, so the y that rowPoint turned over is turned back here.
        EXPECT_EQ(testsupport::SendDrop(cnr, QPoint(at.x, w->height() - 1 - at.y), data.get()), c.done)
            << "a move offered, a copy done";
        EXPECT_EQ(names(cnr), c.order);
        if (c.done == Qt::IgnoreAction) {
            EXPECT_EQ(stored(view, node), before);
            EXPECT_EQ(pmtest::alarmCount(), 1);
            continue;
        }
        command(view, ADDR_CMD_UNDO);
        EXPECT_EQ(stored(view, node), before);
    }
}

// What is being typed in a cell is kept before a drop changes the rows: in the table the
// row comes from, and in another table the row is dropped into.
TEST_F(RowDragTest, ARowBeingEditedIsCommittedFirst)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, threeRows(), 3);
    NodeRecord* other = makeNode(KIND_ADDRESS_BOOK, addressRow({"Dee", "", "", "", "", ""}, date(4, 1, 1990)), 1);
    HWND view = open(node);
    HWND otherView = open(other);
    HWND cnr = cnrOf(node);
    const std::vector<PRECORDCORE> r = rows(cnr);
    select(cnr, r[1]);
    command(view, ADDR_CMD_BEGIN_EDIT);
    pmtest::typeText("Bob");
    // Without an open edit the rest would pass and prove nothing, so the test stops here if typing
    // did not start one.
    ASSERT_TRUE(node->info->viewEditing);
    EXPECT_EQ(dragRow(cnr, r[0], cnr, r[2], 0.8), DO_MOVE);
    EXPECT_FALSE(node->info->viewEditing);
    EXPECT_EQ(names(cnr), (std::vector<std::string>{"Bob", "Cy", "Ann"}));
    // The edit and the move are separate steps: one Undo puts Ann back first and leaves Bob as
    // typed.
    command(view, ADDR_CMD_UNDO);
    EXPECT_EQ(names(cnr), (std::vector<std::string>{"Ann", "Bob", "Cy"})) << "the move alone is undone";

    HWND into = cnrOf(other);
    select(into, rows(into)[0]);
    command(otherView, ADDR_CMD_BEGIN_EDIT);
    pmtest::typeText("Dee Ray");
    ASSERT_TRUE(other->info->viewEditing);
    // The row is looked up anew after the Undo, which made Ann the first row again.
    EXPECT_EQ(dragRow(cnr, rows(cnr)[0], into, nullptr, 0), DO_COPY) << "below the row, not onto its open edit";
    EXPECT_FALSE(other->info->viewEditing);
    EXPECT_EQ(names(into), (std::vector<std::string>{"Dee Ray", "Ann"}));
    command(otherView, ADDR_CMD_UNDO);
    EXPECT_EQ(names(into), (std::vector<std::string>{"Dee Ray"})) << "the drop alone is undone";
}

// Another program takes the row's cells as text.
std::string g_text;

// Stands in for a foreign window: it agrees to a copy while the row is over it, and at the drop
// takes the text instead of the row block.
MRESULT TextTargetProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The first parameter is a drag structure for the drag messages alone; for other messages the
    // pointer is not used.
    auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
    if (msg == DM_DRAGOVER)
        return MRFROM2SHORT(DOR_DROP, DO_COPY);
    if (msg == DM_DROP) {
        // The first call, without a buffer, only asks for the length. The test compares the whole
        // string, so a terminating zero counted in that length would make it fail.
        g_text.assign(DrgQueryText(info, nullptr, 0), '\0');
        DrgQueryText(info, g_text.data(), static_cast<ULONG>(g_text.size()));
        return MRFROMSHORT(DO_COPY);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(RowDragTest, ARowCarriesItsCellsAsText)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, threeRows(), 3);
    open(node);
    HWND cnr = cnrOf(node);
    WinRegisterClass(1, "RowTextTarget", TextTargetProc, 0, 0);
    HWND target = WinCreateWindow(HWND_DESKTOP, "RowTextTarget", "", WS_VISIBLE, 0, 0, 100, 100, NULLHANDLE, HWND_TOP, 2,
                                  nullptr, nullptr);
    pmtest::processEvents();
    // The text is global, so it is emptied to show that this drag filled it.
    g_text.clear();
    const POINTL a = rowPoint(cnr, rows(cnr)[0], 0.5);
    EXPECT_EQ(pmtest::drag(cnr, a.x, a.y, target, 50, 50), DO_COPY);
    // Seven cells joined by six tabs: the empty ones keep their place, and the date comes last, as
    // year, month and day.
    EXPECT_EQ(g_text, "Ann\t212\t555-0100\t\t\t\t1990-01-01");
    EXPECT_EQ(rows(cnr).size(), 3u) << "a copy: the row stays";
    WinDestroyWindow(target);
}

}  // namespace
