/*
 * Qt event handlers here end in a message to the window handle the widget holds, or in a call that
 * hands over its new geometry. Painting wraps the erase and paint messages in a paint context on a
 * QPainter. Drag enter, move and drop share one question to the window, and a drop is delivered
 * only after a fresh yes. Close requests are refused to Qt and passed on as SC_CLOSE, so the
 * window procedure decides. A frame reports its geometry itself only when it is top-level; inside
 * an area its sub-window does so.
 */
#include "window/frame_widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

#include "system/drag_impl.h"
#include "window/paint.h"
#include "window/widget_events.h"

namespace pm {

namespace {

// Reports the size Qt's layout really gave the body, which may differ from the one computed
// beforehand from the frame's size.
class BodyWidget : public QWidget {
public:
    BodyWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {}

protected:
    void resizeEvent(QResizeEvent*) override
    {
        frameBodyResized(hwnd_, width(), height());
    }

private:
    HWND hwnd_;
};

}  // namespace

ClientWidget::ClientWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Without this Qt delivers no drag events to the widget.
    setAcceptDrops(true);
}

void ClientWidget::paintEvent(QPaintEvent* e)
{
    // A paint event can still arrive for a widget whose window is gone.
    if (!WinIsWindow(0, hwnd_))
        return;
    QPainter painter(this);
    HPS hps = beginPaintContext(hwnd_, &painter);
    QRect r = e->rect();
    // QRect's right and bottom are inclusive and count down; RECTL's upper edges are exclusive and
    // count up. In a widget 100 high, rows 10 to 29 become yBottom 70 and yTop 90.
    RECTL rcl{r.left(), height() - r.bottom() - 1, r.right() + 1, height() - r.top()};
    // A nonzero answer asks for the default background. WinDefWindowProc answers FALSE, so a
    // window that leaves the message to it gets no fill here.
    if (LONGFROMMR(WinSendMsg(hwnd_, WM_ERASEBACKGROUND, MPFROMLONG(hps), &rcl)))
        painter.fillRect(r, systemColour(SYSCLR_WINDOW));
    WinSendMsg(hwnd_, WM_PAINT, nullptr, nullptr);
    // The context must end while the painter it draws with still exists.
    endPaintContext(hps);
}

void ClientWidget::resizeEvent(QResizeEvent*)
{
    clientWidgetResized(hwnd_, width(), height());
}

namespace {

// Describes the drag at the event's place, with y counted up from the bottom row: in a widget 100
// high, Qt's y 0 becomes 99.
DRAGINFO dragInfoAt(QWidget* widget, const QDropEvent* e)
{
    const QPoint p = e->position().toPoint();
    return dragInfoFor(e->mimeData(), e->possibleActions(), e->modifiers(),
                       POINTL{p.x(), widget->height() - 1 - p.y()});
}

// The window's answer to a drag at the event's place (DOR_*), which the event takes: a
// drop there, or none.
USHORT askDragOver(HWND hwnd, QWidget* widget, QDropEvent* e)
{
    DRAGINFO info = dragInfoAt(widget, e);
    const MRESULT answer = WinSendMsg(hwnd, DM_DRAGOVER, MPFROMP(&info), nullptr);
    const USHORT operation = SHORT2FROMMR(answer);
    // A yes counts only when the source also allows the chosen operation. A yes with a forbidden
    // operation is returned as DOR_NODROP, so later moves are still asked about.
    if (SHORT1FROMMR(answer) != DOR_DROP || !(info.allowed & operation)) {
        e->ignore();
        return SHORT1FROMMR(answer) == DOR_NEVERDROP ? DOR_NEVERDROP : DOR_NODROP;
    }
    e->setDropAction(dropActionOf(operation));
    e->accept();
    return DOR_DROP;
}

}  // namespace

void ClientWidget::dragEnterEvent(QDragEnterEvent* e)
{
    // Entering is accepted unless the window never takes the drag, so that the moves that
    // follow are asked about each place.
    if (askDragOver(hwnd_, this, e) != DOR_NEVERDROP)
        e->accept();
}

