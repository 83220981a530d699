// The dialog manager: templates, loading a dialog as a frame with its controls, the
// dialog's keys, modal runs and dismissal.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "controls/dialog_impl.h"
#include "platform/pmtest.h"
#include "text/text_codec.h"
#include "text/translation.h"
#include "window/accessibility.h"
#include "window/menus.h"
#include "window/window_impl.h"

namespace pm {

void registerStaticClass();
void registerButtonClass();
void registerEntryFieldClass();
void registerSpinButtonClass();

void registerDialogControls()
{
    registerStaticClass();
    registerButtonClass();
    registerEntryFieldClass();
    registerSpinButtonClass();
}

// Turns PM mnemonic marks into Qt's: "~" becomes "&", and a literal "&" is doubled so that Qt
// shows it instead of taking it as a mark. "~Save & exit" comes out as "&Save && exit".
QString buttonText(const std::string& bytes)
{
    QString text = decodeBytes(bytes.data(), bytes.size());
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'&')
            out += u"&&";
        else if (c == u'~')
            out += u'&';
        else
            out += c;
    }
    return out;
}

void cutToLimit(std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return;
    // text[n] is the first byte to go, and it exists because the text is longer than the limit.
    // With "abé" (four bytes) and a limit of 3, text[3] continues the é, so n falls to 2 and "ab"
    // is left.
    size_t n = limit;
    // Step back over continuation bytes so that no UTF-8 sequence is split.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    text.resize(n);
}

// Adds the margins, raises the result to the minimum size and keeps the rectangle's centre in
// place. A width of 20 with a minimum of 32 moves x down by 6; an odd growth leaves the extra unit
// on the right or top. A minimum of 0 leaves that side to the margin alone.
void growRect(HWND hwnd, LONG minCx, LONG minCy, LONG marginX, LONG marginY)
{
    Window* w = window(hwnd);
    if (!w)
        return;
    LONG cx = std::max(w->cx + 2 * marginX, minCx);
    LONG cy = std::max(w->cy + 2 * marginY, minCy);
    w->x -= (cx - w->cx) / 2;
    w->y -= (cy - w->cy) / 2;
    w->cx = cx;
    w->cy = cy;
}

namespace {

struct DialogState {
    PFNWP dlgProc = nullptr;    // the application's procedure, null for none
    PFNWP frameProc = nullptr;  // the frame's own, for WinDefDlgProc
    std::vector<HWND> controls;  // template order: the tab order
    HWND focus = NULLHANDLE;     // where the focus goes when the dialog is shown
    bool dismissed = false;
    ULONG result = DID_ERROR;
    // These two point at locals of WinProcessDlg while a modal run waits, and must be cleared
    // before that function returns.
    bool* modalDone = nullptr;
    ULONG* modalResult = nullptr;
};

// The states are held by pointer so that their addresses stay put when the map rehashes. A
// DialogState* is good until its entry is erased.
std::unordered_map<HWND, std::unique_ptr<DialogState>>& dialogs()
{
    static std::unordered_map<HWND, std::unique_ptr<DialogState>> map;
    return map;
}

// Drops the entry when its window is gone, so the lookup itself can free a state. After a call
// that may run a window procedure the pointer has to be fetched again, since the dialog can be
// destroyed meanwhile.
DialogState* dialogState(HWND hwnd)
{
    auto it = dialogs().find(hwnd);
    if (it == dialogs().end())
        return nullptr;
    if (!window(hwnd)) {
        dialogs().erase(it);
        return nullptr;
    }
    return it->second.get();
}

std::map<ULONG, DLGTEMPLATEDEF>& templates()
{
    static std::map<ULONG, DLGTEMPLATEDEF> map;
    return map;
}

bool isClass(const Window* w, PCSZ cls)
{
    return w && w->className == cls;
}

bool isPushButton(const Window* w)
{
    return isClass(w, WC_BUTTON) && (w->style & BS_KINDMASK) == BS_PUSHBUTTON;
}

bool canFocus(const Window* w)
{
    return w && (w->style & WS_TABSTOP) && !(w->style & WS_DISABLED) && w->visible;
}

// The control of the dialog that holds hwnd (hwnd itself or one of its ancestors).
HWND controlOf(HWND dlg, HWND hwnd)
{
    // Climbs the parents until one is a direct child of dlg. The dialog itself gives NULLHANDLE,
    // because its own parent is not dlg.
    Window* w = window(hwnd);
    while (w && w->hwnd != HWND_DESKTOP) {
        if (w->parent == dlg)
            return w->hwnd;
        w = window(w->parent);
    }
    return NULLHANDLE;
}

HWND firstTabStop(DialogState* st)
{
    for (HWND c : st->controls)
        if (canFocus(window(c)))
            return c;
    return NULLHANDLE;
}

void focusControl(HWND control, Qt::FocusReason reason)
{
    WinSetFocus(HWND_DESKTOP, control);
    // A field reached with Tab is typed over, a spin button's too (typing after its digits
    // made another number).
    if (reason == Qt::TabFocusReason) {
        if (auto* edit = qobject_cast<QLineEdit*>(widgetOf(control)))
            edit->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widgetOf(control)))
            spin->selectAll();
    }
}

