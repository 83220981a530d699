// Painting: WM_PAINT draws through the paint context of the paint event that is running.
#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <unordered_map>

#include "window/paint.h"
#include "window/window_impl.h"

namespace pm {

namespace {

// Keeps a table from HPS handles to the QPainter of a running paint event, and fills rectangles
// through it. beginPaintContext enters a window and its painter under a fresh handle,
// WinBeginPaint finds that handle again by window, WinFillRect goes from handle to painter, and
// endPaintContext drops the entry. The painter is only borrowed, so its entry has to go before the
// painter does.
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
    // The rectangle counts y upwards from the window's bottom edge, Qt downwards from the top: in
    // a window 100 high, yBottom 10 and yTop 30 give a Qt top of 70 and a height of 20.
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

BOOL WinUpdateWindow(HWND hwnd)
{
    QWidget* w = widgetOf(hwnd);
    if (!w)
        return FALSE;
    w->repaint();
    return TRUE;
}

void PmShowBusy(BOOL busy)
{
    // Qt stacks override cursors, so two calls with TRUE need two with FALSE; a FALSE with nothing
    // on the stack is ignored.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
