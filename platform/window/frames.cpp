// Frames: their widgets (a top-level widget on the desktop, a sub-window in its parent's
// area inside a client), the frame procedure and the default window procedure.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionTitleBar>

#include "platform/pmdrag.h"
#include "platform/pmres.h"
#include "text/text_codec.h"
#include "window/accessibility.h"
#include "window/frame_widgets.h"
#include "window/menus.h"
#include "window/window_core.h"

namespace pm {

namespace {

// A style that hides the close button of sub-windows whose Close is disabled.
class FrameStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // The option is const, so the close button is removed from a copy. The switch is the dynamic
    // property pmNoClose on the sub-window, read at each drawing.
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w) const override
    {
        if (cc == CC_TitleBar && w && w->property("pmNoClose").toBool()) {
            if (auto* tb = qstyleoption_cast<const QStyleOptionTitleBar*>(opt)) {
                QStyleOptionTitleBar copy(*tb);
                copy.subControls &= ~SC_TitleBarCloseButton;
                QProxyStyle::drawComplexControl(cc, &copy, p, w);
                return;
            }
        }
        QProxyStyle::drawComplexControl(cc, opt, p, w);
    }
    SubControl hitTestComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, const QPoint& pt,
                                     const QWidget* w) const override
    {
        // Must agree with the drawing above: without this the hidden button would still react to a
        // click in its place.
        SubControl sc = QProxyStyle::hitTestComplexControl(cc, opt, pt, w);
        if (cc == CC_TitleBar && sc == SC_TitleBarCloseButton && w && w->property("pmNoClose").toBool())
            return SC_None;
        return sc;
    }
};

// One style serves all sub-windows. QWidget::setStyle does not take ownership, so it has to
// outlive them and is not deleted.
FrameStyle* frameStyle()
{
    static FrameStyle* style = new FrameStyle;
    return style;
}

// Creates the area when the parent gets its first child frame and returns the same one afterwards.
// It lies over the parent's child area when there is one, else over its widget.
QMdiArea* mdiAreaOf(Window* parent)
{
    if (!parent->mdi) {
        QWidget* host = parent->childArea ? parent->childArea.data() : parent->widget.data();
        auto* area = new ChildFrameArea(host);
        area->setGeometry(0, 0, host->width(), host->height());
        area->show();
        parent->mdi = area;
        // Turns Qt's single signal into a pair of WM_ACTIVATE messages. The area is also the
        // context object, so the connection ends with it.
        QObject::connect(area, &QMdiArea::subWindowActivated, area, [area](QMdiSubWindow* sub) {
            // Set while showWithoutActivating shows a frame and gives the activation back; neither
            // change is to reach the windows.
            if (area->quiet)
                return;
            // Qt passes null when no sub-window is active any more; the old frame is then told and
            // no new one.
            HWND now = sub ? windowFromWidget(sub) : NULLHANDLE;
            HWND before = area->activeFrame;  // a dead handle answers nothing by itself
            // Stored before the messages go out, so that an activation caused by one of their
            // handlers is compared with the new state.
            area->activeFrame = now;
            if (before == now)
                return;
            // The frame losing the activation hears of it before the one gaining it.
            if (before)
                WinSendMsg(before, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(before));
            if (now)
                WinSendMsg(now, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(now));
        });
    }
    return parent->mdi;
}

}  // namespace

// The widget in which a child control is to be placed. Null stands for the desktop, where a window
// has no parent widget; a frame's children go into its body, below the menu bar.
QWidget* areaForChild(Window* parent)
{
    if (!parent || parent->hwnd == HWND_DESKTOP)
        return nullptr;
    if (parent->isFrame)
        return parent->childArea;
    return parent->childArea ? parent->childArea.data() : parent->widget.data();
}

