// Geometry: every window's rectangle in pels with a lower-left origin, told at once as
// WM_SIZE and followed by Qt; what Qt reports back is adopted. Also the z-order, showing
// and hiding, minimized and maximized frames, and points between windows.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>

#include "window/frame_widgets.h"
#include "window/menus.h"
#include "window/widget_events.h"
#include "window/window_core.h"

namespace pm {

// The height from which a child's y is turned into Qt's downward y. For a frame it is the body's
// height, since children stand below title and menu. Without a parent it is 0.
LONG parentHeight(const Window* w)
{
    Window* p = window(w->parent);
    if (!p)
        return 0;
    if (p->hwnd == HWND_DESKTOP)
        return p->cy;
    if (p->isFrame)
        return p->bodyCy;
    return p->cy;
}

namespace {

// A menu bar wraps its entries when narrow, so its height depends on the width. A frame that has
// no width yet is measured as if 400 wide, and the size hint serves when Qt gives no height for
// the width.
int menuBarHeight(Window* frame)
{
    if (!frame->menu)
        return 0;
    QMenuBar* bar = menuBarOf(frame->menu);
    if (!bar)
        return 0;
    int width = frame->cx > 0 ? frame->cx : 400;
    int h = bar->heightForWidth(width);
    return h > 0 ? h : bar->sizeHint().height();
}

}  // namespace

// Size of the area below title bar and menu, computed from the frame's own size at once
// (Qt lays out later; the reconciliation in the body's resize event covers differences).
void computeBody(Window* f)
{
    // Both stay 0 for a top-level frame, because Qt's geometry leaves out the decorations the
    // desktop draws around it.
    int border = 0, title = 0;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(f->outer.data())) {
        QStyleOptionTitleBar opt;
        opt.initFrom(sub);
        title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
        border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
        if (!(f->frameFlags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX)))
            title = 0;
    }
    f->bodyX = border;
    f->bodyY = border;
    // A frame of 300 by 200 with border 4, title 24 and menu 20 leaves a body of 292 by 152. The
    // body's origin is the border alone, as title and menu lie above it. A frame smaller than its
    // decorations gets an empty body.
    f->bodyCx = std::max(0, f->cx - 2 * border);
    f->bodyCy = std::max(0, f->cy - title - border - menuBarHeight(f));
}


// Pushes the stored rectangle and visibility to Qt; it changes no stored values and sends no
// WM_SIZE.
void applyGeometry(Window* w)
{
    if (!w->outer || w->hwnd == HWND_DESKTOP)
        return;
    QWidget* o = w->outer;
    // Qt answers the calls below with move and resize events. These arrive at frameOuterChanged
    // and clientResized, which return while applyingGeometry is set.
    GeometryGuard guard(w);
    if (w->isFrame && o->isWindow()) {
        // A top-level frame: y counts up from the bottom of the screen.
        Window* d = &desktop();
        // On a screen 1080 high, a frame with y 100 and height 300 gets Qt's y 680.
        o->setGeometry(w->x, d->cy - w->y - w->cy, std::max(0, w->cx), std::max(0, w->cy));
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(o)) {
        // Qt places a minimized or maximized sub-window itself; setting a rectangle here would
        // work against that.
        if (!w->minimized && !w->maximized)
            sub->setGeometry(w->x, parentHeight(w) - w->y - w->cy, std::max(0, w->cx), std::max(0, w->cy));
    } else {
        o->setGeometry(w->x, parentHeight(w) - w->y - w->cy, std::max(0, w->cx), std::max(0, w->cy));
    }
    o->setVisible(w->visible);
}

