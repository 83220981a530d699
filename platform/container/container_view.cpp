/*
 * Shows the container's records and takes the user's input: a tree view that lays out and paints
 * its own rows, a table view built on Qt's, the delegate both draw cells with, and the text
 * editors. A shared base turns keys and mouse gestures into calls on a host, which decides what
 * they mean. The tree keeps its shown rows as one flat list, corrected at each notice from the
 * model and numbered only as far as asked. Scroll ranges and row heights are mostly settled by a
 * queued call, so a batch of changes costs one pass.
 */
#include "container/container_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStaticText>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "container/container_model.h"
#include "window/window_impl.h"

namespace pm {

// ---- CnrItemView ----

template <typename Base>
CnrItemView<Base>::CnrItemView(ViewHost* host, USHORT paneId, QWidget* parent)
    : Base(parent), host_(host), paneId_(paneId)
{
    // A bar's range changes with every row added or removed. The style fills a bar's whole
    // rectangle, so saying so keeps Qt from drawing the window's frame and every widget
    // under the bar again each time (half an outline edit's drawing).
    for (QScrollBar* bar : {this->verticalScrollBar(), this->horizontalScrollBar()})
        bar->setAttribute(Qt::WA_OpaquePaintEvent);
}

// Keys with a meaning for the container go to the host and stop there; the rest go on to Qt. Space
// is offered first: if the host answers false, Qt handles it as usual.
template <typename Base>
void CnrItemView<Base>::keyPressEvent(QKeyEvent* e)
{
    // The keypad flag is masked out, so that Enter on the keypad counts as plain. With Ctrl or
    // Shift held the key is left to Qt.
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (plain) {
            e->accept();
            host_->enterPressed(this);
            return;
        }
        break;
    case Qt::Key_Space:
        if (plain && host_->spacePressed(this)) {
            e->accept();
            return;
        }
        break;
    case Qt::Key_F1:
        e->accept();
        host_->helpPressed(this);
        return;
    case Qt::Key_Menu:
        e->accept();
        // Remembered so that the context menu event the same key press may bring is swallowed
        // instead of asking the host twice.
        keyMenuHandled_ = true;
        host_->contextMenu(this, this->currentIndex(), true);
        return;
    case Qt::Key_F10:
        if (e->modifiers() & Qt::ShiftModifier) {
            e->accept();
            host_->contextMenu(this, this->currentIndex(), true);
            return;
        }
        break;
    case Qt::Key_F2:
        if (plain) {
            e->accept();
            host_->editGesture(this, this->currentIndex());
            return;
        }
        break;
    default:
        break;
    }
    Base::keyPressEvent(e);
}

// The host hears of the press before anything else happens. A right press or an Alt press ends
// here without reaching Qt's handler, so neither moves the cursor nor changes the selection
// through it.
template <typename Base>
void CnrItemView<Base>::mousePressEvent(QMouseEvent* e)
{
    host_->pointerPressed();
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        e->accept();
        rightPressHandled_ = true;
        host_->contextMenu(this, this->indexAt(pos), false);
        return;
    }
    if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::AltModifier)) {
        e->accept();
        QModelIndex index = this->indexAt(pos);
        // On empty space or on the lines and boxes the press is still used up, but no edit is
        // asked for.
        if (index.isValid() && !onBranch(index, pos))
            host_->editGesture(this, index);
        return;
    }
    Base::mousePressEvent(e);
}

// Qt's own handler is not called, so a double click neither opens a row nor starts an edit by
// itself. Outside the rows the host is called with an invalid index and has to expect one.
template <typename Base>
void CnrItemView<Base>::mouseDoubleClickEvent(QMouseEvent* e)
{
    e->accept();
    host_->pointerPressed();
    if (e->button() != Qt::LeftButton || (e->modifiers() & Qt::AltModifier))
        return;
    const QPoint pos = e->position().toPoint();
    QModelIndex index = this->indexAt(pos);
    if (onBranch(index, pos))
        return;  // the expand box: the first click already toggled it
    host_->doubleClicked(this, index);
}

template <typename Base>
void CnrItemView<Base>::contextMenuEvent(QContextMenuEvent* e)
{
    e->accept();
    // A right press or the menu key may already have asked; one gesture, one notification.
    if (e->reason() == QContextMenuEvent::Mouse) {
        if (rightPressHandled_) {
            rightPressHandled_ = false;
            return;
        }
        host_->contextMenu(this, this->indexAt(e->pos()), false);
    } else {
        if (keyMenuHandled_) {
            keyMenuHandled_ = false;
            return;
        }
        host_->contextMenu(this, this->currentIndex(), true);
    }
}

// Refuses every request, so Qt never opens an editor of its own; edits start from the host's
// editGesture().
template <typename Base>
bool CnrItemView<Base>::edit(const QModelIndex&, typename Base::EditTrigger, QEvent*)
{
    return false;
}

template <typename Base>
void CnrItemView<Base>::initViewItemOption(QStyleOptionViewItem* option) const
{
    Base::initViewItemOption(option);
    // Added to the strategy bits the font already has, so that other choices made there, such as
    // antialiasing, survive.
    if (unshapedText_)
        option->font.setStyleStrategy(QFont::StyleStrategy(option->font.styleStrategy() | QFont::PreferNoShaping));
}

// The host is told after Qt has scrolled, so that the places it asks for are the new ones.
template <typename Base>
void CnrItemView<Base>::scrollContentsBy(int dx, int dy)
{
    Base::scrollContentsBy(dx, dy);
    host_->viewScrolled();
}

// Rows can shift when ranges or sizes change without a scroll, so the host is told here as well.
template <typename Base>
void CnrItemView<Base>::updateGeometries()
{
    Base::updateGeometries();
    host_->viewScrolled();
}

// The member definitions are in this source file, so each base the template is used with needs its
// instantiation here.
template class CnrItemView<QAbstractItemView>;
template class CnrItemView<QTableView>;

// ---- What a screen reader meets in the tree ----

namespace {

// One shown row of the tree: its name, its state, where it is.
class TreeRowAccessible : public QAccessibleInterface {
public:
    TreeRowAccessible(CnrTreeView* view, const QModelIndex& index) : view_(view), index_(index) {}
    // A row under a closed parent has a null rectangle and so counts as gone. A row merely
    // scrolled out of view still has a rectangle, above or below the viewport, and stays valid;
    // state() reports it as offscreen.
    bool isValid() const override { return view_ && index_.isValid() && !view_->visualRect(index_).isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? index_.data(Qt::DisplayRole).toString() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect r = view_->visualRect(index_);
        // visualRect() answers in viewport coordinates, while a screen reader works with those of
        // the screen.
        return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = view_->selectionModel() && view_->selectionModel()->isSelected(index_);
        s.focused = view_->hasFocus() && view_->currentIndex() == index_;
        s.active = s.focused;
        if (view_->model()->hasChildren(index_)) {
            s.expandable = true;
            s.expanded = view_->isExpanded(index_);
            s.collapsed = !s.expanded;
        }
        if (view_->selectionMode() == QAbstractItemView::ExtendedSelection)
            s.extSelectable = s.multiSelectable = true;
        const QRect r = view_->visualRect(index_);
        s.offscreen = !view_->viewport()->rect().intersects(r);
        return s;
    }
    QModelIndex index() const { return index_; }

private:
    // A screen reader may hold on to the object after the view or the row has gone. Both members
    // notice that, and isValid() then turns false.
    QPointer<CnrTreeView> view_;
    QPersistentModelIndex index_;
};

// The tree: its shown rows are its children, the cursored row has the focus.
class TreeAccessible : public QAccessibleWidget {
public:
    explicit TreeAccessible(CnrTreeView* view) : QAccessibleWidget(view, QAccessible::Tree) {}
    ~TreeAccessible() override
    {
        // The rows' interfaces were registered with Qt, which owns them; they are deleted by their
        // ids so that none outlives the tree's.
        for (const auto& [node, id] : rows_)
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return view()->model() ? view()->shownRows() : 0; }
    // A number out of range becomes an invalid index in shownIndex(), and that becomes null in
    // rowInterface().
    QAccessibleInterface* child(int i) const override { return rowInterface(view()->shownIndex(i)); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        auto* row = dynamic_cast<const TreeRowAccessible*>(child);
        if (!row || !row->isValid())
            return -1;
        const QRect r = view()->visualRect(row->index());
        // The bar's value is the number of the top row, and tops are whole multiples of the row
        // height. With value 10, top 60 and height 20 the child is 13; a row two above the view
        // has top -40 and gives 8.
        return view()->verticalScrollBar()->value() + r.top() / std::max(1, r.height());
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        return rowInterface(view()->indexAt(at));
    }
    QAccessibleInterface* focusChild() const override
    {
        if (QAccessibleInterface* row = rowInterface(view()->currentIndex()))
            return row;
        return QAccessibleWidget::focusChild();
    }

private:
    CnrTreeView* view() const { return static_cast<CnrTreeView*>(widget()); }
    QAccessibleInterface* rowInterface(const QModelIndex& index) const
    {
        if (!index.isValid() || view()->visualRect(index).isNull())
            return nullptr;
        // Rows are kept by the address of their node, so asking twice gives the same object. An
        // address can come back for another record, or its row can go, which is why validity and
        // index are checked before the kept one is used.
        auto it = rows_.find(index.internalPointer());
        if (it != rows_.end()) {
            QAccessibleInterface* known = QAccessible::accessibleInterface(it->second);
            if (known && known->isValid() && static_cast<TreeRowAccessible*>(known)->index() == index)
                return known;
            QAccessible::deleteAccessibleInterface(it->second);
            rows_.erase(it);
        }
        auto* row = new TreeRowAccessible(view(), index);
        // Registering gives Qt the ownership and yields the id; the id is what is kept, since it
        // can be looked up again after Qt has dropped the object.
        rows_[index.internalPointer()] = QAccessible::registerAccessibleInterface(row);
        return row;
    }
    mutable std::unordered_map<const void*, QAccessible::Id> rows_;
};

QAccessibleInterface* treeAccessible(const QString&, QObject* object)
{
    // Null for other objects tells Qt to look further among its factories.
    if (auto* view = dynamic_cast<CnrTreeView*>(object))
        return new TreeAccessible(view);
    return nullptr;
}

}  // namespace

