// Focus and activation: the window with the focus, the active frame.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "window/window_core.h"

namespace pm {

namespace {

// The one place the tracked handle lives; WinSetFocus writes it directly and other code goes
// through setTrackedFocus.
HWND& focus()
{
    static HWND hwnd = NULLHANDLE;
    return hwnd;
}

}  // namespace

HWND trackedFocus()
{
    return focus();
}

void setTrackedFocus(HWND hwnd)
{
    focus() = hwnd;
}

void activateFrame(Window* w)
{
    if (!w || !w->outer)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->outer.data())) {
        if (sub->mdiArea() && sub->isVisible())
            sub->mdiArea()->setActiveSubWindow(sub);
        // A sub-window can be the active one in its area while the program's main window is in the
        // background, so the top-level window is activated as well.
        if (QWidget* top = sub->window())
            top->activateWindow();
    } else if (w->outer->isWindow()) {
        w->outer->activateWindow();
        w->outer->raise();
    }
}

}  // namespace pm

using namespace pm;

BOOL WinSetFocus(HWND, HWND hwndFocus)
{
    Window* w = window(hwndFocus);
    if (!w || hwndFocus == HWND_DESKTOP)
        return FALSE;
    // Recorded first, so that WinQueryFocus can still answer when no Qt widget has the focus, as
    // for a window without a widget.
    focus() = hwndFocus;
    // The frame comes before the widget: activating a frame can itself move Qt's focus, and the
    // requested control has to have the last word.
    if (HWND f = frameOf(hwndFocus))
        activateFrame(window(f));
    if (w->widget) {
        QWidget* target = w->widget->focusProxy() ? w->widget->focusProxy() : w->widget.data();
        target->setFocus(Qt::OtherFocusReason);
    }
    return TRUE;
}

HWND WinQueryFocus(HWND)
{
    // Qt's real focus wins, since the user can move it without WinSetFocus. The tracked handle is
    // the fallback, and only while it still resolves.
    if (QWidget* f = QApplication::focusWidget())
        if (HWND h = windowFromWidget(f))
            return h;
    return window(focus()) ? focus() : NULLHANDLE;
}

BOOL WinSetActiveWindow(HWND, HWND hwnd)
{
    Window* w = window(hwnd);
    if (!w)
        return FALSE;
    activateFrame(w);
    return TRUE;
}

HWND WinQueryActiveWindow(HWND)
{
    // Nothing separate is stored for the active window: it is the frame around whatever has the
    // focus.
    if (HWND f = frameOf(WinQueryFocus(HWND_DESKTOP)))
        return f;
    return NULLHANDLE;
}
