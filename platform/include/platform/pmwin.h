// The window system: window classes and procedures, messages and the queue, frames,
// positions, menus, accelerators, message boxes and the alarm. Coordinates are in pels
// with the origin at the lower-left corner of the parent and y growing upwards.
#pragma once

#include "platform/pmtypes.h"

// ---- Messages ----
constexpr ULONG WM_NULL = 0x0000;
constexpr ULONG WM_CREATE = 0x0001;
constexpr ULONG WM_DESTROY = 0x0002;
constexpr ULONG WM_ENABLE = 0x0004;
constexpr ULONG WM_SHOW = 0x0005;
constexpr ULONG WM_MOVE = 0x0006;
constexpr ULONG WM_SIZE = 0x0007;
constexpr ULONG WM_ADJUSTWINDOWPOS = 0x0008;
constexpr ULONG WM_CALCVALIDRECTS = 0x0009;
constexpr ULONG WM_SETWINDOWPARAMS = 0x000A;
constexpr ULONG WM_QUERYWINDOWPARAMS = 0x000B;
constexpr ULONG WM_ACTIVATE = 0x000D;
constexpr ULONG WM_SETFOCUS = 0x000F;
constexpr ULONG WM_SETSELECTION = 0x0010;
constexpr ULONG WM_COMMAND = 0x0020;
constexpr ULONG WM_SYSCOMMAND = 0x0021;
constexpr ULONG WM_HELP = 0x0022;
constexpr ULONG WM_PAINT = 0x0023;
constexpr ULONG WM_TIMER = 0x0024;
constexpr ULONG WM_CLOSE = 0x0029;
constexpr ULONG WM_QUIT = 0x002A;
constexpr ULONG WM_CONTROL = 0x0030;
constexpr ULONG WM_INITDLG = 0x003B;
constexpr ULONG WM_INITMENU = 0x0031;
constexpr ULONG WM_MENUSELECT = 0x0032;
constexpr ULONG WM_MENUEND = 0x0035;
constexpr ULONG WM_PRESPARAMCHANGED = 0x0036;
constexpr ULONG WM_ERASEBACKGROUND = 0x004F;
constexpr ULONG WM_CHAR = 0x007A;
constexpr ULONG WM_BUTTON1DOWN = 0x0071;
constexpr ULONG WM_BUTTON1UP = 0x0072;
constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
constexpr ULONG WM_BUTTON2DOWN = 0x0074;
constexpr ULONG WM_BUTTON2UP = 0x0075;
constexpr ULONG WM_CONTEXTMENU = 0x0080;
constexpr ULONG WM_USER = 0x1000;

// ---- Special handles ----
constexpr HWND HWND_DESKTOP = 1;
constexpr HWND HWND_OBJECT = 2;
constexpr HWND HWND_TOP = 3;
constexpr HWND HWND_BOTTOM = 4;

// ---- WinQueryWindow ----
constexpr LONG QW_NEXT = 0;
constexpr LONG QW_PREV = 1;
constexpr LONG QW_TOP = 2;
constexpr LONG QW_BOTTOM = 3;
constexpr LONG QW_OWNER = 4;
constexpr LONG QW_PARENT = 5;
constexpr LONG QW_FRAMEOWNER = 6;

// ---- Window words ----
constexpr LONG QWL_USER = 0;
constexpr LONG QWS_ID = -1;
constexpr LONG QWS_XRESTORE = -2;
constexpr LONG QWS_YRESTORE = -3;
constexpr LONG QWS_CXRESTORE = -4;
constexpr LONG QWS_CYRESTORE = -5;
constexpr LONG QWL_STYLE = -6;

// ---- Window styles ----
constexpr ULONG WS_VISIBLE = 0x80000000u;
constexpr ULONG WS_DISABLED = 0x40000000u;
constexpr ULONG WS_CLIPCHILDREN = 0x20000000u;
constexpr ULONG WS_CLIPSIBLINGS = 0x10000000u;
constexpr ULONG WS_SAVEBITS = 0x04000000u;
constexpr ULONG WS_SYNCPAINT = 0x02000000u;
constexpr ULONG WS_GROUP = 0x00010000u;
constexpr ULONG WS_TABSTOP = 0x00020000u;
constexpr ULONG CS_SIZEREDRAW = 0x00000004u;