// ---- CnrTreeView ----

CnrTreeView::CnrTreeView(ViewHost* host, USHORT paneId, QWidget* parent) : CnrItemView(host, paneId, parent)
{
    setItemDelegate(new CnrDelegate(host, this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setIconSize(QSize(16, 16));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The vertical bar counts rows, not pixels. firstShownRow(), rowAt(), visualRect() and
    // scrollContentsBy() are built on that.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    indentation_ = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
    // The initialiser of a static local runs once, so the factory is installed with the first tree
    // and not again for later ones.
    static const bool readable = [] {
        QAccessible::installFactory(treeAccessible);
        return true;
    }();
    (void)readable;
}

// The cast is unchecked: a tree must be given a RecordModel or nothing.
RecordModel* CnrTreeView::records() const
{
    return static_cast<RecordModel*>(model());
}

RecordNode* CnrTreeView::nodeOf(const QModelIndex& index) const
{
    // An index of this model carries its node as internal pointer. One from another model would
    // carry something else, so it gives null, as do an invalid index and a view without a model.
    return model() && index.isValid() && index.model() == model() ? static_cast<RecordNode*>(index.internalPointer())
                                                                  : nullptr;
}

QModelIndex CnrTreeView::indexOf(RecordNode* n) const
{
    return records()->indexOf(n);
}

// A row out of range gives an invalid index, so callers may pass one without testing it.
QModelIndex CnrTreeView::shownIndex(int row) const
{
    return row >= 0 && row < shownRows() ? indexOf(rows_[static_cast<size_t>(row)].node) : QModelIndex();
}

void CnrTreeView::setModel(QAbstractItemModel* model)
{
    // These connections are the tree's own, beside those the base class makes, so they are cut
    // here; otherwise a former model would still rebuild the list.
    for (const QMetaObject::Connection& c : modelConnections_)
        disconnect(c);
    modelConnections_.clear();
    QAbstractItemView::setModel(model);
    if (model) {
        // A sort moves rows among their siblings: the list is made again.
        modelConnections_.push_back(connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
            rebuild();
            updateGeometries();
            viewport()->update();
        }));
    }
    reset();
}

void CnrTreeView::reset()
{
    QAbstractItemView::reset();
    // A row is open when its viewOpen equals the generation, so raising it by one closes them all
    // without visiting a node.
    ++generation_;  // every row closed
    rowHeight_ = -1;
    rebuild();
    updateGeometries();
    viewport()->update();
}

void CnrTreeView::rebuild()
{
    rows_.clear();
    // No row number stored in a node is believed until rowOf() has numbered the new list. With a
    // detail model the list stays empty.
    numbered_ = 0;
    if (model() && !records()->detail())
        appendShown(const_cast<RecordNode*>(host_->store().root()), 0, rows_);
}

void CnrTreeView::appendShown(RecordNode* n, int depth, std::vector<Row>& out) const
{
    // Reserving the exact need each time would reallocate on every call. Taking at least double
    // the old capacity keeps a series of appends cheap.
    if (out.capacity() - out.size() < n->kids.count)
        out.reserve(std::max(out.size() + n->kids.count, out.capacity() * 2));
    // Depth first without recursion: a chain may be thousands deep.
    std::vector<std::pair<RecordNode*, uint32_t>> stack{{n, 0}};
    while (!stack.empty()) {
        // References into the stack, which emplace_back() may move. That is why adding a child's
        // list is the last thing a turn does.
        auto& [parent, next] = stack.back();
        const int level = depth + static_cast<int>(stack.size()) - 1;
        if (next == 0 && parent->kids.parents == 0) {
            // Children without children of their own are shown as they are listed, without
            // looking at each.
            const ChildList& kids = parent->kids;
            RecordNode* const* ring = kids.ring;
            const uint32_t mask = kids.capacity - 1;
            const uint32_t head = kids.head;
            const uint32_t count = kids.count;
            const size_t from = out.size();
            out.resize(from + count);
            Row* to = out.data() + from;
            // Row i sits at (head + i) & mask: with head 6 in a ring of 8, rows 0 to 3 are in
            // slots 6, 7, 0 and 1. An empty list has no ring, but then the loop does not run.
            for (uint32_t i = 0; i < count; ++i)
                to[i] = {ring[(head + i) & mask], level};
            next = count;
        }
        if (next == parent->kids.count) {
            stack.pop_back();
            continue;
        }
        RecordNode* kid = parent->kids.at(next++);
        out.push_back({kid, level});
        if (kid->kids.count && open(kid))
            stack.emplace_back(kid, 0);
    }
}

// Answers the row of a node among the shown ones, or -1. Numbers are written into the nodes from
// the top down and no further than needed, so a run of lookups between two changes numbers a row
// at most once.
int CnrTreeView::rowOf(RecordNode* n) const
{
    if (!n || !n->inserted)
        return -1;
    const auto at = static_cast<int>(n->viewRow);
    // The stored number is a hint that may date from before a change. It counts only if that part
    // of the list is numbered and the node really stands there.
    if (at < numbered_ && rows_[static_cast<size_t>(at)].node == n)
        return at;
    // Not shown unless every parent is open, up to the nearest one whose row is known.
    for (RecordNode* p = n->parent; p && p->parent; p = p->parent) {
        // One closed parent hides the node, and finding it here avoids numbering the whole list in
        // vain. A parent found in its known row is itself shown, so nothing above it needs a look.
        if (!open(p))
            return -1;
        if (p->viewRow < static_cast<uint32_t>(numbered_) && rows_[p->viewRow].node == p)
            break;
    }
    // Numbering goes on from where the last lookup stopped. If 100 rows are numbered and the node
    // is in row 250, rows 100 to 250 get theirs and the next lookup starts at 251.
    while (numbered_ < shownRows()) {
        RecordNode* m = rows_[static_cast<size_t>(numbered_)].node;
        m->viewRow = static_cast<uint32_t>(numbered_++);
        if (m == n)
            return numbered_ - 1;
    }
    return -1;
}

// Answers the row after the last shown one below the given row. nextShown is false while the row's
// next sibling is in the model but not yet in the list, as during rowsInserted(); that sibling is
// then not looked up.
int CnrTreeView::subtreeEnd(int row, bool nextShown) const
{
    const int depth = rows_[static_cast<size_t>(row)].depth;
    int end = row + 1;
    RecordNode* n = rows_[static_cast<size_t>(row)].node;
    // The row of the next sibling of the row or of its nearest parent that has one ends it at
    // once, and without one it ends with the list; else the rows are walked.
    bool last = true;
    for (RecordNode* a = n; a->parent && last; a = a->parent) {
        RecordNode* p = a->parent;
        const uint32_t r = a->row();
        // Nothing follows at this level, so the search goes up. In a tree of A with children B and
        // C, followed by D, the end for C is found from A's next sibling, the row of D.
        if (r + 1 == p->kids.count || (a == n && !nextShown))
            continue;
        last = false;
        const int next = rowOf(p->kids.at(r + 1));
        if (next > row)
            return next;
    }
    if (last)
        return shownRows();
    // Reached when the sibling's row could not be used: the rows below are exactly the following
    // ones with a greater depth.
    while (end < shownRows() && rows_[static_cast<size_t>(end)].depth > depth)
        ++end;
    return end;
}

