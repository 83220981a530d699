// Drag and drop on the container: the press and move that ask the owner to start a drag,
// the places a drag over the views reports, how the owner's answer sets what Qt is told,
// and what the container shows of it.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <memory>
#include <string>

#include "platform/container/container_drag.h"
#include "platform/system/drag_impl.h"
#include "tests/platform/container_fixture.h"

namespace {

using namespace cnrtest;

bool columnHidden(const QAbstractItemView* v, int c)
{
    auto* t = qobject_cast<const QTableView*>(v);
    return t && t->isColumnHidden(c);  // the tree has one column
}

class CnrDrag : public CnrTest {
protected:
    // The view the records are in now: the tree, or the detail view's left pane.
    QAbstractItemView* view() const
    {
        pm::ContainerWidget* w = widget();
        return w->model()->detail() ? static_cast<QAbstractItemView*>(w->leftPane()) : w->treeView();
    }
    QRect rowOf(Person* p, QAbstractItemView* in = nullptr) const
    {
        QAbstractItemView* v = in ? in : view();
        const QModelIndex i = widget()->model()->indexOf(pm::RecordStore::nodeOf(&p->rc), 0);
        int c = 0;
        while (columnHidden(v, c))
            ++c;
        return v->visualRect(i.siblingAtColumn(c));
    }
    // A point on p's row at that fraction of its height, a little into the name.
    QPoint on(Person* p, double fraction) const
    {
        const QRect r = rowOf(p);
        return QPoint(r.left() + 6, r.top() + static_cast<int>(fraction * r.height()));
    }

