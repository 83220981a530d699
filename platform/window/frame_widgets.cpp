#include "window/frame_widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>
#include <unordered_map>

#include "window/window_impl.h"

namespace pm {

namespace {

struct PaintContext {
    HWND hwnd;
    QPainter* painter;
};

std::unordered_map<HPS, PaintContext>& paintContexts()
{
    static std::unordered_map<HPS, PaintContext> contexts;
    return contexts;
}

HPS nextPaintHandle()
{
    static HPS next = 0x40000000;
    return ++next;
}

class BodyWidget : public QWidget {
public:
    BodyWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {}

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (Window* f = pm::window(hwnd_))
            bodyResized(f, width(), height());
    }

private:
    HWND hwnd_;
};

}  // namespace

QColor systemColour(LONG colour)
{
    QPalette pal = QApplication::palette();
    switch (colour) {
    case CLR_WHITE:
        return Qt::white;
    case CLR_BLACK:
        return Qt::black;
    case SYSCLR_WINDOWTEXT:
        return pal.color(QPalette::WindowText);
    case SYSCLR_APPWORKSPACE:
        return pal.color(QPalette::Mid);
    case SYSCLR_DIALOGBACKGROUND:
        return pal.color(QPalette::Window);
    case SYSCLR_WINDOW:
    default:
        return pal.color(QPalette::Base);
    }
}

HPS beginPaintContext(HWND hwnd, QPainter* painter)
{
    HPS h = nextPaintHandle();
    paintContexts()[h] = PaintContext{hwnd, painter};
    return h;
}

void endPaintContext(HPS hps)
{
    paintContexts().erase(hps);
}

ClientWidget::ClientWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ClientWidget::paintEvent(QPaintEvent* e)
{
    Window* w = pm::window(hwnd_);
    if (!w)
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
    if (Window* w = pm::window(hwnd_)) {
        if (w->mdi)
            w->mdi->setGeometry(0, 0, width(), height());
        clientResized(w, width(), height());
    }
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
        if (Window* w = pm::window(hwnd_))
            frameOuterChanged(w);
}

void FrameWidget::resizeEvent(QResizeEvent*)
{
    if (isWindow())
        if (Window* w = pm::window(hwnd_))
            frameOuterChanged(w);
}

void FrameWidget::closeEvent(QCloseEvent* e)
{
    e->ignore();
    if (isWindow() && pm::window(hwnd_))
        WinSendMsg(hwnd_, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

void FrameWidget::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (!isWindow())
        return;
    Window* w = pm::window(hwnd_);
    if (!w)
        return;
    if (e->type() == QEvent::ActivationChange) {
        BOOL active = isActiveWindow() ? TRUE : FALSE;
        WinSendMsg(hwnd_, WM_ACTIVATE, MPFROMSHORT(static_cast<USHORT>(active)), MPFROMHWND(hwnd_));
    } else if (e->type() == QEvent::WindowStateChange) {
        frameStateChanged(w, isMinimized(), isMaximized());
    }
}

FrameSubWindow::FrameSubWindow(HWND hwnd) : hwnd_(hwnd) {}

void FrameSubWindow::moveEvent(QMoveEvent* e)
{
    QMdiSubWindow::moveEvent(e);
    if (Window* w = pm::window(hwnd_))
        frameOuterChanged(w);
}

void FrameSubWindow::resizeEvent(QResizeEvent* e)
{
    QMdiSubWindow::resizeEvent(e);
    if (Window* w = pm::window(hwnd_))
        frameOuterChanged(w);
}

void FrameSubWindow::closeEvent(QCloseEvent* e)
{
    e->ignore();
    if (pm::window(hwnd_))
        WinSendMsg(hwnd_, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

void FrameSubWindow::changeEvent(QEvent* e)
{
    QMdiSubWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        if (Window* w = pm::window(hwnd_))
            frameStateChanged(w, isMinimized(), isMaximized());
}

}  // namespace pm

using namespace pm;

HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* prclPaint)
{
    if (prclPaint) {
        Window* w = window(hwnd);
        *prclPaint = RECTL{0, 0, w ? w->cx : 0, w ? w->cy : 0};
    }
    if (hps)
        return hps;
    for (auto& [h, ctx] : paintContexts())
        if (ctx.hwnd == hwnd)
            return h;
    return NULLHANDLE;
}

BOOL WinEndPaint(HPS)
{
    return TRUE;
}

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor)
{
    auto it = paintContexts().find(hps);
    if (it == paintContexts().end() || !prcl)
        return FALSE;
    Window* w = pm::window(it->second.hwnd);
    if (!w)
        return FALSE;
    QRect r(prcl->xLeft, w->cy - prcl->yTop, prcl->xRight - prcl->xLeft, prcl->yTop - prcl->yBottom);
    it->second.painter->fillRect(r, systemColour(lColor));
    return TRUE;
}

BOOL WinInvalidateRect(HWND hwnd, const RECTL*, BOOL)
{
    QWidget* w = widgetOf(hwnd);
    if (!w)
        return FALSE;
    w->update();
    return TRUE;
}
