// Windows: the handle table, classes, creation and destruction, words and text, the
// message queue, positions and the Qt widgets behind each window.
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionTitleBar>
#include <QVBoxLayout>
#include <deque>
#include <memory>
#include <unordered_map>

#include "platform/pmres.h"
#include "text/text_codec.h"
#include "window/menus.h"
#include "window/window_impl.h"
#include "window/frame_widgets.h"

namespace pm {

namespace {

struct ClassInfo {
    std::string name;
    PFNWP proc = nullptr;
    ULONG cbWindowData = 0;
    WidgetFactory factory = nullptr;
};

// A handle holds the slot index in the low 20 bits and the slot's generation in the upper 12, so
// generations run to 4095. Index 5 in generation 2 gives (2 << 20) | 5 = 2097157.
constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kMaxGeneration = (1u << (32 - kIndexBits)) - 1;

// A place in the handle table. The generation stays when the window goes and rises when the slot
// is used again, which is how liveWindow tells an old handle from the new tenant's.
struct Slot {
    uint32_t generation = 0;
    std::unique_ptr<Window> window;
};

struct State {
    bool initialised = false;
    std::unordered_map<std::string, ClassInfo> classes;
    // Starts with one empty slot, so index 0 is never given out. Growth moves the slots but not
    // the windows, which sit on the heap behind unique_ptr: a Window* survives it, a Slot& does
    // not.
    std::vector<Slot> slotTable{1};
    std::deque<uint32_t> freeSlots;  // oldest first, so a slot comes back as late as possible
    std::unordered_map<const QObject*, HWND> widgetWindows;
    std::deque<QMSG> queue;
    bool drainScheduled = false;
    Window desktop;
    HWND focus = NULLHANDLE;
    int procedureDepth = 0;
};

State& state()
{
    static State s;
    return s;
}

HWND makeHandle(uint32_t index, uint32_t generation)
{
    return (generation << kIndexBits) | index;
}

// The one object that serves the queue from inside Qt's event loop, so that nested loops
// of Qt's own dialogs keep posted messages flowing.
class QueueServer : public QObject {
public:
    static constexpr QEvent::Type kDrain = static_cast<QEvent::Type>(QEvent::User + 1);
    bool event(QEvent* e) override
    {
        if (e->type() == kDrain) {
            // Cleared before dispatching: a handler that posts a message and then runs a nested Qt
            // loop needs a fresh drain event, and with the flag still set scheduleDrain would post
            // none.
            state().drainScheduled = false;
            dispatchPosted();
            return true;
        }
        return QObject::event(e);
    }
};

QueueServer* queueServer()
{
    static QueueServer* server = new QueueServer;
    return server;
}

// Asks for one drain event however many messages are waiting, since dispatchPosted empties the
// queue up to WM_QUIT. Without an application object nothing is scheduled and the messages wait in
// the queue.
void scheduleDrain()
{
    State& s = state();
    if (s.drainScheduled || !QCoreApplication::instance())
        return;
    s.drainScheduled = true;
    QCoreApplication::postEvent(queueServer(), new QEvent(QueueServer::kDrain));
}

// A style that hides the close button of sub-windows whose Close is disabled.
class FrameStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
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
        // Hit testing has to agree with the drawing: without this the hidden button would still
        // take clicks at its old place.
        SubControl sc = QProxyStyle::hitTestComplexControl(cc, opt, pt, w);
        if (cc == CC_TitleBar && sc == SC_TitleBarCloseButton && w && w->property("pmNoClose").toBool())
            return SC_None;
        return sc;
    }
};

FrameStyle* frameStyle()
{
    static FrameStyle* style = new FrameStyle;
    return style;
}

MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Turns a handle into its Window, or null when the index is out of range, the generation differs
// or the slot is empty; the last test is needed because a freed slot keeps its generation until
// reuse. The pointer holds only until the window is destroyed, which a message handler may do, so
// look it up again after sending.
Window* liveWindow(HWND hwnd)
{
    State& s = state();
    if (hwnd == HWND_DESKTOP)
        return &s.desktop;
    uint32_t index = hwnd & kIndexMask;
    uint32_t generation = hwnd >> kIndexBits;
    if (index == 0 || index >= s.slotTable.size() || generation == 0)
        return nullptr;
    Slot& slot = s.slotTable[index];
    if (slot.generation != generation || !slot.window)
        return nullptr;
    return slot.window.get();
}

// The restore rectangle is kept as the four 16-bit words x, y, cx, cy.
void setRestore(Window* w, LONG x, LONG y, LONG cx, LONG cy)
{
    w->restore[0] = static_cast<USHORT>(x);
    w->restore[1] = static_cast<USHORT>(y);
    w->restore[2] = static_cast<USHORT>(cx);
    w->restore[3] = static_cast<USHORT>(cy);
}

// Maps an index to a restore word: QWS_XRESTORE gives word 0, QWS_YRESTORE, one lower, word 1, and
// QWS_CYRESTORE, three lower, word 3. Other indexes return null, so the caller goes on to the
// window words.
USHORT* restoreWord(Window* w, LONG index)
{
    static_assert(QWS_YRESTORE == QWS_XRESTORE - 1 && QWS_CYRESTORE == QWS_XRESTORE - 3, "restore words in order");
    if (index > QWS_XRESTORE || index < QWS_CYRESTORE)
        return nullptr;
    return &w->restore[QWS_XRESTORE - index];
}

void removeFromParent(Window* w)
{
    if (Window* p = liveWindow(w->parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
    }
}

// The children list runs from top to bottom, its front being topmost. The window is taken out
// before the search, so the position found already allows for its absence; a sibling that is not
// in the list puts the window on top.
void setZOrder(Window* w, HWND behind)
{
    Window* p = liveWindow(w->parent);
    if (!p)
        return;
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
    if (behind == HWND_BOTTOM) {
        c.push_back(w->hwnd);
        if (w->outer)
            w->outer->lower();
        return;
    }
    auto at = c.begin();
    if (behind != HWND_TOP) {
        auto it = std::find(c.begin(), c.end(), behind);
        at = it == c.end() ? c.begin() : it + 1;
    }
    c.insert(at, w->hwnd);
    if (!w->outer)
        return;
    if (at == c.begin()) {
        w->outer->raise();
    } else if (Window* b = liveWindow(behind); b && b->outer) {
        w->outer->stackUnder(b->outer);
    }
}

}  // namespace