// Frame styles (low bits of a frame's style).
constexpr ULONG FS_ICON = 0x0001;
constexpr ULONG FS_ACCELTABLE = 0x0002;
constexpr ULONG FS_SHELLPOSITION = 0x0004;
constexpr ULONG FS_TASKLIST = 0x0008;
constexpr ULONG FS_NOBYTEALIGN = 0x0010;
constexpr ULONG FS_NOMOVEWITHOWNER = 0x0020;
constexpr ULONG FS_SYSMODAL = 0x0040;
constexpr ULONG FS_DLGBORDER = 0x0080;
constexpr ULONG FS_BORDER = 0x0100;
constexpr ULONG FS_SCREENALIGN = 0x0200;
constexpr ULONG FS_MOUSEALIGN = 0x0400;
constexpr ULONG FS_SIZEBORDER = 0x0800;

// Frame creation flags.
constexpr ULONG FCF_TITLEBAR = 0x00000001;
constexpr ULONG FCF_SYSMENU = 0x00000002;
constexpr ULONG FCF_MENU = 0x00000004;
constexpr ULONG FCF_SIZEBORDER = 0x00000008;
constexpr ULONG FCF_MINBUTTON = 0x00000010;
constexpr ULONG FCF_MAXBUTTON = 0x00000020;
constexpr ULONG FCF_MINMAX = FCF_MINBUTTON | FCF_MAXBUTTON;
constexpr ULONG FCF_VERTSCROLL = 0x00000040;
constexpr ULONG FCF_HORZSCROLL = 0x00000080;
constexpr ULONG FCF_DLGBORDER = 0x00000100;
constexpr ULONG FCF_BORDER = 0x00000200;
constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
constexpr ULONG FCF_TASKLIST = 0x00000800;
constexpr ULONG FCF_NOBYTEALIGN = 0x00001000;
constexpr ULONG FCF_NOMOVEWITHOWNER = 0x00002000;
constexpr ULONG FCF_ICON = 0x00004000;
constexpr ULONG FCF_ACCELTABLE = 0x00008000;
constexpr ULONG FCF_SYSMODAL = 0x00010000;
constexpr ULONG FCF_STANDARD = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX |
                               FCF_ICON | FCF_ACCELTABLE | FCF_SHELLPOSITION | FCF_TASKLIST;

// Frame control data for WinCreateWindow(WC_FRAME).
struct FRAMECDATA {
    USHORT cb;
    ULONG flCreateFlags;
    HMODULE hmodResources;
    USHORT idResources;
};

// Frame part ids.
constexpr ULONG FID_SYSMENU = 0x8002;
constexpr ULONG FID_TITLEBAR = 0x8003;
constexpr ULONG FID_MINMAX = 0x8004;
constexpr ULONG FID_MENU = 0x8005;
constexpr ULONG FID_VERTSCROLL = 0x8006;
constexpr ULONG FID_HORZSCROLL = 0x8007;
constexpr ULONG FID_CLIENT = 0x8008;

// System commands.
constexpr USHORT SC_SIZE = 0x8000;
constexpr USHORT SC_MOVE = 0x8001;
constexpr USHORT SC_MINIMIZE = 0x8002;
constexpr USHORT SC_MAXIMIZE = 0x8003;
constexpr USHORT SC_CLOSE = 0x8004;
constexpr USHORT SC_RESTORE = 0x8008;

// Sources of WM_COMMAND (second parameter, low word).
constexpr USHORT CMDSRC_PUSHBUTTON = 1;
constexpr USHORT CMDSRC_MENU = 2;
constexpr USHORT CMDSRC_ACCELERATOR = 3;
constexpr USHORT CMDSRC_OTHER = 0;

// Built-in window classes.
inline constexpr PCSZ WC_FRAME = "#1";
inline constexpr PCSZ WC_MENU = "#4";
inline constexpr PCSZ WC_STATIC = "#5";
inline constexpr PCSZ WC_ENTRYFIELD = "#6";
inline constexpr PCSZ WC_BUTTON = "#3";
inline constexpr PCSZ WC_MLE = "#10";
inline constexpr PCSZ WC_SPINBUTTON = "#32";
inline constexpr PCSZ WC_CONTAINER = "#37";

// ---- Positions ----
constexpr ULONG SWP_SIZE = 0x0001;
constexpr ULONG SWP_MOVE = 0x0002;
constexpr ULONG SWP_ZORDER = 0x0004;
constexpr ULONG SWP_SHOW = 0x0008;
constexpr ULONG SWP_HIDE = 0x0010;
constexpr ULONG SWP_NOREDRAW = 0x0020;
constexpr ULONG SWP_NOADJUST = 0x0040;
constexpr ULONG SWP_ACTIVATE = 0x0080;
constexpr ULONG SWP_DEACTIVATE = 0x0100;
constexpr ULONG SWP_MINIMIZE = 0x0400;
constexpr ULONG SWP_MAXIMIZE = 0x0800;
constexpr ULONG SWP_RESTORE = 0x1000;

// ---- Queue ----
struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
};

