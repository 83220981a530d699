// Starting the window system, and creating and destroying windows.
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <algorithm>

#include "window/accessibility.h"
#include "window/frame_widgets.h"
#include "window/menus.h"
#include "window/window_core.h"

namespace pm {

namespace {

// Leaves w->parent as it is; only the parent's list of children changes. A parent that no longer
// resolves is ignored.
void removeFromParent(Window* w)
{
    if (Window* p = window(w->parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
    }
}

}  // namespace

}  // namespace pm

using namespace pm;

HAB WinInitialize(ULONG)
{
    static bool initialised = false;
    // The classes, filter and accessibility factory are registered on the first call only; later
    // calls just return the handle.
    if (!initialised) {
        initialised = true;
        Window& d = desktop();
        d.hwnd = HWND_DESKTOP;
        d.visible = true;
        // The desktop takes the primary screen's size, or 1024 by 768 when Qt reports no screen.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            d.cx = screen->geometry().width();
            d.cy = screen->geometry().height();
        } else {
            d.cx = 1024;
            d.cy = 768;
        }
        registerBuiltinClass(WC_FRAME, frameProc, 8, nullptr);
        registerMenuClass();
        installInputFilter();
        installAccessibility();
        installScreenFit();
        registerBuiltinControls();
    }
    return 1;
}

BOOL WinTerminate(HAB)
{
    return TRUE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams)
{
    if (!pszClass)
        return NULLHANDLE;
    const WindowClass* cls = findClass(pszClass);
    if (!cls)
        return NULLHANDLE;
    Window* parent = window(hwndParent ? hwndParent : HWND_DESKTOP);
    if (!parent)
        return NULLHANDLE;

    Window* w = newWindow();
    if (!w)
        return NULLHANDLE;
    w->className = pszClass;
    w->proc = cls->proc;
    w->parent = parent->hwnd;
    // An owner handle that doesn't resolve is dropped rather than making the creation fail.
    w->owner = window(hwndOwner) ? hwndOwner : NULLHANDLE;
    w->id = id;
    w->style = flStyle;
    w->text = pszName ? pszName : "";
    // Window data is kept in units of four bytes, rounded up: 5 bytes give (5 + 3) / 4 = 2 words.
    // There is at least one word, even for a class that asks for none.
    w->words.assign(std::max<size_t>(1, (cls->cbWindowData + 3) / 4), 0);
    w->x = x;
    w->y = y;
    w->cx = std::max<LONG>(0, cx);
    w->cy = std::max<LONG>(0, cy);
    setRestore(w, x, y, w->cx, w->cy);
    w->visible = (flStyle & WS_VISIBLE) != 0;
    // The newest window goes to the front of the list, which matches the raise of its widget
    // further down.
    parent->children.insert(parent->children.begin(), w->hwnd);
    // From here on the handle is what counts: class factories and message handlers may destroy the
    // window, so w has to be looked up again after them.
    HWND self = w->hwnd;

    // The fields are filled by position, and the order runs nearly opposite to this function's
    // parameters: cy comes before cx, and y before x.
    CREATESTRUCT cs{pPresParams, pCtlData, id, hwndInsertBehind, w->owner, w->cy, w->cx, y, x, flStyle, pszName,
                    pszClass, parent->hwnd};
    if (cls->name == WC_FRAME) {
        buildFrameWidgets(w, parent, static_cast<const FRAMECDATA*>(pCtlData));
    } else if (cls->factory) {
        QWidget* made = cls->factory(self, areaForChild(parent), cs);
        w = window(self);
        if (!w)
            return NULLHANDLE;
        w->widget = made;
        w->outer = made;
        if (made)
            bindWidget(self, made);
    } else {
        auto* made = new ClientWidget(self, areaForChild(parent));
        w->widget = made;
        w->outer = made;
        bindWidget(self, made);
    }
    if (w->isFrame)
        computeBody(w);
    applyGeometry(w);
    // Only plain child widgets are raised; top-level windows and MDI sub-windows keep their place
    // in the stacking order.
    if (w->outer && !w->outer->isWindow() && !qobject_cast<QMdiSubWindow*>(w->outer.data()))
        w->outer->raise();

    // Sent once the widget exists and has its geometry, so that the handler can work with both.
    // The handler may destroy the window, in which case creation reports failure.
    MRESULT refused = WinSendMsg(self, WM_CREATE, pCtlData, &cs);
    if (!window(self))
        return NULLHANDLE;
    // A nonzero answer to WM_CREATE refuses the window. It is then destroyed the normal way, so
    // its procedure still gets WM_DESTROY.
    if (LONGFROMMR(refused)) {
        WinDestroyWindow(self);
        return NULLHANDLE;
    }
    if (!window(self))
        return NULLHANDLE;
    w = window(self);
    // The first WM_SIZE reports an old size of 0 by 0, and is left out when both new dimensions
    // are zero.
    if (w->cx || w->cy)
        WinSendMsg(self, WM_SIZE, MPFROM2SHORT(0, 0),
                   MPFROM2SHORT(static_cast<USHORT>(w->cx), static_cast<USHORT>(w->cy)));
    return self;
}

BOOL WinDestroyWindow(HWND hwnd)
{
    Window* w = window(hwnd);
    if (!w || hwnd == HWND_DESKTOP || w->destroying)
        return FALSE;
    // Set before WM_DESTROY goes out, so that a handler destroying the same window again gets
    // FALSE instead of recursing.
    w->destroying = true;
    WinSendMsg(hwnd, WM_DESTROY, nullptr, nullptr);
    // Children first, then windows it owns elsewhere (a dialog on the desktop owned by a view).
    w = window(hwnd);
    if (!w)
        return TRUE;
    // A copy, because each child destroyed removes itself from w->children through
    // removeFromParent and would upset a loop over the list itself.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        WinDestroyWindow(k);
    for (HWND o : windowsOwnedBy(hwnd))
        WinDestroyWindow(o);
    // The messages sent to children and owned windows may have run any handler, so the old pointer
    // can't be relied on.
    w = window(hwnd);
    if (!w)
        return TRUE;
    removeFromParent(w);
    if (trackedFocus() == hwnd)
        setTrackedFocus(NULLHANDLE);
    // Both widgets are noted before freeWindow, since w must not be used after it. QPointer turns
    // null if a widget is deleted in the meantime.
    QPointer<QWidget> outer = w->outer;
    QPointer<QWidget> widget = w->widget;
    if (widget)
        unbindWidget(widget);
    if (outer)
        unbindWidget(outer);
    releaseWindowExtras(w);
    freeWindow(hwnd);
    // Widgets go later: the Qt event being handled may belong to one of them.
    if (outer) {
        outer->hide();
        outer->deleteLater();
    }
    // For many windows outer and widget are the same object, already dealt with above.
    if (widget && widget != outer) {
        widget->hide();
        widget->deleteLater();
    }
    return TRUE;
}