void ClientWidget::dragMoveEvent(QDragMoveEvent* e)
{
    askDragOver(hwnd_, this, e);
}

void ClientWidget::dragLeaveEvent(QDragLeaveEvent*)
{
    WinSendMsg(hwnd_, DM_DRAGLEAVE, nullptr, nullptr);
}

void ClientWidget::dropEvent(QDropEvent* e)
{
    // The window is asked once more at the drop point itself, and DM_DROP follows only a yes
    // there.
    if (askDragOver(hwnd_, this, e) != DOR_DROP)
        return;
    DRAGINFO info = dragInfoAt(this, e);
    const USHORT done = SHORT1FROMMR(WinSendMsg(hwnd_, DM_DROP, MPFROMP(&info), nullptr));
    // The window reports what it really did, which may differ from what it offered. That is what
    // the drag's source is told.
    if (done == DO_NONE) {
        e->ignore();
        return;
    }
    e->setDropAction(dropActionOf(done));
    e->accept();
}

ChildFrameArea::ChildFrameArea(QWidget* parent) : QMdiArea(parent)
{
    setBackground(systemColour(SYSCLR_WINDOW));
    // Sub-windows are placed by coordinates worked out from the parent's height, so a scrolled
    // area would put them elsewhere.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Otherwise Qt maximizes the next sub-window activated while the current one is maximized.
    setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
}

FrameWidget::FrameWidget(HWND hwnd) : hwnd_(hwnd)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    body_ = new BodyWidget(hwnd, this);
    layout_->addWidget(body_, 1);
}

// The client becomes a child of the body without entering a layout: its rectangle is set by the
// frame's formatting. Qt hides a widget when its parent changes, hence the show.
void FrameWidget::setClient(QWidget* client)
{
    if (client) {
        client->setParent(body_);
        client->show();
    }
}

void FrameWidget::setMenuBar(QMenuBar* bar)
{
    layout_->setMenuBar(bar);
}

void FrameWidget::moveEvent(QMoveEvent*)
{
    // Inside a sub-window this widget's position is relative to the sub-window, which reports the
    // frame's geometry instead.
    if (isWindow())
        outerWidgetChanged(hwnd_);
}

void FrameWidget::resizeEvent(QResizeEvent*)
{
    if (isWindow())
        outerWidgetChanged(hwnd_);
}

void FrameWidget::closeEvent(QCloseEvent* e)
{
    e->ignore();
    if (isWindow() && WinIsWindow(0, hwnd_))
        WinSendMsg(hwnd_, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

void FrameWidget::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (!isWindow())
        return;
    if (!WinIsWindow(0, hwnd_))
        return;
    // Sub-windows learn of activation from their area's signal, so only top-level frames are told
    // here.
    if (e->type() == QEvent::ActivationChange) {
        BOOL active = isActiveWindow() ? TRUE : FALSE;
        WinSendMsg(hwnd_, WM_ACTIVATE, MPFROMSHORT(static_cast<USHORT>(active)), MPFROMHWND(hwnd_));
    } else if (e->type() == QEvent::WindowStateChange) {
        outerWidgetStateChanged(hwnd_, isMinimized(), isMaximized());
    }
}

FrameSubWindow::FrameSubWindow(HWND hwnd) : hwnd_(hwnd) {}

void FrameSubWindow::moveEvent(QMoveEvent* e)
{
    // Qt's own handling comes first. Changes made by the window system itself come back through
    // here too and are dropped there while applyingGeometry is set.
    QMdiSubWindow::moveEvent(e);
    outerWidgetChanged(hwnd_);
}

void FrameSubWindow::resizeEvent(QResizeEvent* e)
{
    QMdiSubWindow::resizeEvent(e);
    outerWidgetChanged(hwnd_);
}

void FrameSubWindow::closeEvent(QCloseEvent* e)
{
    e->ignore();
    if (WinIsWindow(0, hwnd_))
        WinSendMsg(hwnd_, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

void FrameSubWindow::changeEvent(QEvent* e)
{
    QMdiSubWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        outerWidgetStateChanged(hwnd_, isMinimized(), isMaximized());
}

}  // namespace pm
