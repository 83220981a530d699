// Undo and Redo in the table views: every change a person makes in a view comes back out
// and goes in again, byte for byte as the node stores it; the menus name the step; the view
// counts as changed as the changes make it; and the history keeps its bounds.
#include "tests/lists/list_fixture.h"

#include <QApplication>
#include <QMenu>

#include "lists/list_history.h"

namespace {

using namespace listtest;

USHORT baseOf(ULONG kind)
{
    // The three kinds lay out their command ids alike from this base: the Edit menu is at +10,
    // Undo at +20 and Redo at +21. The tests for all kinds count on that.
    return kind == KIND_ADDRESS_BOOK ? ADDR_CMD_FILE : kind == KIND_TODO_LIST ? TODO_CMD_FILE : LIST_CMD_FILE;
}

void send(HWND view, USHORT cmd)
{
    // Does what the fixture's command() does, but as a free function, because the lambdas in
    // kCommands are outside the class and can't call its protected members.
    WinSendMsg(view, WM_COMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    pmtest::processEvents();
}

void commit(const char* text)
{
    // The typed text takes the place of the cell's old text: typing "Anna" into the cell "a"
    // leaves "Anna".
    pmtest::typeText(text);
    pmtest::pressKey(AF_VIRTUALKEY, VK_ENTER);
    pmtest::processEvents();
}

void enter(HWND view, HWND cnr)
{
    // Stands for the Enter key on the selected row, without going through the keyboard. With no
    // selection the record is null.
    NOTIFYRECORDENTER nre{cnr, TRUE, SelectedRow(cnr)};
    WinSendMsg(view, WM_CONTROL, MPFROM2SHORT(LIST_CONTAINER_ID, CN_ENTER), MPFROMP(&nre));
}

HWND menuOf(HWND view)
{
    // The view is the frame's client, and the menu bar is a sibling of it, so the way leads up to
    // the frame and down again.
    return WinWindowFromID(WinQueryWindow(view, QW_PARENT), FID_MENU);
}

bool enabled(HWND view, USHORT id)
{
    // Reads the state left by the last WM_INITMENU, so openEditMenu() has to come first after a
    // change.
    return LONGFROMMR(WinSendMsg(menuOf(view), MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED))) == 0;
}

std::string text(HWND view, USHORT id)
{
    // Zeroed, so that an item whose text is not delivered reads as empty. Texts longer than 127
    // characters would not fit.
    char buffer[128] = {};
    WinSendMsg(menuOf(view), MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof buffer), MPFROMP(buffer));
    return buffer;
}

// The Edit menu as it opens.
void openEditMenu(HWND view, ULONG kind)
{
    // The view sets the texts and the enabled state of its items when it gets this message;
    // sending it does that without showing the menu.
    WinSendMsg(view, WM_INITMENU, MPFROMSHORT(baseOf(kind) + 10), MPFROMHWND(menuOf(view)));
}

bool unstored(HWND view)
{
    return LONGFROMMR(WinSendMsg(view, UM_QUERY_VIEW_CHANGED, nullptr, nullptr)) != 0;
}

// The using declarations make these two members public, so that the free functions and lambdas of
// the command table can reach them through the fixture reference.
class UndoTest : public ListTest {
public:
    using ListTest::dialogAnswer;
    using ListTest::putClipboardRow;

    // Stores the view and answers the node's content.
    std::string stored(HWND view, NodeRecord* node)
    {
        // This has an effect beyond reading: the rows on screen become the stored ones, and the
        // view counts as unchanged from here. Tests of the changed state use unstored() and choose
        // when to store.
        store(view);
        return contentOf(node);
    }
};

// ---- Each command: done, undone, redone ----

struct CommandCase {
    const char* name;
    ULONG kind;
    std::string content;
    ULONG entries;
    int selected;  // -1: none
    // Makes the change and must leave no editor open, since the test then opens the menu and
    // stores.
    std::function<void(UndoTest&, HWND view, HWND cnr)> change;
    // The words expected after "Undo" and "Redo" in the menu.
    const char* step;
};

std::string threeAddresses()
{
    // The names stand out of order, so a sort has work to do: c, a, b becomes a, b, c. The second
    // text and the date differ too, which shows a row that was mixed up with another.
    return addressRow({"c", "1", "", "", "", ""}, date(1, 1, 1990)) + addressRow({"a", "2", "", "", "", ""}, date(2, 1, 1990)) +
           addressRow({"b", "3", "", "", "", ""}, date(3, 1, 1990));
}