// Sets up two roles: widget is the FrameWidget with the contents, outer is what gets moved, shown
// and titled. On the desktop they are the same object; inside a client outer is a FrameSubWindow
// around the first.
void buildFrameWidgets(Window* f, Window* parent, const FRAMECDATA* fcd)
{
    f->isFrame = true;
    f->frameFlags = fcd ? fcd->flCreateFlags : 0;
    auto* body = new FrameWidget(f->hwnd);
    f->widget = body;
    f->childArea = body->body();
    bindWidget(f->hwnd, body);
    if (!parent || parent->hwnd == HWND_DESKTOP) {
        f->outer = body;
        body->setAttribute(Qt::WA_DeleteOnClose, false);
    } else {
        QMdiArea* area = mdiAreaOf(parent);
        auto* sub = new FrameSubWindow(f->hwnd);
        // The sub-window is bound to the same handle as the body, since the activation signal
        // delivers the sub-window and looks the frame up from it.
        bindWidget(f->hwnd, sub);
        sub->setStyle(frameStyle());
        sub->setWidget(body);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        // CustomizeWindowHint turns Qt's default decorations off, so only those added below
        // appear. FCF_TITLEBAR with FCF_MINBUTTON, for example, gives a title and a minimize
        // button but no close button.
        Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint;
        if (f->frameFlags & (FCF_TITLEBAR | FCF_SYSMENU))
            flags |= Qt::WindowTitleHint;
        if (f->frameFlags & FCF_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (f->frameFlags & FCF_MINBUTTON)
            flags |= Qt::WindowMinimizeButtonHint;
        if (f->frameFlags & FCF_MAXBUTTON)
            flags |= Qt::WindowMaximizeButtonHint;
        // computeBody makes the same test to count no title height, so the two must change
        // together.
        if (!(f->frameFlags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX)))
            flags = Qt::SubWindow | Qt::FramelessWindowHint;
        sub->setWindowFlags(flags);
        area->addSubWindow(sub);
        // The frame stays out of sight until the window system shows it.
        sub->hide();
        f->outer = sub;
    }
    if (fcd && (f->frameFlags & FCF_ICON)) {
        // A frame on the desktop is what the task bar shows: it takes the program's desktop
        // icon, drawn for every size, when the program has one.
        const QIcon desktopIcon = f->outer == body ? QApplication::windowIcon() : QIcon();
        // Inside an area the icon is left empty above, so a sub-window goes straight to the icon
        // resource.
        if (!desktopIcon.isNull())
            f->outer->setWindowIcon(desktopIcon);
        else if (const char* const* xpm = PmFindIconResource(fcd->idResources))
            f->outer->setWindowIcon(QIcon(QPixmap(xpm)));
    }
}


// Handles what concerns the frame itself and hands the rest to the client. WM_CREATE, WM_DESTROY
// and the paint messages stop here, because passing on the frame's own would make the client act
// on them as if they were its own.
MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* f = window(hwnd);
    if (!f)
        return nullptr;
    switch (msg) {
    case WM_CREATE:
    case WM_DESTROY:
    case WM_PAINT:
    case WM_ERASEBACKGROUND:
        return nullptr;
    case WM_SIZE:
        formatFrame(f);
        return nullptr;
    case WM_SETWINDOWPARAMS:
        if (f->outer) {
            // The title is taken from the window's stored text, not from the message, so the text
            // has to be set before this is sent.
            QString title = decodeBytes(f->text.data(), f->text.size());
            // A sub-window keeps drawing its last title when given an empty one.
            if (title.isEmpty() && qobject_cast<QMdiSubWindow*>(f->outer.data()))
                title = QStringLiteral(" ");
            f->outer->setWindowTitle(title);
        }
        renameFrameControls(hwnd);
        return MRFROMLONG(TRUE);
    case WM_SYSCOMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case SC_CLOSE:
            // WM_CLOSE comes back to this procedure and falls through to the client, which decides
            // whether to close. A disabled Close ends here.
            if (!f->closeDisabled)
                WinSendMsg(hwnd, WM_CLOSE, nullptr, nullptr);
            return nullptr;
        case SC_MINIMIZE:
            WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
            return nullptr;
        case SC_MAXIMIZE:
            WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
            return nullptr;
        case SC_RESTORE:
            WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
            return nullptr;
        }
        // Other commands stop here. WinDefWindowProc passes a client's system commands up to the
        // frame, so sending them down again could go round in circles.
        return nullptr;
    default:
        break;
    }
    // Everything else belongs to the client: the views are addressed through their frames.
    if (f->client && window(f->client))
        return WinSendMsg(f->client, msg, mp1, mp2);
    // Reached only by a frame without a living client.
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm

using namespace pm;

// Builds a frame in steps: the window, its title, system menu, menu, accelerators, client, and
// last its showing. A menu or accelerator table that cannot be loaded is left out, but a client
// that cannot be created fails the whole call.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources, HWND* phwndClient)
{
    FRAMECDATA fcd{sizeof(FRAMECDATA), pflCreateFlags ? *pflCreateFlags : 0, hmod,
                   static_cast<USHORT>(idResources)};
    // WS_VISIBLE is held back until the end, so the frame does not appear before its menu and
    // client are in place.
    HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, flStyle & ~WS_VISIBLE, 0, 0, 0, 0, NULLHANDLE,
                                 HWND_TOP, idResources, &fcd, nullptr);
    if (!frame)
        return NULLHANDLE;
    Window* f = window(frame);
    WinSendMsg(frame, WM_SETWINDOWPARAMS, nullptr, nullptr);
    if (fcd.flCreateFlags & FCF_SYSMENU)
        createSystemMenu(frame);
    if (fcd.flCreateFlags & FCF_MENU) {
        HWND menu = WinLoadMenu(frame, hmod, idResources);
        // Looked up again, since the calls in between can run window procedures and the earlier
        // pointer may no longer hold.
        f = window(frame);
        if (menu && f) {
            f->menu = menu;
            attachMenuBar(frame, menu);
        }
    }
    if (fcd.flCreateFlags & FCF_ACCELTABLE) {
        HACCEL accel = WinLoadAccelTable(1, hmod, idResources);
        if (accel)
            WinSetAccelTable(1, accel, frame);
    }
    HWND client = NULLHANDLE;
    // A null or empty class name makes a frame without a client, and the caller gets NULLHANDLE
    // for it.
    if (pszClientClass && *pszClientClass) {
        client = WinCreateWindow(frame, pszClientClass, nullptr, flClientStyle | WS_VISIBLE, 0, 0, 0, 0, frame,
                                 HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
        f = window(frame);
        // Destroying the frame takes down what was built so far, so the caller has nothing to
        // clean up.
        if (!client || !f) {
            WinDestroyWindow(frame);
            return NULLHANDLE;
        }
        // Until this is set, messages to the frame go to the default procedure, including any sent
        // while the client is being created.
        f->client = client;
        static_cast<FrameWidget*>(f->widget.data())->setClient(widgetOf(client));
    }
    if (phwndClient)
        *phwndClient = client;
    if (flStyle & WS_VISIBLE)
        WinShowWindow(frame, TRUE);
    return frame;
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM)
{
    Window* w = window(hwnd);
    if (!w)
        return nullptr;
    switch (msg) {
    case WM_CLOSE:
        // Posted rather than sent, so the current handler finishes before the message loop sees
        // WM_QUIT.
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    case WM_SYSCOMMAND:
        // A client passes system commands on to its frame.
        if (Window* p = window(w->parent); p && p->isFrame && p->client == hwnd)
            return WinSendMsg(p->hwnd, WM_SYSCOMMAND, mp1, nullptr);
        return nullptr;
    case WM_ERASEBACKGROUND:
        // Tells ClientWidget not to fill the background.
        return MRFROMLONG(FALSE);
    case DM_DRAGOVER:
        // A window that does not take drags leaves them to the window it lies in.
        return MRFROM2SHORT(DOR_NEVERDROP, DO_NONE);
    default:
        return nullptr;
    }
}