bool CnrTreeView::isExpanded(const QModelIndex& index) const
{
    RecordNode* n = nodeOf(index);
    return n && open(n);
}

// Only this node's mark changes. Open rows below a closed one keep theirs, so they show open again
// when it is opened. A node that is not shown is merely marked, and appears open once its parents
// are.
void CnrTreeView::setExpanded(const QModelIndex& index, bool expand)
{
    RecordNode* n = nodeOf(index);
    if (!n || !n->inserted || open(n) == expand || records()->detail())
        return;
    n->viewOpen = expand ? generation_ : 0;
    const int row = rowOf(n);
    if (row >= 0 && n->kids.count) {
        const auto at = rows_.begin() + row + 1;
        // At the end of the list the new rows are appended in place; elsewhere they are gathered
        // first, so that the rows behind are moved once and not for each new one.
        if (expand && at == rows_.end()) {
            appendShown(n, rows_[static_cast<size_t>(row)].depth + 1, rows_);
        } else if (expand) {
            std::vector<Row> shown;
            appendShown(n, rows_[static_cast<size_t>(row)].depth + 1, shown);
            rows_.insert(at, shown.begin(), shown.end());
        } else {
            rows_.erase(at, rows_.begin() + subtreeEnd(row));
        }
        rowsChanged(row + 1);
        updateRow(row);  // its box
    }
    // Called when the list is right again, so a listener can ask the view for rows. It is called
    // for a hidden node too.
    if (onExpanded)
        onExpanded(index, expand);
}

void CnrTreeView::setRootIsDecorated(bool on)
{
    if (on == rootDecorated_)
        return;
    rootDecorated_ = on;
    viewport()->update();
}

// The tree has the one column, 0; its width includes the indentation of the rows.
void CnrTreeView::setColumnWidth(int column, int width)
{
    if (column != 0 || width == width_)
        return;
    width_ = width;
    geometryLater();
    viewport()->update();
}

int CnrTreeView::rowHeight() const
{
    if (rowHeight_ < 0) {
        // As Qt's tree does with rows of one height: the first row's, or a line's.
        QStyleOptionViewItem option = itemOption();
        const QModelIndex first = shownIndex(0);
        if (first.isValid() && itemDelegate()) {
            rowHeight_ = itemDelegate()->sizeHint(option, first).height();
        } else {
            option.features |= QStyleOptionViewItem::HasDisplay;
            option.text = QStringLiteral("Xg");
            rowHeight_ = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
        }
        // The height is divided by in rowAt() and rowsInView(), so it must not be 0.
        rowHeight_ = std::max(rowHeight_, 1);
    }
    return rowHeight_;
}

int CnrTreeView::firstShownRow() const
{
    return verticalScrollBar()->value();
}

// Whole rows: a row cut off at the bottom is not counted. At least 1, so that paging moves even in
// a very low view.
int CnrTreeView::rowsInView() const
{
    return std::max(1, viewport()->height() / rowHeight());
}

int CnrTreeView::rowAt(int y) const
{
    const int h = rowHeight();
    // Rounds down above the viewport as well, where plain division would round towards 0. With
    // rows of 20, y -1 gives (1 + 19) / 20 = 1 row up, as does -20, and -21 gives 2.
    return firstShownRow() + (y >= 0 ? y / h : -((-y + h - 1) / h));
}

int CnrTreeView::horizontalOffset() const
{
    // In a right-to-left layout the bar's maximum is the column's start, so the distance scrolled
    // is counted from there.
    return isRightToLeft() ? horizontalScrollBar()->maximum() - horizontalScrollBar()->value()
                           : horizontalScrollBar()->value();
}

int CnrTreeView::verticalOffset() const
{
    return firstShownRow() * rowHeight();
}

// The rectangle starts where the name does, behind the lines and the box. With steps of 20, a row
// at depth 2 starts at 60 in a decorated tree and at 40 in a plain one. A hidden row or another
// column gives a null rectangle.
QRect CnrTreeView::visualRect(const QModelIndex& index) const
{
    RecordNode* n = nodeOf(index);
    const int row = index.column() == 0 ? rowOf(n) : -1;
    if (row < 0)
        return QRect();
    const int indent = indentation_ * (rows_[static_cast<size_t>(row)].depth + (rootDecorated_ ? 1 : 0));
    QRect r(indent - horizontalOffset(), (row - firstShownRow()) * rowHeight(), std::max(0, width_ - indent),
            rowHeight());
    return isRightToLeft() ? QStyle::visualRect(Qt::RightToLeft, viewport()->rect(), r) : r;
}

// The indentation belongs to the row too, so a point on its lines or box gives the row's index;
// onBranch() tells the two apart. Beside the column or below the last row there is none.
QModelIndex CnrTreeView::indexAt(const QPoint& point) const
{
    const int row = rowAt(point.y());
    if (row < 0 || row >= shownRows() || point.y() < 0)
        return QModelIndex();
    // Mirrored into the left-to-right layout, in which the offset and the width are counted.
    const int x = isRightToLeft() ? viewport()->width() - 1 - point.x() : point.x();
    if (x + horizontalOffset() >= width_)
        return QModelIndex();
    return shownIndex(row);
}

// True for the whole indentation before the name, the columns of the parents' lines included, not
// just for the box.
bool CnrTreeView::onBranch(const QModelIndex& index, const QPoint& pos) const
{
    if (!index.isValid() || index.column() != 0 || !rootDecorated_)
        return false;
    const QRect r = visualRect(index);
    return isRightToLeft() ? pos.x() > r.right() : pos.x() < r.left();
}

bool CnrTreeView::isIndexHidden(const QModelIndex& index) const
{
    return rowOf(nodeOf(index)) < 0;
}

void CnrTreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // A pending change of the bars' ranges is carried out first; the bar would otherwise cut the
    // new value to the old range.
    settleGeometry();
    const int row = rowOf(nodeOf(index));
    if (row < 0)
        return;
    const int first = firstShownRow();
    const int fit = rowsInView();
    int top = first;
    switch (hint) {
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        // With 10 rows in view, row 30 at the bottom means 21 at the top. A result below 0 or
        // beyond the end is cut to the bar's range by setValue().
        top = row - fit + 1;
        break;
    case PositionAtCenter:
        top = row - fit / 2;
        break;
    case EnsureVisible:
        if (row < first)
            top = row;
        else if (row >= first + fit)
            top = row - fit + 1;
        break;
    }
    verticalScrollBar()->setValue(top);
    // Sideways to the column's start, as Qt's tree views do: the one column holds every row.
    horizontalScrollBar()->setValue(isRightToLeft() ? horizontalScrollBar()->maximum() : 0);
}

// Called after the list has changed, with the first row that may now be another. Numbers before it
// stay good, so only the rest is numbered again.
void CnrTreeView::rowsChanged(int from)
{
    numbered_ = std::min(numbered_, from);
    if (from == 0)
        rowHeight_ = -1;  // the first row's height is every row's
    geometryLater();
    // The row just behind the whole ones in view may be partly visible, hence <=. A change further
    // down needs no drawing, only the bar's new range.
    if (from <= firstShownRow() + rowsInView())
        viewport()->update();
}

void CnrTreeView::updateRow(int row)
{
    if (row >= 0)
        viewport()->update(QRect(0, (row - firstShownRow()) * rowHeight(), viewport()->width(), rowHeight()));
}

void CnrTreeView::geometryLater()
{
    // The bars are set once for a batch of changes, at the next turn of the event loop (a
    // model's notice may come in the middle of its change), or before a scroll needs them.
    if (!geometryPending_) {
        geometryPending_ = true;
        QMetaObject::invokeMethod(this, [this] { settleGeometry(); }, Qt::QueuedConnection);
    }
}

void CnrTreeView::settleGeometry()
{
    // The queued call may find the work already done by scrollTo() or by a direct
    // updateGeometries(); it then does nothing.
    if (geometryPending_) {
        geometryPending_ = false;
        updateGeometries();
    }
}