std::string threeTasks()
{
    // By target date the order changes, as "early" is due a day before "late", and "none" has no
    // target. All done dates are zero, so a done mark has something to set.
    return todoRow(date(1, 1, 2000), date(0, 0, 0), date(5, 6, 2001), 0, "late") +
           todoRow(date(2, 1, 2000), date(0, 0, 0), date(0, 0, 0), 1, "none") +
           todoRow(date(3, 1, 2000), date(0, 0, 0), date(4, 6, 2001), 0, "early");
}

std::string threeItems()
{
    // The two columns sort differently: in ascending order the first gives x, y, z, the second
    // gives y, z, x. A sort by the wrong column would show.
    return str("One") + str("Two") + listRow("z", "b", date(1, 1, 2001)) + listRow("x", "c", date(2, 1, 2001)) +
           listRow("y", "a", date(3, 1, 2001));
}

void setTargetDate(UndoTest& t, HWND view, HWND)
{
    // Set before the command is sent, because the dialog runs inside that call and is answered
    // from there. Day and month stay as the dialog shows them.
    t.dialogAnswer = [](pmtest::ModalEvent& e) -> ULONG {
        WinSendDlgItemMsg(e.hwnd, EDIT_DATE_YEAR_ID, SPBM_SETCURRENTVALUE, MPFROMLONG(2030), nullptr);
        WinSendMsg(e.hwnd, WM_COMMAND, MPFROMSHORT(EDIT_DATE_CMD_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        return 0;
    };
    send(view, TODO_CMD_TARGET_DATE);
}

void editHeading(UndoTest&, HWND, HWND cnr)
{
    // The record pointer stays null from the zeroing, so the edit names a column but no row, which
    // makes it an edit of the heading.
    CNREDITDATA ed{};
    ed.cb = sizeof ed;
    ed.hwndCnr = cnr;
    ed.pFieldInfo = column(cnr, 1);
    ed.id = CID_LEFTDVWND;
    WinSendMsg(cnr, CM_OPENEDIT, MPFROMP(&ed), nullptr);
    commit("Second");
}

// Each entry runs as a test of its own on a fresh view. The contents come from functions and not
// from global strings, so they don't depend on the order in which globals are set up.
const CommandCase kCommands[] = {
    {"AddressAdd", KIND_ADDRESS_BOOK, threeAddresses(), 3, 0,
     [](UndoTest&, HWND view, HWND cnr) {
         // Adding opens an editor on the new row. Closing it with nothing typed must leave the add
         // as the one step, which the expected menu text checks.
         send(view, ADDR_CMD_ADD);
         WinSendMsg(cnr, CM_CLOSEEDIT, nullptr, nullptr);
     },
     "add of a blank row"},
    {"AddressAddWithoutSelection", KIND_ADDRESS_BOOK, threeAddresses(), 3, -1,
     [](UndoTest&, HWND view, HWND cnr) {
         send(view, ADDR_CMD_ADD);
         WinSendMsg(cnr, CM_CLOSEEDIT, nullptr, nullptr);
     },
     "add of a blank row"},
    {"AddressDeleteFirst", KIND_ADDRESS_BOOK, threeAddresses(), 3, 0,
     [](UndoTest&, HWND view, HWND) { send(view, ADDR_CMD_DELETE); }, "delete of c"},
    {"AddressDeleteMiddle", KIND_ADDRESS_BOOK, threeAddresses(), 3, 1,
     [](UndoTest&, HWND view, HWND) { send(view, ADDR_CMD_DELETE); }, "delete of a"},
    {"AddressDeleteLast", KIND_ADDRESS_BOOK, threeAddresses(), 3, 2,
     [](UndoTest&, HWND view, HWND) { send(view, ADDR_CMD_DELETE); }, "delete of b"},
    {"AddressCut", KIND_ADDRESS_BOOK, threeAddresses(), 3, 1,
     [](UndoTest&, HWND view, HWND) { send(view, ADDR_CMD_CUT); }, "cut of a"},
    {"AddressPaste", KIND_ADDRESS_BOOK, threeAddresses(), 3, 0,
     [](UndoTest& t, HWND view, HWND) {
         // The clipboard is filled by the case itself, so it doesn't rely on what an earlier test
         // copied.
         t.putClipboardRow(KIND_ADDRESS_BOOK, kAnnRow());
         send(view, ADDR_CMD_PASTE);
     },
     "paste of Ann"},
    {"AddressPasteWithoutSelection", KIND_ADDRESS_BOOK, threeAddresses(), 3, -1,
     [](UndoTest& t, HWND view, HWND) {
         t.putClipboardRow(KIND_ADDRESS_BOOK, kAnnRow());
         send(view, ADDR_CMD_PASTE);
     },
     "paste of Ann"},
    {"AddressCellEditStamps", KIND_ADDRESS_BOOK, threeAddresses(), 3, 1,
     [](UndoTest&, HWND view, HWND) {
         // The edit changes the name and stamps the row's date, and one Undo has to bring both
         // back. The step is named by the row as it reads after the edit.
         send(view, ADDR_CMD_BEGIN_EDIT);
         commit("Anna");
     },
     "edit of Anna"},
    {"AddressSort", KIND_ADDRESS_BOOK, threeAddresses(), 3, 1,
     [](UndoTest&, HWND view, HWND) { send(view, ADDR_CMD_SORT); }, "sort of 3 rows"},
    {"TodoDoneMark", KIND_TODO_LIST, threeTasks(), 3, 1, [](UndoTest&, HWND view, HWND cnr) { enter(view, cnr); },
     "done mark of none"},
    {"TodoTargetDate", KIND_TODO_LIST, threeTasks(), 3, 0, setTargetDate, "target date of late"},
    {"TodoTaskEditStampsTheEntryDate", KIND_TODO_LIST, threeTasks(), 3, 2,
     [](UndoTest&, HWND view, HWND) {
         // Task and entry date change together here, again as one step.
         send(view, TODO_CMD_TASK);
         commit("sooner");
     },
     "edit of sooner"},
    {"TodoDelete", KIND_TODO_LIST, threeTasks(), 3, 1,
     [](UndoTest&, HWND view, HWND) { send(view, TODO_CMD_DELETE); }, "delete of none"},
    {"TodoSortByTarget", KIND_TODO_LIST, threeTasks(), 3, 0,
     [](UndoTest&, HWND view, HWND) { send(view, TODO_CMD_SORT_TARGET); }, "sort of 3 rows"},
    {"ListHeading", KIND_LIST, threeItems(), 3, -1, editHeading, "heading edit of Second"},
    {"ListColumn2", KIND_LIST, threeItems(), 3, 2,
     [](UndoTest&, HWND view, HWND) {
         // The step is named by the row's first column, y, although the second one is edited. The
         // new text is longer than the old "a", so Undo and Redo must cope with texts of different
         // lengths.
         send(view, LIST_CMD_COLUMN_2);
         commit("a much longer text than before");
     },
     "edit of y"},
    {"ListAdd", KIND_LIST, threeItems(), 3, 2,
     [](UndoTest&, HWND view, HWND cnr) {
         send(view, LIST_CMD_ADD);
         WinSendMsg(cnr, CM_CLOSEEDIT, nullptr, nullptr);
     },
     "add of a blank row"},
    {"ListCut", KIND_LIST, threeItems(), 3, 0, [](UndoTest&, HWND view, HWND) { send(view, LIST_CMD_CUT); }, "cut of z"},
    {"ListSortByColumn2", KIND_LIST, threeItems(), 3, 0,
     [](UndoTest&, HWND view, HWND) { send(view, LIST_CMD_SORT_2); }, "sort of 3 rows"},
};

// The test framework finds this by the type of its argument, so it must stay in the same namespace
// as CommandCase. Without it a failure would print the object's raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class EachCommand : public UndoTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(EachCommand, UndoStoresTheBytesBeforeAndRedoTheBytesAfter)
{
    const CommandCase& c = GetParam();
    const USHORT undo = baseOf(c.kind) + 20, redo = baseOf(c.kind) + 21;
    NodeRecord* node = makeNode(c.kind, c.content, c.entries);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    if (c.selected >= 0)
        select(cnr, rows(cnr)[c.selected]);
    // Kept as a pointer: after Undo the same record must be selected, not a copy with equal texts.
    // For a delete or cut this means the removed record itself comes back.
    const PRECORDCORE selected = SelectedRow(cnr);
    setClock(20, 12, 2026);  // stamps differ from the rows' dates
    // Taken before the change through the same store as the later states, so the comparisons are
    // between bytes written in the same way.
    const std::string before = stored(view, node);

    c.change(*this, view, cnr);
    openEditMenu(view, c.kind);
    // The tilde marks the mnemonic and the tab sets off the key, so an entry with the step "delete
    // of c" must read "~Undo delete of c", a tab, then "Ctrl+Z".
    EXPECT_EQ(text(view, undo), "~Undo " + std::string(c.step) + "\tCtrl+Z");
    EXPECT_FALSE(enabled(view, redo));
    const std::string after = stored(view, node);
    // Fatal, because with equal bytes the comparisons below would hold even if Undo did nothing.
    ASSERT_NE(after, before) << "the change changed nothing";

    send(view, undo);
    EXPECT_EQ(stored(view, node), before);
    EXPECT_EQ(node->info->entries, c.entries);
    // Cases that begin without a selection are left out, so what is selected after their Undo is
    // not checked.
    if (selected)
        EXPECT_EQ(SelectedRow(cnr), selected) << "the selection is as it was";
    openEditMenu(view, c.kind);
    // The change was the one step in the history, so now Undo is off and has its bare text, while
    // the step's name has moved to Redo.
    EXPECT_FALSE(enabled(view, undo));
    EXPECT_EQ(text(view, undo), "~Undo\tCtrl+Z");
    EXPECT_EQ(text(view, redo), "~Redo " + std::string(c.step) + "\tCtrl+Y");

    send(view, redo);
    EXPECT_EQ(stored(view, node), after);
    // A second Undo shows that the step is still whole after it has gone back and forth once.
    send(view, undo);
    EXPECT_EQ(stored(view, node), before);
}

// These names become part of the test names, so an entry's name must be unique and consist of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Commands, EachCommand, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// Later steps name rows that earlier steps put in or took out: the whole chain goes back and
// forth through the same states.
TEST_F(UndoTest, AChainOfChangesUndoesAndRedoesThroughEveryState)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, threeAddresses(), 3);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    setClock(20, 12, 2026);
    // The first state is the rows as loaded. The seven changes below add one each, so the states
    // run from 0 to 7.
    std::vector<std::string> states{stored(view, node)};
    // One call must make exactly one undo step, because the loops below match one Undo or Redo to
    // one state.
    auto then = [&](const std::function<void()>& change) {
        change();
        states.push_back(stored(view, node));
    };
    then([&] {
        select(cnr, rows(cnr)[0]);
        send(view, ADDR_CMD_ADD);  // opens the new row's Name
        // Closes the editor with nothing typed, so that typing the name becomes a step of its own
        // below.
        send(view, ADDR_CMD_END_EDIT);
    });
    then([&] {
        // No selection is made here: the row just added is still the selected one.
        send(view, ADDR_CMD_BEGIN_EDIT);
        commit("d");
    });
    // The rows are now a, b, c, d, with the added one at the end.
    then([&] { send(view, ADDR_CMD_SORT); });
    then([&] {
        select(cnr, rows(cnr)[3]);  // the added row, now last
        // Copying makes no step, so it can share a change with the delete. The paste that follows
        // depends on it.
        send(view, ADDR_CMD_COPY);
        send(view, ADDR_CMD_DELETE);
    });
    then([&] {
        select(cnr, rows(cnr)[0]);
        send(view, ADDR_CMD_PASTE);
    });
    then([&] {
        select(cnr, rows(cnr)[0]);
        send(view, ADDR_CMD_CUT);
    });
    then([&] { send(view, ADDR_CMD_SORT); });

    // From state 7 down to 0, seven times. The check is fatal because once one state is wrong the
    // later ones would fail for the same reason.
    for (size_t i = states.size() - 1; i > 0; --i) {
        send(view, ADDR_CMD_UNDO);
        ASSERT_EQ(stored(view, node), states[i - 1]) << "undo back to state " << i - 1;
    }
    openEditMenu(view, KIND_ADDRESS_BOOK);
    EXPECT_FALSE(enabled(view, ADDR_CMD_UNDO));
    // The steps redone here include a paste of a row and the removal of others, so records that
    // were taken out have to be put back in.
    for (size_t i = 1; i < states.size(); ++i) {
        send(view, ADDR_CMD_REDO);
        ASSERT_EQ(stored(view, node), states[i]) << "redo to state " << i;
    }
    openEditMenu(view, KIND_ADDRESS_BOOK);
    EXPECT_FALSE(enabled(view, ADDR_CMD_REDO));

    // Undone steps that a new change replaces go with what they held (the pasted row).
    send(view, ADDR_CMD_UNDO);
    // The three undone steps are the last sort, the cut and the paste, which leaves a, b, c. Row 0
    // is then a, whose delete is the step named below.
    send(view, ADDR_CMD_UNDO);
    send(view, ADDR_CMD_UNDO);
    select(cnr, rows(cnr)[0]);
    send(view, ADDR_CMD_DELETE);
    openEditMenu(view, KIND_ADDRESS_BOOK);
    // The new delete takes the place of the three undone steps, so nothing is left to redo.
    EXPECT_FALSE(enabled(view, ADDR_CMD_REDO));
    EXPECT_EQ(text(view, ADDR_CMD_UNDO), "~Undo delete of a\tCtrl+Z");
}