// ---- Menus ----
constexpr ULONG MM_INSERTITEM = 0x0180;
constexpr ULONG MM_DELETEITEM = 0x0181;
constexpr ULONG MM_QUERYITEM = 0x0182;
constexpr ULONG MM_SETITEM = 0x0183;
constexpr ULONG MM_QUERYITEMCOUNT = 0x0184;
constexpr ULONG MM_QUERYITEMTEXT = 0x018B;
constexpr ULONG MM_SETITEMTEXT = 0x018E;  // an empty text hides the item until it has one again
constexpr ULONG MM_QUERYITEMATTR = 0x0190;
constexpr ULONG MM_SETITEMATTR = 0x0192;
constexpr ULONG MM_ITEMIDFROMPOSITION = 0x0194;

constexpr USHORT MIS_TEXT = 0x0001;
constexpr USHORT MIS_SUBMENU = 0x0010;
constexpr USHORT MIS_SEPARATOR = 0x0004;
constexpr USHORT MIA_CHECKED = 0x2000;
constexpr USHORT MIA_DISABLED = 0x4000;
constexpr USHORT MIA_HILITED = 0x8000;

constexpr ULONG PU_POSITIONONITEM = 0x0001;
constexpr ULONG PU_HCONSTRAIN = 0x0002;
constexpr ULONG PU_VCONSTRAIN = 0x0004;
constexpr ULONG PU_NONE = 0x0000;
constexpr ULONG PU_MOUSEBUTTON1DOWN = 0x0008;
constexpr ULONG PU_MOUSEBUTTON2DOWN = 0x0010;
constexpr ULONG PU_MOUSEBUTTON3DOWN = 0x0018;
constexpr ULONG PU_SELECTITEM = 0x0020;
constexpr ULONG PU_MOUSEBUTTON1 = 0x0040;
constexpr ULONG PU_MOUSEBUTTON2 = 0x0080;
constexpr ULONG PU_MOUSEBUTTON3 = 0x0100;
constexpr ULONG PU_KEYBOARD = 0x0200;

// ---- Accelerators and keys ----
constexpr USHORT AF_CHAR = 0x0001;
constexpr USHORT AF_VIRTUALKEY = 0x0002;
constexpr USHORT AF_SCANCODE = 0x0004;
constexpr USHORT AF_SHIFT = 0x0008;
constexpr USHORT AF_CONTROL = 0x0010;
constexpr USHORT AF_ALT = 0x0020;
constexpr USHORT AF_SYSCOMMAND = 0x0100;
constexpr USHORT AF_HELP = 0x0200;

constexpr USHORT VK_BACKSPACE = 0x05;
constexpr USHORT VK_TAB = 0x06;
constexpr USHORT VK_BACKTAB = 0x07;
constexpr USHORT VK_NEWLINE = 0x08;
constexpr USHORT VK_SHIFT = 0x09;
constexpr USHORT VK_CTRL = 0x0A;
constexpr USHORT VK_ALT = 0x0B;
constexpr USHORT VK_ESC = 0x0F;
constexpr USHORT VK_SPACE = 0x10;
constexpr USHORT VK_PAGEUP = 0x11;
constexpr USHORT VK_PAGEDOWN = 0x12;
constexpr USHORT VK_END = 0x13;
constexpr USHORT VK_HOME = 0x14;
constexpr USHORT VK_LEFT = 0x15;
constexpr USHORT VK_UP = 0x16;
constexpr USHORT VK_RIGHT = 0x17;
constexpr USHORT VK_DOWN = 0x18;
constexpr USHORT VK_INSERT = 0x1A;
constexpr USHORT VK_DELETE = 0x1B;
constexpr USHORT VK_ENTER = 0x1E;
constexpr USHORT VK_F1 = 0x20;
constexpr USHORT VK_F4 = 0x23;
constexpr USHORT VK_F10 = 0x29;

struct ACCEL {
    USHORT fs;
    USHORT key;
    USHORT cmd;
};

// ---- Message boxes and the alarm ----
constexpr ULONG MB_OK = 0x0000;
constexpr ULONG MB_OKCANCEL = 0x0001;
constexpr ULONG MB_YESNO = 0x0004;
constexpr ULONG MB_YESNOCANCEL = 0x0005;
constexpr ULONG MB_NOICON = 0x0000;
constexpr ULONG MB_ICONQUESTION = 0x0010;
constexpr ULONG MB_ICONEXCLAMATION = 0x0020;
constexpr ULONG MB_ICONASTERISK = 0x0030;
constexpr ULONG MB_ICONHAND = 0x0040;
constexpr ULONG MB_WARNING = MB_ICONEXCLAMATION;
constexpr ULONG MB_ERROR = MB_ICONHAND;
constexpr ULONG MB_INFORMATION = MB_ICONASTERISK;
// The second button is the default. In a Yes/No box No is then safe, and Escape answers it.
constexpr ULONG MB_DEFBUTTON2 = 0x0100;
constexpr ULONG MB_APPLMODAL = 0x0000;
constexpr ULONG MB_MOVEABLE = 0x4000;