void moveFocus(DialogState* st, HWND from, bool forward)
{
    const auto& c = st->controls;
    if (c.empty())
        return;
    auto it = std::find(c.begin(), c.end(), from);
    size_t n = c.size();
    // When the focus is on none of the controls, the start is chosen so that the first step lands
    // on an end of the list. With three controls, forward starts at 2 and tries (2 + 1) % 3 = 0;
    // backward starts at 0 and tries (0 + 3 - 1) % 3 = 2.
    size_t start = it == c.end() ? (forward ? n - 1 : 0) : static_cast<size_t>(it - c.begin());
    for (size_t step = 1; step <= n; ++step) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero. The last
        // step, n, comes back to the starting control.
        size_t i = forward ? (start + step) % n : (start + n - step) % n;
        if (canFocus(window(c[i]))) {
            focusControl(c[i], Qt::TabFocusReason);
            return;
        }
    }
}

HWND defaultButton(DialogState* st)
{
    for (HWND c : st->controls) {
        Window* w = window(c);
        if (isPushButton(w) && (w->style & BS_DEFAULT) && !(w->style & WS_DISABLED) && w->visible)
            return c;
    }
    return NULLHANDLE;
}

// The dialog's own keys; answers whether the key was used.
bool dialogKey(QObject* target, QKeyEvent* e)
{
    HWND dlg = frameOf(windowFromWidget(target));
    DialogState* st = dialogState(dlg);
    if (!st)
        return false;
    HWND control = controlOf(dlg, windowFromWidget(target));
    // Shift stays out of the mask because Shift+Tab has to reach moveFocus as a backward step.
    // With Ctrl or Alt held, the dialog leaves the key alone.
    Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (mods)
            return false;
        moveFocus(st, control, e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (mods)
            return false;
        // A push button that holds the focus wins over the default one. When there is neither,
        // Enter is still used up here and does not reach the control.
        HWND button = isPushButton(window(control)) ? control : defaultButton(st);
        if (button)
            WinSendMsg(button, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
        return true;
    }
    case Qt::Key_Escape:
        if (mods)
            return false;
        // No Cancel button is needed for this: the dialog's procedure gets the command, and if it
        // passes it on, WinDefDlgProc dismisses the dialog with DID_CANCEL.
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return true;
    default:
        return false;
    }
}

class DialogKeyFilter : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            return dialogKey(o, static_cast<QKeyEvent*>(e));
        // Qt sends ShortcutOverride ahead of the key press. Accepting it makes the key arrive as
        // an ordinary KeyPress, which the branch above then handles.
        if (e->type() == QEvent::ShortcutOverride) {
            // Keep these keys from shortcuts: they belong to the dialog.
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                if (dialogState(frameOf(windowFromWidget(o)))) {
                    e->accept();
                    return true;
                }
            }
        }
        return false;
    }
};