// ---- Several rows as one step ----

TEST_F(UndoTest, RowsInsertedTogetherAreOneStepAndABrokenBlockInsertsNone)
{
    NodeRecord* node = makeNode(KIND_LIST, threeItems(), 3);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    select(cnr, rows(cnr)[0]);
    const std::string before = stored(view, node);
    const std::string block = listRow("p", "1", date(1, 2, 2003)) + listRow("q", "2", date(2, 2, 2003)) +
                              listRow("r", "3", date(3, 2, 2003));
    auto insert = [&](const std::string& bytes, ULONG count) {
        // The last argument is the word the step is named by; with three rows it reads "import of
        // 3 rows".
        return InsertListRows(view, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), count, "import");
    };

    // Cutting three bytes leaves the third row one byte of its four-byte date. The first two rows
    // are whole, yet they must not go in.
    EXPECT_EQ(insert(block.substr(0, block.size() - 3), 3), RowRead::Damaged);
    EXPECT_EQ(stored(view, node), before) << "all or nothing";
    EXPECT_FALSE(node->info->viewChanged);

    ASSERT_EQ(insert(block, 3), RowRead::Ok);
    EXPECT_TRUE(node->info->viewChanged);
    // The rows go in below the selected one, z, which stays selected.
    EXPECT_EQ(SelectedRow(cnr), rows(cnr)[0]) << "the selection stays";
    const std::string after = stored(view, node);
    EXPECT_EQ(after, str("One") + str("Two") + listRow("z", "b", date(1, 1, 2001)) + block +
                         listRow("x", "c", date(2, 1, 2001)) + listRow("y", "a", date(3, 1, 2001)));
    openEditMenu(view, KIND_LIST);
    EXPECT_EQ(text(view, LIST_CMD_UNDO), "~Undo import of 3 rows\tCtrl+Z");
    send(view, LIST_CMD_UNDO);
    EXPECT_EQ(stored(view, node), before);
    send(view, LIST_CMD_REDO);
    EXPECT_EQ(stored(view, node), after);
    // The main frame is no table view. The call must answer with an error and not touch the null
    // bytes.
    EXPECT_EQ(InsertListRows(mainFrame, nullptr, 0, 1, "import"), RowRead::Damaged) << "no table view";
}