    // Enters the view at pos and moves there, as Qt does at the start of a drag over it:
    // what the move was told.
    Qt::DropAction over(QPoint pos, Qt::KeyboardModifiers keys = Qt::NoModifier,
                        Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction)
    {
        QWidget* vp = view()->viewport();
        QDragEnterEvent enter(pos, allowed, data.get(), Qt::LeftButton, keys);
        QApplication::sendEvent(vp, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDragMoveEvent move(pos, allowed, data.get(), Qt::LeftButton, keys);
        QApplication::sendEvent(vp, &move);
        return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }
    Qt::DropAction dropAt(QPoint pos, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, keys);
        QApplication::sendEvent(view()->viewport(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    void leave()
    {
        QDragLeaveEvent leaving;
        QApplication::sendEvent(view()->viewport(), &leaving);
    }
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys = Qt::NoModifier,
               QAbstractItemView* in = nullptr)
    {
        QWidget* vp = (in ? in : view())->viewport();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(pos), vp->mapToGlobal(QPointF(pos)), button, buttons, keys);
        QApplication::sendEvent(vp, &e);
    }
    // A line between rows is two pels over the boundary, kept inside the view at its top.
    static int lineTop(int boundary) { return std::max(boundary - 1, 0); }
    pm::ContainerDragDrop* drag() const { return widget()->dragDrop(); }
    // Lets the container's timers run for about that long.
    static void wait(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    std::unique_ptr<QMimeData> data{pm::dragMimeData(nullptr, 0, "text")};
};

class TreeDrag : public CnrDrag {
protected:
    void SetUp() override
    {
        CnrTest::SetUp();
        makeContainer(CCS_EXTENDSEL | CCS_AUTOPOSITION, CV_TREE | CV_ICON | CA_TREELINE);
        root = person("root");
        a = person("a", root);
        a1 = person("a1", a);
        a2 = person("a2", a);
        b = person("b", root);
        c = person("c", b);  // b stays closed
        send(CM_EXPANDTREE, &root->rc);
        send(CM_EXPANDTREE, &a->rc);
        pmtest::processEvents();
        notes.clear();
    }
    Person* root = nullptr;
    Person* a = nullptr;
    Person* a1 = nullptr;
    Person* a2 = nullptr;
    Person* b = nullptr;
    Person* c = nullptr;
};

// Where the pointer is on a row says where a drop would go, and the container shows that
// place: the row framed, or a line at the record's level.
TEST_F(TreeDrag, EachPartOfARowIsAPlaceAndTheLineShowsIt)
{
    struct Case {
        const char* what;
        Person* row;
        double at;
        Person* record;
        USHORT place;
    };
    const Case cases[] = {
        {"upper edge: before", a1, 0.1, a1, CDP_BEFORE},
        {"middle: on", a1, 0.5, a1, CDP_ON},
        {"lower edge: after", a1, 0.9, a1, CDP_AFTER},
        {"lower edge of an open record: before its first child", a, 0.9, a1, CDP_BEFORE},
        {"lower edge of a closed record with children: after it", b, 0.9, b, CDP_AFTER},
        {"upper edge of the first row", root, 0.05, root, CDP_BEFORE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        notes.clear();
        const QPoint pos = on(k.row, k.at);
        EXPECT_EQ(over(pos), Qt::MoveAction);
        const auto asked = notesOf(CN_DRAGOVER);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().record, &k.record->rc);
        EXPECT_EQ(asked.back().place, k.place);
        // The point in the container's coordinates, from its lower left.
        const QPoint inCnr = view()->viewport()->mapTo(widget(), pos);
        EXPECT_EQ(asked.back().pointer.x, inCnr.x());
        EXPECT_EQ(asked.back().pointer.y, widget()->height() - 1 - inCnr.y());

        EXPECT_EQ(drag()->shownRecord(), &k.record->rc);
        EXPECT_EQ(drag()->shownPlace(), k.place);
        const QRect shown = drag()->feedbackRect(view());
        const QRect row = rowOf(k.record);
        EXPECT_EQ(shown.left(), row.left());  // at the record's level
        if (k.place == CDP_ON)
            EXPECT_EQ(shown, row);
        else
            EXPECT_EQ(shown.top(), lineTop(k.place == CDP_BEFORE ? row.top() : row.bottom() + 1));
        leave();
    }
}

TEST_F(TreeDrag, BelowTheRowsIsAfterTheLastTopRecordBelowItsOpenDescendants)
{
    const QRect last = rowOf(b);
    over(QPoint(last.left(), last.bottom() + 20));
    ASSERT_FALSE(notesOf(CN_DRAGOVER).empty());
    EXPECT_EQ(notesOf(CN_DRAGOVER).back().record, &root->rc);
    EXPECT_EQ(notesOf(CN_DRAGOVER).back().place, CDP_AFTER);
    const QRect shown = drag()->feedbackRect(view());
    EXPECT_EQ(shown.left(), rowOf(root).left());
    EXPECT_EQ(shown.top(), lineTop(last.bottom() + 1));
    // Right of the names is still the row at that height.
    notes.clear();
    over(QPoint(view()->viewport()->width() - 3, on(a2, 0.5).y()));
    ASSERT_FALSE(notesOf(CN_DRAGOVER).empty());
    EXPECT_EQ(notesOf(CN_DRAGOVER).back().record, &a2->rc);
    EXPECT_EQ(notesOf(CN_DRAGOVER).back().place, CDP_ON);
}

// The owner's answer is what Qt is told, and only a place it would take is shown.
TEST_F(TreeDrag, TheOwnersAnswerSetsTheOperationAndWhatIsShown)
{
    struct Case {
        const char* what;
        USHORT answer;
        USHORT operation;
        Qt::DropActions allowed;
        Qt::DropAction told;
    };
    const Case cases[] = {
        {"takes it as a move", DOR_DROP, DO_MOVE, Qt::CopyAction | Qt::MoveAction, Qt::MoveAction},
        {"takes it as a copy", DOR_DROP, DO_COPY, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction},
        {"not here", DOR_NODROP, DO_MOVE, Qt::CopyAction | Qt::MoveAction, Qt::IgnoreAction},
        {"never", DOR_NEVERDROP, DO_NONE, Qt::CopyAction | Qt::MoveAction, Qt::IgnoreAction},
        {"a move the source does not allow", DOR_DROP, DO_MOVE, Qt::CopyAction, Qt::IgnoreAction},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        dragAnswer = [&](USHORT, const CNRDRAGINFO&) { return MRFROM2SHORT(k.answer, k.operation); };
        EXPECT_EQ(over(on(a1, 0.5), Qt::NoModifier, k.allowed), k.told);
        EXPECT_EQ(drag()->shownRecord(), k.told == Qt::IgnoreAction ? nullptr : &a1->rc);
        leave();
        EXPECT_EQ(drag()->shownRecord(), nullptr);
    }
}

TEST_F(TreeDrag, CtrlAsksForACopy)
{
    over(on(b, 0.5), Qt::ControlModifier);
    ASSERT_FALSE(notesOf(CN_DRAGOVER).empty());
    EXPECT_EQ(notesOf(CN_DRAGOVER).back().operation, DO_COPY);
    EXPECT_EQ(dropAt(on(b, 0.5), Qt::ControlModifier), Qt::CopyAction);
}

// Every drag over the container ends in one CN_DROP or one CN_DRAGLEAVE; the drop goes to
// the place under the pointer when it is let go, and the owner's answer is what was done.
TEST_F(TreeDrag, ADropReachesTheOwnerAndARefusedOneLeaves)
{
    over(on(a2, 0.1));
    notes.clear();
    EXPECT_EQ(dropAt(on(b, 0.9)), Qt::MoveAction);
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_DRAGOVER, CN_DROP}));
    EXPECT_EQ(notes.back().record, &b->rc);
    EXPECT_EQ(notes.back().place, CDP_AFTER);
    EXPECT_EQ(drag()->shownRecord(), nullptr);