void CnrTreeView::updateGeometries()
{
    geometryPending_ = false;
    const int h = rowHeight();
    QScrollBar* v = verticalScrollBar();
    const int fit = std::max(1, viewport()->height() / h);
    // The largest value is the top row at which the last row is just in view: 100 rows with 10 in
    // view give 0 to 90.
    v->setRange(0, std::max(0, shownRows() - fit));
    v->setSingleStep(1);
    v->setPageStep(fit);
    QScrollBar* x = horizontalScrollBar();
    x->setRange(0, std::max(0, width_ - viewport()->width()));
    x->setSingleStep(std::max(2, viewport()->width() / 2));
    x->setPageStep(viewport()->width());
    // Last, because it tells the host, which should find the bars already set.
    CnrItemView::updateGeometries();
}

void CnrTreeView::scrollContentsBy(int dx, int dy)
{
    // The bar counts rows; the viewport moves by pixels.
    CnrItemView::scrollContentsBy(dx, dy * rowHeight());
}

QModelIndex CnrTreeView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = shownRows();
    if (count == 0)
        return QModelIndex();
    // From the cursor's row, or the nearest shown row above a hidden cursor.
    RecordNode* n = nodeOf(currentIndex());
    int row = rowOf(n);
    // A top-level node's parent is the root, which has no parent itself; the second test stops the
    // climb there, since the root has no row.
    while (n && row < 0 && n->parent && n->parent->parent) {
        n = n->parent;
        row = rowOf(n);
    }
    if (row < 0)
        return shownIndex(0);
    const QModelIndex current = indexOf(n);
    // Going deeper is Right in a left-to-right layout and Left in a right-to-left one. From here
    // on the code asks for the direction in the tree and not for the key.
    const bool descend = (action == MoveRight) != isRightToLeft();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        return shownIndex(std::max(0, row - 1));
    case MoveDown:
    case MoveNext:
        return shownIndex(std::min(count - 1, row + 1));
    case MovePageUp:
        return shownIndex(std::max(0, row - rowsInView()));
    case MovePageDown:
        return shownIndex(std::min(count - 1, row + rowsInView()));
    case MoveHome:
        return shownIndex(0);
    case MoveEnd:
        return shownIndex(count - 1);
    case MoveLeft:
    case MoveRight: {
        // Left closes an open row or goes to its parent, Right opens a closed one; at the
        // ends they scroll sideways.
        QScrollBar* bar = horizontalScrollBar();
        if (descend) {
            if (n->kids.count && !open(n) && expandable_) {
                expand(current);
                return current;
            }
            // Right-to-left the offset grows as the bar's value falls, so moving further along the
            // row is a step down on the bar.
            bar->triggerAction(isRightToLeft() ? QAbstractSlider::SliderSingleStepSub
                                               : QAbstractSlider::SliderSingleStepAdd);
            return current;
        }
        if (n->kids.count && open(n) && expandable_) {
            collapse(current);
            return current;
        }
        if (n->parent && n->parent->parent)
            return indexOf(n->parent);
        bar->triggerAction(isRightToLeft() ? QAbstractSlider::SliderSingleStepAdd
                                           : QAbstractSlider::SliderSingleStepSub);
        return current;
    }
    }
    return current;
}

void CnrTreeView::keyPressEvent(QKeyEvent* e)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && expandable_) {
        switch (e->key()) {
        case Qt::Key_Plus:
            expand(current);
            break;
        case Qt::Key_Minus:
            collapse(current);
            break;
        case Qt::Key_Asterisk: {
            // The row and everything below it, opened from the top down.
            std::vector<RecordNode*> stack{nodeOf(current)};
            // A node is opened before its children are taken up, so a child is shown when its turn
            // comes. They are pushed last first, and so come off the stack in display order.
            while (!stack.empty()) {
                RecordNode* n = stack.back();
                stack.pop_back();
                if (!n->kids.count)
                    continue;
                expand(indexOf(n));
                for (uint32_t i = n->kids.count; i-- > 0;)
                    stack.push_back(n->kids.at(i));
            }
            break;
        }
        default:
            break;
        }
    }
    CnrItemView::keyPressEvent(e);
}

void CnrTreeView::keyboardSearch(const QString& search)
{
    // The shown rows from the cursor's on, as they read; a repeated first letter steps on.
    const int count = shownRows();
    if (count == 0 || search.isEmpty())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool fresh = now - typedAt_ > QApplication::keyboardInputInterval();
    typedAt_ = now;
    typed_ = fresh ? search : typed_ + search;
    // True for one letter typed again and again: "bbb" looks for "b" and goes to the next match
    // with each key, while "bo" looks for the two letters together.
    const bool same = typed_.size() > 1 && typed_.count(typed_.at(0)) == typed_.size();
    const QString want = same ? typed_.left(1) : typed_;
    int from = std::max(0, rowOf(nodeOf(currentIndex())));
    // A new search starts behind the cursor's row. While a word is being typed the row itself is
    // tried first, as it may still match the longer text.
    if (fresh || same)
        ++from;
    // Goes round the end to the top and tries each shown row once; after a fresh start the
    // cursor's own row comes last.
    for (int k = 0; k < count; ++k) {
        const int row = (from + k) % count;
        const QModelIndex i = shownIndex(row);
        if (model()->data(i, Qt::DisplayRole).toString().startsWith(want, Qt::CaseInsensitive)) {
            selectionModel()->setCurrentIndex(i, selectionCommand(i, nullptr));
            return;
        }
    }
}

// Asks the delegate about every shown row, not just those in view, so it costs as much as the list
// is long. The indentation is part of the answer, because visualRect() takes it off the column's
// width again.
int CnrTreeView::sizeHintForColumn(int column) const
{
    if (column != 0 || !itemDelegate())
        return -1;
    const QStyleOptionViewItem option = itemOption();
    int widest = 0;
    for (int row = 0; row < shownRows(); ++row) {
        const int indent = indentation_ * (rows_[static_cast<size_t>(row)].depth + (rootDecorated_ ? 1 : 0));
        widest = std::max(widest, indent + itemDelegate()->sizeHint(option, shownIndex(row)).width());
    }
    return widest;
}

// Just the height of the rectangle matters, as rows are selected whole. Dragging above the first
// or below the last row takes in the one at that end.
void CnrTreeView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel() || shownRows() == 0)
        return;
    const QRect r = rect.normalized();
    selectRows(std::clamp(rowAt(r.top()), 0, shownRows() - 1), std::clamp(rowAt(r.bottom()), 0, shownRows() - 1),
               command);
}

void CnrTreeView::selectAll()
{
    // Every shown row, as a person sees them (Qt's own would take the top level only).
    if (selectionModel() && shownRows() > 0 &&
        (selectionMode() == ExtendedSelection || selectionMode() == MultiSelection))
        selectRows(0, shownRows() - 1, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Both rows must be in the list, with top not below bottom. For A, its children A1 and A2, and
// then B, the ranges are A alone, A1 to A2, and B alone, because a range cannot span different
// parents.
void CnrTreeView::selectRows(int top, int bottom, QItemSelectionModel::SelectionFlags command)
{
    // Shown rows side by side with one parent are siblings side by side: one range a run.
    QItemSelection selection;
    for (int k = top; k <= bottom;) {
        const RecordNode* parent = rows_[static_cast<size_t>(k)].node->parent;
        int to = k;
        while (to < bottom && rows_[static_cast<size_t>(to + 1)].node->parent == parent)
            ++to;
        selection.select(shownIndex(k), shownIndex(to));
        k = to + 1;
    }
    selectionModel()->select(selection, command);
}

QRegion CnrTreeView::visualRegionForSelection(const QItemSelection& selection) const
{
    const int first = firstShownRow();
    // One row more than fits whole, for the one that may be cut off at the bottom.
    const int last = first + rowsInView();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid())
            continue;
        // A range's rows are siblings, shown in order but with their subtrees between: the
        // rows in view are what is redrawn.
        const int a = rowOf(nodeOf(range.topLeft()));
        const int b = rowOf(nodeOf(range.bottomRight()));
        if (a < 0 && b < 0)
            continue;
        // Cut to the rows in view, so a long selection costs one rectangle a range. An end that
        // has no shown row is taken as the start or end of the list.
        const int from = std::max(first, a < 0 ? 0 : a);
        const int to = std::min(last, b < 0 ? shownRows() - 1 : b);
        if (from <= to)
            region += QRect(0, (from - first) * rowHeight(), viewport()->width(), (to - from + 1) * rowHeight());
    }
    return region;
}