// A sync's change of many rows: kept, edited, removed and new rows as one step, the records
// (and so their ids) the same through Undo and Redo; a row that does not decode changes nothing.
TEST_F(UndoTest, ManyRowsRewrittenAtOnceAreOneStepThatKeepsTheRecords)
{
    NodeRecord* node = makeNode(KIND_TODO_LIST, threeTasks(), 3);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    const std::string before = stored(view, node);
    // These pointers are compared again after Undo, to show that the records themselves return and
    // not rows with equal contents.
    const std::vector<PRECORDCORE> was = rows(cnr);
    std::vector<uint64_t> ids;
    for (PRECORDCORE r : was)
        ids.push_back(ListRowId(r));
    const std::string edited = todoRow(date(2, 1, 2000), date(9, 9, 2009), date(0, 0, 0), 1, "none, done");
    const std::string added = todoRow(date(4, 1, 2000), date(0, 0, 0), date(0, 0, 0), 0, "new");
    // The pointer is good for as long as the string lives, which is why the rows are kept in named
    // variables.
    auto bytes = [](const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); };

    // Two bytes short: the closing zero and the "w" of "new" are gone, so the task text has no
    // end.
    const std::string broken = added.substr(0, added.size() - 2);
    // In the list a record without bytes stays as it is, a record with bytes takes them as its new
    // content, and a null record with bytes is a new row. A row not named is removed. The good
    // first entry must have no effect when the second fails.
    EXPECT_FALSE(RewriteListRows(view, {{was[2], nullptr, 0}, {nullptr, bytes(broken), broken.size()}}, "sync of 2 rows", nullptr));
    EXPECT_EQ(stored(view, node), before) << "all or nothing";

    // The last row first, the middle one edited, the first gone, a new one at the end.
    std::vector<PRECORDCORE> placed;
    ASSERT_TRUE(RewriteListRows(view, {{was[2], nullptr, 0}, {was[1], bytes(edited), edited.size()}, {nullptr, bytes(added), added.size()}},
                                "sync of 3 rows", &placed));
    // The test marks the view as changed itself, before it stores the rows.
    MarkViewChanged(node->info);
    ASSERT_EQ(placed.size(), 3u);
    // The returned records are in the order of the list passed in, and that is also the new
    // display order.
    EXPECT_EQ(rows(cnr), placed);
    EXPECT_EQ(placed[1], was[1]) << "an edited row is the same record";
    EXPECT_EQ(ListRowId(placed[1]), ids[1]);
    const std::string after = stored(view, node);
    EXPECT_EQ(after, todoRow(date(3, 1, 2000), date(0, 0, 0), date(4, 6, 2001), 0, "early") + edited + added);
    openEditMenu(view, KIND_TODO_LIST);
    EXPECT_EQ(text(view, TODO_CMD_UNDO), "~Undo sync of 3 rows\tCtrl+Z");

    send(view, TODO_CMD_UNDO);
    EXPECT_EQ(stored(view, node), before);
    // Same records in the same order, including the first, which had been taken out, and without
    // the new one.
    EXPECT_EQ(rows(cnr), was);
    for (size_t i = 0; i < was.size(); ++i)
        EXPECT_EQ(ListRowId(was[i]), ids[i]);
    send(view, TODO_CMD_REDO);
    EXPECT_EQ(stored(view, node), after);
    // After Redo the first row is out of the container again, but its record must live on, because
    // another Undo would have to put it back with the same id.
    EXPECT_TRUE(ListRowIdLive(ids[0])) << "the row taken out is held by the step";
}