// One filter serves the widgets of every dialog: it keeps no state, and dialogKey works out the
// dialog from the widget at each key. It is never deleted, so it cannot go before a widget that
// still uses it.
DialogKeyFilter* keyFilter()
{
    static DialogKeyFilter* filter = new DialogKeyFilter;
    return filter;
}

// A thin line around a dialog without title bar (FS_BORDER), drawn inside its body.
class BorderLine : public QFrame {
public:
    explicit BorderLine(QWidget* body) : QFrame(body)
    {
        setFrameShape(QFrame::Box);
        // The line covers the whole body, so it has to let the mouse through and, by lower(), stay
        // beneath the controls.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(body->rect());
        lower();
        body->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == parent() && e->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // False lets the body go on to handle its own resize.
        return false;
    }
};

// Stands in front of the frame's procedure once loadDialog has subclassed the window. The
// application's procedure gets each message first and passes on what it does not want through
// WinDefDlgProc, which also serves a dialog without a procedure.
MRESULT EXPENTRY_dialogDispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    DialogState* st = dialogState(hwnd);
    PFNWP proc = st ? st->dlgProc : nullptr;
    MRESULT r = proc ? proc(hwnd, msg, mp1, mp2) : WinDefDlgProc(hwnd, msg, mp1, mp2);
    // The state is removed only after the procedure has seen WM_DESTROY, because WinDefDlgProc
    // still needs frameProc from it. The entry is looked up again, as the procedure may have
    // caused its removal. Setting modalDone ends the modal loop of a dialog destroyed without
    // being dismissed; its result stays DID_ERROR.
    if (msg == WM_DESTROY) {
        auto it = dialogs().find(hwnd);
        if (it != dialogs().end()) {
            if (it->second->modalDone)
                *it->second->modalDone = true;
            dialogs().erase(it);
        }
    }
    return r;
}

// A horizontal unit is a quarter of the average character width, a vertical one an eighth of the
// character height. The 2 and 4 round to the nearest pixel: with characters 7 wide, 10 units are
// (70 + 2) / 4 = 18; with a height of 15 they are (150 + 4) / 8 = 19.
struct DialogUnits {
    int cxChar;
    int cyChar;
    LONG x(LONG du) const { return (du * cxChar + 2) / 4; }
    LONG y(LONG du) const { return (du * cyChar + 4) / 8; }
};

DialogUnits dialogUnits()
{
    QFontMetrics fm(QApplication::font());
    return DialogUnits{std::max(1, fm.averageCharWidth()), std::max(1, fm.height())};
}

}  // namespace

void setDialogFrame(QWidget* dialog, bool closeButton)
{
    // CustomizeWindowHint switches off the default title bar buttons, so a close button appears
    // only when it is asked for. In Qt setWindowFlags also hides a visible window, which does no
    // harm while loadDialog is still building the dialog.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeButton)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    if (dialog->windowTitle().isEmpty())
        dialog->setWindowTitle(QStringLiteral("PM Tessary"));
}

