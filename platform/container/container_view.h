// The Qt widgets of the container: the tree view, the detail view's panes, their
// header, the split bar, the cell painter and the in-place editors. They turn a person's
// gestures into calls on ViewHost; the container decides what they mean.
#pragma once

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <unordered_map>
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

extern template class CnrItemView<QAbstractItemView>;
extern template class CnrItemView<QTableView>;

// The tree, icon and text views: one column of names, every row one line tall. The rows
// shown are kept in a list in display order and changed where the model changes, so an
// insertion, removal, expansion or collapse costs the rows it changes and finding their
// place (Qt's tree view lays out every shown row again, and checks each open row on every
// removal). Vertical scrolling goes a row at a time, horizontal a pixel at a time.
class CnrTreeView : public CnrItemView<QAbstractItemView> {
public:
    CnrTreeView(ViewHost* host, USHORT paneId, QWidget* parent);
    // The model is a RecordModel (or none).
    void setModel(QAbstractItemModel* model) override;
    bool isExpanded(const QModelIndex& index) const;
    void setExpanded(const QModelIndex& index, bool expand);
    void expand(const QModelIndex& index) { setExpanded(index, true); }
    void collapse(const QModelIndex& index) { setExpanded(index, false); }
    // Heard after a row opens or closes, by a person's gesture or through setExpanded.
    std::function<void(const QModelIndex& index, bool expanded)> onExpanded;
    // Boxes and lines before the top level, and rows that open and close (the tree view).
    bool rootIsDecorated() const { return rootDecorated_; }
    void setRootIsDecorated(bool on);
    bool itemsExpandable() const { return expandable_; }
    void setItemsExpandable(bool on) { expandable_ = on; }
    int indentation() const { return indentation_; }
    // The one column's width, indentation included: the content scrolls sideways to it.
    int columnWidth(int column) const { return column == 0 ? width_ : 0; }
    void setColumnWidth(int column, int width);
    int columnViewportPosition(int column) const { return column == 0 ? -horizontalOffset() : -1; }
    int rowHeight() const;
    // The options a row is measured and drawn with; the same for every row until the font
    // or the style changes.
    QStyleOptionViewItem itemOption() const
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return option;
    }
    // The shown rows in display order: how many, and the index of one.
    int shownRows() const { return static_cast<int>(rows_.size()); }
    QModelIndex shownIndex(int row) const;

    QRect visualRect(const QModelIndex& index) const override;
    // Scrolls only to a row that is shown: what is open is the records' business.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void keyboardSearch(const QString& search) override;
    int sizeHintForColumn(int column) const override;
    void reset() override;
    void selectAll() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool onBranch(const QModelIndex& index, const QPoint& pos) const override;

private:
    struct Row {
        RecordNode* node;
        int depth;  // 0: the top level
    };
    RecordModel* records() const;
    RecordNode* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(RecordNode* n) const;
    bool open(const RecordNode* n) const { return n->viewOpen == generation_; }
    // The shown row of n, or -1. Rows before `numbered_` know their place; finding a later
    // one numbers the rows up to it.
    int rowOf(RecordNode* n) const;
    // One past the last shown row of the subtree whose top is at row (its own row + 1 for
    // a closed one): the next sibling's row, unless that one is not in the list yet.
    int subtreeEnd(int row, bool nextShown = true) const;
    // The rows of n's shown descendants, in display order, at depth and below.
    void appendShown(RecordNode* n, int depth, std::vector<Row>& out) const;
    // The rows from `from` on changed: numbered again when asked, drawn and the bars set.
    void rowsChanged(int from);
    void geometryLater();
    void updateRow(int row);  // the whole row: lines, box and name
    void settleGeometry();
    void rebuild();
    void drawBranches(QPainter* painter, const QRect& rect, int row) const;
    void selectRows(int top, int bottom, QItemSelectionModel::SelectionFlags command);
    int rowAt(int y) const;  // the row at viewport y (may be out of range)
    int firstShownRow() const;
    int rowsInView() const;  // rows that fit whole
    // Opens or closes n's row at a person's gesture; false where it cannot (no children,
    // or the icon and text views).
    bool toggle(RecordNode* n);

    std::vector<Row> rows_;
    mutable int numbered_ = 0;
    uint32_t generation_ = 1;  // a node is open while its viewOpen is this
    int indentation_ = 20;
    bool rootDecorated_ = true;
    bool expandable_ = true;
    int width_ = 0;
    mutable int rowHeight_ = -1;  // none measured yet
    bool geometryPending_ = false;
    QString typed_;  // what keyboardSearch was given lately, and when
    qint64 typedAt_ = 0;
    std::vector<QMetaObject::Connection> modelConnections_;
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
    // After rows came or went, only the rows from the first of them down are drawn again
    // (Qt's table draws the whole viewport); any other layout is Qt's whole one.
    void doItemsLayout() override;
    // The layout the rows' coming or going asked for, now rather than at the next turn.
    void layOutNow() { executeDelayedItemsLayout(); }

protected:
    // The cursor goes from row to row: Home and End go to the first and the last row, Left
    // and Right scroll sideways.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* e) override;
    // The focus changes the look of the frame (in some styles), of the selected rows and of
    // the current cell: those are drawn again, not every row (as Qt's views do).
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    void focusChanged(const std::function<void()>& qtHandler);
    // Heights of rows first..last (-1: to the end) from their lines; first -1: the height
    // of a line is measured again first, and rows from 0.
    void setRowHeights(int first, int last);
    // Rows are measured at the next turn of the event loop, as a tree view lays out its
    // rows: an owner may fill a record in after inserting it.
    void measureLater(int first, int last);
    // Scrolled to the end, the first row shown starts at the top and the space left stays
    // below the last, as in the tree (Qt's table puts the last row at the bottom edge and
    // cuts the first). The pixels shown follow the offset by scrolling, not by drawing again.
    void alignFirstRow();
    int drawnOffset_ = 0;  // the rows' offset the viewport's pixels were drawn at
    int lineHeight_ = 0;  // a row of one line
    int iconLineHeight_ = 0;  // and with an icon
    int lineSpacing_ = 0;
    int pendingFirst_ = -1;  // rows waiting for measureLater's turn (none: -1)
    int pendingLast_ = -1;
    // The first row that moved since the last layout (none: -1), unless the layout must be
    // whole (a reset, a sort, columns changed).
    int movedFrom_ = -1;
    bool wholeLayout_ = true;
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

protected:
    // Sections that are not highlighted look the same whatever is current or selected: a
    // new current row or selected row does not draw the titles again (a selected row
    // spans every section).
    void currentChanged(const QModelIndex& current, const QModelIndex& old) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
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
    // Off, every cell is drawn by the style's own item drawing (the tests compare the two).
    static void setQuickDrawing(bool on) { quickDrawing_ = on; }

private:
    void paintPlain(QPainter* painter, const QStyleOptionViewItem& opt, QStyle* style) const;
    const QStaticText& laidOut(const QString& text, const QFont& font, Qt::LayoutDirection direction) const;

    // Where the icon and the text go in a cell of this shape.
    struct Places {
        QSize size;
        bool icon;
        QSize decoration;
        Qt::LayoutDirection direction;
        Qt::Alignment alignment;
        QFont font;
        const QStyle* style;
        QRect iconRect;
        QRect textRect;
        int margin;
    };
    struct FontTexts {
        QFont font;
        Qt::LayoutDirection direction;
        std::unordered_map<QString, QStaticText> texts;
    };
    static bool quickDrawing_;
    ViewHost* host_;
    mutable std::vector<Places> places_;
    mutable std::vector<FontTexts> texts_;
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