// ---- Menus and keys ----

TEST_F(UndoTest, EditMenusBeginWithUndoAndRedoAndTheKeysWork)
{
    const std::pair<ULONG, std::string> kinds[] = {
        {KIND_ADDRESS_BOOK, threeAddresses()}, {KIND_TODO_LIST, threeTasks()}, {KIND_LIST, threeItems()}};
    for (const auto& [kind, content] : kinds) {
        const USHORT base = baseOf(kind);
        NodeRecord* node = makeNode(kind, content, 3);
        HWND view = open(node);
        HWND cnr = cnrOf(node);
        QMenu* edit = nullptr;
        // Looks through the widgets of the whole program for the menu with this id, as the
        // toolkit's menu is needed to see the order of its items.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->property("pmMenuId").toInt() == base + 10)
                edit = m;
        ASSERT_NE(edit, nullptr);
        // Fatal, because the next lines index the first three items.
        ASSERT_GE(edit->actions().size(), 3);
        EXPECT_EQ(edit->actions()[0]->property("pmMenuId").toInt(), base + 20);
        EXPECT_EQ(edit->actions()[1]->property("pmMenuId").toInt(), base + 21);
        EXPECT_TRUE(edit->actions()[2]->isSeparator());
        openEditMenu(view, kind);
        EXPECT_FALSE(enabled(view, base + 20)) << kind;
        EXPECT_FALSE(enabled(view, base + 21)) << kind;
        EXPECT_EQ(text(view, base + 20), "~Undo\tCtrl+Z");
        EXPECT_EQ(text(view, base + 21), "~Redo\tCtrl+Y");

        const std::string before = stored(view, node);
        // Row 1 is selected because the keyboard command below acts on the selected row.
        select(cnr, rows(cnr)[1]);
        pmtest::pressKey(AF_CHAR | AF_CONTROL, 'd');
        pmtest::processEvents();
        const std::string after = stored(view, node);
        pmtest::pressKey(AF_CHAR | AF_CONTROL, 'z');
        pmtest::processEvents();
        EXPECT_EQ(stored(view, node), before) << kind;
        pmtest::pressKey(AF_CHAR | AF_CONTROL, 'y');
        pmtest::processEvents();
        EXPECT_EQ(stored(view, node), after) << kind;
        // The view was stored after its last change, so it closes without a question. It has to go
        // before the next kind's view is opened and gets the keys.
        WinSendMsg(view, WM_CLOSE, nullptr, nullptr);
        pmtest::processEvents();
    }
}

