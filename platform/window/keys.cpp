// Keyboard and mouse input: posted messages run before each input event, and keys go to
// the focused frame's accelerator table, then to menu mnemonics, then to the focused control.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>

#include "window/menus.h"
#include "window/window_impl.h"

namespace pm {

void noteInput();  // system/sys_services.cpp

namespace {

struct KeyStroke {
    USHORT fs = 0;   // AF_CHAR or AF_VIRTUALKEY, with AF_SHIFT, AF_CONTROL, AF_ALT
    USHORT key = 0;  // lower-case character or VK_* code
};

USHORT virtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Return:
        return VK_NEWLINE;
    case Qt::Key_Enter:
        return VK_ENTER;
    case Qt::Key_Escape:
        return VK_ESC;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Backtab:
        return VK_BACKTAB;
    case Qt::Key_Backspace:
        return VK_BACKSPACE;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PAGEUP;
    case Qt::Key_PageDown:
        return VK_PAGEDOWN;
    case Qt::Key_Space:
        return VK_SPACE;
    default:
        if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
            return static_cast<USHORT>(VK_F1 + (qtKey - Qt::Key_F1));
        return 0;
    }
}

KeyStroke strokeOf(const QKeyEvent* e)
{
    KeyStroke k;
    Qt::KeyboardModifiers mods = e->modifiers();
    if (mods & Qt::ShiftModifier)
        k.fs |= AF_SHIFT;
    if (mods & Qt::ControlModifier)
        k.fs |= AF_CONTROL;
    if (mods & Qt::AltModifier)
        k.fs |= AF_ALT;
    int key = e->key();
    if (USHORT vk = virtualKey(key)) {
        k.fs |= AF_VIRTUALKEY;
        k.key = vk;
    } else if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        k.fs |= AF_CHAR;
        k.key = static_cast<USHORT>('a' + (key - Qt::Key_A));
    } else if (key >= 0x20 && key < 0x7F) {
        k.fs |= AF_CHAR;
        k.key = static_cast<USHORT>(key);
    }
    return k;
}

bool matches(const ACCEL& a, const KeyStroke& k)
{
    const USHORT mods = AF_SHIFT | AF_CONTROL | AF_ALT;
    if ((a.fs & mods) != (k.fs & mods))
        return false;
    if (a.fs & AF_VIRTUALKEY)
        return (k.fs & AF_VIRTUALKEY) && a.key == k.key;
    if (!(k.fs & AF_CHAR))
        return false;
    USHORT ak = a.key;
    if (ak >= 'A' && ak <= 'Z')
        ak = static_cast<USHORT>(ak - 'A' + 'a');
    return ak == k.key;
}

// Keys with which a text editor edits: they never reach an accelerator while it has focus.
bool isEditingKey(const KeyStroke& k)
{
    const USHORT mods = k.fs & (AF_SHIFT | AF_CONTROL | AF_ALT);
    if (mods & AF_ALT)
        return false;
    if (!(mods & AF_CONTROL))
        return !((k.fs & AF_VIRTUALKEY) && k.key >= VK_F1 && k.key <= VK_F1 + 11);
    // Ctrl: only the clipboard and word-movement keys.
    if ((k.fs & AF_CHAR) && !(mods & AF_SHIFT) && (k.key == 'x' || k.key == 'c' || k.key == 'v'))
        return true;
    if (k.fs & AF_VIRTUALKEY) {
        switch (k.key) {
        case VK_INSERT:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
        case VK_BACKSPACE:
        case VK_DELETE:
            return true;
        }
    }
    return false;
}

enum class Action { None, Accelerator, Mnemonic, Close, SystemMenu, MenuBar };

struct Resolution {
    Action action = Action::None;
    HWND frame = NULLHANDLE;
    USHORT cmd = 0;
    USHORT fs = 0;
    QAction* menuAction = nullptr;
    QMenuBar* bar = nullptr;
};