Window* window(HWND hwnd)
{
    return liveWindow(hwnd);
}

QWidget* widgetOf(HWND hwnd)
{
    Window* w = liveWindow(hwnd);
    return w ? w->widget.data() : nullptr;
}

// Climbs the QObject parents, so a widget nested inside a control yields the window around it.
// Bindings to dead handles are passed over and the climb goes on.
HWND windowFromWidget(const QObject* o)
{
    State& s = state();
    while (o) {
        auto it = s.widgetWindows.find(o);
        if (it != s.widgetWindows.end() && liveWindow(it->second))
            return it->second;
        o = o->parent();
    }
    return NULLHANDLE;
}

HWND frameOf(HWND hwnd)
{
    Window* w = liveWindow(hwnd);
    while (w && w->hwnd != HWND_DESKTOP) {
        if (w->isFrame)
            return w->hwnd;
        w = liveWindow(w->parent);
    }
    return NULLHANDLE;
}

void registerBuiltinClass(const char* name, PFNWP proc, ULONG cbWindowData, WidgetFactory factory)
{
    ClassInfo info;
    info.name = name;
    info.proc = proc;
    info.cbWindowData = cbWindowData;
    info.factory = factory;
    state().classes[name] = info;
}

void bindWidget(HWND hwnd, QObject* o)
{
    state().widgetWindows[o] = hwnd;
}

void unbindWidget(QObject* o)
{
    state().widgetWindows.erase(o);
}

HWND trackedFocus()
{
    return state().focus;
}

void setTrackedFocus(HWND hwnd)
{
    state().focus = hwnd;
}

// ---- Geometry ----

LONG parentHeight(const Window* w)
{
    Window* p = liveWindow(w->parent);
    if (!p)
        return 0;
    if (p->hwnd == HWND_DESKTOP)
        return p->cy;
    // Children of a frame stand in its body, below title bar and menu, so their y counts from the
    // body's bottom; the frame's full height would place them too low.
    if (p->isFrame)
        return p->bodyCy;
    return p->cy;
}

namespace {

// Asks for the height at the frame's width because a narrow frame can wrap the bar into more rows.
// A frame without a width yet is measured at 400, and a bar that gives no height for a width falls
// back to its size hint.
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

// Size of the area below title bar and menu, computed from the frame's own size at once
// (Qt lays out later; the reconciliation in the body's resize event covers differences).
void computeBody(Window* f)
{
    int border = 0, title = 0;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(f->outer.data())) {
        QStyleOptionTitleBar opt;
        opt.initFrom(sub);
        title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
        border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
        if (!(f->frameFlags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX)))
            title = 0;
    }
    // The body's offset is from the frame's lower-left corner, so title bar and menu come off the
    // height alone. A 400 by 300 sub-window with border 4, title 20 and menu 22 gets a body at (4,
    // 4) of 392 by 254.
    f->bodyX = border;
    f->bodyY = border;
    f->bodyCx = std::max(0, f->cx - 2 * border);
    f->bodyCy = std::max(0, f->cy - title - border - menuBarHeight(f));
}

}  // namespace

// Turns the stored rectangle, with y counted up from the parent's bottom, into Qt's, with y
// counted down from the top: in a parent 768 high, y 100 and cy 200 give a Qt top of 768 - 100 -
// 200 = 468.
void applyGeometry(Window* w)
{
    if (!w->outer || w->hwnd == HWND_DESKTOP)
        return;
    QWidget* o = w->outer;
    GeometryGuard guard(w);
    if (w->isFrame && o->isWindow()) {
        // A top-level frame: y counts up from the bottom of the screen.
        Window* d = &state().desktop;
        o->setGeometry(w->x, d->cy - w->y - w->cy, std::max(0, w->cx), std::max(0, w->cy));
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(o)) {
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
    // A copy, because setRect sends WM_SIZE and a handler may create or destroy children
    // meanwhile; hence the fresh lookup as well.
    std::vector<HWND> kids = w->children;
    for (HWND h : kids) {
        Window* c = liveWindow(h);
        if (!c || !c->isFrame || c->minimized || c->maximized || c->y + c->cy <= w->cy)
            continue;
        // When the parent shrinks to 300, a frame at y 200 with height 150 reaches up to 350 and
        // moves to y 150. One that is 400 high is cut to 300 and lands at y 0.
        LONG cy = std::min(c->cy, w->cy);
        setRect(c, c->x, std::max<LONG>(0, w->cy - cy), c->cx, cy, true);
    }
}

// Changes a window's rectangle, tells it at once, and keeps children at their distance
// from the lower-left corner.
void setRect(Window* w, LONG x, LONG y, LONG cx, LONG cy, bool apply)
{
    LONG oldCx = w->cx, oldCy = w->cy;
    w->x = x;
    w->y = y;
    w->cx = std::max<LONG>(0, cx);
    w->cy = std::max<LONG>(0, cy);
    // The restore words follow the normal rectangle only; in the minimized or maximized state they
    // keep the one to come back to.
    if (!w->minimized && !w->maximized)
        setRestore(w, w->x, w->y, w->cx, w->cy);
    // Callers pass false when Qt has already placed the widget and the window is just catching up.
    if (apply)
        applyGeometry(w);
    if (w->mdi)
        w->mdi->setGeometry(0, 0, w->cx, w->cy);
    // Moving alone sends no WM_SIZE. Body and children are brought up to date before the message,
    // so a handler that queries them sees the new state. For a frame the message leads through
    // frameProc and formatFrame to the client's own setRect.
    if (w->cx != oldCx || w->cy != oldCy) {
        if (w->isFrame)
            computeBody(w);
        if (w->cy < oldCy)
            keepTitleBarsInside(w);
        layoutChildren(w);
        WinSendMsg(w->hwnd, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(oldCx), static_cast<USHORT>(oldCy)),
                   MPFROM2SHORT(static_cast<USHORT>(w->cx), static_cast<USHORT>(w->cy)));
    }
}