TEST_F(UndoTest, PopupMenuOffersUndoOnlyWithAStep)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, threeAddresses(), 3);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    const std::string before = stored(view, node);
    WinSendMsg(view, WM_CONTROL, MPFROM2SHORT(LIST_CONTAINER_ID, CN_CONTEXTMENU), MPFROMP(rows(cnr)[0]));
    // The result is not checked, since the item can't be chosen with an empty history. The row
    // count shows that nothing happened.
    pmtest::choosePopupItem(ADDR_CMD_UNDO);
    EXPECT_EQ(rows(cnr).size(), 3u) << "nothing to undo";
    // Choosing an item ends the pop-up menu, so it is asked for again before each choice.
    WinSendMsg(view, WM_CONTROL, MPFROM2SHORT(LIST_CONTAINER_ID, CN_CONTEXTMENU), MPFROMP(rows(cnr)[0]));
    ASSERT_TRUE(pmtest::choosePopupItem(ADDR_CMD_DELETE));
    WinSendMsg(view, WM_CONTROL, MPFROM2SHORT(LIST_CONTAINER_ID, CN_CONTEXTMENU), MPFROMP(rows(cnr)[0]));
    ASSERT_TRUE(pmtest::choosePopupItem(ADDR_CMD_UNDO));
    EXPECT_EQ(stored(view, node), before);
}