namespace {

void makeDialogWindow(Window* f, const DLGTEMPLATEDEF& tpl, HWND owner)
{
    QWidget* outer = f->outer;
    if (!outer)
        return;
    // A dialog placed inside another window has an outer widget that is no window of its own, so
    // flags and transient parent do not apply to it.
    if (outer->isWindow()) {
        if (tpl.frameFlags & (FCF_TITLEBAR | FCF_SYSMENU))
            setDialogFrame(outer, tpl.frameFlags & FCF_SYSMENU);
        else
            outer->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
        // Stay above the owner's window, as a dialog of it.
        if (QWidget* ownerWidget = widgetOf(owner)) {
            QWidget* top = ownerWidget->window();
            if (top && top != outer && top->windowHandle()) {
                // Asking for winId makes Qt create the native window. Before that windowHandle()
                // is null and there is nothing to set a transient parent on.
                outer->winId();
                if (outer->windowHandle())
                    outer->windowHandle()->setTransientParent(top->windowHandle());
            }
        }
    }
    if ((tpl.style & FS_BORDER) && !(tpl.frameFlags & (FCF_TITLEBAR | FCF_SYSMENU)) && f->childArea)
        new BorderLine(f->childArea);
    installDialogKeys(f->widget);
    if (f->childArea)
        installDialogKeys(f->childArea);
}

// Where the template's x, y put the dialog, in its parent's coordinates.
POINTL dialogPosition(const DLGTEMPLATEDEF& tpl, const DialogUnits& du, HWND parent, HWND owner, LONG cx, LONG cy)
{
    // The template's offset counts from the pointer with FS_MOUSEALIGN, else from the owner's
    // origin, else from the parent's own origin, which is this zero point.
    POINTL base{0, 0};
    if (tpl.style & FS_MOUSEALIGN) {
        WinQueryPointerPos(HWND_DESKTOP, &base);
        WinMapWindowPoints(HWND_DESKTOP, parent, &base, 1);
    } else if (owner && owner != parent && window(owner)) {
        WinMapWindowPoints(owner, parent, &base, 1);
    }
    POINTL p{base.x + du.x(tpl.x), base.y + du.y(tpl.y)};
    // Keep the whole dialog inside its parent where it fits.
    RECTL area{};
    if (parent == HWND_DESKTOP)
        area = RECTL{0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)};
    else
        WinQueryWindowRect(parent, &area);
    LONG width = area.xRight - area.xLeft, height = area.yTop - area.yBottom;
    // The lower bound is applied last, so a dialog wider than its parent starts at 0. With a
    // parent 800 wide and x at 600, a dialog of 300 moves to 500; one of 900 gives -100 and ends
    // at 0.
    if (width > 0)
        p.x = std::max<LONG>(0, std::min(p.x, width - cx));
    if (height > 0)
        p.y = std::max<LONG>(0, std::min(p.y, height - cy));
    return p;
}

// A field is read out by screen readers with the text that labels it: the nearest static
// text on its line to its left, else the nearest one above it (a row of labels over a row of
// fields, as in a date's Year, Month and Day).
void nameFieldsAfterLabels(const std::vector<HWND>& controls)
{
    for (HWND c : controls) {
        const Window* field = window(c);
        if (!field || !field->widget ||
            !(isClass(field, WC_ENTRYFIELD) || isClass(field, WC_SPINBUTTON) || isClass(field, WC_MLE)))
            continue;
        const Window* best = nullptr;
        bool bestBeside = false;
        LONG bestGap = 0;
        for (HWND l : controls) {
            const Window* label = window(l);
            if (!label || !isClass(label, WC_STATIC) || (label->style & SS_KINDMASK) != SS_TEXT || label->text.empty())
                continue;
            // The two ranges overlap when each begins before the other ends; merely touching edges
            // do not count.
            const bool sameLine = label->y < field->y + field->cy && field->y < label->y + label->cy;
            const bool overlapsAcross = label->x < field->x + field->cx && field->x < label->x + label->cx;
            // Only the label's middle must lie left of the field, so a label whose rectangle runs
            // a little under the field still counts, with a negative gap. A label at x 10, 60
            // wide, before a field at 80 has its middle at 40 and a gap of 10.
            const bool beside = sameLine && label->x + label->cx / 2 < field->x;
            // In PM coordinates y grows upwards, so a label above the field has the larger y.
            const bool above = overlapsAcross && label->y + label->cy / 2 > field->y + field->cy;
            const LONG gap = beside ? field->x - (label->x + label->cx) : label->y - (field->y + field->cy);
            // Further off than two lines of text, it labels something else.
            if ((!beside && !above) || gap > 2 * label->cy)
                continue;
            // A label beside the field beats one above it whatever their distances. Between two of
            // the same sort the smaller gap wins, and on a tie the one earlier in the template
            // stays.
            if (!best || (beside && !bestBeside) || (beside == bestBeside && gap < bestGap)) {
                best = label;
                bestBeside = beside;
                bestGap = gap;
            }
        }
        if (!best)
            continue;
        // "~" marks the mnemonic; "~~" is a tilde.
        const QString text = decodeBytes(best->text.data(), best->text.size());
        QString name;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // The inner ++i steps over the mark, so the character after it is added as it is:
            // "~Year" gives "Year" and "A~~B" gives "A~B". A mark at the very end has nothing
            // after it and ends the loop.
            if (text[i] == u'~' && ++i == text.size())
                break;
            name += text[i];
        }
        field->widget->setAccessibleName(name);
        field->widget->setProperty(kNamedByLabel, true);
    }
}

