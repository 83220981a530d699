#include "window/frame_widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

#include "window/paint.h"
#include "window/widget_events.h"

namespace pm {

namespace {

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
}

void ClientWidget::paintEvent(QPaintEvent* e)
{
    if (!WinIsWindow(0, hwnd_))
        return;
    QPainter painter(this);
    HPS hps = beginPaintContext(hwnd_, &painter);
    QRect r = e->rect();
    RECTL rcl{r.left(), height() - r.bottom() - 1, r.right() + 1, height() - r.top()};
    if (LONGFROMMR(WinSendMsg(hwnd_, WM_ERASEBACKGROUND, MPFROMLONG(hps), &rcl)))
        painter.fillRect(r, systemColour(SYSCLR_WINDOW));
    WinSendMsg(hwnd_, WM_PAINT, nullptr, nullptr);
    endPaintContext(hps);
}

void ClientWidget::resizeEvent(QResizeEvent*)
{
    clientWidgetResized(hwnd_, width(), height());
}

ChildFrameArea::ChildFrameArea(QWidget* parent) : QMdiArea(parent)
{
    setBackground(systemColour(SYSCLR_WINDOW));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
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