// What is being typed is committed first: Undo then takes the typing back.
TEST_F(UndoTest, UndoDuringAnEditTakesTheTypingBack)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, threeAddresses(), 3);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    const std::string before = stored(view, node);
    select(cnr, rows(cnr)[0]);
    send(view, ADDR_CMD_BEGIN_EDIT);
    // Enter is left out on purpose: the text is still in the editor when Undo arrives.
    pmtest::typeText("typed");
    send(view, ADDR_CMD_UNDO);
    // The command has closed the editor, and the typed text became a step that was undone at once.
    EXPECT_FALSE(node->info->viewEditing);
    EXPECT_EQ(stored(view, node), before);
}

// ---- Changed or not ----

TEST_F(UndoTest, BackAtTheStoredRowsTheViewIsUnchangedAndTheDocumentStaysModified)
{
    NodeRecord* node = makeNode(KIND_TODO_LIST, threeTasks(), 3);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    select(cnr, rows(cnr)[0]);
    send(view, TODO_CMD_DELETE);
    // Nothing is stored in this stretch, because a store would make the changed rows the new
    // reference.
    EXPECT_TRUE(unstored(view));
    send(view, TODO_CMD_UNDO);
    EXPECT_FALSE(unstored(view)) << "the rows are as loaded";
    // Undo takes back the view's changed state but not the document's, which stays set once a
    // change has been made.
    EXPECT_TRUE(theDocument.documentModified);
    send(view, TODO_CMD_REDO);
    EXPECT_TRUE(unstored(view));
    EXPECT_TRUE(theDocument.documentModified);
    // The stored rows are now those after the delete, so the meaning turns round: Undo leads away
    // from them and Redo leads back.
    store(view);
    EXPECT_FALSE(unstored(view));
    send(view, TODO_CMD_UNDO);
    EXPECT_TRUE(unstored(view)) << "the rows are not the stored ones";
    send(view, TODO_CMD_REDO);
    EXPECT_FALSE(unstored(view));

    // Closed unchanged: no question.
    send(view, TODO_CMD_UNDO);
    // Ends at the stored rows again, which is what lets the close below go through without a box.
    send(view, TODO_CMD_REDO);
    WinSendMsg(view, WM_CLOSE, nullptr, nullptr);
    pmtest::processEvents();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(node->info->viewWindow, NULLHANDLE);
}

TEST_F(UndoTest, BackAtADamagedLoadTheLoadedBytesAreKeptAgain)
{
    // Two whole rows of 24 bytes and four bytes that are no row: 52 bytes, with an entry count of
    // 2.
    const std::string damaged = kAnnRow() + kAnnRow() + "junk";
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, damaged, 2);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    ASSERT_EQ(node->info->contentKept, 1u);
    select(cnr, rows(cnr)[0]);
    send(view, ADDR_CMD_DELETE);
    // Storing a changed view writes the rows shown, so one row of 24 bytes is left and the odd
    // bytes at the end are gone.
    EXPECT_EQ(stored(view, node), kAnnRow()) << "the rows shown";
    send(view, ADDR_CMD_UNDO);
    // Undo brings back both rows but not the extra bytes: 48 bytes. The store between delete and
    // Undo replaced the content they were in.
    EXPECT_EQ(stored(view, node), kAnnRow() + kAnnRow()) << "the rows shown, since the store left the load";
    // A view opened again on the damaged bytes, changed and undone, keeps them.
    std::free(node->info->content);
    // Allocated with malloc because TearDown frees it. The view still open has nothing unstored,
    // so closing it leaves these bytes alone.
    node->info->content = static_cast<BYTE*>(std::malloc(damaged.size()));
    std::memcpy(node->info->content, damaged.data(), damaged.size());
    node->info->contentSize = static_cast<ULONG>(damaged.size());
    WinSendMsg(view, WM_CLOSE, nullptr, nullptr);
    pmtest::processEvents();
    view = open(node);
    // The reopened view has a new container, so the handle is asked for again; the old one is
    // gone.
    select(cnrOf(node), rows(cnrOf(node))[1]);
    send(view, ADDR_CMD_DELETE);
    // This time no store comes between delete and Undo, so the view is back at its load and the 52
    // bytes must survive unchanged.
    send(view, ADDR_CMD_UNDO);
    EXPECT_EQ(stored(view, node), damaged);
}

