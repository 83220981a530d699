#include "container/container_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <vector>

#include "window/window_impl.h"

namespace pm {

// ---- CnrTreeView ----

CnrTreeView::CnrTreeView(ViewHost* host, USHORT paneId, QWidget* parent)
    : QTreeView(parent), host_(host), paneId_(paneId)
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

void CnrTreeView::initViewItemOption(QStyleOptionViewItem* option) const
{
    QTreeView::initViewItemOption(option);
    if (unshapedText_)
        option->font.setStyleStrategy(QFont::StyleStrategy(option->font.styleStrategy() | QFont::PreferNoShaping));
}

void CnrTreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // What is open is the records' business; selecting or editing a hidden record opens nothing.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        if (!isExpanded(p))
            return;
    QTreeView::scrollTo(index, hint);
}

void CnrTreeView::keyPressEvent(QKeyEvent* e)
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
        host_->contextMenu(this, currentIndex(), true);
        return;
    case Qt::Key_F10:
        if (e->modifiers() & Qt::ShiftModifier) {
            e->accept();
            host_->contextMenu(this, currentIndex(), true);
            return;
        }
        break;
    case Qt::Key_F2:
        if (plain) {
            e->accept();
            host_->editGesture(this, currentIndex());
            return;
        }
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(e);
}

bool CnrTreeView::onBranch(const QModelIndex& index, const QPoint& pos) const
{
    return index.isValid() && index.column() == 0 && rootIsDecorated() && pos.x() < visualRect(index).left();
}

void CnrTreeView::mousePressEvent(QMouseEvent* e)
{
    host_->pointerPressed();
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        e->accept();
        rightPressHandled_ = true;
        host_->contextMenu(this, indexAt(pos), false);
        return;
    }
    if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::AltModifier)) {
        e->accept();
        QModelIndex index = indexAt(pos);
        if (index.isValid() && !onBranch(index, pos))
            host_->editGesture(this, index);
        return;
    }
    QTreeView::mousePressEvent(e);
}

void CnrTreeView::mouseDoubleClickEvent(QMouseEvent* e)
{
    e->accept();
    host_->pointerPressed();
    if (e->button() != Qt::LeftButton || (e->modifiers() & Qt::AltModifier))
        return;
    const QPoint pos = e->position().toPoint();
    QModelIndex index = indexAt(pos);
    if (onBranch(index, pos))
        return;  // the expand box: the first click already toggled it
    host_->doubleClicked(this, index);
}

void CnrTreeView::contextMenuEvent(QContextMenuEvent* e)
{
    e->accept();
    // A right press or the menu key may already have asked; one gesture, one notification.
    if (e->reason() == QContextMenuEvent::Mouse) {
        if (rightPressHandled_) {
            rightPressHandled_ = false;
            return;
        }
        host_->contextMenu(this, indexAt(e->pos()), false);
    } else {
        if (keyMenuHandled_) {
            keyMenuHandled_ = false;
            return;
        }
        host_->contextMenu(this, currentIndex(), true);
    }
}

bool CnrTreeView::edit(const QModelIndex&, EditTrigger, QEvent*)
{
    return false;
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

void CnrTreeView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    host_->viewScrolled();
}

void CnrTreeView::updateGeometries()
{
    QTreeView::updateGeometries();
    host_->viewScrolled();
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

QSize CnrDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (const int row = host_->rowLines(index); row > 1) {
        const int cell = host_->cellLines(index);
        if (row > cell)
            size.rheight() += (row - cell) * option.fontMetrics.lineSpacing();
    }
    return size;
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