    // Taken on the way, refused where it is let go.
    dragAnswer = [&](USHORT, const CNRDRAGINFO& d) {
        return MRFROM2SHORT(d.pRecord == &b->rc ? DOR_NODROP : DOR_DROP, DO_MOVE);
    };
    over(on(a2, 0.5));
    notes.clear();
    EXPECT_EQ(dropAt(on(b, 0.5)), Qt::IgnoreAction);
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_DRAGOVER, CN_DRAGLEAVE}));

    // Taken, but the owner did nothing with it.
    dragAnswer = [](USHORT code, const CNRDRAGINFO&) {
        return code == CN_DROP ? MRFROMSHORT(DO_NONE) : MRFROM2SHORT(DOR_DROP, DO_MOVE);
    };
    over(on(a2, 0.5));
    EXPECT_EQ(dropAt(on(a2, 0.5)), Qt::IgnoreAction);
}

// The owner may change the records when it takes a drop, the target among them.
TEST_F(TreeDrag, TheOwnerRemovingTheTargetOnDropLeavesNothingShown)
{
    dragAnswer = [&](USHORT code, const CNRDRAGINFO& d) {
        if (code != CN_DROP)
            return MRFROM2SHORT(DOR_DROP, DO_MOVE);
        PRECORDCORE gone = d.pRecord;
        send(CM_REMOVERECORD, &gone, MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
        return MRFROMSHORT(DO_MOVE);
    };
    over(on(a1, 0.5));
    EXPECT_EQ(dropAt(on(a1, 0.5)), Qt::MoveAction);
    EXPECT_EQ(drag()->shownRecord(), nullptr);
    pmtest::processEvents();
    // Shown during a drag, then the record goes: nothing of it stays.
    over(on(a2, 0.5));
    PRECORDCORE gone = &a2->rc;
    send(CM_REMOVERECORD, &gone, MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
    EXPECT_EQ(drag()->shownRecord(), nullptr);
    EXPECT_TRUE(drag()->feedbackRect(view()).isEmpty());
}

// A press on a record and a move past the drag distance ask the owner to start a drag,
// once; anything less is a click, and no other press starts one.
TEST_F(TreeDrag, APressAndMoveOnARecordAsksToStartADrag)
{
    const int far = QApplication::startDragDistance() + 2;
    const QRect rowA1 = rowOf(a1);
    const QRect rowA = rowOf(a);
    struct Case {
        const char* what;
        QPoint press;
        Qt::KeyboardModifiers keys;
        int moved;
        Person* started;  // none: no drag
    };
    const Case cases[] = {
        {"past the distance", on(a1, 0.5), Qt::NoModifier, far, a1},
        {"with Ctrl held", on(b, 0.5), Qt::ControlModifier, far, b},
        {"not far enough", on(a1, 0.5), Qt::NoModifier, QApplication::startDragDistance() - 3, nullptr},
        {"from the expand box", QPoint(rowA.left() - 10, rowA.center().y()), Qt::NoModifier, far, nullptr},
        {"with the edit gesture", on(a1, 0.5), Qt::AltModifier, far, nullptr},
        {"below the records", QPoint(rowA1.left(), view()->viewport()->height() - 4), Qt::NoModifier, far, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        notes.clear();
        mouse(QEvent::MouseButtonPress, k.press, Qt::LeftButton, k.keys);
        for (int step = 1; step <= 3; ++step)
            mouse(QEvent::MouseMove, k.press + QPoint(0, k.moved * step / 3), Qt::LeftButton, k.keys);
        const auto started = notesOf(CN_INITDRAG);
        mouse(QEvent::MouseButtonRelease, k.press + QPoint(0, k.moved), Qt::NoButton, k.keys);
        if (!k.started) {
            EXPECT_TRUE(started.empty());
            continue;
        }
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].record, &k.started->rc);
        const QPoint inCnr = view()->viewport()->mapTo(widget(), k.press);
        EXPECT_EQ(started[0].pointer.x, inCnr.x());
        EXPECT_EQ(started[0].pointer.y, widget()->height() - 1 - inCnr.y());
    }
}

// Moving with the button down before the drag starts does not select the rows it crosses.
TEST_F(TreeDrag, TheMovesBeforeADragSelectNothing)
{
    const QPoint start = on(a1, 0.5);
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(start.x(), on(a2, 0.2).y()), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(start.x(), on(a2, 0.2).y()), Qt::NoButton);
    EXPECT_TRUE(a1->rc.flRecordAttr & CRA_SELECTED);
    EXPECT_FALSE(a2->rc.flRecordAttr & CRA_SELECTED);
}