namespace {

void layoutChildren(Window* w);
void setRect(Window* w, LONG x, LONG y, LONG cx, LONG cy, bool apply);

// Children keep their distance from the lower-left corner, but a frame whose title bar
// would go above the top edge, out of reach, moves down (and shrinks when it is taller).
void keepTitleBarsInside(Window* w)
{
    if (w->isFrame)
        return;  // a frame's own children are its client and controls
    // Works on a copy of the handles and looks each one up again, because setRect sends WM_SIZE
    // and its handler may create or destroy windows.
    std::vector<HWND> kids = w->children;
    for (HWND h : kids) {
        Window* c = window(h);
        if (!c || !c->isFrame || c->minimized || c->maximized || c->y + c->cy <= w->cy)
            continue;
        // In a parent 300 high, a frame at y 200 with height 150 would reach 350 and moves to y
        // 150. One 400 high is cut to 300 and put at y 0.
        LONG cy = std::min(c->cy, w->cy);
        setRect(c, c->x, std::max<LONG>(0, w->cy - cy), c->cx, cy, true);
    }
}

// Changes a window's rectangle, tells it at once, and keeps children at their distance
// from the lower-left corner.
void setRect(Window* w, LONG x, LONG y, LONG cx, LONG cy, bool apply)
{
    // Kept for the WM_SIZE message and to tell a real size change from a mere move.
    LONG oldCx = w->cx, oldCy = w->cy;
    w->x = x;
    w->y = y;
    w->cx = std::max<LONG>(0, cx);
    w->cy = std::max<LONG>(0, cy);
    // The normal rectangle follows only while the window is in its normal state, so the one to
    // return to survives minimizing and maximizing.
    if (!w->minimized && !w->maximized)
        setRestore(w, w->x, w->y, w->cx, w->cy);
    // Callers pass false when the rectangle came from Qt, which already shows it.
    if (apply)
        applyGeometry(w);
    if (w->mdi)
        w->mdi->setGeometry(0, 0, w->cx, w->cy);
    if (w->cx != oldCx || w->cy != oldCy) {
        // Must come before the children are placed, as parentHeight reads the body height set
        // here.
        if (w->isFrame)
            computeBody(w);
        // Only a loss of height can push a child's title bar over the top edge.
        if (w->cy < oldCy)
            keepTitleBarsInside(w);
        // A new height changes the children's Qt coordinates though their own stay the same: a
        // child at y 10 with height 50 moves from Qt's y 140 to 240 when the parent grows from 200
        // to 300.
        layoutChildren(w);
        // Sent last, so the handler finds rectangle, body and children already updated. Nothing
        // here uses the window afterwards, as the handler may destroy it.
        WinSendMsg(w->hwnd, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(oldCx), static_cast<USHORT>(oldCy)),
                   MPFROM2SHORT(static_cast<USHORT>(w->cx), static_cast<USHORT>(w->cy)));
    }
}

// Applies the children's stored rectangles again without changing them, so they get no WM_SIZE.
void layoutChildren(Window* w)
{
    std::vector<HWND> kids = w->children;
    for (HWND h : kids) {
        Window* c = window(h);
        if (!c)
            continue;
        if (w->isFrame && c->hwnd == w->client)
            continue;  // the frame formats its client itself
        applyGeometry(c);
    }
}

}  // namespace

// Recomputes the body and fits the client to it. A client that already fits is left alone and gets
// no further WM_SIZE, but the other children are placed again in any case.
void formatFrame(Window* f)
{
    computeBody(f);
    if (Window* c = window(f->client)) {
        GeometryGuard guard(c);
        if (c->cx != f->bodyCx || c->cy != f->bodyCy || c->x != 0 || c->y != 0)
            setRect(c, 0, 0, f->bodyCx, f->bodyCy, true);
    }
    layoutChildren(f);
}