// Applies the children's stored rectangles again. Their x and y do not change, but Qt's y does
// when the parent's height does: a child with y 10 and cy 20 has its Qt top at 70 in a parent 100
// high and at 120 in one 150 high.
void layoutChildren(Window* w)
{
    std::vector<HWND> kids = w->children;
    for (HWND h : kids) {
        Window* c = liveWindow(h);
        if (!c)
            continue;
        if (w->isFrame && c->hwnd == w->client)
            continue;  // the frame formats its client itself
        applyGeometry(c);
    }
}

// Makes the client fill the body, at (0, 0) with the body's size. The rectangles are compared
// first, so a call that changes nothing leaves the client alone; the frame's other children are
// then placed against the new body height.
void formatFrame(Window* f)
{
    computeBody(f);
    if (Window* c = liveWindow(f->client)) {
        GeometryGuard guard(c);
        if (c->cx != f->bodyCx || c->cy != f->bodyCy || c->x != 0 || c->y != 0)
            setRect(c, 0, 0, f->bodyCx, f->bodyCy, true);
    }
    layoutChildren(f);
}

}  // namespace

// Converts Qt's rectangle back to y from the bottom and adopts it without applying it again.
// Reports that arrive while applyingGeometry is set are dropped, so that our own placement is not
// taken for the user's. A report equal to the stored rectangle ends here too, which stops the two
// sides from answering each other.
void frameOuterChanged(Window* w)
{
    // Qt moved or sized the frame (the user dragged it, or a state change placed it).
    if (!w->outer || w->applyingGeometry)
        return;
    QRect g = w->outer->geometry();
    LONG ph = w->outer->isWindow() ? state().desktop.cy : parentHeight(w);
    LONG y = ph - g.y() - g.height();
    if (g.x() == w->x && y == w->y && g.width() == w->cx && g.height() == w->cy)
        return;
    setRect(w, g.x(), y, g.width(), g.height(), false);
    if (w->isFrame)
        formatFrame(w);
}

// The flags have to be set before frameOuterChanged: setRect reads them to decide whether the new
// rectangle is a normal one to keep in the restore words.
void frameStateChanged(Window* w, bool minimized, bool maximized)
{
    if (w->applyingGeometry)
        return;
    w->minimized = minimized;
    w->maximized = maximized;
    frameOuterChanged(w);
}

void bodyResized(Window* f, int width, int height)
{
    // Qt's real layout of the frame may differ from the computed one: adopt it.
    if (f->bodyCx == width && f->bodyCy == height)
        return;
    // Stored before the client is resized, since applyGeometry reads the body height through
    // parentHeight.
    f->bodyCx = width;
    f->bodyCy = height;
    if (Window* c = liveWindow(f->client))
        setRect(c, 0, 0, width, height, true);
    layoutChildren(f);
}

void clientResized(Window* w, int width, int height)
{
    if (w->applyingGeometry || (w->cx == width && w->cy == height))
        return;
    setRect(w, w->x, w->y, width, height, false);
}

// ---- Frames ----

namespace {

// Qt activates a sub-window when it is shown; showing, and z-order with it, must not.
void showWithoutActivating(QWidget* outer, bool show, bool activate)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(outer);
    // The cast relies on frames being put into areas made by mdiAreaOf, which creates a
    // ChildFrameArea.
    auto* area = sub ? static_cast<ChildFrameArea*>(sub->mdiArea()) : nullptr;
    if (!show || activate || !area) {
        outer->setVisible(show);
        return;
    }
    QMdiSubWindow* was = area->activeSubWindow();
    // Keeps the activation handler in mdiAreaOf silent while Qt activates the shown window and the
    // earlier one is made active again, so no WM_ACTIVATE goes out for the detour. It is a
    // counter, so that nested calls do not end the silence early.
    ++area->quiet;
    outer->setVisible(true);
    if (area->activeSubWindow() != was)
        area->setActiveSubWindow(was);
    --area->quiet;
}

QMdiArea* mdiAreaOf(Window* parent)
{
    if (!parent->mdi) {
        QWidget* host = parent->childArea ? parent->childArea.data() : parent->widget.data();
        auto* area = new ChildFrameArea(host);
        area->setGeometry(0, 0, host->width(), host->height());
        area->show();
        parent->mdi = area;
        QObject::connect(area, &QMdiArea::subWindowActivated, area, [area](QMdiSubWindow* sub) {
            if (area->quiet)
                return;
            HWND now = sub ? windowFromWidget(sub) : NULLHANDLE;
            HWND before = area->activeFrame;  // a dead handle answers nothing by itself
            // Recorded before any message is sent, so a handler that activates another frame
            // starts from the right one. The old frame hears of its loss before the new one hears
            // of its gain; a null sub-window means that no frame is active.
            area->activeFrame = now;
            if (before == now)
                return;
            if (before)
                WinSendMsg(before, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(before));
            if (now)
                WinSendMsg(now, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(now));
        });
    }
    return parent->mdi;
}

QWidget* areaForChild(Window* parent)
{
    if (!parent || parent->hwnd == HWND_DESKTOP)
        return nullptr;
    if (parent->isFrame)
        return parent->childArea;
    return parent->childArea ? parent->childArea.data() : parent->widget.data();
}

