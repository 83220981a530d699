#include "container/container_drag.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>

#include "container/container_model.h"
#include "container/container_view.h"
#include "system/drag_impl.h"
#include "window/window_impl.h"

namespace pm {

namespace {

constexpr int kScrollMargin = 16;    // pels at a view's top and bottom where a drag scrolls it
constexpr int kScrollInterval = 60;  // ms between two steps of that scrolling
constexpr int kDragImageWidth = 320; // at most this much of a row goes with the pointer
constexpr int kSpringDelay = 800;    // ms a drag rests on a closed record before it opens

// The container's views are the tree and the detail panes' tables.
bool columnHidden(const QAbstractItemView* view, int c)
{
    if (auto* t = qobject_cast<const QTableView*>(view))
        return t->isColumnHidden(c);
    return false;  // the tree's one column
}

int columnX(const QAbstractItemView* view, int c)
{
    if (auto* t = dynamic_cast<const CnrTreeView*>(view))
        return t->columnViewportPosition(c);
    if (auto* t = qobject_cast<const QTableView*>(view))
        return t->columnViewportPosition(c);
    return 0;
}

bool isOpen(const QAbstractItemView* view, const QModelIndex& index)
{
    auto* t = dynamic_cast<const CnrTreeView*>(view);
    return t && t->isExpanded(index);
}

int firstShownColumn(const QAbstractItemView* view)
{
    const int columns = view->model() ? view->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        if (!columnHidden(view, c))
            return c;
    return -1;
}

// A row's extent in the viewport (the name's cell in the tree; the whole row beside the
// columns in the detail panes).
QRect rowRect(const QAbstractItemView* view, const QModelIndex& index)
{
    const int c = firstShownColumn(view);
    return c < 0 ? QRect() : view->visualRect(index.siblingAtColumn(c));
}

}  // namespace

// Drawn over a view's viewport, which it covers; the pointer goes through it.
class DropFeedback : public QWidget {
public:
    DropFeedback(const ContainerDragDrop* owner, QAbstractItemView* view) : QWidget(view), owner_(owner), view_(view)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QRect r = owner_->feedbackRect(view_);
        if (r.isEmpty())
            return;
        QPainter p(this);
        const QColor colour = palette().color(QPalette::Highlight);
        if (owner_->shownPlace() == CDP_ON) {
            p.setPen(QPen(colour, 2));
            p.drawRect(r.adjusted(1, 1, -1, -1));
            return;
        }
        // A line with a short upright at its start, so it reads as a place between rows.
        p.fillRect(r, colour);
        p.fillRect(QRect(r.left(), r.top() - 3, 2, r.height() + 6), colour);
    }

private:
    const ContainerDragDrop* owner_;
    QPointer<QAbstractItemView> view_;
};

ContainerDragDrop::ContainerDragDrop(HWND hwnd, QWidget* container, RecordModel* model)
    : QObject(container), hwnd_(hwnd), container_(container), model_(model)
{
    scrollTimer_.setInterval(kScrollInterval);
    connect(&scrollTimer_, &QTimer::timeout, this, [this] { autoScroll(); });
    springTimer_.setSingleShot(true);
    springTimer_.setInterval(kSpringDelay);
    connect(&springTimer_, &QTimer::timeout, this, [this] {
        QAbstractItemView* view = overView_;
        if (view && springRecord_)
            if (auto* tree = dynamic_cast<CnrTreeView*>(view))
                tree->expand(model_->indexOf(RecordStore::nodeOf(springRecord_), 0));
        springRecord_ = nullptr;
    });
}

ContainerDragDrop::~ContainerDragDrop() = default;

void ContainerDragDrop::attach(QAbstractItemView* view)
{
    views_.emplace_back(view);
    overlays_.emplace_back(new DropFeedback(this, view));
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(this);
}

QAbstractItemView* ContainerDragDrop::viewOf(QObject* viewport) const
{
    for (const QPointer<QAbstractItemView>& v : views_)
        if (v && v->viewport() == viewport)
            return v;
    return nullptr;
}

POINTL ContainerDragDrop::containerPoint(const QAbstractItemView* view, QPoint pos) const
{
    const QPoint c = view->viewport()->mapTo(container_, pos);
    return POINTL{c.x(), container_->height() - 1 - c.y()};
}