// Comes when the store already holds the new children, while the list does not yet. rowOf()
// therefore still gives the old places, and those are what the insertion needs.
void CnrTreeView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    RecordModel* m = records();
    if (!m || m->detail())
        return;
    RecordNode* p = parent.isValid() ? nodeOf(parent) : const_cast<RecordNode*>(host_->store().root());
    // Rows that come in are closed, whatever they were when they went.
    for (int r = start; r <= end; ++r) {
        std::vector<RecordNode*> stack{p->kids.at(static_cast<uint32_t>(r))};
        while (!stack.empty()) {
            RecordNode* n = stack.back();
            stack.pop_back();
            n->viewOpen = 0;
            for (uint32_t i = 0; i < n->kids.count; ++i)
                stack.push_back(n->kids.at(i));
        }
    }
    const int parentRow = parent.isValid() ? rowOf(p) : -1;
    // Under a closed or hidden parent no shown row is added. The parent's own row may still need
    // drawing.
    if (parent.isValid() && (parentRow < 0 || !open(p))) {
        if (parentRow >= 0 && p->kids.count == static_cast<uint32_t>(end - start + 1))
            updateRow(parentRow);  // its box appears with its first children
        return;
    }
    const int depth = parentRow < 0 ? 0 : rows_[static_cast<size_t>(parentRow)].depth + 1;
    // Before the next sibling, or after the parent's last shown row.
    int at;
    // The new rows take the place of the sibling behind them. If there is none, they go behind the
    // last shown row below the sibling before them; without either they follow the parent
    // directly. At the top level parentRow is -1, which gives row 0.
    if (static_cast<uint32_t>(end + 1) < p->kids.count)
        at = rowOf(p->kids.at(static_cast<uint32_t>(end + 1)));
    else if (start > 0)
        at = subtreeEnd(rowOf(p->kids.at(static_cast<uint32_t>(start - 1))), false);  // its next sibling is new
    else
        at = parentRow + 1;
    std::vector<Row> shown;
    shown.reserve(static_cast<size_t>(end - start + 1));
    // The new rows are closed, as marked above, so they go in without anything below them.
    for (int r = start; r <= end; ++r)
        shown.push_back({p->kids.at(static_cast<uint32_t>(r)), depth});
    rows_.insert(rows_.begin() + at, shown.begin(), shown.end());
    rowsChanged(at);
    if (parentRow >= 0 && p->kids.count == static_cast<uint32_t>(end - start + 1))
        updateRow(parentRow);  // its box appears with its first children
}

// Done before the removal, because rowOf() and subtreeEnd() need the nodes still marked inserted
// and linked to parents and siblings.
void CnrTreeView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    RecordModel* m = records();
    if (!m || m->detail())
        return;
    RecordNode* p = parent.isValid() ? nodeOf(parent) : const_cast<RecordNode*>(host_->store().root());
    if (parent.isValid() && (rowOf(p) < 0 || !open(p)))
        return;
    const int from = rowOf(p->kids.at(static_cast<uint32_t>(start)));
    // Ends after the shown rows below the last child removed, so the open subtrees of the whole
    // run go in one stretch.
    const int to = subtreeEnd(rowOf(p->kids.at(static_cast<uint32_t>(end))));
    if (from < 0 || to <= from)
        return;
    rows_.erase(rows_.begin() + from, rows_.begin() + to);
    rowsChanged(from);
    // The children that go are still counted here, so equal numbers mean that none will be left.
    if (parent.isValid() && static_cast<uint32_t>(end - start + 1) == p->kids.count)
        updateRow(rowOf(p));  // its box goes with its last child
}

void CnrTreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    if (topLeft == bottomRight) {
        update(topLeft);
    } else {
        viewport()->update();  // every row (the model's own refresh)
    }
    // The height shared by all rows is taken from the first one, whose new content may need
    // another.
    if (nodeOf(topLeft) == (shownRows() ? rows_.front().node : nullptr))
        rowHeight_ = -1;
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void CnrTreeView::changeEvent(QEvent* e)
{
    CnrItemView::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        rowHeight_ = -1;
        indentation_ = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
        updateGeometries();
    }
}

// Answers whether there was a box to use: not in an undecorated or unexpandable tree, nor on a row
// without children.
bool CnrTreeView::toggle(RecordNode* n)
{
    if (!expandable_ || !rootDecorated_ || !n->kids.count)
        return false;
    setExpanded(indexOf(n), !open(n));
    return true;
}

void CnrTreeView::mousePressEvent(QMouseEvent* e)
{
    // A press on the expand box opens or closes the row and selects nothing.
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton && !(e->modifiers() & Qt::AltModifier)) {
        const int row = rowAt(pos.y());
        if (pos.y() >= 0 && row >= 0 && row < shownRows()) {
            RecordNode* n = rows_[static_cast<size_t>(row)].node;
            const int depth = rows_[static_cast<size_t>(row)].depth;
            const int x = (isRightToLeft() ? viewport()->width() - 1 - pos.x() : pos.x()) + horizontalOffset();
            // The box's column is the last step of the indentation. At depth 2 with steps of 20 it
            // covers 40 to 59, and the name begins at 60. The press is used up there even if the
            // row has no children and so no box.
            if (rootDecorated_ && x >= depth * indentation_ && x < (depth + 1) * indentation_) {
                host_->pointerPressed();
                e->accept();
                toggle(n);
                return;
            }
        }
    }
    CnrItemView::mousePressEvent(e);
}

void CnrTreeView::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    if (!model() || shownRows() == 0)
        return;
    const int h = rowHeight();
    const int first = firstShownRow();
    const QRect area = e->rect();
    // Just the rows touched by the area to be drawn are visited, however long the list is.
    const int from = std::max(first, rowAt(area.top()));
    const int to = std::min(shownRows() - 1, rowAt(area.bottom()));
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    QStyleOptionViewItem base = itemOption();
    const bool active = isActiveWindow();
    // The style and the delegate take their colours from the palette's current group, so a
    // disabled or inactive window shows in every row.
    base.palette.setCurrentColorGroup(!isEnabled() ? QPalette::Disabled
                                      : active     ? QPalette::Active
                                                   : QPalette::Inactive);
    for (int row = from; row <= to; ++row) {
        const QModelIndex index = shownIndex(row);
        const int y = (row - first) * h;
        const QRect item = visualRect(index);
        // A fresh copy for each row, so that the selected and focus flags of one do not carry over
        // to the next.
        QStyleOptionViewItem option = base;
        option.rect = item;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        // A selected row is marked across its lines and boxes too. They are laid out left to
        // right and drawn mirrored in a right-to-left layout, as the row is.
        const int indent = indentation_ * (rows_[static_cast<size_t>(row)].depth + (rootDecorated_ ? 1 : 0));
        const QRect branches(-horizontalOffset(), y, indent, h);
        if (option.state & QStyle::State_Selected) {
            QStyleOptionViewItem panel = option;
            panel.rect = QStyle::visualRect(layoutDirection(), viewport()->rect(), branches);
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &panel, &painter, this);
        }
        drawBranches(&painter, branches, row);
        itemDelegate()->paint(&painter, option, index);
    }
}

// Draws what stands before the name: for each parent level a line if more siblings follow there,
// and for the row itself its corner and its box. rect is in left-to-right coordinates even when
// the layout is mirrored.
void CnrTreeView::drawBranches(QPainter* painter, const QRect& rect, int row) const
{
    if (!rootDecorated_)
        return;
    const Row& shown = rows_[static_cast<size_t>(row)];
    const int level = shown.depth;
    const int indent = indentation_;
    // Only the levels whose columns are in view: a row thousands deep scrolled to its name has
    // a few of its parents' lines on screen.
    int first = 0;
    int last = level;
    if (indent > 0) {
        // Scrolled by 130 with steps of 20, the first level in view is 6; in a viewport 200 wide
        // the last is (199 + 130) / 20 = 16, or the row's own level if that is less.
        first = std::max(0, -rect.left() / indent);
        last = std::min(level, (viewport()->width() - 1 - rect.left()) / indent);
    }
    if (first > last)
        return;
    std::vector<RecordNode*> chain(static_cast<size_t>(last - first) + 1);
    RecordNode* at = shown.node;
    // Up from the row to the deepest level in view, then on up while filling the array, so that
    // chain[0] is the node at level first.
    for (int depth = level; depth > last; --depth)
        at = at->parent;
    for (int depth = last; depth >= first; --depth, at = at->parent)
        chain[static_cast<size_t>(depth - first)] = at;
    const int top = rect.top();
    const int bottom = rect.bottom();
    const int midY = rect.top() + rect.height() / 2;
    const bool lines = host_->treeLines();
    // Pixel column x of the left-to-right layout, where it is drawn.
    const int mirror = isRightToLeft() ? viewport()->width() - 1 : -1;
    auto column = [mirror](int x) { return mirror < 0 ? x : mirror - x; };
    auto line = [&](int x1, int y1, int x2, int y2) { painter->drawLine(column(x1), y1, column(x2), y2); };
    painter->save();
    QPen dotted(palette().color(QPalette::Mid));
    dotted.setStyle(Qt::DotLine);
    painter->setPen(dotted);
    for (int depth = first; depth <= last; ++depth) {
        RecordNode* n = chain[static_cast<size_t>(depth - first)];
        const int left = rect.left() + depth * indent;
        const int midX = left + indent / 2;
        // Top-level nodes have the store's root as parent, so this holds at every level.
        const bool hasNext = n->row() + 1 < n->parent->kids.count;
        if (depth < level) {
            if (lines && hasNext)
                line(midX, top, midX, bottom);
            continue;
        }
        if (lines) {
            // The very first row has nothing above it to join, so its line starts at the middle.
            // The last sibling's line ends at the middle.
            const bool firstOfAll = depth == 0 && n->row() == 0;
            line(midX, firstOfAll ? midY : top, midX, hasNext ? bottom : midY);
            line(midX, midY, left + indent - 2, midY);
        }
        if (n->kids.count) {
            // Filled over its columns, outlined one beyond: each mirrored from its far side.
            const QRect box(midX - 4, midY - 4, 8, 8);
            painter->setPen(palette().color(QPalette::Text));
            // With mirror 199 a box over columns 46 to 53 is filled over 146 to 153. Its outline
            // reaches to 54 and so is drawn from 145.
            painter->fillRect(mirror < 0 ? box : box.translated(column(box.right()) - box.left(), 0),
                              palette().color(QPalette::Base));
            painter->drawRect(mirror < 0 ? box : box.translated(column(box.right() + 1) - box.left(), 0));
            line(box.left() + 2, midY, box.right() - 2, midY);
            // The horizontal stroke alone is the minus of an open row; the upright one makes it
            // the plus of a closed row.
            if (!open(n))
                line(midX, box.top() + 2, midX, box.bottom() - 2);
        }
    }
    painter->restore();
}