// A frame has two widget roles: widget holds the body, outer is what gets placed and shown. On the
// desktop one FrameWidget is both; inside another window a FrameSubWindow wraps it. Both are bound
// to the handle, so events from either find the frame.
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
        // Closing must not delete the widget: its life belongs to WinDestroyWindow, which releases
        // it with deleteLater.
        body->setAttribute(Qt::WA_DeleteOnClose, false);
    } else {
        QMdiArea* area = mdiAreaOf(parent);
        auto* sub = new FrameSubWindow(f->hwnd);
        bindWidget(f->hwnd, sub);
        sub->setStyle(frameStyle());
        sub->setWidget(body);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        // CustomizeWindowHint switches off Qt's default decorations, so title, buttons and system
        // menu follow the frame flags. FCF_SYSMENU alone, for instance, gives a title, a system
        // menu and a close button. Without title bar, system menu or min/max flags the sub-window
        // becomes frameless.
        Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint;
        if (f->frameFlags & (FCF_TITLEBAR | FCF_SYSMENU))
            flags |= Qt::WindowTitleHint;
        if (f->frameFlags & FCF_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (f->frameFlags & FCF_MINBUTTON)
            flags |= Qt::WindowMinimizeButtonHint;
        if (f->frameFlags & FCF_MAXBUTTON)
            flags |= Qt::WindowMaximizeButtonHint;
        if (!(f->frameFlags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX)))
            flags = Qt::SubWindow | Qt::FramelessWindowHint;
        sub->setWindowFlags(flags);
        area->addSubWindow(sub);
        sub->hide();
        f->outer = sub;
    }
    if (fcd && (f->frameFlags & FCF_ICON)) {
        // A frame on the desktop is what the task bar shows: it takes the program's desktop
        // icon, drawn for every size, when the program has one.
        const QIcon desktopIcon = f->outer == body ? QApplication::windowIcon() : QIcon();
        if (!desktopIcon.isNull())
            f->outer->setWindowIcon(desktopIcon);
        else if (const char* const* xpm = PmFindIconResource(fcd->idResources))
            f->outer->setWindowIcon(QIcon(QPixmap(xpm)));
    }
}

}  // namespace

// ---- Window procedures ----

namespace {

// Handles what concerns the frame itself and hands the rest to the client. SC_CLOSE shows the
// path: it becomes WM_CLOSE to the frame, which falls through to the client, and WinDefWindowProc
// then posts WM_QUIT if the client leaves the message to it.
MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* f = liveWindow(hwnd);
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
        if (f->outer)
            f->outer->setWindowTitle(decodeBytes(f->text.data(), f->text.size()));
        return MRFROMLONG(TRUE);
    case WM_SYSCOMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case SC_CLOSE:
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
        return nullptr;
    default:
        break;
    }
    // Everything else belongs to the client: the views are addressed through their frames.
    if (f->client && liveWindow(f->client))
        return WinSendMsg(f->client, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// ---- Windows on the screen ----

namespace {

// No window of ours opens larger than the screen's available area, or partly off it: at a
// large scale factor a window's usual size would put its buttons out of reach.
class ScreenFit : public QObject {
protected:
    // Returns false in every case, so the event still reaches the widget. The mask test leaves out
    // popups and also window types that contain the Popup bits, such as Tool.
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !obj->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(obj);
        if (!w->isWindow() || (w->windowType() & Qt::Popup) == Qt::Popup || w->windowType() == Qt::ToolTip)
            return false;
        fitToScreen(w);
        return false;
    }
};

}  // namespace

void fitToScreen(QWidget* w)
{
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = w->frameGeometry();
    QRect inner = w->geometry();
    // Decorations around the window count against the available area. With 1280 by 680 available
    // and decorations taking 2 by 30, the inner size may be 1278 by 650.
    const int extraW = std::max(0, frame.width() - inner.width());
    const int extraH = std::max(0, frame.height() - inner.height());
    const int maxW = std::max(1, area.width() - extraW);
    const int maxH = std::max(1, area.height() - extraH);
    if (inner.width() > maxW || inner.height() > maxH) {
        // What the layout needs at least gives way too: the window scrolls nothing itself,
        // but a window wider than the screen is worse.
        w->setMinimumSize(std::min(w->minimumWidth(), maxW), std::min(w->minimumHeight(), maxH));
        w->resize(std::min(inner.width(), maxW), std::min(inner.height(), maxH));
    }
    frame = w->frameGeometry();
    QPoint to = frame.topLeft();
    // QRect::right() is left + width - 1, hence the + 1. The clamps to left and top come last, so
    // when a window still does not fit, its upper-left corner stays in view.
    if (frame.right() > area.right())
        to.setX(area.right() - frame.width() + 1);
    if (frame.bottom() > area.bottom())
        to.setY(area.bottom() - frame.height() + 1);
    to.setX(std::max(to.x(), area.left()));
    to.setY(std::max(to.y(), area.top()));
    if (to != frame.topLeft())
        w->move(to);
}

void installScreenFit()
{
    // Without an application object nothing is installed and a later call tries again; once
    // installed, further calls do nothing.
    static ScreenFit* filter = nullptr;
    if (!filter && qApp) {
        filter = new ScreenFit;
        qApp->installEventFilter(filter);
    }
}

// ---- Queue ----

bool inProcedure()
{
    return state().procedureDepth > 0;
}

// Stops in front of WM_QUIT and leaves it queued for WinGetMsg, even when a nested loop is
// dispatching. Each message is copied and removed before its dispatch, since the handler may post
// more or dispatch from a loop of its own.
void dispatchPosted()
{
    State& s = state();
    while (!s.queue.empty() && s.queue.front().msg != WM_QUIT) {
        QMSG m = s.queue.front();
        s.queue.pop_front();
        WinDispatchMsg(0, &m);
    }
}

// Runs until something sets *done, so the flag has to outlive the call. It is tested again after
// dispatching, because a message may have set it and the wait for events would then hold up the
// return. WM_QUIT does not end this loop.
void runModalLoop(const bool* done)
{
    while (!*done) {
        dispatchPosted();
        if (*done)
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
}

bool hasPostedQuit()
{
    for (const QMSG& m : state().queue)
        if (m.msg == WM_QUIT)
            return true;
    return false;
}

size_t postedCount()
{
    return state().queue.size();
}

void discardQueue()
{
    state().queue.clear();
}

MRESULT notifyOwner(HWND control, USHORT code, MPARAM mp2)
{
    Window* w = liveWindow(control);
    if (!w)
        return nullptr;
    return WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(static_cast<USHORT>(w->id), code), mp2);
}

// Destroys the desktop's children, and their children go with them. The table size is read afresh
// in each round because WM_DESTROY handlers may add slots.
void destroyAllWindows()
{
    State& s = state();
    for (size_t i = 1; i < s.slotTable.size(); ++i) {
        Window* w = s.slotTable[i].window.get();
        if (w && w->parent == HWND_DESKTOP)
            WinDestroyWindow(w->hwnd);
    }
}

}  // namespace pm

using namespace pm;

// ---- Public API ----