constexpr ULONG MBID_OK = 1;
constexpr ULONG MBID_CANCEL = 2;
constexpr ULONG MBID_YES = 6;
constexpr ULONG MBID_NO = 7;
constexpr ULONG MBID_ERROR = 0xFFFF;

constexpr ULONG DID_OK = 1;
constexpr ULONG DID_CANCEL = 2;
constexpr ULONG DID_ERROR = 0xFFFF;

constexpr ULONG WA_WARNING = 0;
constexpr ULONG WA_NOTE = 1;
constexpr ULONG WA_ERROR = 2;

// ---- Colours ----
constexpr LONG CLR_WHITE = -2;
constexpr LONG CLR_BLACK = -1;
constexpr LONG CLR_DEFAULT = -3;
constexpr LONG SYSCLR_WINDOW = -100;
constexpr LONG SYSCLR_WINDOWTEXT = -101;
constexpr LONG SYSCLR_APPWORKSPACE = -102;
constexpr LONG SYSCLR_DIALOGBACKGROUND = -103;

// ---- System values ----
constexpr LONG SV_CXSCREEN = 20;
constexpr LONG SV_CYSCREEN = 21;

// ---- Presentation parameters ----
constexpr ULONG PP_FONTNAMESIZE = 15;

// ---- Functions ----
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
HAB WinQueryAnchorBlock(HWND hwnd);

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams);
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources, HWND* phwndClient);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);
HWND WinQueryWindow(HWND hwnd, LONG cmd);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, char* pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);
ULONG WinQueryWindowStyle(HWND hwnd);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// A timer sends WM_TIMER (mp1: its id) to the window every timeout milliseconds (0: as soon
// as the event loop has served the input waiting), until stopped or the window is gone.
// Work done in timer slices leaves keys and the mouse served between them, which a chain
// of posted messages does not (the queue is drained whole before input).
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG timeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);
BOOL WinGetMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
MRESULT WinDispatchMsg(HAB hab, const QMSG* pqmsg);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, SWP* pswp);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinQueryWindowRect(HWND hwnd, RECTL* prcl);
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndFocus);
HWND WinQueryFocus(HWND hwndDesktop);
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND WinQueryActiveWindow(HWND hwndDesktop);
BOOL WinQueryTaskSizePos(HAB hab, ULONG idProcess, SWP* pswp);
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, POINTL* pptl, LONG cwpt);
BOOL WinQueryPointerPos(HWND hwndDesktop, POINTL* pptl);
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);

HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* prclPaint);
BOOL WinEndPaint(HPS hps);
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);
BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
// Paints now what waits to be painted in the window and its children: before a call that
// keeps the program from its queue for a while (a network request), so its last words show.
BOOL WinUpdateWindow(HWND hwnd);
// The wait pointer over every window of the program while it is busy outside its queue.
// Calls nest: each TRUE needs its FALSE.
void PmShowBusy(BOOL busy);

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, ULONG* pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs);

HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs);
HACCEL WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
HACCEL WinQueryAccelTable(HAB hab, HWND hwndFrame);
BOOL WinDestroyAccelTable(HACCEL haccel);
HPTR WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
BOOL WinDestroyPointer(HPTR hptr);

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle);

// A message box with buttons of its own, in the order given: each a text ("~" before its
// mnemonic) and the answer it gives. Enter takes idDefault's button; Escape and closing
// the window answer idEscape. The test responder sees flStyle as the style (the icon, and
// the MB_YESNO... kind the box stands for, so that a responder for that kind still fits)
// and the MB2INFO as the record.
struct MB2D {
    PCSZ pszText;
    ULONG idButton;
};
struct MB2INFO {
    ULONG flStyle;
    ULONG cButtons;
    const MB2D* buttons;
    ULONG idDefault;
    ULONG idEscape;
};
ULONG WinMessageBox2(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                     const MB2INFO* info);
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);

// WM_SETWINDOWPARAMS: the window's text changed.
constexpr ULONG WPM_TEXT = 0x0001;
struct WNDPARAMS {
    ULONG fsStatus;
    ULONG cchText;
    PSZ pszText;
};

PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);

// WM_CREATE: first parameter the control data, second this record.
struct CREATESTRUCT {
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PCSZ pszText;
    PCSZ pszClass;
    HWND hwndParent;
};