// ---- Bounds ----

TEST_F(UndoTest, TheHistoryKeepsItsLastThousandSteps)
{
    NodeRecord* node = makeNode(KIND_TODO_LIST, threeTasks(), 3);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    select(cnr, rows(cnr)[0]);
    const std::string before = stored(view, node);
    enter(view, cnr);
    // The state that must be reached at the end, once the step leading to it has dropped out.
    const std::string afterFirst = stored(view, node);
    // A thousand more toggles after the first make 1001 steps, one more than the history holds.
    for (int i = 1; i < 1001; ++i)
        enter(view, cnr);
    int undone = 0;
    for (;; ++undone) {
        // The menu is refreshed in each round, because the enabled state read below is the one set
        // when the menu last opened.
        openEditMenu(view, KIND_TODO_LIST);
        if (!enabled(view, TODO_CMD_UNDO))
            break;
        send(view, TODO_CMD_UNDO);
    }
    EXPECT_EQ(undone, 1000);
    EXPECT_EQ(stored(view, node), afterFirst) << "the first toggle left the history";
    // Makes the check above count: if the first toggle were still in the history, the undoing
    // would end at the other state.
    EXPECT_NE(afterFirst, before);
}

// A deleted row holds its strings until its step goes: the memory bound counts them. The
// view's bound is lowered here so that rows of a few pages reach it.
TEST_F(UndoTest, DeletedRowsCountTheirStringsAgainstTheMemoryBound)
{
    // With 8 KB of text per row, one deleted row fits in the 12 KB bound set below and two do not.
    const std::string note(8 * 1024, 'n');
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK,
                                threeAddresses() + addressRow({"big1", "", "", "", "", note}, date(1, 1, 2000)) +
                                    addressRow({"big2", "", "", "", "", note}, date(1, 1, 2000)),
                                5);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    ListHistory* h = ListHistoryOf(view);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->steps.maxBytes(), LIST_UNDO_BYTES);
    // Replaces the whole history, so it has to be done before the first change.
    h->steps = undo::History(LIST_UNDO_STEPS, 12 * 1024);

    select(cnr, rows(cnr)[3]);
    send(view, ADDR_CMD_DELETE);
    EXPECT_GT(h->steps.bytes(), note.size());
    // The index is the same, but the row is another: with big1 gone, big2 has moved up to it.
    select(cnr, rows(cnr)[3]);
    send(view, ADDR_CMD_DELETE);
    EXPECT_EQ(h->steps.size(), 1u) << "the first row's step made room for the second";
    send(view, ADDR_CMD_UNDO);
    openEditMenu(view, KIND_ADDRESS_BOOK);
    EXPECT_FALSE(enabled(view, ADDR_CMD_UNDO));
    // Five rows less two deleted, plus big2 brought back. The row big1 can't return, since its
    // step has gone.
    EXPECT_EQ(rows(cnr).size(), 4u);

    // A step larger than the whole bound is not kept, and the history before it goes too: it
    // would lead to a state that is no longer there.
    putClipboardRow(KIND_ADDRESS_BOOK, addressRow({"huge", "", "", "", "", note + note}, date(1, 1, 2000)));
    send(view, ADDR_CMD_PASTE);
    // The paste itself still takes place; what is lost is the way back.
    EXPECT_EQ(rows(cnr).size(), 5u);
    openEditMenu(view, KIND_ADDRESS_BOOK);
    // The undone delete of big2 could be redone until now; the paste has cleared it as well.
    EXPECT_FALSE(enabled(view, ADDR_CMD_REDO));
    EXPECT_FALSE(enabled(view, ADDR_CMD_UNDO));
    EXPECT_EQ(h->steps.bytes(), 0u);
}

}  // namespace