// ---- CnrTableView ----

CnrTableView::CnrTableView(ViewHost* host, USHORT paneId, QWidget* parent) : CnrItemView(host, paneId, parent)
{
    setHorizontalHeader(new CnrHeader(this));
    setItemDelegate(new CnrDelegate(host, this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setIconSize(QSize(16, 16));
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setHighlightSections(false);
    // The rows' heights are ours to set (setRowHeights): the header never measures a row.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // A header's own minimum could be more than a line of a small font and would then make the
    // rows taller than asked.
    rows->setMinimumSectionSize(1);
}

void CnrTableView::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& c : modelConnections_)
        disconnect(c);
    modelConnections_.clear();
    // What was noted about the former model's rows means nothing for the new one, which is laid
    // out as a whole.
    pendingFirst_ = pendingLast_ = -1;
    movedFrom_ = -1;
    wholeLayout_ = true;
    QTableView::setModel(model);
    if (!model)
        return;
    // After the view's own handlers and its header's (connected by setModel): the header
    // has the rows by then.
    auto& c = modelConnections_;
    // Keeps the smallest row number changed since the last layout; the rows before it have not
    // moved and need no drawing.
    auto moved = [this](int first) { movedFrom_ = movedFrom_ < 0 ? first : std::min(movedFrom_, first); };
    auto whole = [this] { wholeLayout_ = true; };
    c.push_back(connect(model, &QAbstractItemModel::rowsInserted, this,
                        [this, moved](const QModelIndex& parent, int first, int last) {
                            if (parent.isValid())
                                return;
                            moved(first);
                            // If rows 5 to 8 wait to be measured and two come in at 6, the stretch
                            // becomes 5 to 10. An open end of -1 already covers them and stays.
                            if (pendingFirst_ >= 0 && pendingLast_ >= first)
                                pendingLast_ += last - first + 1;  // rows measured later move down
                            measureLater(first, last);
                        }));
    c.push_back(connect(model, &QAbstractItemModel::rowsRemoved, this,
                        [this, moved](const QModelIndex& parent, int first, int) {
                            if (parent.isValid())
                                return;
                            moved(first);
                            // The end is left as it was: the stretch may now be longer than
                            // needed, but setRowHeights() cuts it to the rows there are.
                            if (pendingFirst_ > first)
                                pendingFirst_ = first;  // and those move up
                        }));
    c.push_back(connect(model, &QAbstractItemModel::modelReset, this, [this, whole] {
        whole();
        measureLater(0, -1);
    }));
    for (auto signal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        c.push_back(connect(model, signal, this, whole));
    c.push_back(connect(model, &QAbstractItemModel::columnsMoved, this, whole));
    // A sort moves rows, not their lines: the tall rows' heights go with them.
    c.push_back(connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this, whole] {
        whole();
        // Rows waiting to be measured are known by number, and the sort is about to change the
        // numbers, so they are measured now. The queued call then finds -1 and does nothing.
        if (pendingFirst_ >= 0) {
            setRowHeights(pendingFirst_, pendingLast_);
            pendingFirst_ = pendingLast_ = -1;
        }
        QHeaderView* rows = verticalHeader();
        tallRows_.clear();
        for (int row = 0; row < rows->count(); ++row) {
            const int height = rows->sectionSize(row);
            // Rows of the plain height need no note: after the sort, what is not noted has that
            // height again.
            if (height == lineHeight_)
                continue;
            // The panes show a RecordModel: an index stands for its record.
            auto* node = static_cast<RecordNode*>(this->model()->index(row, 0, rootIndex()).internalPointer());
            tallRows_.push_back({node, row, height});
        }
    }));
    c.push_back(connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
        QHeaderView* rows = verticalHeader();
        const QSignalBlocker quiet(rows);
        rows->setUpdatesEnabled(false);
        // All former places go back to a line first, and the new heights are set after that. In a
        // single pass, with tall rows 2 and 5 changing places, resetting one would undo what was
        // just set for the other.
        for (const TallRow& t : tallRows_)
            if (t.from < rows->count())
                rows->resizeSection(t.from, lineHeight_);
        for (const TallRow& t : tallRows_)
            if (t.node && t.node->inserted && static_cast<int>(t.node->row()) < rows->count())
                rows->resizeSection(static_cast<int>(t.node->row()), t.height);
        rows->setUpdatesEnabled(true);
        tallRows_.clear();
        updateGeometries();
        viewport()->update();
    }));
    setRowHeights(-1, -1);
}

// When rows came or went and nothing else changed, Qt's full layout is not needed: the header
// already knows the heights, so the bars are set and the viewport is drawn from the first moved
// row down.
void CnrTableView::doItemsLayout()
{
    const int from = movedFrom_;
    movedFrom_ = -1;
    if (wholeLayout_ || from < 0 || !model()) {
        wholeLayout_ = false;
        // Qt's layout ends by putting the last row at the bottom edge again.
        QTableView::doItemsLayout();
        alignFirstRow();
        return;
    }
    updateGeometries();
    // A removal holds the header's updates until the rows are laid out.
    if (!verticalHeader()->updatesEnabled())
        verticalHeader()->setUpdatesEnabled(true);
    const int rows = model()->rowCount(rootIndex());
    int top = 0;
    // If the last rows were removed there is no row at that number any more, and drawing starts
    // below the last one left.
    if (from < rows)
        top = rowViewportPosition(from);
    else if (rows > 0)
        top = rowViewportPosition(rows - 1) + rowHeight(rows - 1);
    top = std::max(top, 0);
    if (top < viewport()->height())
        viewport()->update(0, top, viewport()->width(), viewport()->height() - top);
}

// Notes rows whose heights are to be checked at the next turn of the event loop; last -1 means up
// to the end. The first note queues the call, and later ones merely widen the stretch.
void CnrTableView::measureLater(int first, int last)
{
    if (pendingFirst_ < 0) {
        pendingFirst_ = first;
        pendingLast_ = last;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Taken and cleared before measuring, so that a note made in the meantime queues a
                // call of its own.
                const int from = pendingFirst_, to = pendingLast_;
                pendingFirst_ = pendingLast_ = -1;
                if (from >= 0)
                    setRowHeights(from, to);
            },
            Qt::QueuedConnection);
        return;
    }
    pendingFirst_ = std::min(pendingFirst_, first);
    // An open end wins over a number: 3 to 9 joined with 0 to -1 becomes 0 to -1, all rows.
    pendingLast_ = pendingLast_ < 0 || last < 0 ? -1 : std::max(pendingLast_, last);
}