HAB WinInitialize(ULONG)
{
    State& s = state();
    // The setup runs once, so create the application object first: without a primary screen the
    // desktop keeps 1024 by 768, and later calls do not measure it again.
    if (!s.initialised) {
        s.initialised = true;
        s.desktop.hwnd = HWND_DESKTOP;
        s.desktop.visible = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            s.desktop.cx = screen->geometry().width();
            s.desktop.cy = screen->geometry().height();
        } else {
            s.desktop.cx = 1024;
            s.desktop.cy = 768;
        }
        registerBuiltinClass(WC_FRAME, frameProc, 8, nullptr);
        registerMenuClass();
        installInputFilter();
        installScreenFit();
        registerBuiltinControls();
    }
    return 1;
}

BOOL WinTerminate(HAB)
{
    return TRUE;
}

// There is one queue for the whole process, kept in State; the returned handle is a mere token.
HMQ WinCreateMsgQueue(HAB, LONG)
{
    return 1;
}

BOOL WinDestroyMsgQueue(HMQ)
{
    state().queue.clear();
    return TRUE;
}

HAB WinQueryAnchorBlock(HWND)
{
    return 1;
}

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG, ULONG cbWindowData)
{
    if (!pszClassName || !pfnWndProc)
        return FALSE;
    registerBuiltinClass(pszClassName, pfnWndProc, cbWindowData, nullptr);
    return TRUE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams)
{
    State& s = state();
    if (!pszClass)
        return NULLHANDLE;
    auto cls = s.classes.find(pszClass);
    if (cls == s.classes.end())
        return NULLHANDLE;
    Window* parent = liveWindow(hwndParent ? hwndParent : HWND_DESKTOP);
    if (!parent)
        return NULLHANDLE;

    // Freed slots are used before the table grows, the longest free first. The table ends at 2^20
    // entries, index 1048575 being the last that fits a handle.
    uint32_t index;
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.front();
        s.freeSlots.pop_front();
    } else {
        if (s.slotTable.size() > kIndexMask)
            return NULLHANDLE;
        index = static_cast<uint32_t>(s.slotTable.size());
        s.slotTable.emplace_back();
    }
    Slot& slot = s.slotTable[index];
    ++slot.generation;
    slot.window = std::make_unique<Window>();
    Window* w = slot.window.get();
    w->hwnd = makeHandle(index, slot.generation);
    w->className = pszClass;
    w->proc = cls->second.proc;
    w->parent = parent->hwnd;
    w->owner = liveWindow(hwndOwner) ? hwndOwner : NULLHANDLE;
    w->id = id;
    w->style = flStyle;
    w->text = pszName ? pszName : "";
    // One slot for every 4 bytes of cbWindowData or part of them, and at least one: 8 bytes give 2
    // slots, 5 give 2, 0 gives 1. The slots are uintptr_t, so a pointer fits at a 4-byte index.
    w->words.assign(std::max<size_t>(1, (cls->second.cbWindowData + 3) / 4), 0);
    w->x = x;
    w->y = y;
    w->cx = std::max<LONG>(0, cx);
    w->cy = std::max<LONG>(0, cy);
    setRestore(w, x, y, w->cx, w->cy);
    w->visible = (flStyle & WS_VISIBLE) != 0;
    parent->children.insert(parent->children.begin(), w->hwnd);
    HWND self = w->hwnd;

    CREATESTRUCT cs{pPresParams, pCtlData, id, hwndInsertBehind, w->owner, w->cy, w->cx, y, x, flStyle, pszName,
                    pszClass, parent->hwnd};
    // For a frame, pCtlData has to point at a FRAMECDATA or be null.
    if (cls->first == WC_FRAME) {
        buildFrameWidgets(w, parent, static_cast<const FRAMECDATA*>(pCtlData));
    } else if (cls->second.factory) {
        QWidget* made = cls->second.factory(self, areaForChild(parent), cs);
        // The factory may have destroyed the window, so the pointer is fetched again.
        w = liveWindow(self);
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
    if (w->outer && !w->outer->isWindow() && !qobject_cast<QMdiSubWindow*>(w->outer.data()))
        w->outer->raise();

    // The window has its handle, widget and geometry before its procedure hears of it. A nonzero
    // answer to WM_CREATE refuses the creation and the window is destroyed again; the handler may
    // also have destroyed it itself.
    MRESULT refused = WinSendMsg(self, WM_CREATE, pCtlData, &cs);
    if (!liveWindow(self))
        return NULLHANDLE;
    if (LONGFROMMR(refused)) {
        WinDestroyWindow(self);
        return NULLHANDLE;
    }
    if (!liveWindow(self))
        return NULLHANDLE;
    w = liveWindow(self);
    // A window created with a size gets its first WM_SIZE here, with 0 by 0 as the old size. One
    // created at 0 by 0, as by WinCreateStdWindow, gets it from the first setRect that gives it a
    // size.
    if (w->cx || w->cy)
        WinSendMsg(self, WM_SIZE, MPFROM2SHORT(0, 0),
                   MPFROM2SHORT(static_cast<USHORT>(w->cx), static_cast<USHORT>(w->cy)));
    return self;
}

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources, HWND* phwndClient)
{
    FRAMECDATA fcd{sizeof(FRAMECDATA), pflCreateFlags ? *pflCreateFlags : 0, hmod,
                   static_cast<USHORT>(idResources)};
    // WS_VISIBLE is held back until menu and client are in place, so the frame does not appear
    // half built.
    HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, flStyle & ~WS_VISIBLE, 0, 0, 0, 0, NULLHANDLE,
                                 HWND_TOP, idResources, &fcd, nullptr);
    if (!frame)
        return NULLHANDLE;
    Window* f = liveWindow(frame);
    WinSendMsg(frame, WM_SETWINDOWPARAMS, nullptr, nullptr);
    if (fcd.flCreateFlags & FCF_SYSMENU)
        createSystemMenu(frame);
    if (fcd.flCreateFlags & FCF_MENU) {
        HWND menu = WinLoadMenu(frame, hmod, idResources);
        f = liveWindow(frame);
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
    if (pszClientClass && *pszClientClass) {
        client = WinCreateWindow(frame, pszClientClass, nullptr, flClientStyle | WS_VISIBLE, 0, 0, 0, 0, frame,
                                 HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
        // Creating the client runs its WM_CREATE, which may have destroyed the frame. Without a
        // client the frame is given up as a whole; WinDestroyWindow just returns FALSE when the
        // frame has already gone.
        f = liveWindow(frame);
        if (!client || !f) {
            WinDestroyWindow(frame);
            return NULLHANDLE;
        }
        f->client = client;
        static_cast<FrameWidget*>(f->widget.data())->setClient(widgetOf(client));
    }
    if (phwndClient)
        *phwndClient = client;
    if (flStyle & WS_VISIBLE)
        WinShowWindow(frame, TRUE);
    return frame;
}

// Tells the window first, then takes down children and owned windows, and frees the slot after
// that. The handle stays valid through WM_DESTROY, so the handler can still query the window and
// its words.
BOOL WinDestroyWindow(HWND hwnd)
{
    State& s = state();
    Window* w = liveWindow(hwnd);
    if (!w || hwnd == HWND_DESKTOP || w->destroying)
        return FALSE;
    // Stops a second destruction from within the WM_DESTROY handler or through a cycle of owners.
    w->destroying = true;
    WinSendMsg(hwnd, WM_DESTROY, nullptr, nullptr);
    // Children first, then windows it owns elsewhere (a dialog on the desktop owned by a view).
    w = liveWindow(hwnd);
    if (!w)
        return TRUE;
    // A copy, because a destroyed child takes itself out of the parent's list.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        WinDestroyWindow(k);
    std::vector<HWND> owned;
    // Collected first and destroyed afterwards, since destruction can change the table. An owned
    // window that has gone by its turn is simply refused by WinDestroyWindow.
    for (size_t i = 1; i < s.slotTable.size(); ++i) {
        Window* o = s.slotTable[i].window.get();
        if (o && o->owner == hwnd && !o->destroying)
            owned.push_back(o->hwnd);
    }
    for (HWND o : owned)
        WinDestroyWindow(o);
    w = liveWindow(hwnd);
    if (!w)
        return TRUE;
    removeFromParent(w);
    if (s.focus == hwnd)
        s.focus = NULLHANDLE;
    // Taken out before the slot is reset, because the Window and its members are gone afterwards.
    QPointer<QWidget> outer = w->outer;
    QPointer<QWidget> widget = w->widget;
    if (widget)
        unbindWidget(widget);
    if (outer)
        unbindWidget(outer);
    releaseWindowExtras(w);
    // A slot freed in generation 4094 comes back once more as 4095; freed in 4095, it stays out of
    // freeSlots for good.
    uint32_t index = hwnd & kIndexMask;
    s.slotTable[index].window.reset();
    // A slot whose generation would wrap is retired: an old handle must never name a new window.
    if (s.slotTable[index].generation < kMaxGeneration)
        s.freeSlots.push_back(index);
    // Widgets go later: the Qt event being handled may belong to one of them.
    if (outer) {
        outer->hide();
        outer->deleteLater();
    }
    if (widget && widget != outer) {
        widget->hide();
        widget->deleteLater();
    }
    return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd)
{
    return liveWindow(hwnd) != nullptr && hwnd != HWND_DESKTOP ? TRUE : (hwnd == HWND_DESKTOP);
}

HWND WinQueryWindow(HWND hwnd, LONG cmd)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return NULLHANDLE;
    switch (cmd) {
    case QW_PARENT:
        return w->parent;
    case QW_OWNER:
        return w->owner;
    case QW_FRAMEOWNER:
        return w->owner;
    case QW_TOP:
        return w->children.empty() ? NULLHANDLE : w->children.front();
    case QW_BOTTOM:
        return w->children.empty() ? NULLHANDLE : w->children.back();
    // Next is further down the z-order, previous further up. At either end, and for a window not
    // in its parent's list, the answer is NULLHANDLE.
    case QW_NEXT:
    case QW_PREV: {
        Window* p = liveWindow(w->parent);
        if (!p)
            return NULLHANDLE;
        auto it = std::find(p->children.begin(), p->children.end(), hwnd);
        if (it == p->children.end())
            return NULLHANDLE;
        if (cmd == QW_NEXT)
            return (it + 1) == p->children.end() ? NULLHANDLE : *(it + 1);
        return it == p->children.begin() ? NULLHANDLE : *(it - 1);
    }
    }
    return NULLHANDLE;
}