// Shows a dialog and gives the focus to the control chosen at WM_INITDLG.
void showDialog(HWND hwnd)
{
    // Showing and activating can run procedures that destroy the dialog or the chosen control, so
    // both are looked up afterwards.
    WinShowWindow(hwnd, TRUE);
    WinSetActiveWindow(HWND_DESKTOP, hwnd);
    if (DialogState* st = dialogState(hwnd); st && window(st->focus))
        WinSetFocus(HWND_DESKTOP, st->focus);
}

// Builds the dialog hidden, in a fixed order: frame, size and position, state and subclassing,
// controls in template order, labels, then WM_INITDLG, so that the procedure finds its controls in
// place. A missing template, parent or control gives NULLHANDLE. With mayShow false, showing is
// left to WinProcessDlg.
HWND loadDialog(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, ULONG idDlg, PVOID pCreateParams,
                bool mayShow)
{
    const DLGTEMPLATEDEF* found = PmFindDialogResource(idDlg);
    if (!found)
        return NULLHANDLE;
    const DLGTEMPLATEDEF tpl = *found;  // a procedure could add resources while we run
    HWND parent = hwndParent ? hwndParent : HWND_DESKTOP;
    if (!window(parent))
        return NULLHANDLE;
    HWND owner = window(hwndOwner) ? hwndOwner : NULLHANDLE;
    DialogUnits du = dialogUnits();
    LONG cx = du.x(tpl.cx), cy = du.y(tpl.cy);

    FRAMECDATA fcd{sizeof(FRAMECDATA), tpl.frameFlags, NULLHANDLE, static_cast<USHORT>(tpl.id)};
    const std::string title = pm::translatedText(tpl.title);
    HWND hwnd = WinCreateWindow(parent, WC_FRAME, title.c_str(), tpl.style & ~WS_VISIBLE, 0, 0, cx, cy, owner, HWND_TOP,
                                tpl.id, &fcd, nullptr);
    Window* f = window(hwnd);
    if (!f)
        return NULLHANDLE;
    WinSetWindowText(hwnd, title.c_str());
    if (tpl.frameFlags & FCF_SYSMENU)
        createSystemMenu(hwnd);
    // Window pointers are fetched again after calls that may run a procedure, since the frame can
    // be gone by then.
    f = window(hwnd);
    if (!f)
        return NULLHANDLE;
    makeDialogWindow(f, tpl, owner);
    // The template's size is the inside; the frame adds its title bar and border.
    f = window(hwnd);
    if (!f)
        return NULLHANDLE;
    // The frame was made with the inner size as its outer size, so the difference from its body is
    // what the border and title bar take. If 200 left a body of 192, the outer width becomes 208.
    LONG outerCx = cx + (f->cx - f->bodyCx), outerCy = cy + (f->cy - f->bodyCy);
    POINTL at = dialogPosition(tpl, du, parent, owner, outerCx, outerCy);
    WinSetWindowPos(hwnd, HWND_TOP, at.x, at.y, outerCx, outerCy, SWP_MOVE | SWP_SIZE | SWP_ZORDER);

    auto st = std::make_unique<DialogState>();
    st->dlgProc = pfnDlgProc;
    DialogState* state = st.get();
    // The state goes into the map before the subclassing, because EXPENTRY_dialogDispatch finds
    // the application's procedure through it.
    dialogs()[hwnd] = std::move(st);
    state->frameProc = WinSubclassWindow(hwnd, EXPENTRY_dialogDispatch);

    for (const DLGITEMDEF& item : tpl.items) {
        const std::string text = pm::translatedText(item.text);
        HWND c = WinCreateWindow(hwnd, item.className, text.c_str(), item.style | WS_VISIBLE, du.x(item.x), du.y(item.y),
                                 du.x(item.cx), du.y(item.cy), hwnd, HWND_BOTTOM, item.id, nullptr, nullptr);
        // Creating a control can send messages to the dialog, whose procedure may destroy it. A
        // control that cannot be made takes the whole dialog down, so none is shown incomplete.
        state = dialogState(hwnd);
        if (!c || !state) {
            WinDestroyWindow(hwnd);
            return NULLHANDLE;
        }
        state->controls.push_back(c);
    }
    nameFieldsAfterLabels(state->controls);

    HWND first = firstTabStop(state);
    // Remembered so that a focus set by the procedure during WM_INITDLG can be told from one that
    // was there before.
    HWND focusBefore = trackedFocus();
    MRESULT setFocus = WinSendMsg(hwnd, WM_INITDLG, MPFROMHWND(first), pCreateParams);
    state = dialogState(hwnd);
    if (!state)
        return NULLHANDLE;
    // TRUE means the procedure has chosen the focus itself. Its choice is kept for showDialog only
    // if the focus really moved, and to a control of this dialog. On FALSE the first tab stop gets
    // it.
    if (LONGFROMMR(setFocus)) {
        HWND now = trackedFocus();
        if (now != focusBefore && controlOf(hwnd, now))
            state->focus = now;
    } else if (first) {
        state->focus = first;
        WinSetFocus(HWND_DESKTOP, first);
    }
    if (mayShow && (tpl.style & WS_VISIBLE))
        showDialog(hwnd);
    return window(hwnd) ? hwnd : NULLHANDLE;
}

}  // namespace

