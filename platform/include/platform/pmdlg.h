// Dialogs and the controls they hold: static texts, group boxes, icons, push buttons, check
// boxes, entry fields and spin buttons; dialog templates in dialog units; loading, running
// and dismissing dialogs.
#pragma once

#include <vector>

#include "platform/pmwin.h"

// ---- Static controls (WC_STATIC) ----
// The low byte of the style is the kind; the DT_* bits place the text.
constexpr ULONG SS_TEXT = 0x0001;
constexpr ULONG SS_GROUPBOX = 0x0002;
constexpr ULONG SS_ICON = 0x0003;  // text "#id": the icon resource id
constexpr ULONG SS_KINDMASK = 0x00FF;

constexpr ULONG DT_LEFT = 0x0000;
constexpr ULONG DT_CENTER = 0x0100;
constexpr ULONG DT_RIGHT = 0x0200;
constexpr ULONG DT_TOP = 0x0000;
constexpr ULONG DT_VCENTER = 0x0400;
constexpr ULONG DT_BOTTOM = 0x0800;
constexpr ULONG DT_WORDBREAK = 0x4000;

// ---- Buttons (WC_BUTTON) ----
constexpr ULONG BS_PUSHBUTTON = 0x0000;
constexpr ULONG BS_AUTOCHECKBOX = 0x0002;
constexpr ULONG BS_KINDMASK = 0x000F;
constexpr ULONG BS_DEFAULT = 0x0400;  // pressed by Enter in its dialog

constexpr ULONG BM_CLICK = 0x0120;       // press the button as a click would
constexpr ULONG BM_QUERYCHECK = 0x0124;  // answers 0 or 1
constexpr ULONG BM_SETCHECK = 0x0125;    // mp1 0 or 1; answers the previous state

constexpr USHORT BN_CLICKED = 1;  // WM_CONTROL from a check box, mp2 its window

// ---- Entry fields (WC_ENTRYFIELD) ----
// Text and its length through WinQueryWindowText, WinQueryWindowTextLength and WinSetWindowText.
constexpr ULONG ES_LEFT = 0x0000;
constexpr ULONG ES_CENTER = 0x0001;
constexpr ULONG ES_RIGHT = 0x0002;
constexpr ULONG ES_AUTOSCROLL = 0x0004;
constexpr ULONG ES_MARGIN = 0x0008;  // a border drawn around the given rectangle
constexpr ULONG ES_READONLY = 0x0020;
constexpr ULONG ES_UNREADABLE = 0x0040;  // shows a sign for each character (a password)

// Without EM_SETTEXTLIMIT a field holds text of any length.
constexpr ULONG EM_SETTEXTLIMIT = 0x0143;  // mp1 the limit in bytes, 0 lifts it; a longer text is cut

constexpr USHORT EN_CHANGE = 0x0004;  // WM_CONTROL when the user changed the text

// ---- Spin buttons (WC_SPINBUTTON) ----
constexpr ULONG SPBS_ALLCHARACTERS = 0x0000;
constexpr ULONG SPBS_NUMERICONLY = 0x0001;
constexpr ULONG SPBS_READONLY = 0x0002;
constexpr ULONG SPBS_JUSTLEFT = 0x0000;
constexpr ULONG SPBS_JUSTRIGHT = 0x0004;
constexpr ULONG SPBS_JUSTCENTER = 0x0008;
constexpr ULONG SPBS_SERVANT = 0x0000;
constexpr ULONG SPBS_MASTER = 0x0010;  // has its own arrows

constexpr ULONG SPBM_SETLIMITS = 0x0200;        // mp1 upper, mp2 lower (LONG); the value is kept inside
constexpr ULONG SPBM_QUERYLIMITS = 0x0201;      // mp1 LONG* upper, mp2 LONG* lower
constexpr ULONG SPBM_SETCURRENTVALUE = 0x0202;  // mp1 the value (LONG), kept inside the limits
constexpr ULONG SPBM_QUERYVALUE = 0x0203;       // mp1 LONG*, mp2 MPFROM2SHORT(0, SPBQ_*); answers valid

constexpr USHORT SPBQ_UPDATEIFVALID = 0;  // a valid typed value becomes the current one
constexpr USHORT SPBQ_ALWAYSUPDATE = 1;   // an invalid typed text is replaced by the current value
constexpr USHORT SPBQ_DONOTUPDATE = 3;    // the field is left as it is

constexpr USHORT SPBN_CHANGE = 0x020D;  // WM_CONTROL on every change by arrows, keys or typing

// ---- Dialogs ----
// WM_INITDLG: mp1 the control that would get the focus, mp2 the creation parameter. Answer
// TRUE when the procedure set the focus itself; FALSE gives it to the first tab stop.
//
// Keys inside a dialog: Tab and Shift+Tab move between WS_TABSTOP controls; Enter presses
// the focused push button, else the BS_DEFAULT one; Escape posts WM_COMMAND DID_CANCEL
// (CMDSRC_OTHER) to the dialog procedure and closes nothing by itself. Close from the
// system menu or the title bar reaches the procedure as WM_SYSCOMMAND SC_CLOSE, which
// WinDefDlgProc turns into WM_COMMAND DID_CANCEL. WinDefDlgProc dismisses the dialog on any
// WM_COMMAND it receives (with the command as result): procedures that must stay open
// consume their commands.

// A control of a dialog template. Positions and sizes are in dialog units: x, y of the
// lower-left corner inside the dialog, then width and height. One horizontal unit is a
// quarter of the dialog font's average character width, one vertical unit an eighth of its
// height.
struct DLGITEMDEF {
    PCSZ className;  // WC_STATIC, WC_BUTTON, WC_ENTRYFIELD, WC_SPINBUTTON
    PCSZ text;
    ULONG id;
    ULONG style;  // WS_* with the control's own style bits
    SHORT x, y, cx, cy;
};

// A dialog template. x, y are measured from the owner's lower-left corner (from the mouse
// pointer with FS_MOUSEALIGN); cx, cy is the area inside the border and below the title bar.
struct DLGTEMPLATEDEF {
    ULONG id;
    PCSZ title;
    ULONG style;       // WS_VISIBLE, FS_DLGBORDER, FS_BORDER, FS_MOUSEALIGN
    ULONG frameFlags;  // FCF_TITLEBAR, FCF_SYSMENU
    SHORT x, y, cx, cy;
    std::vector<DLGITEMDEF> items;  // in tab order
};

void PmAddDialogResource(DLGTEMPLATEDEF dlg);
const DLGTEMPLATEDEF* PmFindDialogResource(ULONG id);

// Loads a dialog from the program's resources (hmod NULLHANDLE) as a frame with the
// template's controls, sends WM_INITDLG and shows it when the template says visible. A
// parent that is a client window holds it inside like its other frames; with
// HWND_DESKTOP it is a window of its own. pfnDlgProc null means WinDefDlgProc alone.
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams);
// Loads, runs modally (application-modal, nested loop) and destroys a dialog; answers the
// result given to WinDismissDlg, or DID_ERROR when it could not be loaded.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams);
// Shows a loaded dialog and runs it modally until it is dismissed; answers the result.
ULONG WinProcessDlg(HWND hwndDlg);
// Hides the dialog and ends its modal loop, if it runs one, with the result.
BOOL WinDismissDlg(HWND hwndDlg, ULONG ulResult);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