HWND WinWindowFromID(HWND hwndParent, ULONG id)
{
    Window* p = liveWindow(hwndParent);
    if (!p)
        return NULLHANDLE;
    for (HWND c : p->children) {
        Window* w = liveWindow(c);
        if (w && w->id == id)
            return c;
    }
    return NULLHANDLE;
}

namespace {

// Turns a byte offset into a word slot: 0 gives slot 0 and 4 gives slot 1, while 6, negative
// offsets and offsets past the window's words give null.
uintptr_t* wordSlot(Window* w, LONG index)
{
    if (index < 0 || (index % 4) != 0)
        return nullptr;
    size_t slot = static_cast<size_t>(index / 4);
    if (slot >= w->words.size())
        return nullptr;
    return &w->words[slot];
}

}  // namespace

ULONG WinQueryWindowULong(HWND hwnd, LONG index)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return 0;
    if (index == QWL_STYLE)
        return w->style;
    // The slot is cast to a ULONG here; read a pointer stored with WinSetWindowPtr through
    // WinQueryWindowPtr.
    uintptr_t* slot = wordSlot(w, index);
    return slot ? static_cast<ULONG>(*slot) : 0;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    if (index == QWL_STYLE) {
        w->style = ul;
        return TRUE;
    }
    uintptr_t* slot = wordSlot(w, index);
    if (!slot)
        return FALSE;
    *slot = ul;
    return TRUE;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return 0;
    if (index == QWS_ID)
        return static_cast<USHORT>(w->id);
    if (USHORT* word = restoreWord(w, index))
        return *word;
    uintptr_t* slot = wordSlot(w, index);
    return slot ? static_cast<USHORT>(*slot) : 0;
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    if (index == QWS_ID) {
        w->id = us;
        return TRUE;
    }
    if (USHORT* word = restoreWord(w, index)) {
        *word = us;
        return TRUE;
    }
    uintptr_t* slot = wordSlot(w, index);
    if (!slot)
        return FALSE;
    *slot = us;
    return TRUE;
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return nullptr;
    uintptr_t* slot = wordSlot(w, index);
    return slot ? reinterpret_cast<PVOID>(*slot) : nullptr;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    uintptr_t* slot = wordSlot(w, index);
    if (!slot)
        return FALSE;
    *slot = reinterpret_cast<uintptr_t>(p);
    return TRUE;
}