void installDialogKeys(QWidget* w)
{
    if (w)
        w->installEventFilter(keyFilter());
}

}  // namespace pm

using namespace pm;

void PmAddDialogResource(DLGTEMPLATEDEF dlg)
{
    // The id is copied out before dlg is moved from. A second template with the same id replaces
    // the first.
    ULONG id = dlg.id;
    templates()[id] = std::move(dlg);
}

// The pointer leads into the table itself, so adding a template with the same id changes what it
// points to. loadDialog takes a copy for that reason.
const DLGTEMPLATEDEF* PmFindDialogResource(ULONG id)
{
    auto it = templates().find(id);
    return it == templates().end() ? nullptr : &it->second;
}

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE, ULONG idDlg, PVOID pCreateParams)
{
    return loadDialog(hwndParent, hwndOwner, pfnDlgProc, idDlg, pCreateParams, true);
}

ULONG WinProcessDlg(HWND hwndDlg)
{
    DialogState* st = dialogState(hwndDlg);
    Window* w = window(hwndDlg);
    if (!st || !w)
        return DID_ERROR;
    st->dismissed = false;
    // The owner and the outer widget are noted now because the Window may be gone after the modal
    // run. The QPointer turns null by itself if the widget is deleted.
    HWND owner = w->owner;
    QPointer<QWidget> outer = w->outer;
    bool topLevel = outer && outer->isWindow();
    if (topLevel) {
        // Modality can only be set while the window is hidden.
        bool shown = outer->isVisible();
        if (shown)
            outer->hide();
        outer->setWindowModality(Qt::ApplicationModal);
        if (shown)
            outer->show();
    }
    showDialog(hwndDlg);

    bool done = false;
    ULONG result = DID_ERROR;
    // showDialog may have led to the dialog's destruction. There would then be nobody left to set
    // done, so the loop must not be entered.
    if ((st = dialogState(hwndDlg))) {
        st->modalDone = &done;
        st->modalResult = &result;
    } else {
        done = true;
    }
    // With a test responder nobody sits at the screen. If its answer has not ended the dialog, the
    // dismissal sets done through modalDone, and the loop below is skipped instead of waiting for
    // ever.
    if (!done && pmtest::hasResponder()) {
        pmtest::ModalEvent event;
        event.kind = pmtest::ModalEvent::Kind::Dialog;
        event.hwnd = hwndDlg;
        event.owner = owner;
        if (Window* d = window(hwndDlg))
            event.title = d->text;
        pmtest::respond(event);
        // The responder's button presses are posted: let them arrive.
        dispatchPosted();
        if (!done)
            WinDismissDlg(hwndDlg, DID_ERROR);
    }
    if (!done)
        runModalLoop(&done);
    // done and result go out of scope on return, so a state that outlives this run must not keep
    // their addresses.
    if ((st = dialogState(hwndDlg))) {
        st->modalDone = nullptr;
        st->modalResult = nullptr;
    }
    if (topLevel && outer) {
        // Hidden first, for the same reason as above: the modality of a visible window cannot be
        // changed.
        outer->hide();
        outer->setWindowModality(Qt::NonModal);
    }
    if (HWND f = frameOf(owner))
        WinSetActiveWindow(HWND_DESKTOP, f);
    return result;
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE, ULONG idDlg, PVOID pCreateParams)
{
    // Loaded without being shown even if the template has WS_VISIBLE, so that WinProcessDlg can
    // set the modality and show it once.
    HWND hwnd = loadDialog(hwndParent, hwndOwner, pfnDlgProc, idDlg, pCreateParams, false);
    if (!hwnd)
        return DID_ERROR;
    ULONG result = WinProcessDlg(hwnd);
    // Dismissal merely hides the dialog, so it has to be destroyed here, after its result is in
    // hand.
    WinDestroyWindow(hwnd);
    return result;
}

