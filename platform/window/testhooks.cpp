// Test hooks: the modal responder, the queue pump, and input injected as a person gives it.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <optional>

#include "platform/pmdrag.h"
#include "platform/pmtest.h"
#include "system/drag_impl.h"
#include "window/window_impl.h"

namespace pm {

// Drives the program from a test by sending synthetic key, input method, mouse, drag and menu
// events to the widgets, and lets a callback answer modal questions. The injecting calls pick a
// target widget, send it the events Qt would, and mostly end in processEvents, so that posted
// messages have been handled when they return. The responder, the pointer override and the gesture
// point are static state that outlasts a call; a test that must not affect the next one has to
// reset what it can.
int& alarms();

namespace {

pmtest::Responder& responder()
{
    static pmtest::Responder r;
    return r;
}

std::optional<QPoint>& pointerOverride()
{
    static std::optional<QPoint> p;
    return p;
}

// Maps a key to Qt's code: virtual keys through the table, letters of either case to Qt::Key_A
// onwards, so 'b' and 'B' both give Qt::Key_B. Other characters pass unchanged, since Qt's codes
// for printable ASCII are the character codes. An unlisted virtual key gives 0.
int qtKeyOf(USHORT fs, USHORT key)
{
    if (fs & AF_VIRTUALKEY) {
        switch (key) {
        case VK_DELETE:
            return Qt::Key_Delete;
        case VK_INSERT:
            return Qt::Key_Insert;
        case VK_NEWLINE:
            return Qt::Key_Return;
        case VK_ENTER:
            return Qt::Key_Enter;
        case VK_ESC:
            return Qt::Key_Escape;
        case VK_TAB:
            return Qt::Key_Tab;
        case VK_BACKTAB:
            return Qt::Key_Backtab;
        case VK_BACKSPACE:
            return Qt::Key_Backspace;
        case VK_LEFT:
            return Qt::Key_Left;
        case VK_RIGHT:
            return Qt::Key_Right;
        case VK_UP:
            return Qt::Key_Up;
        case VK_DOWN:
            return Qt::Key_Down;
        case VK_HOME:
            return Qt::Key_Home;
        case VK_END:
            return Qt::Key_End;
        case VK_PAGEUP:
            return Qt::Key_PageUp;
        case VK_PAGEDOWN:
            return Qt::Key_PageDown;
        case VK_SPACE:
            return Qt::Key_Space;
        default:
            // The twelve function keys run in step in both numberings: VK_F1 + 2 becomes
            // Qt::Key_F3.
            if (key >= VK_F1 && key < VK_F1 + 12)
                return Qt::Key_F1 + (key - VK_F1);
            return 0;
        }
    }
    if (key >= 'a' && key <= 'z')
        return Qt::Key_A + (key - 'a');
    if (key >= 'A' && key <= 'Z')
        return Qt::Key_A + (key - 'A');
    return key;
}

// Follows the precedence of real keyboard input: an open popup takes keys first, then the modal
// window, then the focus widget. Qt reports no focus widget while none of its windows is active,
// so the tracked focus is the last resort; null means that there is nowhere to send a key.
QWidget* keyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->focusWidget() ? modal->focusWidget() : modal;
    if (QWidget* f = QApplication::focusWidget())
        return f;
    QWidget* w = widgetOf(trackedFocus());
    if (!w)
        return nullptr;
    if (w->focusProxy())
        w = w->focusProxy();
    if (QWidget* inner = w->focusWidget(); inner && w->isAncestorOf(inner))
        return inner;
    return w;
}

// Sends the three events of one keystroke: shortcut override, press, release. Posted messages are
// served first, so the key meets the state they leave behind. A handler may delete the target,
// hence the check of the guarded pointer between events; Reset clears the injected target on every
// way out.
void sendKey(QWidget* target, int qtKey, Qt::KeyboardModifiers mods, const QString& text)
{
    if (!target)
        return;
    QPointer<QWidget> t = target;
    dispatchPosted();
    setInjectedKeyTarget(target);
    struct Reset {
        ~Reset() { setInjectedKeyTarget(nullptr); }
    } reset;
    QKeyEvent over(QEvent::ShortcutOverride, qtKey, mods, text);
    // A new key event starts out accepted; ignoring it first means that only a handler can claim
    // the override.
    over.ignore();
    QApplication::sendEvent(t, &over);
    if (!t)
        return;
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(t, &press);
    if (!t)
        return;
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QApplication::sendEvent(t, &release);
}

}  // namespace