// Sets the heights of rows first to last. A negative first also measures the font and the icon
// again and then takes all rows from 0; a negative last means up to the end.
void CnrTableView::setRowHeights(int first, int last)
{
    QHeaderView* rows = verticalHeader();
    if (!model())
        return;
    if (first < 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.features |= QStyleOptionViewItem::HasDisplay;
        option.text = QStringLiteral("Xg");
        lineHeight_ = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = iconSize();
        const int withIcon = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
        iconLineHeight_ = std::max(lineHeight_, withIcon);
        lineSpacing_ = option.fontMetrics.lineSpacing();
        // Rows added later start at this height, so the ones with a single line and no icon need
        // no resizing.
        rows->setDefaultSectionSize(lineHeight_);
        first = 0;
    }
    if (last < 0)
        last = rows->count() - 1;
    last = std::min(last, rows->count() - 1);
    bool changed = false;
    {
        // One update of the view for the lot, not one per row: the header would look up
        // where each row now starts, adding up the heights of every row before it.
        const QSignalBlocker quiet(rows);
        rows->setUpdatesEnabled(false);
        for (int row = first; row <= last; ++row) {
            const QModelIndex at = model()->index(row, 0, rootIndex());
            // The first line has the height of a cell, the others add the font's line spacing.
            // With an icon line of 20 and a spacing of 14, three lines make 20 + 2 * 14 = 48.
            const int height =
                (host_->rowHasIcon(at) ? iconLineHeight_ : lineHeight_) + (host_->rowLines(at) - 1) * lineSpacing_;
            if (rows->sectionSize(row) != height) {
                rows->resizeSection(row, height);
                changed = true;
            }
        }
        rows->setUpdatesEnabled(true);
    }
    // The header's signals were blocked, so the view has not heard of the new heights and is
    // brought up to date once here.
    if (changed) {
        updateGeometries();
        viewport()->update();
    }
}

void CnrTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    // A new text or icon can change how high its row must be. Rows below the top level are not in
    // the table.
    if (topLeft.isValid() && bottomRight.isValid() && !topLeft.parent().isValid())
        measureLater(topLeft.row(), bottomRight.row());
}

void CnrTableView::scrollContentsBy(int dx, int dy)
{
    // Qt moves the pixels by as much as it moves the rows' offset.
    const int before = verticalHeader()->offset();
    CnrItemView::scrollContentsBy(dx, dy);
    // drawnOffset_ is the header's offset that the pixels on screen were drawn for. It follows by
    // as much as Qt moved them, and alignFirstRow() then makes up any difference left.
    drawnOffset_ += verticalHeader()->offset() - before;
    alignFirstRow();
}

void CnrTableView::paintEvent(QPaintEvent* e)
{
    // When the whole viewport is drawn, the pixels match the present offset, whatever it was
    // before. A partial drawing leaves the rest where it was, so the note stays.
    if ((QRegion(viewport()->rect()) - e->region()).isEmpty())
        drawnOffset_ = verticalHeader()->offset();
    QTableView::paintEvent(e);
}

void CnrTableView::updateGeometries()
{
    CnrItemView::updateGeometries();
    alignFirstRow();
}

void CnrTableView::alignFirstRow()
{
    QScrollBar* bar = verticalScrollBar();
    QHeaderView* rows = verticalHeader();
    // At the end of its range Qt sets the offset so that the last row touches the bottom edge,
    // which can cut off the first one. The offset is put back to the start of the row the bar
    // stands for.
    if (verticalScrollMode() == ScrollPerItem && bar->maximum() > 0 && bar->value() == bar->maximum()) {
        const int top = rows->sectionPosition(rows->logicalIndex(bar->value()));
        if (top >= 0 && rows->offset() != top)
            rows->setOffset(top);
    }
    // Qt's table also sets the offset while laying out without moving the pixels (it then
    // draws everything again): the rows drawn are moved to where they now are.
    if (drawnOffset_ != rows->offset()) {
        // From an offset of 100 to one of 120 the rows move up by 20, so the pixels are scrolled
        // by 100 - 120 = -20.
        viewport()->scroll(0, drawnOffset_ - rows->offset());
        drawnOffset_ = rows->offset();
    }
}

void CnrTableView::focusInEvent(QFocusEvent* e)
{
    focusChanged([&] { QTableView::focusInEvent(e); });
}

void CnrTableView::focusOutEvent(QFocusEvent* e)
{
    focusChanged([&] { QTableView::focusOutEvent(e); });
}

void CnrTableView::focusChanged(const std::function<void()>& qtHandler)
{
    // Qt's handler keeps the current cell and the input method; its update of the whole pane
    // is held back while it runs. The flag is set directly: turning updates back on with
    // setUpdatesEnabled would draw the whole pane again.
    QWidget* const widgets[] = {this, viewport()};
    bool held[2];
    // The former state of each widget is kept and put back, so that updates someone else had
    // switched off stay off.
    for (int i = 0; i < 2; ++i) {
        held[i] = widgets[i]->testAttribute(Qt::WA_UpdatesDisabled);
        widgets[i]->setAttribute(Qt::WA_UpdatesDisabled, true);
    }
    qtHandler();
    for (int i = 0; i < 2; ++i)
        widgets[i]->setAttribute(Qt::WA_UpdatesDisabled, held[i]);
    // What looks different with the focus is drawn: the frame around the contents, the selected
    // rows and the current cell.
    update(QRegion(rect()) - QRegion(contentsRect()));
    if (selectionModel())
        viewport()->update(visualRegionForSelection(selectionModel()->selection()));
    if (currentIndex().isValid())
        viewport()->update(visualRect(currentIndex()));
}

void CnrTableView::changeEvent(QEvent* e)
{
    QTableView::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        setRowHeights(-1, -1);
}

QModelIndex CnrTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    switch (action) {
    case MoveHome:
    // Home and End go to the first and last row in the cursor's column; Qt's table would move
    // along the row.
    case MoveEnd: {
        const int rows = model() ? model()->rowCount(rootIndex()) : 0;
        if (rows == 0)
            return QModelIndex();
        int column = current.isValid() ? current.column() : 0;
        // Goes right past hidden columns, but stops at the last one even if that is hidden, so the
        // index is within the model.
        while (column < model()->columnCount(rootIndex()) - 1 && isColumnHidden(column))
            ++column;
        return model()->index(action == MoveHome ? 0 : rows - 1, column, rootIndex());
    }
    case MoveLeft:
    case MoveRight:
        // Left and Right scroll sideways and leave the cursor where it is. Left steps the bar down
        // in a left-to-right layout and up in a right-to-left one.
        horizontalScrollBar()->triggerAction((action == MoveLeft) != isRightToLeft()
                                                 ? QAbstractSlider::SliderSingleStepSub
                                                 : QAbstractSlider::SliderSingleStepAdd);
        return current;
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}

// The wider of the cells and the title decides, so a title is not cut off by narrow contents; a
// hidden header has no say.
void CnrTableView::fitColumn(int column)
{
    const int title = header()->isHidden() ? 0 : header()->sectionSizeHint(column);
    setColumnWidth(column, std::max(sizeHintForColumn(column), title));
}

// ---- CnrHeader ----

int CnrHeader::contentHeight() const
{
    int height = 0;
    for (int i = 0; i < count(); ++i)
        if (!isSectionHidden(i))
            height = std::max(height, sectionSizeFromContents(i).height());
    // With no section to measure, a line of the header's font and some room around it stand in.
    if (height == 0)
        height = fontMetrics().height() + 6;
    return height;
}

void CnrHeader::currentChanged(const QModelIndex& current, const QModelIndex& old)
{
    // With highlighting off the header looks the same whatever is current or selected, so Qt's
    // work for it at each move is spared.
    if (highlightSections())
        QHeaderView::currentChanged(current, old);
}

void CnrHeader::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (highlightSections())
        QHeaderView::selectionChanged(selected, deselected);
}

// ---- CnrSplitter ----

void CnrSplitter::resizeEvent(QResizeEvent* e)
{
    QSplitter::resizeEvent(e);
    // After Qt has dealt with the new size, so the callback finds the panes laid out.
    if (onResized)
        onResized();
}

// ---- CnrDelegate ----

namespace {

// Whether the cell is one the quick drawing draws as the style would: one line of text, an
// icon at its left or none, no check box, no focus frame, no background of its own.
bool plainItem(const QStyleOptionViewItem& o)
{
    constexpr auto kFeatures = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    // Any feature beyond text and icon leaves the cell to the style. Line breaks are looked for in
    // both forms, since Qt's delegate turns line feeds into line separators for display.
    return !(o.features & ~kFeatures) && !(o.state & QStyle::State_HasFocus) &&
           o.decorationPosition == QStyleOptionViewItem::Left && o.backgroundBrush.style() == Qt::NoBrush &&
           !o.text.contains(QChar::LineFeed) && !o.text.contains(QChar::LineSeparator);
}

constexpr size_t kKeptPlaces = 32;   // cell shapes: a table has a few per column
constexpr size_t kKeptTexts = 1024;  // laid-out texts per font: a few screens of cells

}  // namespace