// The old procedure is returned so that the new one can call it for what it does not handle
// itself. A null procedure is refused, because WinSendMsg would then drop the window's messages.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp)
{
    Window* w = liveWindow(hwnd);
    if (!w || !pfnwp)
        return nullptr;
    PFNWP old = w->proc;
    w->proc = pfnwp;
    return old;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    // Stored before the message goes out, since frameProc builds the title from the stored text.
    // The parameters point straight into it, so a handler must not keep that pointer beyond the
    // message.
    w->text = pszText ? pszText : "";
    WNDPARAMS wp{WPM_TEXT, static_cast<ULONG>(w->text.size()), w->text.data()};
    WinSendMsg(hwnd, WM_SETWINDOWPARAMS, &wp, nullptr);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, char* pchBuffer)
{
    Window* w = liveWindow(hwnd);
    if (!w || !pchBuffer || cchBufferMax <= 0) {
        if (pchBuffer && cchBufferMax > 0)
            pchBuffer[0] = 0;
        return 0;
    }
    // One byte is kept for the closing zero: 10 bytes of text in a buffer of 8 give 7 bytes and
    // the zero, and 7 is returned.
    size_t n = std::min<size_t>(w->text.size(), static_cast<size_t>(cchBufferMax - 1));
    std::memcpy(pchBuffer, w->text.data(), n);
    pchBuffer[n] = 0;
    return static_cast<LONG>(n);
}

LONG WinQueryWindowTextLength(HWND hwnd)
{
    Window* w = liveWindow(hwnd);
    return w ? static_cast<LONG>(w->text.size()) : 0;
}