namespace {

void frameOuterChanged(Window* w)
{
    // Qt moved or sized the frame (the user dragged it, or a state change placed it).
    if (!w->outer || w->applyingGeometry)
        return;
    QRect g = w->outer->geometry();
    // A top-level frame is measured from the bottom of the screen, a sub-window from the bottom of
    // its parent.
    LONG ph = w->outer->isWindow() ? desktop().cy : parentHeight(w);
    LONG y = ph - g.y() - g.height();
    // Qt may report a rectangle that is already stored; this ends the exchange there.
    if (g.x() == w->x && y == w->y && g.width() == w->cx && g.height() == w->cy)
        return;
    setRect(w, g.x(), y, g.width(), g.height(), false);
    if (w->isFrame)
        formatFrame(w);
}

void frameStateChanged(Window* w, bool minimized, bool maximized)
{
    if (w->applyingGeometry)
        return;
    // Set before the new rectangle is adopted, so that setRect does not store the maximized or
    // minimized one as the normal one.
    w->minimized = minimized;
    w->maximized = maximized;
    frameOuterChanged(w);
}

void bodyResized(Window* f, int width, int height)
{
    // Qt's real layout of the frame may differ from the computed one: adopt it.
    if (f->bodyCx == width && f->bodyCy == height)
        return;
    // Stored before the client is placed, since its Qt position is worked out from the body
    // height. The comparison above stops a repeated report of the same size.
    f->bodyCx = width;
    f->bodyCy = height;
    if (Window* c = window(f->client))
        setRect(c, 0, 0, width, height, true);
    layoutChildren(f);
}

void clientResized(Window* w, int width, int height)
{
    if (w->applyingGeometry || (w->cx == width && w->cy == height))
        return;
    // Qt already has this size, so it is only recorded and told. The position stays as it was.
    setRect(w, w->x, w->y, width, height, false);
}

// Qt activates a sub-window when it is shown; showing, and z-order with it, must not.
void showWithoutActivating(QWidget* outer, bool show, bool activate)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(outer);
    // The cast holds because mdiAreaOf creates the areas as ChildFrameArea. Without an area, or
    // when activation is wanted, plain showing is enough.
    auto* area = sub ? static_cast<ChildFrameArea*>(sub->mdiArea()) : nullptr;
    if (!show || activate || !area) {
        outer->setVisible(show);
        return;
    }
    QMdiSubWindow* was = area->activeSubWindow();
    // A counter rather than a flag, so nested calls do not end the silence early. It covers both
    // the activation Qt makes on showing and the return to the former sub-window; if there was
    // none, the null passed deactivates the new one.
    ++area->quiet;
    outer->setVisible(true);
    if (area->activeSubWindow() != was)
        area->setActiveSubWindow(was);
    --area->quiet;
}

void setZOrder(Window* w, HWND behind)
{
    Window* p = window(w->parent);
    if (!p)
        return;
    auto& c = p->children;
    // The parent's list runs from front to back. The window is taken out first so that it is not
    // listed twice.
    c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
    if (behind == HWND_BOTTOM) {
        c.push_back(w->hwnd);
        if (w->outer)
            w->outer->lower();
        return;
    }
    auto at = c.begin();
    if (behind != HWND_TOP) {
        // The window goes right after the one named: with A, B, C, placing C behind A gives A, C,
        // B. A handle that is not a sibling puts it on top.
        auto it = std::find(c.begin(), c.end(), behind);
        at = it == c.end() ? c.begin() : it + 1;
    }
    c.insert(at, w->hwnd);
    if (!w->outer)
        return;
    if (at == c.begin()) {
        w->outer->raise();
    } else if (Window* b = window(behind); b && b->outer) {
        w->outer->stackUnder(b->outer);
    }
}

void setWindowState(Window* w, bool minimize, bool maximize)
{
    bool restore = !minimize && !maximize;
    if (restore && !w->minimized && !w->maximized)
        return;
    // Saved only when leaving the normal state. Going from maximized to minimized keeps the
    // rectangle saved earlier.
    if (!w->minimized && !w->maximized)
        setRestore(w, w->x, w->y, w->cx, w->cy);
    HWND hwnd = w->hwnd;
    w->minimized = minimize;
    w->maximized = maximize;
    if (restore) {
        // Back to the normal rectangle of the restore words (unsigned 16-bit values).
        QWidget* o = w->outer;
        if (o) {
            GeometryGuard guard(w);
            // Qt's state calls also make the widget visible, so a window that is meant to be
            // hidden is hidden again, here and below.
            o->showNormal();
            if (!w->visible)
                o->hide();
        }
        setRect(w, w->restore[0], w->restore[1], w->restore[2], w->restore[3], true);
        return;
    }
    QWidget* o = w->outer;
    if (o) {
        GeometryGuard guard(w);
        bool visible = w->visible;
        if (minimize)
            o->showMinimized();
        else
            o->showMaximized();
        if (!visible)
            o->hide();
    }
    // The calls to Qt can run other code, so the window is looked up again by its handle.
    w = window(hwnd);
    if (!w || !o)
        return;
    QRect g = o->geometry();
    LONG ph = o->isWindow() ? desktop().cy : parentHeight(w);
    // A maximized sub-window is recorded as filling the whole widget it lies in, whatever geometry
    // it reports at this moment.
    if (maximize && !o->isWindow())
        g = QRect(0, 0, o->parentWidget() ? o->parentWidget()->width() : g.width(),
                  o->parentWidget() ? o->parentWidget()->height() : g.height());
    // An empty rectangle is not adopted; the window then keeps its former one.
    if (g.width() > 0 && g.height() > 0)
        setRect(w, g.x(), ph - g.y() - g.height(), g.width(), g.height(), false);
}

}  // namespace