// Ends a modal run and hides the dialog but leaves it in existence, so the caller of WinProcessDlg
// can still query its controls. FALSE means that the handle is no live dialog.
BOOL WinDismissDlg(HWND hwndDlg, ULONG ulResult)
{
    DialogState* st = dialogState(hwndDlg);
    if (!st)
        return FALSE;
    st->dismissed = true;
    st->result = ulResult;
    if (st->modalDone) {
        *st->modalResult = ulResult;
        *st->modalDone = true;
        // With the pointers cleared, a second dismissal cannot change the result that the waiting
        // WinProcessDlg will return.
        st->modalDone = nullptr;
        st->modalResult = nullptr;
    }
    WinShowWindow(hwndDlg, FALSE);
    return TRUE;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    DialogState* st = dialogState(hwndDlg);
    PFNWP frameProc = st ? st->frameProc : nullptr;
    switch (msg) {
    case WM_INITDLG:
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        // By default any command closes the dialog, with the id of its button as the result. A
        // procedure that wants to stay open on a command must handle it and not pass it here.
        WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CLOSE:
        // Closing is turned into a posted cancel command, so the application's procedure gets to
        // see it, just as with Escape, and can refuse it.
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    case WM_SYSCOMMAND:
        if (SHORT1FROMMP(mp1) == SC_CLOSE) {
            WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            return nullptr;
        }
        break;
    default:
        break;
    }
    // frameProc is null while the subclassing is still under way and once the state is gone; the
    // general default then takes the message.
    return frameProc ? frameProc(hwndDlg, msg, mp1, mp2) : WinDefWindowProc(hwndDlg, msg, mp1, mp2);
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinSendMsg(WinWindowFromID(hwndDlg, idItem), msg, mp1, mp2);
}
