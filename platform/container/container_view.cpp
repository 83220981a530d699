#include "container/container_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <vector>

#include "window/window_impl.h"

namespace pm {

// ---- CnrItemView ----

template <typename Base>
CnrItemView<Base>::CnrItemView(ViewHost* host, USHORT paneId, QWidget* parent)
    : Base(parent), host_(host), paneId_(paneId)
{
}

template <typename Base>
void CnrItemView<Base>::keyPressEvent(QKeyEvent* e)
{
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
        if (index.isValid() && !onBranch(index, pos))
            host_->editGesture(this, index);
        return;
    }
    Base::mousePressEvent(e);
}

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

template <typename Base>
bool CnrItemView<Base>::edit(const QModelIndex&, typename Base::EditTrigger, QEvent*)
{
    return false;
}

template <typename Base>
void CnrItemView<Base>::initViewItemOption(QStyleOptionViewItem* option) const
{
    Base::initViewItemOption(option);
    if (unshapedText_)
        option->font.setStyleStrategy(QFont::StyleStrategy(option->font.styleStrategy() | QFont::PreferNoShaping));
}

template <typename Base>
void CnrItemView<Base>::scrollContentsBy(int dx, int dy)
{
    Base::scrollContentsBy(dx, dy);
    host_->viewScrolled();
}

template <typename Base>
void CnrItemView<Base>::updateGeometries()
{
    Base::updateGeometries();
    host_->viewScrolled();
}

template class CnrItemView<QTreeView>;
template class CnrItemView<QTableView>;

// ---- CnrTreeView ----

CnrTreeView::CnrTreeView(ViewHost* host, USHORT paneId, QWidget* parent) : CnrItemView(host, paneId, parent)
{
    setHeader(new CnrHeader(this));
    setItemDelegate(new CnrDelegate(host, this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setIconSize(QSize(16, 16));
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
}

void CnrTreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // What is open is the records' business; selecting or editing a hidden record opens nothing.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        if (!isExpanded(p))
            return;
    QTreeView::scrollTo(index, hint);
}

bool CnrTreeView::onBranch(const QModelIndex& index, const QPoint& pos) const
{
    return index.isValid() && index.column() == 0 && rootIsDecorated() && pos.x() < visualRect(index).left();
}

void CnrTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (!rootIsDecorated())
        return;
    std::vector<QModelIndex> chain;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        chain.push_back(i);
    const int level = static_cast<int>(chain.size()) - 1;
    const int indent = indentation();
    const int top = rect.top();
    const int bottom = rect.bottom();
    const int midY = rect.top() + rect.height() / 2;
    const bool lines = host_->treeLines();
    painter->save();
    QPen dotted(palette().color(QPalette::Mid));
    dotted.setStyle(Qt::DotLine);
    for (int depth = 0; depth <= level; ++depth) {
        const QModelIndex at = chain[static_cast<size_t>(level - depth)];
        const int left = rect.left() + depth * indent;
        const int midX = left + indent / 2;
        const bool hasNext = at.sibling(at.row() + 1, 0).isValid();
        painter->setPen(dotted);
        if (depth < level) {
            if (lines && hasNext)
                painter->drawLine(midX, top, midX, bottom);
            continue;
        }
        if (lines) {
            const bool firstOfAll = depth == 0 && at.row() == 0;
            painter->drawLine(midX, firstOfAll ? midY : top, midX, hasNext ? bottom : midY);
            painter->drawLine(midX, midY, left + indent - 2, midY);
        }
        if (model()->hasChildren(at)) {
            const QRect box(midX - 4, midY - 4, 8, 8);
            painter->setPen(palette().color(QPalette::Text));
            painter->fillRect(box, palette().color(QPalette::Base));
            painter->drawRect(box);
            painter->drawLine(box.left() + 2, midY, box.right() - 2, midY);
            if (!isExpanded(at))
                painter->drawLine(midX, box.top() + 2, midX, box.bottom() - 2);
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
    rows->setMinimumSectionSize(1);
}

void CnrTableView::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& c : modelConnections_)
        disconnect(c);
    modelConnections_.clear();
    pendingFirst_ = pendingLast_ = -1;
    QTableView::setModel(model);
    if (!model)
        return;
    // After the view's own handlers and its header's (connected by setModel): the header
    // has the rows by then.
    auto& c = modelConnections_;
    c.push_back(connect(model, &QAbstractItemModel::rowsInserted, this,
                        [this](const QModelIndex& parent, int first, int last) {
                            if (parent.isValid())
                                return;
                            if (pendingFirst_ >= 0 && pendingLast_ >= first)
                                pendingLast_ += last - first + 1;  // rows measured later move down
                            measureLater(first, last);
                        }));
    c.push_back(connect(model, &QAbstractItemModel::rowsRemoved, this,
                        [this](const QModelIndex& parent, int first, int) {
                            if (!parent.isValid() && pendingFirst_ > first)
                                pendingFirst_ = first;  // and those move up
                        }));
    c.push_back(connect(model, &QAbstractItemModel::modelReset, this, [this] { measureLater(0, -1); }));
    // A sort moves rows, not their lines: the tall rows' heights go with them.
    c.push_back(connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        if (pendingFirst_ >= 0) {
            setRowHeights(pendingFirst_, pendingLast_);
            pendingFirst_ = pendingLast_ = -1;
        }
        QHeaderView* rows = verticalHeader();
        tallRows_.clear();
        for (int row = 0; row < rows->count(); ++row) {
            const int height = rows->sectionSize(row);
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

void CnrTableView::measureLater(int first, int last)
{
    if (pendingFirst_ < 0) {
        pendingFirst_ = first;
        pendingLast_ = last;
        QMetaObject::invokeMethod(
            this,
            [this] {
                const int from = pendingFirst_, to = pendingLast_;
                pendingFirst_ = pendingLast_ = -1;
                if (from >= 0)
                    setRowHeights(from, to);
            },
            Qt::QueuedConnection);
        return;
    }
    pendingFirst_ = std::min(pendingFirst_, first);
    pendingLast_ = pendingLast_ < 0 || last < 0 ? -1 : std::max(pendingLast_, last);
}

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
            const int height =
                (host_->rowHasIcon(at) ? iconLineHeight_ : lineHeight_) + (host_->rowLines(at) - 1) * lineSpacing_;
            if (rows->sectionSize(row) != height) {
                rows->resizeSection(row, height);
                changed = true;
            }
        }
        rows->setUpdatesEnabled(true);
    }
    if (changed) {
        updateGeometries();
        viewport()->update();
    }
}

void CnrTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    if (topLeft.isValid() && bottomRight.isValid() && !topLeft.parent().isValid())
        measureLater(topLeft.row(), bottomRight.row());
}

void CnrTableView::scrollContentsBy(int dx, int dy)
{
    CnrItemView::scrollContentsBy(dx, dy);
    alignFirstRow();
}

void CnrTableView::updateGeometries()
{
    CnrItemView::updateGeometries();
    alignFirstRow();
}

void CnrTableView::alignFirstRow()
{
    QScrollBar* bar = verticalScrollBar();
    if (verticalScrollMode() != ScrollPerItem || bar->maximum() == 0 || bar->value() != bar->maximum())
        return;
    QHeaderView* rows = verticalHeader();
    const int top = rows->sectionPosition(rows->logicalIndex(bar->value()));
    if (top >= 0 && rows->offset() != top) {
        rows->setOffset(top);
        viewport()->update();
    }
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
    case MoveEnd: {
        const int rows = model() ? model()->rowCount(rootIndex()) : 0;
        if (rows == 0)
            return QModelIndex();
        int column = current.isValid() ? current.column() : 0;
        while (column < model()->columnCount(rootIndex()) - 1 && isColumnHidden(column))
            ++column;
        return model()->index(action == MoveHome ? 0 : rows - 1, column, rootIndex());
    }
    case MoveLeft:
    case MoveRight:
        horizontalScrollBar()->triggerAction((action == MoveLeft) != isRightToLeft()
                                                 ? QAbstractSlider::SliderSingleStepSub
                                                 : QAbstractSlider::SliderSingleStepAdd);
        return current;
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}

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
    if (height == 0)
        height = fontMetrics().height() + 6;
    return height;
}

// ---- CnrSplitter ----

void CnrSplitter::resizeEvent(QResizeEvent* e)
{
    QSplitter::resizeEvent(e);
    if (onResized)
        onResized();
}

// ---- CnrDelegate ----

void CnrDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    PFIELDINFO f = host_->fieldAt(index.column());
    if (f && (f->flData & CFA_SEPARATOR)) {
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.right(), option.rect.top(), option.rect.right(), option.rect.bottom());
        painter->restore();
    }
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
    if ((k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) ||
        (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    k->accept();
    actions.move(k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
    return true;
}

}  // namespace

CnrLineEditor::CnrLineEditor(EditorActions actions, QWidget* parent) : QLineEdit(parent), actions_(std::move(actions))
{
    setFrame(true);
    markTextEditor(this);
}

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
    QPlainTextEdit::focusOutEvent(e);
    if (commitsOnFocusLoss(e))
        actions_.commit();
}

}  // namespace pm