// This and the three entry points after it take a handle and ignore one that no longer names a
// window, so late events from Qt do no harm.
void outerWidgetChanged(HWND frame)
{
    if (Window* w = window(frame))
        frameOuterChanged(w);
}

void outerWidgetStateChanged(HWND frame, bool minimized, bool maximized)
{
    if (Window* w = window(frame))
        frameStateChanged(w, minimized, maximized);
}

void frameBodyResized(HWND frame, int width, int height)
{
    if (Window* f = window(frame))
        bodyResized(f, width, height);
}

void clientWidgetResized(HWND hwnd, int width, int height)
{
    if (Window* w = window(hwnd)) {
        // Done even when clientResized returns at once because the size is already known, so the
        // area keeps up with the widget.
        if (w->mdi)
            w->mdi->setGeometry(0, 0, width, height);
        clientResized(w, width, height);
    }
}

}  // namespace pm

using namespace pm;

// Carries out the requested parts in a fixed order: rectangle, state, z-order, visibility,
// activation. If a message sent on the way destroys the window, the rest is dropped and the call
// still returns TRUE.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl)
{
    Window* w = window(hwnd);
    if (!w || hwnd == HWND_DESKTOP)
        return FALSE;
    if (fl & (SWP_MOVE | SWP_SIZE)) {
        // A part whose flag is missing keeps its current value, and the arguments for it are
        // ignored.
        LONG nx = (fl & SWP_MOVE) ? x : w->x;
        LONG ny = (fl & SWP_MOVE) ? y : w->y;
        LONG ncx = (fl & SWP_SIZE) ? cx : w->cx;
        LONG ncy = (fl & SWP_SIZE) ? cy : w->cy;
        if (w->minimized || w->maximized) {
            // Placing a minimized or maximized window places its normal rectangle.
            setRestore(w, nx, ny, std::max<LONG>(0, ncx), std::max<LONG>(0, ncy));
        } else {
            setRect(w, nx, ny, ncx, ncy, true);
        }
        w = window(hwnd);
        if (!w)
            return TRUE;
    }
    // Minimizing wins when both are asked for. SWP_RESTORE alone passes two false values, which
    // setWindowState takes as restoring.
    if (fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE))
        setWindowState(w, (fl & SWP_MINIMIZE) != 0, (fl & SWP_MAXIMIZE) != 0 && !(fl & SWP_MINIMIZE));
    w = window(hwnd);
    if (!w)
        return TRUE;
    if (fl & SWP_ZORDER)
        setZOrder(w, hwndInsertBehind ? hwndInsertBehind : HWND_TOP);
    if (fl & (SWP_SHOW | SWP_HIDE)) {
        // With both flags set, showing wins. Nothing is done when the window is already in the
        // wanted state.
        bool show = (fl & SWP_SHOW) != 0;
        if (show != w->visible) {
            w->visible = show;
            if (w->outer)
                showWithoutActivating(w->outer, show, (fl & SWP_ACTIVATE) != 0);
        }
    }
    if (fl & SWP_ACTIVATE)
        activateFrame(w);
    return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, SWP* pswp)
{
    Window* w = window(hwnd);
    if (!w || !pswp)
        return FALSE;
    SWP swp{};
    swp.fl = SWP_SIZE | SWP_MOVE | (w->visible ? SWP_SHOW : SWP_HIDE);
    if (w->minimized)
        swp.fl |= SWP_MINIMIZE;
    if (w->maximized)
        swp.fl |= SWP_MAXIMIZE;
    swp.cx = w->cx;
    swp.cy = w->cy;
    swp.x = w->x;
    swp.y = w->y;
    // A client is stored at 0, 0 because it fills the body; callers are given the body's place
    // within the frame.
    if (Window* p = window(w->parent); p && p->isFrame && p->client == hwnd) {
        swp.x = p->bodyX;
        swp.y = p->bodyY;
    }
    if (Window* p = window(w->parent)) {
        auto it = std::find(p->children.begin(), p->children.end(), hwnd);
        // The sibling just in front, in the form WinSetWindowPos takes to put the window back in
        // this place. The foremost window gives HWND_TOP.
        swp.hwndInsertBehind = (it == p->children.begin() || it == p->children.end()) ? HWND_TOP : *(it - 1);
    }
    swp.hwnd = hwnd;
    *pswp = swp;
    return TRUE;
}