ContainerDragDrop::Place ContainerDragDrop::placeAt(const QAbstractItemView* view, QPoint pos) const
{
    // The row at the pointer's height, wherever it is across: right of the last column too.
    QModelIndex index = view->indexAt(pos);
    if (!index.isValid())
        if (const int c = firstShownColumn(view); c >= 0)
            index = view->indexAt(QPoint(columnX(view, c) + 1, pos.y()));
    auto recordOf = [this](const QModelIndex& i) -> PRECORDCORE {
        RecordNode* n = model_->nodeAt(i);
        return n && n->inserted ? RecordStore::recordOf(n) : nullptr;
    };
    if (!index.isValid()) {
        const int rows = model_->rowCount();
        if (rows == 0)
            return Place();
        return Place{recordOf(model_->index(rows - 1, 0)), CDP_AFTER};
    }
    index = index.siblingAtColumn(0);
    const QRect row = rowRect(view, index);
    const double at = row.height() > 0 ? (pos.y() - row.top() + 0.5) / row.height() : 0.5;
    if (model_->detail())
        return Place{recordOf(index), at < 0.5 ? CDP_BEFORE : CDP_AFTER};
    if (at < 0.3)
        return Place{recordOf(index), CDP_BEFORE};
    if (at <= 0.7)
        return Place{recordOf(index), CDP_ON};
    // Below an open record its first child follows: the line there means before that child.
    if (isOpen(view, index) && model_->rowCount(index) > 0)
        return Place{recordOf(model_->index(0, 0, index)), CDP_BEFORE};
    return Place{recordOf(index), CDP_AFTER};
}

QRect ContainerDragDrop::feedbackRect(const QAbstractItemView* view) const
{
    if (!shown_.record || !view)
        return QRect();
    const QModelIndex index = model_->indexOf(RecordStore::nodeOf(shown_.record), 0);
    if (!index.isValid())
        return QRect();
    const QRect row = rowRect(view, index);
    if (row.isEmpty())
        return QRect();
    const int width = view->viewport()->width();
    // The line starts at the record's level in the tree and spans the whole row in detail.
    const int left = model_->detail() ? 0 : row.left();
    if (shown_.place == CDP_ON)
        return QRect(left, row.top(), model_->detail() ? width : row.width(), row.height());
    int y = row.top();
    if (shown_.place == CDP_AFTER) {
        // After a record is below its shown descendants.
        QModelIndex last = index;
        while (!model_->detail() && isOpen(view, last) && model_->rowCount(last) > 0)
            last = model_->index(model_->rowCount(last) - 1, 0, last);
        y = rowRect(view, last).bottom() + 1;
    }
    return QRect(left, std::max(y - 1, 0), std::max(width - left, 8), 2);
}

void ContainerDragDrop::show(Place place)
{
    if (place.record == shown_.record && place.place == shown_.place)
        return;
    shown_ = place;
    for (size_t i = 0; i < overlays_.size(); ++i) {
        DropFeedback* overlay = overlays_[i];
        QAbstractItemView* view = views_[i];
        if (!overlay || !view)
            continue;
        if (!shown_.record || !view->isVisible()) {
            overlay->hide();
            continue;
        }
        overlay->setGeometry(view->viewport()->geometry());
        overlay->raise();
        overlay->show();
        overlay->update();
    }
}

bool ContainerDragDrop::pressOrMove(QAbstractItemView* view, QEvent* e)
{
    auto* me = static_cast<QMouseEvent*>(e);
    const QPoint pos = me->position().toPoint();
    if (e->type() == QEvent::MouseButtonPress) {
        press_ = Press();
        const QModelIndex index = view->indexAt(pos);
        // Not from the expand box or the indentation beside it, nor with the edit gesture.
        const bool onBranch = !model_->detail() && index.isValid() && pos.x() < view->visualRect(index).left();
        if (me->button() == Qt::LeftButton && !(me->modifiers() & Qt::AltModifier) && index.isValid() && !onBranch)
            press_ = Press{view, pos, QPersistentModelIndex(index)};
        return false;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        press_ = Press();
        return false;
    }
    // A move.
    if (!press_.view || press_.view != view || !(me->buttons() & Qt::LeftButton)) {
        press_ = Press();
        return false;
    }
    // Until the drag starts, the moves are the drag's: the view would select the rows the
    // pointer crosses.
    if ((pos - press_.at).manhattanLength() < QApplication::startDragDistance())
        return true;
    const QModelIndex index = press_.index;
    RecordNode* n = model_->nodeAt(index);
    CNRDRAGINIT init{hwnd_, n && n->inserted ? RecordStore::recordOf(n) : nullptr, containerPoint(view, press_.at)};
    press_ = Press();
    if (!init.pRecord)
        return true;
    // The row as it is drawn goes with the pointer, wherever the owner's drag goes: below
    // and to the right of it, so that what is under the pointer stays in sight.
    QRect row = rowRect(view, index).intersected(view->viewport()->rect());
    row.setWidth(std::min(row.width(), kDragImageWidth));
    const HWND hwnd = hwnd_;  // the drag may outlive this object: its window may close meanwhile
    offerDragImage(hwnd, view->viewport()->grab(row), QPoint(-14, -12));
    notifyOwner(hwnd, CN_INITDRAG, &init);  // the owner's drag runs and ends in here
    offerDragImage(hwnd, QPixmap(), QPoint());
    return true;
}