bool isSubWindowFrame(HWND frame)
{
    Window* w = window(frame);
    return w && qobject_cast<QMdiSubWindow*>(w->outer.data());
}

// The menu bar of the frame that has the focus, or of the nearest enclosing frame with one.
QMenuBar* menuBarFor(HWND focus)
{
    for (HWND f = frameOf(focus); f; f = frameOf(WinQueryWindow(f, QW_PARENT))) {
        Window* fw = window(f);
        if (!fw)
            break;
        if (QMenuBar* bar = fw->menu ? menuBarOf(fw->menu) : nullptr; bar && bar->isVisible())
            return bar;
    }
    return nullptr;
}

// Opens the bar's first menu, as F10 and Alt alone do; Escape goes back.
void enterMenuBar(QMenuBar* bar)
{
    for (QAction* a : bar->actions()) {
        if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
            bar->setActiveAction(a);
            return;
        }
    }
}

Resolution resolve(QObject* target, const QKeyEvent* e)
{
    Resolution r;
    // An open menu has the keyboard.
    if (QApplication::activePopupWidget())
        return r;
    HWND focus = windowFromWidget(target);
    if (!focus)
        return r;
    KeyStroke k = strokeOf(e);
    if (!k.fs)
        return r;
    const QWidget* w = qobject_cast<const QWidget*>(target);
    bool editor = false;
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (isTextEditor(p)) {
            editor = true;
            break;
        }
    if (editor && isEditingKey(k))
        return r;
    const USHORT mods = k.fs & (AF_SHIFT | AF_CONTROL | AF_ALT);
    if ((k.fs & AF_VIRTUALKEY) && k.key == VK_F4 && (mods == AF_ALT || mods == AF_CONTROL)) {
        // Alt+F4 closes the nearest frame that can be closed (from a window that cannot, its
        // main window, as the window manager's close does); Ctrl+F4 the view in a main window.
        r.action = Action::Close;
        HWND f = frameOf(focus);
        if (mods == AF_CONTROL) {
            r.frame = f && isSubWindowFrame(f) ? f : NULLHANDLE;
            return r;
        }
        while (f && window(f) && window(f)->closeDisabled)
            f = frameOf(WinQueryWindow(f, QW_PARENT));
        r.frame = f;
        return r;
    }
    if ((k.fs & AF_CHAR) && k.key == '-' && mods == AF_ALT) {
        HWND f = frameOf(focus);
        if (f && isSubWindowFrame(f)) {
            r.action = Action::SystemMenu;
            r.frame = f;
            return r;
        }
    }
    if ((k.fs & AF_VIRTUALKEY) && k.key == VK_F10 && mods == 0) {
        if (QMenuBar* bar = menuBarFor(focus)) {
            r.action = Action::MenuBar;
            r.bar = bar;
            return r;
        }
    }
    for (HWND f = frameOf(focus); f; f = frameOf(WinQueryWindow(f, QW_PARENT))) {
        Window* fw = window(f);
        if (!fw)
            break;
        if (const std::vector<ACCEL>* table = accelTable(fw->accel)) {
            for (const ACCEL& a : *table) {
                if (matches(a, k)) {
                    r.action = Action::Accelerator;
                    r.frame = f;
                    r.cmd = a.cmd;
                    r.fs = a.fs;
                    return r;
                }
            }
        }
        if ((k.fs & AF_ALT) && (k.fs & AF_CHAR) && !(k.fs & AF_CONTROL) && fw->menu) {
            if (QAction* a = mnemonicAction(fw->menu, QChar(k.key))) {
                r.action = Action::Mnemonic;
                r.frame = f;
                r.menuAction = a;
                r.bar = menuBarOf(fw->menu);
                return r;
            }
        }
    }
    return r;
}

