// Buttons: push buttons post WM_COMMAND (id, CMDSRC_PUSHBUTTON) to their owner; automatic
// check boxes toggle on a click and send WM_CONTROL (id, BN_CLICKED).
#include <QCheckBox>
#include <QPushButton>

#include "controls/dialog_impl.h"
#include "window/window_impl.h"

namespace pm {

namespace {

bool isCheckBox(ULONG style)
{
    return (style & BS_KINDMASK) == BS_AUTOCHECKBOX;
}

// Runs for the user's clicks and for BM_CLICK alike, since both end in the widget's clicked
// signal. Any kind other than BS_AUTOCHECKBOX counts as a push button. Its WM_COMMAND is posted,
// so the owner handles it later and not inside Qt's signal.
void clicked(HWND hwnd)
{
    Window* w = window(hwnd);
    if (!w)
        return;
    if (isCheckBox(w->style))
        notifyOwner(hwnd, BN_CLICKED, MPFROMHWND(hwnd));
    else
        WinPostMsg(w->owner, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(w->id)),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}

QWidget* createButton(HWND hwnd, QWidget* parentArea, const CREATESTRUCT& cs)
{
    QAbstractButton* button;
    if (isCheckBox(cs.flStyle)) {
        button = new QCheckBox(parentArea);
    } else {
        auto* push = new QPushButton(parentArea);
        // Enter is the dialog's business; the default look comes from BS_DEFAULT.
        push->setAutoDefault(false);
        push->setDefault((cs.flStyle & BS_DEFAULT) != 0);
        button = push;
    }
    button->setFocusPolicy(Qt::StrongFocus);
    // The lambda holds the handle and not the Window, so clicked looks the window up afresh and
    // does nothing once it is gone.
    QObject::connect(button, &QAbstractButton::clicked, button, [hwnd] { clicked(hwnd); });
    installDialogKeys(button);
    return button;
}

QAbstractButton* buttonOf(HWND hwnd)
{
    return qobject_cast<QAbstractButton*>(widgetOf(hwnd));
}

MRESULT EXPENTRY_buttonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
    case WM_SETWINDOWPARAMS:
        if (Window* w = window(hwnd); w && buttonOf(hwnd))
            buttonOf(hwnd)->setText(buttonText(w->text));
        // In PM a TRUE answer to WM_CREATE stops the creation, while for WM_SETWINDOWPARAMS it
        // means success.
        return msg == WM_CREATE ? MRFROMLONG(FALSE) : MRFROMLONG(TRUE);
    case BM_CLICK:
        if (QAbstractButton* b = buttonOf(hwnd))
            b->click();
        return nullptr;
    case BM_QUERYCHECK: {
        QAbstractButton* b = buttonOf(hwnd);
        return MRFROMLONG(b && b->isCheckable() && b->isChecked() ? 1 : 0);
    }
    case BM_SETCHECK: {
        QAbstractButton* b = buttonOf(hwnd);
        if (!b || !b->isCheckable())
            return MRFROMLONG(0);
        // The old state is read first because it is the answer. setChecked does not emit clicked,
        // so a change made by message sends no BN_CLICKED to the owner.
        ULONG before = b->isChecked() ? 1 : 0;
        b->setChecked(SHORT1FROMMP(mp1) != 0);
        return MRFROMLONG(before);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void registerButtonClass()
{
    registerBuiltinClass(WC_BUTTON, EXPENTRY_buttonProc, 4, createButton);
}

}  // namespace pm