ULONG WinQueryWindowStyle(HWND hwnd)
{
    Window* w = liveWindow(hwnd);
    return w ? w->style : 0;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    if (fEnable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (w->outer)
        w->outer->setEnabled(fEnable != 0);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd)
{
    Window* w = liveWindow(hwnd);
    return w && !(w->style & WS_DISABLED);
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* w = liveWindow(hwnd);
    if (!w || hwnd == HWND_DESKTOP || !w->proc)
        return nullptr;
    // Counts nested procedure calls and uncounts them on every way out, exceptions included.
    // WinGetMsg asks through inProcedure whether a procedure is still running before it lets
    // widgets be deleted.
    struct Depth {
        Depth() { ++state().procedureDepth; }
        ~Depth() { --state().procedureDepth; }
    } depth;
    return w->proc(hwnd, msg, mp1, mp2);
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // WM_QUIT needs no window, since it ends a loop. Other messages to a dead handle are refused;
    // when the window dies while one waits, WinSendMsg drops it.
    if (msg != WM_QUIT && !liveWindow(hwnd))
        return FALSE;
    QMSG m{hwnd, msg, mp1, mp2, 0, {0, 0}, 0};
    state().queue.push_back(m);
    scheduleDrain();
    return TRUE;
}

// Returns FALSE for WM_QUIT, after copying it to the caller, and so ends a get-and-dispatch loop.
// The filter arguments are not looked at. Events processed while waiting may dispatch posted
// messages through the drain event, so a message need not pass through here.
BOOL WinGetMsg(HAB, QMSG* pqmsg, HWND, ULONG, ULONG)
{
    State& s = state();
    for (;;) {
        // Qt deletes the widgets of destroyed windows only on the way back to an event loop,
        // which this loop is not; between two messages nothing of ours is on the stack.
        if (!inProcedure())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!s.queue.empty()) {
            QMSG m = s.queue.front();
            s.queue.pop_front();
            if (pqmsg)
                *pqmsg = m;
            return m.msg != WM_QUIT;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
}

MRESULT WinDispatchMsg(HAB, const QMSG* pqmsg)
{
    if (!pqmsg)
        return nullptr;
    return WinSendMsg(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return nullptr;
    switch (msg) {
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    // This cannot circle: frameProc answers WM_SYSCOMMAND itself and does not pass it back to the
    // client.
    case WM_SYSCOMMAND:
        // A client passes system commands on to its frame.
        if (Window* p = liveWindow(w->parent); p && p->isFrame && p->client == hwnd)
            return WinSendMsg(p->hwnd, WM_SYSCOMMAND, mp1, nullptr);
        return nullptr;
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(FALSE);
    default:
        return nullptr;
    }
}

// Does its parts in a fixed order: rectangle, state, z-order, visibility, activation. The first
// two can send messages whose handlers destroy the window, so it is looked up again after each,
// and TRUE is returned if it has gone.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl)
{
    Window* w = liveWindow(hwnd);
    if (!w || hwnd == HWND_DESKTOP)
        return FALSE;
    if (fl & (SWP_MOVE | SWP_SIZE)) {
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
        w = liveWindow(hwnd);
        if (!w)
            return TRUE;
    }
    // Minimize wins when both flags are given; restore is what remains when neither is set.
    if (fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE))
        setWindowState(w, (fl & SWP_MINIMIZE) != 0, (fl & SWP_MAXIMIZE) != 0 && !(fl & SWP_MINIMIZE));
    w = liveWindow(hwnd);
    if (!w)
        return TRUE;
    if (fl & SWP_ZORDER)
        setZOrder(w, hwndInsertBehind ? hwndInsertBehind : HWND_TOP);
    // Show wins over hide, and nothing happens when the state is already right. Activation comes
    // after this because activateFrame does not make a hidden sub-window the active one.
    if (fl & (SWP_SHOW | SWP_HIDE)) {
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
    Window* w = liveWindow(hwnd);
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
    // The client is stored at (0, 0) of the body; callers are told its place within the frame
    // instead.
    if (Window* p = liveWindow(w->parent); p && p->isFrame && p->client == hwnd) {
        swp.x = p->bodyX;
        swp.y = p->bodyY;
    }
    if (Window* p = liveWindow(w->parent)) {
        auto it = std::find(p->children.begin(), p->children.end(), hwnd);
        swp.hwndInsertBehind = (it == p->children.begin() || it == p->children.end()) ? HWND_TOP : *(it - 1);
    }
    swp.hwnd = hwnd;
    *pswp = swp;
    return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow)
{
    return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL WinIsWindowVisible(HWND hwnd)
{
    Window* w = liveWindow(hwnd);
    while (w && w->hwnd != HWND_DESKTOP) {
        if (!w->visible)
            return FALSE;
        w = liveWindow(w->parent);
    }
    // A chain of parents that breaks off before the desktop answers FALSE.
    return w != nullptr;
}

BOOL WinQueryWindowRect(HWND hwnd, RECTL* prcl)
{
    Window* w = liveWindow(hwnd);
    if (!w || !prcl)
        return FALSE;
    *prcl = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

BOOL WinQueryTaskSizePos(HAB, ULONG, SWP* pswp)
{
    if (!pswp)
        return FALSE;
    // Three quarters of the desktop, centred: on 1024 by 768 this is 768 by 576 at (128, 96).
    const Window& d = state().desktop;
    SWP swp{};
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
    if (hwnd == HWND_DESKTOP || hwnd == NULLHANDLE)
        return true;
    Window* w = liveWindow(hwnd);
    if (!w)
        return false;
    // Adds up offsets until the desktop is reached. A client in a body at (4, 4) of a frame at
    // (100, 50) gets (104, 54); its own x and y are left out.
    while (w && w->hwnd != HWND_DESKTOP) {
        Window* parent = liveWindow(w->parent);
        if (!parent)
            return false;
        // Inside a frame everything stands on the area below its title bar and menu; the
        // client fills that area.
        if (parent->isFrame) {
            p.x += parent->bodyX;
            p.y += parent->bodyY;
        }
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
    // Both systems count from the lower left in the same unit, so a shift is enough: from an
    // origin at (104, 54) to one at (20, 10), the point (1, 1) becomes (85, 45). The points stay
    // untouched when either window is unknown.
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
    *pptl = POINTL{g.x(), state().desktop.cy - g.y()};
    return TRUE;
}

LONG WinQuerySysValue(HWND, LONG iSysValue)
{
    switch (iSysValue) {
    case SV_CXSCREEN:
        return state().desktop.cx;
    case SV_CYSCREEN:
        return state().desktop.cy;
    }
    return 0;
}

BOOL WinSetFocus(HWND, HWND hwndFocus)
{
    Window* w = liveWindow(hwndFocus);
    if (!w || hwndFocus == HWND_DESKTOP)
        return FALSE;
    state().focus = hwndFocus;
    // The frame is activated before the widget takes the focus, so that focus changes Qt makes on
    // activation do not override the requested one.
    if (HWND f = frameOf(hwndFocus))
        activateFrame(liveWindow(f));
    if (w->widget) {
        QWidget* target = w->widget->focusProxy() ? w->widget->focusProxy() : w->widget.data();
        target->setFocus(Qt::OtherFocusReason);
    }
    return TRUE;
}

HWND WinQueryFocus(HWND)
{
    // Qt's own focus widget comes first, as the user may have moved the focus by mouse or
    // keyboard. The tracked handle serves when Qt has no focus widget or it belongs to no window.
    if (QWidget* f = QApplication::focusWidget())
        if (HWND h = windowFromWidget(f))
            return h;
    return liveWindow(state().focus) ? state().focus : NULLHANDLE;
}

BOOL WinSetActiveWindow(HWND, HWND hwnd)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    activateFrame(w);
    return TRUE;
}

HWND WinQueryActiveWindow(HWND)
{
    if (HWND f = frameOf(WinQueryFocus(HWND_DESKTOP)))
        return f;
    return NULLHANDLE;
}

namespace pm {

void setWindowState(Window* w, bool minimize, bool maximize)
{
    bool restore = !minimize && !maximize;
    if (restore && !w->minimized && !w->maximized)
        return;
    // Saved just when leaving the normal state: going from maximized to minimized must keep the
    // older normal rectangle.
    if (!w->minimized && !w->maximized)
        setRestore(w, w->x, w->y, w->cx, w->cy);
    HWND hwnd = w->hwnd;
    // Set before setRect, which reads them: when restoring, the cleared flags let applyGeometry
    // move the sub-window again and let setRect record the rectangle as the normal one.
    w->minimized = minimize;
    w->maximized = maximize;
    if (restore) {
        // Back to the normal rectangle of the restore words (unsigned 16-bit values).
        QWidget* o = w->outer;
        if (o) {
            GeometryGuard guard(w);
            o->showNormal();
            // showNormal makes the widget visible, as do showMinimized and showMaximized below, so
            // a window that counts as hidden is hidden again.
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
    w = liveWindow(hwnd);
    if (!w || !o)
        return;
    QRect g = o->geometry();
    LONG ph = o->isWindow() ? state().desktop.cy : parentHeight(w);
    // A maximized sub-window fills its parent widget; that size is used rather than the geometry
    // Qt reports at this moment.
    if (maximize && !o->isWindow())
        g = QRect(0, 0, o->parentWidget() ? o->parentWidget()->width() : g.width(),
                  o->parentWidget() ? o->parentWidget()->height() : g.height());
    if (g.width() > 0 && g.height() > 0)
        setRect(w, g.x(), ph - g.y() - g.height(), g.width(), g.height(), false);
}

void activateFrame(Window* w)
{
    if (!w || !w->outer)
        return;
    // Two steps for a sub-window: active within its area, then its top-level window active on the
    // screen. An ordinary child widget is left alone.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->outer.data())) {
        if (sub->mdiArea() && sub->isVisible())
            sub->mdiArea()->setActiveSubWindow(sub);
        if (QWidget* top = sub->window())
            top->activateWindow();
    } else if (w->outer->isWindow()) {
        w->outer->activateWindow();
        w->outer->raise();
    }
}

}  // namespace pm
