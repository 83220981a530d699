// The Qt widgets of the container: the tree view (also each pane of the detail view), its
// header, the split bar, the cell painter and the in-place editors. They turn a person's
// gestures into calls on ViewHost; the container decides what they mean.
#pragma once

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <functional>
#include <vector>

#include "container/container_records.h"

namespace pm {

class RecordModel;

class ViewHost {
public:
    virtual ~ViewHost() = default;
    virtual void enterPressed(QAbstractItemView* view) = 0;
    virtual void doubleClicked(QAbstractItemView* view, const QModelIndex& index) = 0;
    // keyboard: asked for with Shift+F10 or the menu key, for the record with the cursor.
    virtual void contextMenu(QAbstractItemView* view, const QModelIndex& index, bool keyboard) = 0;
    virtual void helpPressed(QAbstractItemView* view) = 0;
    // True: the owner used the key.
    virtual bool spacePressed(QAbstractItemView* view) = 0;
    virtual void editGesture(QAbstractItemView* view, const QModelIndex& index) = 0;
    virtual void viewScrolled() = 0;
    // A press anywhere in the views ends an open edit first, as the focus leaving it would.
    virtual void pointerPressed() = 0;
    virtual bool treeLines() const = 0;
    virtual const RecordStore& store() const = 0;
    virtual PFIELDINFO fieldAt(int column) const = 0;
    // The lines of the row's tallest cell in either pane (1: one), and whether it shows an icon.
    virtual int rowLines(const QModelIndex& index) const = 0;
    virtual bool rowHasIcon(const QModelIndex& index) const = 0;
};

// What the tree and the detail panes share: a person's gestures go to the host.
template <typename Base>
class CnrItemView : public Base {
public:
    CnrItemView(ViewHost* host, USHORT paneId, QWidget* parent);
    USHORT paneId() const { return paneId_; }
    void refreshGeometry() { this->updateGeometries(); }
    // Text needing no shaping for its script (Latin, say) is laid out as the plain sum of
    // its characters' advances, without kerning or ligatures: the width the container adds
    // up for a name without laying it out, and a row drawn at a fraction of the cost.
    void setUnshapedText(bool on) { unshapedText_ = on; }

protected:
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool edit(const QModelIndex& index, typename Base::EditTrigger trigger, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    // Whether pos is on the expand box before the row at index.
    virtual bool onBranch(const QModelIndex&, const QPoint&) const { return false; }

    ViewHost* host_;

private:
    USHORT paneId_;
    bool rightPressHandled_ = false;
    bool keyMenuHandled_ = false;
    bool unshapedText_ = false;
};

extern template class CnrItemView<QTreeView>;
extern template class CnrItemView<QTableView>;

// The tree, icon and text views: one column of names.
class CnrTreeView : public CnrItemView<QTreeView> {
public:
    CnrTreeView(ViewHost* host, USHORT paneId, QWidget* parent);
    using QTreeView::edit;
    // The rows' layout is done again before the next paint (a removal asks for it anyway).
    void relayoutLater() { scheduleDelayedItemsLayout(); }
    // The options a row is measured and drawn with; the same for every row until the font
    // or the style changes.
    QStyleOptionViewItem itemOption() const
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return option;
    }
    // Scrolls only to a row that is shown: Qt would open collapsed parents to reach it.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    bool onBranch(const QModelIndex& index, const QPoint& pos) const override;
};

// Each pane of the detail view: a flat table whose rows are one line tall, or as many lines
// as their tallest cell. The heights are kept per row, so a row that comes or goes costs the
// same whatever the length of the table (a tree view lays out every row again).
class CnrTableView : public CnrItemView<QTableView> {
public:
    CnrTableView(ViewHost* host, USHORT paneId, QWidget* parent);
    QHeaderView* header() const { return horizontalHeader(); }
    void setHeaderHidden(bool hide) { horizontalHeader()->setHidden(hide); }
    // As wide as the widest of the first rows, and as its title where titles are shown.
    void fitColumn(int column);
    void setModel(QAbstractItemModel* model) override;

protected:
    // The cursor goes from row to row: Home and End go to the first and the last row, Left
    // and Right scroll sideways.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    // Heights of rows first..last (-1: to the end) from their lines; first -1: the height
    // of a line is measured again first, and rows from 0.
    void setRowHeights(int first, int last);
    // Rows are measured at the next turn of the event loop, as a tree view lays out its
    // rows: an owner may fill a record in after inserting it.
    void measureLater(int first, int last);
    // Scrolled to the end, the first row shown starts at the top and the space left stays
    // below the last, as in the tree (Qt's table puts the last row at the bottom edge and
    // cuts the first).
    void alignFirstRow();
    int lineHeight_ = 0;  // a row of one line
    int iconLineHeight_ = 0;  // and with an icon
    int lineSpacing_ = 0;
    int pendingFirst_ = -1;  // rows waiting for measureLater's turn (none: -1)
    int pendingLast_ = -1;
    struct TallRow {
        RecordNode* node;
        int from;
        int height;
    };
    std::vector<TallRow> tallRows_;  // rows taller than a line, while a sort moves them
    std::vector<QMetaObject::Connection> modelConnections_;
};

// A header that reports the height its titles need, so both panes can share it.
class CnrHeader : public QHeaderView {
public:
    explicit CnrHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    int contentHeight() const;
};

// Keeps the left pane at the split position when the container is resized.
class CnrSplitter : public QSplitter {
public:
    explicit CnrSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {}
    std::function<void()> onResized;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

// Paints cells and the columns' vertical separators.
class CnrDelegate : public QStyledItemDelegate {
public:
    CnrDelegate(ViewHost* host, QObject* parent) : QStyledItemDelegate(parent), host_(host) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ViewHost* host_;
};

// The in-place editors. Enter commits, Escape abandons, losing the focus commits; Tab and
// Shift+Tab commit and move the edit to the next or the previous cell.
struct EditorActions {
    std::function<void()> commit;
    std::function<void()> abandon;
    std::function<void(bool forward)> move;
};

class CnrLineEditor : public QLineEdit {
public:
    CnrLineEditor(EditorActions actions, QWidget* parent);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    EditorActions actions_;
};

// Titles have several lines: Enter commits, Shift+Enter or Ctrl+Enter breaks the line; Tab
// and Shift+Tab go on to the next or previous title that can be edited.
class CnrTitleEditor : public QPlainTextEdit {
public:
    CnrTitleEditor(EditorActions actions, QWidget* parent);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    EditorActions actions_;
};

}  // namespace pm
