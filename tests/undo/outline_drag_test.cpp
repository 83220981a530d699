// Dragging entries in the outline of a running program, with the mouse as a person drags:
// where each drop puts the entry, the places refused, move against copy, and one step of
// Undo and Redo for each, with the document's saved bytes compared.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <cstring>
#include <memory>

#include "platform/container/container_widget.h"
#include "platform/pmdrag.h"
#include "platform/system/drag_impl.h"
#include "program/clipboard_formats.h"
#include "storage/transfer_format.h"
#include "storage/tree_walk.h"
#include "tests/undo/outline_document.h"

namespace {

using outlinedoc::Bytes;
using outlinedoc::kRedo;
using outlinedoc::kUndo;

class OutlineDragTest : public outlinedoc::OutlineDocumentTest {
protected:
    pm::ContainerWidget* cnr() const { return pm::ContainerWidget::find(theDocument.container); }
    // A point on node's row at that fraction of its height, in the tree's viewport.
    QPoint rowPoint(NodeRecord* node, double fraction) const
    {
        pm::CnrTreeView* view = cnr()->treeView();
        const QRect r = view->visualRect(cnr()->model()->indexOf(pm::RecordStore::nodeOf(&node->core)));
        return QPoint(r.left() + 8, r.top() + static_cast<int>(fraction * r.height()));
    }
    // The same point in the container's own coordinates, from its lower left.
    POINTL inContainer(QPoint viewportPoint) const
    {
        const QPoint p = cnr()->treeView()->viewport()->mapTo(cnr(), viewportPoint);
        return POINTL{p.x(), cnr()->height() - 1 - p.y()};
    }
    // Drags node with the mouse to that point and lets go there: what the drop did.
    USHORT dragTo(NodeRecord* node, QPoint target, ULONG keys = pmtest::KC_NONE, bool cancel = false)
    {
        const POINTL from = inContainer(rowPoint(node, 0.5));
        const POINTL to = inContainer(target);
        return pmtest::drag(theDocument.container, from.x, from.y, theDocument.container, to.x, to.y, keys, cancel);
    }
    std::vector<std::string> childrenOf(NodeRecord* parent) const
    {
        std::vector<std::string> names;
        for (NodeRecord* n = FirstChild(parent); n; n = NextSibling(n))
            names.push_back(n->core.pszTree);
        return names;
    }
};

using T = OutlineDragTest;
using Member = NodeRecord* T::*;

// Each drop place, as a move and as a copy: where the entry goes, the step the menu names,
// and the saved bytes of before after Undo and of after after Redo.
TEST_F(OutlineDragTest, EachDropPutsTheEntryThereAsOneStep)
{
    struct Case {
        const char* what;
        Member dragged;
        Member target;
        double at;  // on the target's row: upper edge before, middle on, lower edge after
        ULONG keys;
        USHORT done;
        Member parent;
        std::vector<std::string> children;  // of parent afterwards
        std::string step;
    };
    const Case cases[] = {
        {"before the first entry of its level", &T::last, &T::letters, 0.1, pmtest::KC_NONE, DO_MOVE, &T::root,
         {"Last", "Letters", "Lists"}, "move of Last"},
        {"after a closed entry with children", &T::draft, &T::old, 0.9, pmtest::KC_NONE, DO_MOVE, &T::letters,
         {"Old", "Draft"}, "move of Draft"},
        {"onto a closed entry: its last child", &T::lists, &T::old, 0.5, pmtest::KC_NONE, DO_MOVE, &T::old,
         {"Note", "Lists"}, "move of Lists"},
        {"onto an entry without children", &T::draft, &T::last, 0.5, pmtest::KC_NONE, DO_MOVE, &T::last, {"Draft"},
         "move of Draft"},
        {"below an open entry: before its first child", &T::lists, &T::letters, 0.9, pmtest::KC_NONE, DO_MOVE,
         &T::letters, {"Lists", "Draft", "Old"}, "move of Lists"},
        {"a level out, after an entry there", &T::draft, &T::lists, 0.9, pmtest::KC_NONE, DO_MOVE, &T::root,
         {"Letters", "Lists", "Draft", "Last"}, "move of Draft"},
        {"Ctrl: a copy, after the last entry", &T::letters, &T::last, 0.9, pmtest::KC_CTRL, DO_COPY, &T::root,
         {"Letters", "Lists", "Last", "Letters"}, "paste of Letters"},
        {"Ctrl: a copy into its own subtree, as Paste makes one", &T::letters, &T::draft, 0.5, pmtest::KC_CTRL,
         DO_COPY, &T::draft, {"Letters"}, "paste of Letters"},
        {"Ctrl: a copy onto a closed entry", &T::lists, &T::old, 0.5, pmtest::KC_CTRL, DO_COPY, &T::old,
         {"Note", "Lists"}, "paste of Lists"},
        {"Ctrl: a copy beside itself", &T::lists, &T::lists, 0.9, pmtest::KC_CTRL, DO_COPY, &T::root,
         {"Letters", "Lists", "Lists", "Last"}, "paste of Lists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        const Bytes before = saved();
        NodeRecord* dragged = this->*c.dragged;
        const NodeStamp written = dragged->written;
        EXPECT_EQ(dragTo(dragged, rowPoint(this->*c.target, c.at), c.keys), c.done);
        EXPECT_EQ(childrenOf(this->*c.parent), c.children);
        if (c.done == DO_MOVE)
            EXPECT_EQ(ParentOf(dragged), this->*c.parent) << "the same entry, not a copy";
        EXPECT_TRUE((this->*c.parent)->core.flRecordAttr & CRA_EXPANDED) << "where it went shows";
        EXPECT_EQ(std::memcmp(&dragged->written, &written, sizeof written), 0);
        const Bytes after = saved();
        EXPECT_NE(after, before);
        EXPECT_EQ(itemText(kUndo).rfind("~Undo " + c.step, 0), 0u) << itemText(kUndo);
        command(theOutline.outlineClient, kUndo);
        EXPECT_EQ(saved(), before);
        EXPECT_FALSE(OutlineHistory().canUndo()) << "one step";
        command(theOutline.outlineClient, kRedo);
        EXPECT_EQ(saved(), after);
        EXPECT_EQ(pmtest::alarmCount(), 0);
    }
}

// A move keeps every byte of the entries it moves: moved back by a second drag, the
// document saves as before.
TEST_F(OutlineDragTest, AMoveThereAndBackSavesTheSameBytes)
{
    build();
    const Bytes before = saved();
    ASSERT_EQ(dragTo(letters, rowPoint(last, 0.5)), DO_MOVE);
    EXPECT_EQ(ParentOf(letters), last);
    ASSERT_EQ(dragTo(letters, rowPoint(lists, 0.1)), DO_MOVE);
    // The move opened Last to show Letters in it; closed again it is as it was.
    WinSendMsg(theDocument.container, CM_COLLAPSETREE, MPFROMP(&last->core), nullptr);
    EXPECT_EQ(saved(), before);
}

// Where an entry may not go nothing happens: no drop is taken and nothing is recorded.
TEST_F(OutlineDragTest, RefusedPlacesChangeNothing)
{
    struct Case {
        const char* what;
        Member dragged;
        Member target;
        double at;
        ULONG keys;
    };
    const Case cases[] = {
        {"into its own subtree", &T::letters, &T::draft, 0.5, pmtest::KC_NONE},
        {"onto itself", &T::letters, &T::letters, 0.5, pmtest::KC_NONE},
        {"where it stands", &T::draft, &T::old, 0.1, pmtest::KC_NONE},
        {"before the top entry", &T::last, &T::root, 0.05, pmtest::KC_NONE},
        {"beside the top entry, below every row", &T::last, &T::last, 3.0, pmtest::KC_NONE},
        {"a copy beside the top entry", &T::last, &T::root, 0.05, pmtest::KC_CTRL},
        {"the top entry itself", &T::root, &T::last, 0.5, pmtest::KC_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        const Bytes before = saved();
        EXPECT_EQ(dragTo(this->*c.dragged, rowPoint(this->*c.target, c.at), c.keys), DO_NONE);
        EXPECT_EQ(saved(), before);
        EXPECT_FALSE(OutlineHistory().canUndo());
        EXPECT_EQ(pmtest::alarmCount(), 0);
    }
}

TEST_F(OutlineDragTest, EscapeGivesTheDragUp)
{
    build();
    const Bytes before = saved();
    EXPECT_EQ(dragTo(last, rowPoint(letters, 0.1), pmtest::KC_NONE, true), DO_NONE);
    EXPECT_EQ(saved(), before);
    EXPECT_FALSE(OutlineHistory().canUndo());
}

// A subtree dragged from another running copy (or any program that carries the subtree
// format) is a copy of what it carries, with or without Ctrl; one that carries only text
// is not taken at all.
TEST_F(OutlineDragTest, ADragFromElsewhereIsACopyOfWhatItCarries)
{
    build();
    TransferBuffer buffer;
    ASSERT_TRUE(BeginTransfer(buffer));
    ASSERT_TRUE(WalkTree(old, -1, WALK_COPY, &buffer));
    const DRAGBLOCK block{clipboardFormats.atomTree, buffer.transferBlock, static_cast<ULONG>(buffer.transferSize)};
    std::unique_ptr<QMimeData> subtree(pm::dragMimeData(&block, 1, "Old\n\tNote\n"));
    std::unique_ptr<QMimeData> text(pm::dragMimeData(nullptr, 0, "Old\n"));
    FreeTransferBuffer(buffer);

    QWidget* vp = cnr()->treeView()->viewport();
    auto dropAt = [&](const QMimeData* data, QPoint at, Qt::DropActions allowed) {
        QDragEnterEvent enter(at, allowed, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDragMoveEvent move(at, allowed, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        if (!move.isAccepted())
            return Qt::IgnoreAction;
        QDropEvent drop(QPointF(at), allowed, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    };
    const Bytes before = saved();
    EXPECT_EQ(dropAt(text.get(), rowPoint(last, 0.5), Qt::CopyAction | Qt::MoveAction), Qt::IgnoreAction);
    EXPECT_EQ(dropAt(subtree.get(), rowPoint(last, 0.5), Qt::MoveAction), Qt::IgnoreAction) << "a move only";
    EXPECT_EQ(saved(), before);

    EXPECT_EQ(dropAt(subtree.get(), rowPoint(last, 0.5), Qt::CopyAction | Qt::MoveAction), Qt::CopyAction);
    EXPECT_EQ(childrenOf(last), std::vector<std::string>{"Old"});
    EXPECT_EQ(childrenOf(FirstChild(last)), std::vector<std::string>{"Note"});
    EXPECT_EQ(ParentOf(old), letters) << "the original stays";
    EXPECT_EQ(itemText(kUndo).rfind("~Undo paste of Old", 0), 0u) << itemText(kUndo);
    command(theOutline.outlineClient, kUndo);
    EXPECT_EQ(saved(), before);
}

// What other programs take of a dragged entry: the names of its subtree, indented by level.
TEST_F(OutlineDragTest, TheDragCarriesTheSubtreeAndItsNamesAsText)
{
    build();
    std::string carried;
    pm::setDragLoop([&](QMimeData* data, Qt::DropActions allowed) {
        carried = data->text().toStdString();
        EXPECT_EQ(allowed, Qt::CopyAction | Qt::MoveAction);
        return Qt::IgnoreAction;
    });
    // pmtest::drag sets a loop of its own; this press and move start the one above.
    pm::CnrTreeView* view = cnr()->treeView();
    const QPoint at = rowPoint(letters, 0.5);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    const QPoint far = at + QPoint(0, QApplication::startDragDistance() + 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(far), view->viewport()->mapToGlobal(QPointF(far)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    pm::setDragLoop(nullptr);
    EXPECT_EQ(carried, "Letters\n\tDraft\n\tOld\n\t\tNote\n");
}

}  // namespace