USHORT ContainerDragDrop::askOver(QAbstractItemView* view, QDropEvent* e, Place* place, DRAGINFO* info)
{
    const QPoint pos = e->position().toPoint();
    *place = placeAt(view, pos);
    *info = dragInfoFor(e->mimeData(), e->possibleActions(), e->modifiers(), containerPoint(view, pos));
    CNRDRAGINFO over{info, place->record, place->place};
    const MRESULT answer = notifyOwner(hwnd_, CN_DRAGOVER, &over);
    const USHORT operation = SHORT2FROMMR(answer);
    if (SHORT1FROMMR(answer) != DOR_DROP || !(info->allowed & operation)) {
        e->ignore();
        show(Place());
        return SHORT1FROMMR(answer) == DOR_NEVERDROP ? DOR_NEVERDROP : DOR_NODROP;
    }
    e->setDropAction(dropActionOf(operation));
    e->accept();
    show(*place);
    return DOR_DROP;
}

void ContainerDragDrop::leave()
{
    scrollTimer_.stop();
    springTimer_.stop();
    overView_ = nullptr;
    show(Place());
    CNRDRAGINFO none{nullptr, nullptr, CDP_ON};
    notifyOwner(hwnd_, CN_DRAGLEAVE, &none);
}

void ContainerDragDrop::drop(QAbstractItemView* view, QDropEvent* e)
{
    Place place;
    DRAGINFO info{};
    if (askOver(view, e, &place, &info) != DOR_DROP) {
        leave();
        return;
    }
    scrollTimer_.stop();
    springTimer_.stop();
    overView_ = nullptr;
    // Nothing is shown while the owner changes the records.
    show(Place());
    CNRDRAGINFO at{&info, place.record, place.place};
    const USHORT done = SHORT1FROMMR(notifyOwner(hwnd_, CN_DROP, &at));
    if (done == DO_NONE) {
        e->ignore();
        return;
    }
    e->setDropAction(dropActionOf(done));
    e->accept();
}

void ContainerDragDrop::springOpen(QAbstractItemView* view, Place place)
{
    const QModelIndex index =
        place.record && place.place == CDP_ON ? model_->indexOf(RecordStore::nodeOf(place.record), 0) : QModelIndex();
    if (!index.isValid() || model_->detail() || isOpen(view, index) || model_->rowCount(index) == 0) {
        springTimer_.stop();
        springRecord_ = nullptr;
        return;
    }
    if (place.record != springRecord_ || !springTimer_.isActive()) {
        springRecord_ = place.record;
        springTimer_.start();
    }
}

void ContainerDragDrop::autoScroll()
{
    QAbstractItemView* view = overView_;
    if (!view) {
        scrollTimer_.stop();
        return;
    }
    QScrollBar* bar = view->verticalScrollBar();
    const int step = overAt_.y() < kScrollMargin ? -bar->singleStep() : bar->singleStep();
    bar->setValue(bar->value() + step);
    for (const QPointer<DropFeedback>& overlay : overlays_)
        if (overlay && overlay->isVisible())
            overlay->update();
}

bool ContainerDragDrop::eventFilter(QObject* watched, QEvent* e)
{
    QAbstractItemView* view = viewOf(watched);
    if (!view)
        return QObject::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return pressOrMove(view, e);
    case QEvent::DragEnter: {
        Place place;
        DRAGINFO info{};
        // Taken unless the owner never takes it: the moves that follow ask about each place.
        if (askOver(view, static_cast<QDropEvent*>(e), &place, &info) != DOR_NEVERDROP)
            e->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto* de = static_cast<QDragMoveEvent*>(e);
        Place place;
        DRAGINFO info{};
        askOver(view, de, &place, &info);
        overView_ = view;
        springOpen(view, place);
        overAt_ = de->position().toPoint();
        const bool atEdge = overAt_.y() < kScrollMargin || overAt_.y() >= view->viewport()->height() - kScrollMargin;
        if (atEdge && !scrollTimer_.isActive())
            scrollTimer_.start();
        else if (!atEdge)
            scrollTimer_.stop();
        return true;
    }
    case QEvent::DragLeave:
        leave();
        return true;
    case QEvent::Drop:
        drop(view, static_cast<QDropEvent*>(e));
        return true;
    default:
        return QObject::eventFilter(watched, e);
    }
}

}  // namespace pm