// A drag resting at the bottom edge of a view with more rows than it shows scrolls it on,
// and stops where the pointer moves away from the edge.
TEST_F(TreeDrag, ADragAtTheEdgeScrollsTheView)
{
    for (int i = 0; i < 60; ++i)
        person(("p" + std::to_string(i)).c_str(), root);
    pmtest::processEvents();
    QScrollBar* bar = view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    over(QPoint(30, view()->viewport()->height() - 4));
    wait(300);
    const int scrolled = bar->value();
    EXPECT_GT(scrolled, 0);
    QDragMoveEvent away(QPoint(30, view()->viewport()->height() / 2), Qt::CopyAction | Qt::MoveAction, data.get(),
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view()->viewport(), &away);
    wait(300);
    EXPECT_EQ(bar->value(), scrolled);
    leave();
}

// A drag resting on a closed record with children opens it, so that the drop can go
// among them; one that moves on before opens nothing.
TEST_F(TreeDrag, ADragRestingOnAClosedRecordOpensIt)
{
    over(on(b, 0.5));
    wait(300);
    over(on(a2, 0.5));
    wait(700);
    EXPECT_FALSE(b->rc.flRecordAttr & CRA_EXPANDED);
    over(on(b, 0.5));
    wait(1200);
    EXPECT_TRUE(b->rc.flRecordAttr & CRA_EXPANDED);
    ASSERT_FALSE(notesOf(CN_EXPANDTREE).empty());
    EXPECT_EQ(notesOf(CN_EXPANDTREE).back().record, &b->rc);
    leave();
}

class DetailDrag : public CnrDrag {
protected:
    void SetUp() override
    {
        CnrTest::SetUp();
        makeContainer(CCS_EXTENDSEL, CV_DETAIL | CA_DETAILSVIEWTITLES);
        makeColumns(true);
        p1 = person("Anna");
        p2 = person("Beat");
        pmtest::processEvents();
        notes.clear();
    }
    Person* p1 = nullptr;
    Person* p2 = nullptr;
};

// Rows have no inside: each half is a place beside the row, and the line spans both panes.
TEST_F(DetailDrag, RowsAreBeforeOrAfterAndTheLineCrossesBothPanes)
{
    struct Case {
        Person* row;
        double at;
        Person* record;
        USHORT place;
    };
    const Case cases[] = {{p1, 0.2, p1, CDP_BEFORE}, {p1, 0.5, p1, CDP_AFTER}, {p2, 0.8, p2, CDP_AFTER}};
    for (const Case& k : cases) {
        notes.clear();
        over(on(k.row, k.at));
        ASSERT_FALSE(notesOf(CN_DRAGOVER).empty());
        EXPECT_EQ(notesOf(CN_DRAGOVER).back().record, &k.record->rc);
        EXPECT_EQ(notesOf(CN_DRAGOVER).back().place, k.place);
        for (QAbstractItemView* pane : {static_cast<QAbstractItemView*>(widget()->leftPane()),
                                static_cast<QAbstractItemView*>(widget()->rightPane())}) {
            const QRect shown = drag()->feedbackRect(pane);
            EXPECT_EQ(shown.left(), 0);
            EXPECT_EQ(shown.width(), pane->viewport()->width());
            const QRect row = rowOf(k.record, pane);
            EXPECT_EQ(shown.top(), lineTop(k.place == CDP_BEFORE ? row.top() : row.bottom() + 1));
        }
        leave();
    }
}

// Either pane starts a drag of the row pressed.
TEST_F(DetailDrag, APressAndMoveInEitherPaneAsksToStartADrag)
{
    for (QAbstractItemView* pane : {static_cast<QAbstractItemView*>(widget()->leftPane()),
                            static_cast<QAbstractItemView*>(widget()->rightPane())}) {
        notes.clear();
        const QPoint at = rowOf(p2, pane).center();
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier, pane);
        mouse(QEvent::MouseMove, at + QPoint(QApplication::startDragDistance() + 2, 0), Qt::LeftButton, Qt::NoModifier,
              pane);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::NoModifier, pane);
        ASSERT_EQ(notesOf(CN_INITDRAG).size(), 1u);
        EXPECT_EQ(notesOf(CN_INITDRAG)[0].record, &p2->rc);
    }
}

TEST_F(DetailDrag, AnEmptyContainerReportsNoRecord)
{
    PRECORDCORE all[] = {&p1->rc, &p2->rc};
    send(CM_REMOVERECORD, all, MPFROM2SHORT(2, CMA_FREE | CMA_INVALIDATE));
    over(QPoint(20, 20));
    ASSERT_FALSE(notesOf(CN_DRAGOVER).empty());
    EXPECT_EQ(notesOf(CN_DRAGOVER).back().record, nullptr);
    EXPECT_EQ(notesOf(CN_DRAGOVER).back().place, CDP_ON);
    EXPECT_EQ(dropAt(QPoint(20, 20)), Qt::MoveAction);
    EXPECT_EQ(notesOf(CN_DROP).back().record, nullptr);
}

}  // namespace