// Sets *answered apart from the return value because 0 is also a valid answer: with no responder
// the result is 0 and *answered is false, while a responder that returns 0 leaves it true.
ULONG askResponder(int kind, HWND hwnd, HWND owner, const std::string& title, const std::string& text, ULONG style,
                   void* record, bool* answered)
{
    *answered = false;
    if (!responder())
        return 0;
    pmtest::ModalEvent e;
    e.kind = static_cast<pmtest::ModalEvent::Kind>(kind);
    e.hwnd = hwnd;
    e.owner = owner;
    e.title = title;
    e.text = text;
    e.style = style;
    e.record = record;
    *answered = true;
    pmtest::Responder r = responder();  // the responder may replace itself
    return r(e);
}

std::optional<QPoint>& gesturePoint()
{
    static std::optional<QPoint> p;
    return p;
}

void setGesturePoint(const QPoint* global)
{
    gesturePoint() = global ? std::optional<QPoint>(*global) : std::nullopt;
}

// A gesture point wins over the pointer override, and that over the real cursor.
QPoint pointerPosition()
{
    if (gesturePoint())
        return *gesturePoint();
    if (pointerOverride())
        return *pointerOverride();
    return QCursor::pos();
}

}  // namespace pm

namespace pmtest {

using namespace pm;

void setResponder(Responder r)
{
    responder() = std::move(r);
}

void clearResponder()
{
    responder() = nullptr;
}

bool hasResponder()
{
    return static_cast<bool>(responder());
}

// Drops the answered flag, so a caller sees 0 both for no responder and for an answer of 0.
ULONG respond(ModalEvent& event)
{
    bool answered = false;
    return askResponder(static_cast<int>(event.kind), event.hwnd, event.owner, event.title, event.text, event.style,
                        event.record, &answered);
}

// Repeats because handling one event may post further messages; the limit of 100 rounds stops
// windows that keep posting to each other.
void processEvents()
{
    for (int round = 0; round < 100; ++round) {
        dispatchPosted();
        QCoreApplication::sendPostedEvents();
        // Called from inside a procedure (a responder), a widget on the stack may be one of them.
        if (!inProcedure())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // dispatchPosted stops at a WM_QUIT and leaves it queued, so a lone quit counts as
        // drained. Messages queued behind it stay too, and then the loop runs its full 100 rounds.
        if (postedCount() == 0 || (postedCount() == 1 && hasPostedQuit()))
            break;
    }
}

void pressKey(USHORT fs, USHORT key)
{
    Qt::KeyboardModifiers mods;
    if (fs & AF_SHIFT)
        mods |= Qt::ShiftModifier;
    if (fs & AF_CONTROL)
        mods |= Qt::ControlModifier;
    if (fs & AF_ALT)
        mods |= Qt::AltModifier;
    QString text;
    // Text goes along only where a keyboard would produce it: 'a' with AF_CONTROL carries the
    // modifier and an empty text, so an edit field doesn't insert the letter.
    if (!(fs & AF_VIRTUALKEY) && !(fs & (AF_CONTROL | AF_ALT)))
        text = QChar(key);
    else if ((fs & AF_VIRTUALKEY) && key == VK_NEWLINE)
        text = "\r";
    else if ((fs & AF_VIRTUALKEY) && key == VK_ESC)
        text = QChar(0x1b);
    else if ((fs & AF_VIRTUALKEY) && key == VK_SPACE && !(fs & (AF_CONTROL | AF_ALT)))
        text = " ";
    sendKey(keyTarget(), qtKeyOf(fs, key), mods, text);
    processEvents();
}

void typeText(const char* utf8)
{
    QString s = QString::fromUtf8(utf8 ? utf8 : "");
    for (QChar c : s) {
        // 'C' becomes Qt::Key_A + 2 with Shift and the text "C"; a letter outside ASCII uses its
        // character code as the key, and the text carries the meaning.
        int key = c.isLetter() && c.unicode() < 0x80 ? Qt::Key_A + (c.toLower().unicode() - 'a')
                  : c == '\n'                       ? Qt::Key_Return
                                                    : static_cast<int>(c.unicode());
        Qt::KeyboardModifiers mods = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        // The target is looked up again for each character, since the previous one may have moved
        // the focus or opened a window.
        sendKey(keyTarget(), key, mods, c == '\n' ? QString("\r") : QString(c));
    }
    processEvents();
}

// Preedit and commit text travel in a single event, and null counts as empty. Passing only a
// commit string therefore also ends a composition in progress.
void inputMethod(const char* preeditUtf8, const char* commitUtf8)
{
    QPointer<QWidget> t = keyTarget();
    if (!t)
        return;
    dispatchPosted();
    QInputMethodEvent e(QString::fromUtf8(preeditUtf8 ? preeditUtf8 : ""), {});
    e.setCommitString(QString::fromUtf8(commitUtf8 ? commitUtf8 : ""));
    QApplication::sendEvent(t, &e);
    processEvents();
}

namespace {

Qt::KeyboardModifiers modifiersOf(ULONG keys)
{
    Qt::KeyboardModifiers mods;
    if (keys & KC_SHIFT)
        mods |= Qt::ShiftModifier;
    if (keys & KC_CTRL)
        mods |= Qt::ControlModifier;
    if (keys & KC_ALT)
        mods |= Qt::AltModifier;
    return mods;
}

}  // namespace

void click(HWND hwnd, LONG x, LONG y, int button, ULONG keys, bool doubleClick)
{
    Window* w = window(hwnd);
    if (!w || !w->widget)
        return;
    QWidget* base = w->widget;
    // y counts pixels up from the bottom row: in a window 100 high, y 0 is Qt's row 99 and y 99 is
    // row 0.
    QPoint p(x, w->cy - 1 - y);
    QWidget* target = base->childAt(p);
    if (!target)
        target = base;
    QPoint local = target->mapFrom(base, p);
    QPoint global = target->mapToGlobal(local);
    Qt::MouseButton b = button == 2 ? Qt::RightButton : Qt::LeftButton;
    const Qt::KeyboardModifiers mods = modifiersOf(keys);
    QPointer<QWidget> t = target;
    // Handlers that ask for the pointer must see the click's position; it stays in force after the
    // click.
    pointerOverride() = global;
    auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        if (!t)
            return;
        QMouseEvent e(type, QPointF(local), QPointF(local), QPointF(global), b, held, mods);
        QApplication::sendEvent(t, &e);
    };
    send(QEvent::MouseButtonPress, b);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // Qt delivers a double click as press, release, double click, release, so the second press is
    // replaced, not added.
    if (doubleClick) {
        send(QEvent::MouseButtonDblClick, b);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
    // Qt makes the context menu event from native input, not from a sent mouse event, so it has to
    // be sent separately.
    if (b == Qt::RightButton && t) {
        QContextMenuEvent ce(QContextMenuEvent::Mouse, local, global, mods);
        QApplication::sendEvent(t, &ce);
    }
    processEvents();
}

namespace {

// The drag over the widget that takes drops at (x, y) of the window, as Qt's drag loop
// would send it there: an enter and a move, then the drop, or a leave when it is refused
// or given up.
Qt::DropAction dragTo(QMimeData* data, Qt::DropActions allowed, HWND to, LONG x, LONG y,
                      Qt::KeyboardModifiers mods, bool cancel)
{
    Window* w = window(to);
    if (!w || !w->widget)
        return Qt::IgnoreAction;
    const QPoint global = w->widget->mapToGlobal(QPoint(x, w->cy - 1 - y));
    QWidget* target = w->widget->childAt(w->widget->mapFromGlobal(global));
    if (!target)
        target = w->widget;
    // Like Qt, climbs from the innermost child to the nearest ancestor that accepts drops.
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    if (!target)
        return Qt::IgnoreAction;
    QPointer<QWidget> t = target;
    const QPoint local = target->mapFromGlobal(global);
    QDragEnterEvent enter(local, allowed, data, Qt::LeftButton, mods);
    QApplication::sendEvent(t, &enter);
    if (!enter.isAccepted() || !t)
        return Qt::IgnoreAction;
    QDragMoveEvent move(local, allowed, data, Qt::LeftButton, mods);
    QApplication::sendEvent(t, &move);
    // Giving up happens only after the enter was accepted, so the target gets a leave to undo any
    // highlight.
    if (cancel || !move.isAccepted()) {
        QDragLeaveEvent leave;
        if (t)
            QApplication::sendEvent(t, &leave);
        return Qt::IgnoreAction;
    }
    QDropEvent drop(QPointF(local), allowed, data, Qt::LeftButton, mods);
    if (t)
        QApplication::sendEvent(t, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

}  // namespace

USHORT drag(HWND from, LONG x, LONG y, HWND to, LONG toX, LONG toY, ULONG keys, bool cancel)
{
    Window* w = window(from);
    if (!w || !w->widget)
        return DO_NONE;
    QWidget* base = w->widget;
    const QPoint p(x, w->cy - 1 - y);
    QPointer<QWidget> t = base->childAt(p);
    if (!t)
        t = base;
    const QPoint local = t->mapFrom(base, p);
    const Qt::KeyboardModifiers mods = modifiersOf(keys);
    bool started = false;
    Qt::DropAction done = Qt::IgnoreAction;
    // Stands in for Qt's blocking drag loop. The lambda holds references to this function's
    // locals, so it must be uninstalled before returning.
    setDragLoop([&](QMimeData* data, Qt::DropActions allowed) {
        started = true;
        done = dragTo(data, allowed, to, toX, toY, mods, cancel);
        return done;
    });
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        if (!t)
            return;
        QMouseEvent e(type, QPointF(at), QPointF(at), QPointF(t->mapToGlobal(at)), button, held, mods);
        QApplication::sendEvent(t, &e);
    };
    send(QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
    // Goes past the start distance in four steps: with a distance of 10, far is 14 and the moves
    // reach 3, 7, 10 and 14 pixels. Stepping ends as soon as a drag has started.
    const int far = QApplication::startDragDistance() + 4;
    for (int step = 1; step <= 4 && !started; ++step)
        send(QEvent::MouseMove, local + QPoint(0, far * step / 4), Qt::NoButton, Qt::LeftButton);
    // The drag loop takes the release; without a drag it is the view's.
    if (!started)
        send(QEvent::MouseButtonRelease, local + QPoint(0, far), Qt::LeftButton, Qt::NoButton);
    setDragLoop(nullptr);
    processEvents();
    return done == Qt::MoveAction ? DO_MOVE : done == Qt::CopyAction ? DO_COPY : DO_NONE;
}

void setPointerPos(LONG x, LONG y)
{
    // Flips from the screen's bottom edge: on a screen 1080 high, y 80 becomes Qt's 1000.
    pointerOverride() = QPoint(x, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - y);
}

namespace {

// Searches depth first. An entry that opens a submenu is never a match itself, and a disabled item
// is passed over, so null can also mean that the item is disabled.
QAction* findMenuItem(QMenu* menu, USHORT id)
{
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* inner = findMenuItem(a->menu(), id))
                return inner;
        } else if (a->property("pmMenuId").toInt() == id && a->isEnabled()) {
            return a;
        }
    }
    return nullptr;
}

}  // namespace

bool choosePopupItem(USHORT id)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    // Opening the submenus on the way tells the owner, as a person's pointer would.
    for (QAction* a : menu->actions())
        if (a->menu() && findMenuItem(a->menu(), id))
            emit a->menu()->aboutToShow();
    // Looked up only after the aboutToShow handlers have run, because they may disable or rebuild
    // items.
    QAction* item = findMenuItem(menu, id);
    if (!item)
        return false;
    item->trigger();
    menu->close();
    processEvents();
    return true;
}

int alarmCount()
{
    return alarms();
}

void resetAlarms()
{
    alarms() = 0;
}

}  // namespace pmtest