// Passes no SWP_ACTIVATE, so showing a child frame this way leaves the active one as it is.
BOOL WinShowWindow(HWND hwnd, BOOL fShow)
{
    return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

// A window counts as visible only when its ancestors up to the desktop are visible too. An unknown
// handle or a broken chain of parents gives FALSE.
BOOL WinIsWindowVisible(HWND hwnd)
{
    Window* w = window(hwnd);
    while (w && w->hwnd != HWND_DESKTOP) {
        if (!w->visible)
            return FALSE;
        w = window(w->parent);
    }
    return w != nullptr;
}

BOOL WinQueryWindowRect(HWND hwnd, RECTL* prcl)
{
    Window* w = window(hwnd);
    if (!w || !prcl)
        return FALSE;
    *prcl = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

BOOL WinQueryTaskSizePos(HAB, ULONG, SWP* pswp)
{
    if (!pswp)
        return FALSE;
    const Window& d = desktop();
    SWP swp{};
    // Suggests three quarters of the screen, centred: 1920 by 1080 gives 1440 by 810 at 240, 135.
    swp.fl = SWP_SIZE | SWP_MOVE;
    swp.cx = d.cx * 3 / 4;
    swp.cy = d.cy * 3 / 4;
    swp.x = d.cx / 8;
    swp.y = d.cy / 8;
    *pswp = swp;
    return TRUE;
}

namespace {

// A window's point in desktop coordinates (lower-left origin of the screen).
bool toDesktop(HWND hwnd, POINTL& p)
{
    // Both stand for the screen itself, so nothing is added.
    if (hwnd == HWND_DESKTOP || hwnd == NULLHANDLE)
        return true;
    Window* w = window(hwnd);
    if (!w)
        return false;
    while (w && w->hwnd != HWND_DESKTOP) {
        Window* parent = window(w->parent);
        if (!parent)
            return false;
        // Inside a frame everything stands on the area below its title bar and menu; the
        // client fills that area.
        if (parent->isFrame) {
            p.x += parent->bodyX;
            p.y += parent->bodyY;
        }
        // The client's place is already covered by the body offset. With a frame at 100, 50 and a
        // body offset of 4, 4, the client's origin is 104, 54.
        if (!(parent->isFrame && parent->client == w->hwnd)) {
            p.x += w->x;
            p.y += w->y;
        }
        w = parent;
    }
    return true;
}

}  // namespace

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, POINTL* pptl, LONG cwpt)
{
    if (!pptl || cwpt < 0)
        return FALSE;
    // Only the two origins are converted, and their difference is added to the points. Both are
    // worked out before a point is touched, so a failed call leaves the array unchanged. From an
    // origin at 104, 54 to one at 100, 50, the point 10, 10 becomes 14, 14.
    POINTL from{0, 0}, to{0, 0};
    if (!toDesktop(hwndFrom, from) || !toDesktop(hwndTo, to))
        return FALSE;
    for (LONG i = 0; i < cwpt; ++i) {
        pptl[i].x += from.x - to.x;
        pptl[i].y += from.y - to.y;
    }
    return TRUE;
}

BOOL WinQueryPointerPos(HWND, POINTL* pptl)
{
    if (!pptl)
        return FALSE;
    QPoint g = pointerPosition();
    *pptl = POINTL{g.x(), desktop().cy - g.y()};
    return TRUE;
}

LONG WinQuerySysValue(HWND, LONG iSysValue)
{
    // Only the screen's width and height are answered; other values give 0.
    switch (iSysValue) {
    case SV_CXSCREEN:
        return desktop().cx;
    case SV_CYSCREEN:
        return desktop().cy;
    }
    return 0;
}