bool CnrDelegate::quickDrawing_ = true;

void CnrDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    if (quickDrawing_ && plainItem(opt))
        paintPlain(painter, opt, style);
    else
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    // Drawn on the cell's right edge over whatever the cell shows. A column without a field gets
    // none.
    PFIELDINFO f = host_->fieldAt(index.column());
    if (f && (f->flData & CFA_SEPARATOR)) {
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.right(), option.rect.top(), option.rect.right(), option.rect.bottom());
        painter->restore();
    }
}

// The style's item drawing lays a cell's text out three or four times to place and draw it,
// at every repaint. Where the icon and the text go depends only on the cell's size, font, icon
// and alignment, so it is asked of the style once per shape; a text is laid out once per font
// and drawn from that while it is on screen.
void CnrDelegate::paintPlain(QPainter* painter, const QStyleOptionViewItem& opt, QStyle* style) const
{
    const QWidget* widget = opt.widget;
    const bool icon = opt.features & QStyleOptionViewItem::HasDecoration;
    // The cell's position is not compared: the style is asked with the cell moved to 0, 0, and the
    // answer is shifted to where the cell is. Cells of one column and height so share an entry.
    auto same = [&](const Places& p) {
        return p.size == opt.rect.size() && p.icon == icon && p.decoration == opt.decorationSize &&
               p.direction == opt.direction && p.alignment == opt.displayAlignment && p.style == style &&
               p.font == opt.font;
    };
    auto at = std::find_if(places_.begin(), places_.end(), same);
    if (at == places_.end()) {
        // Emptied as a whole when full, which keeps the search short; the shapes in use are asked
        // for again as they come up.
        if (places_.size() >= kKeptPlaces)
            places_.clear();
        QStyleOptionViewItem probe = opt;
        probe.rect.moveTo(0, 0);
        places_.push_back({opt.rect.size(), icon, opt.decorationSize, opt.direction, opt.displayAlignment, opt.font,
                           style, style->subElementRect(QStyle::SE_ItemViewItemDecoration, &probe, widget),
                           style->subElementRect(QStyle::SE_ItemViewItemText, &probe, widget),
                           style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1});
        // Taken again after the insertion, which may have moved the entries.
        at = places_.end() - 1;
    }
    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    const QPoint origin = opt.rect.topLeft();
    if (icon) {
        const QIcon::Mode mode = !(opt.state & QStyle::State_Enabled)  ? QIcon::Disabled
                                 : (opt.state & QStyle::State_Selected) ? QIcon::Selected
                                                                          : QIcon::Normal;
        const QIcon::State state = (opt.state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
        opt.icon.paint(painter, at->iconRect.translated(origin), opt.decorationAlignment, mode, state);
    }
    if (!opt.text.isEmpty()) {
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : !(opt.state & QStyle::State_Active) ? QPalette::Inactive
                                                                                  : QPalette::Normal;
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                       : QPalette::Text));
        painter->setFont(opt.font);
        // The style leaves a margin at both sides of the text inside the rectangle it reports; the
        // same is taken off here.
        const QRect box = at->textRect.translated(origin).adjusted(at->margin, 0, -at->margin, 0);
        const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
        const QStaticText& text = laidOut(opt.text, opt.font, opt.direction);
        const QSizeF size = text.size();
        if (size.width() > box.width()) {
            // Cut to the width with an ellipsis, as the style does.
            const QFontMetrics metrics(opt.font);
            painter->drawText(box, int(align) | Qt::TextSingleLine,
                              metrics.elidedText(opt.text, opt.textElideMode, box.width()));
        } else {
            // Left and top unless the alignment says otherwise. In a box from 10 that is 100 wide,
            // a text of 40 centred starts at 10 + 60 / 2 = 40. QRect's right and bottom are the
            // last pixel inside, hence the + 1.
            qreal x = box.left();
            if (align & Qt::AlignRight)
                x = box.right() + 1 - size.width();
            else if (align & Qt::AlignHCenter)
                x = box.left() + (box.width() - size.width()) / 2;
            qreal y = box.top();
            if (align & Qt::AlignBottom)
                y = box.bottom() + 1 - size.height();
            else if (align & Qt::AlignVCenter)
                y = box.top() + (box.height() - size.height()) / 2;
            painter->drawStaticText(QPointF(x, y), text);
        }
    }
    painter->restore();
}

// The answer refers into the cache, and a later call may empty that, so it is to be used before
// the next one. Texts are kept by font and direction, as both change the layout.
const QStaticText& CnrDelegate::laidOut(const QString& text, const QFont& font, Qt::LayoutDirection direction) const
{
    auto kept = std::find_if(texts_.begin(), texts_.end(),
                             [&](const FontTexts& t) { return t.font == font && t.direction == direction; });
    if (kept == texts_.end()) {
        if (texts_.size() >= 4)
            texts_.clear();  // fonts came and went: a font change, not a few weights side by side
        texts_.push_back({font, direction, {}});
        kept = texts_.end() - 1;
    }
    auto found = kept->texts.find(text);
    if (found == kept->texts.end()) {
        if (kept->texts.size() >= kKeptTexts)
            kept->texts.clear();
        QStaticText laid(text);
        // Left to itself, QStaticText would take a text that looks like markup for rich text; a
        // record's name is shown as it is written.
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        // Ordered in the view's direction, as the style orders it (a date in a right-to-left
        // view reads as the style shows it).
        QTextOption order;
        order.setTextDirection(direction);
        laid.setTextOption(order);
        // Laid out now for this font, so that size() answers for the font the painter will draw
        // with.
        laid.prepare(QTransform(), font);
        found = kept->texts.emplace(text, std::move(laid)).first;
    }
    return found->second;
}

// ---- Editors ----

namespace {

bool commitsOnFocusLoss(const QFocusEvent* e)
{
    // Another window coming up (a message box, a menu) keeps the edit open.
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

// Tab and Shift+Tab move the edit on. Qt would move the focus out of the editor instead,
// which ended the edit and sent what was typed next to the view.
bool movedOn(QEvent* e, const EditorActions& actions)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // With Ctrl, Alt or Meta held the key is not taken. Both key codes are tested because
    // Shift+Tab usually arrives as Backtab.
    if ((k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) ||
        (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    k->accept();
    // True moves on to the next, for Tab without Shift; Backtab and Shift+Tab give false and go
    // back.
    actions.move(k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
    return true;
}

}  // namespace

CnrLineEditor::CnrLineEditor(EditorActions actions, QWidget* parent) : QLineEdit(parent), actions_(std::move(actions))
{
    setFrame(true);
    markTextEditor(this);
}

// Tab has to be caught here: QWidget's event() uses it to move the focus before keyPressEvent()
// would see it.
bool CnrLineEditor::event(QEvent* e)
{
    return movedOn(e, actions_) || QLineEdit::event(e);
}

void CnrLineEditor::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();
        // The callback is the last thing done with the key, so nothing here uses the editor after
        // it returns.
        actions_.commit();
        return;
    case Qt::Key_Escape:
        e->accept();
        actions_.abandon();
        return;
    default:
        QLineEdit::keyPressEvent(e);
        // Keys the line does not use must not move the view behind it.
        e->accept();
    }
}

void CnrLineEditor::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (commitsOnFocusLoss(e))
        actions_.commit();
}

CnrTitleEditor::CnrTitleEditor(EditorActions actions, QWidget* parent)
    : QPlainTextEdit(parent), actions_(std::move(actions))
{
    setTabChangesFocus(true);
    // Lines break where they were typed and nowhere else, so the text is seen with its own line
    // breaks.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    markTextEditor(this);
}

bool CnrTitleEditor::event(QEvent* e)
{
    return movedOn(e, actions_) || QPlainTextEdit::event(e);
}

void CnrTitleEditor::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();
        // Return alone ends the edit, as in the line editor; with Shift or Ctrl it starts a new
        // line.
        if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
            insertPlainText(QStringLiteral("\n"));
        else
            actions_.commit();
        return;
    case Qt::Key_Escape:
        e->accept();
        actions_.abandon();
        return;
    default:
        QPlainTextEdit::keyPressEvent(e);
        e->accept();
    }
}

void CnrTitleEditor::focusOutEvent(QFocusEvent* e)
{
    // Qt's handler runs first and the commit comes last, so the editor is not used here once its
    // text has been sent.
    QPlainTextEdit::focusOutEvent(e);
    if (commitsOnFocusLoss(e))
        actions_.commit();
}

}  // namespace pm