void perform(const Resolution& r)
{
    switch (r.action) {
    case Action::Accelerator:
        if (r.fs & AF_SYSCOMMAND)
            WinSendMsg(r.frame, WM_SYSCOMMAND, MPFROMSHORT(r.cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        else
            WinSendMsg(r.frame, WM_COMMAND, MPFROMSHORT(r.cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        break;
    case Action::Mnemonic:
        if (r.bar && r.menuAction)
            r.bar->setActiveAction(r.menuAction);
        break;
    case Action::Close:
        if (r.frame)
            WinSendMsg(r.frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        break;
    case Action::SystemMenu:
        if (Window* w = window(r.frame))
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->outer.data()))
                sub->showSystemMenu();
        break;
    case Action::MenuBar:
        if (r.bar)
            enterMenuBar(r.bar);
        break;
    case Action::None:
        break;
    }
}

QPointer<QObject>& injectedTarget()
{
    static QPointer<QObject> t;
    return t;
}

// A key that its first receiver ignores travels on to the parents: decide only once.
bool isFirstReceiver(QObject* obj)
{
    if (injectedTarget())
        return obj == injectedTarget();
    if (QWidget* f = QApplication::focusWidget())
        return obj == f;
    return obj->isWidgetType() && static_cast<QWidget*>(obj)->isWindow();
}

class InputFilter : public QObject {
protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        // Any other key between the Alt's press and release, wherever it goes (a button's
        // mnemonic arrives as a shortcut, not as a key press), makes it no Alt alone.
        if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) &&
            static_cast<QKeyEvent*>(e)->key() != Qt::Key_Alt)
            altAlone_ = false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            if (e->type() != QEvent::Wheel)
                noteInput();
            altAlone_ = false;
            dispatchPosted();
            return false;
        case QEvent::KeyRelease: {
            // Alt pressed and released with nothing between puts the keyboard in the menu bar.
            auto* ke = static_cast<QKeyEvent*>(e);
            // Qt's own menu bar may have taken the focus on the press: the bar is the one of
            // the window the Alt was pressed in.
            if (ke->key() != Qt::Key_Alt || !altAlone_ || ke->isAutoRepeat() || !obj->isWidgetType() || !altTarget_)
                return false;
            altAlone_ = false;
            if (QApplication::activePopupWidget())
                return false;
            if (QMenuBar* bar = menuBarFor(windowFromWidget(altTarget_))) {
                enterMenuBar(bar);
                return true;
            }
            return false;
        }
        case QEvent::ShortcutOverride: {
            // Ours: take the key away from Qt's shortcuts so that it arrives as a key press.
            // An ignored key travels on to the parents: decide once, for its first receiver.
            if (!isFirstReceiver(obj))
                return false;
            // What was posted runs before the key is even looked at.
            dispatchPosted();
            auto* ke = static_cast<QKeyEvent*>(e);
            Resolution r = resolve(obj, ke);
            if (r.action != Action::None) {
                e->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress: {
            if (!obj->isWidgetType() || !isFirstReceiver(obj))
                return false;
            noteInput();
            auto* ke = static_cast<QKeyEvent*>(e);
            if (!ke->isAutoRepeat()) {
                altAlone_ = ke->key() == Qt::Key_Alt && !(ke->modifiers() & ~Qt::AltModifier);
                altTarget_ = obj;
            }
            dispatchPosted();
            Resolution r = resolve(obj, ke);
            if (r.action == Action::None)
                return false;
            perform(r);
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool altAlone_ = false;
    QPointer<QObject> altTarget_;  // the first receiver of that Alt
};

}  // namespace

void setInjectedKeyTarget(QObject* target)
{
    injectedTarget() = target;
}

void installInputFilter()
{
    static InputFilter* filter = nullptr;
    if (!filter && qApp) {
        filter = new InputFilter;
        qApp->installEventFilter(filter);
    }
}

void markTextEditor(QWidget* w)
{
    if (w)
        w->setProperty("pmTextEditor", true);
}

bool isTextEditor(const QWidget* w)
{
    return w && w->property("pmTextEditor").toBool();
}

}  // namespace pm
