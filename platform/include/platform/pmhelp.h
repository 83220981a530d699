// The Help Manager: a help instance shows panels of a help library in a help window. The
// help table, registered as a resource, ties each frame's window id to a subtable (item id
// to panel) and to the frame's extended help panel. F1 shows the panel for the window with
// the focus, or for the highlighted menu item.
#pragma once

#include <vector>

#include "platform/pmwin.h"

// One help table entry: a frame (by window id), its subtable and its extended help panel.
struct HELPTABLEITEM {
    USHORT idAppWindow;
    USHORT idSubTable;
    USHORT idExtPanel;
};

// One subtable entry: a menu item or child window id and its help panel.
struct HELPSUBITEM {
    USHORT idItem;
    USHORT idPanel;
};

using HELPTABLE = std::vector<HELPTABLEITEM>;
using HELPSUBTABLE = std::vector<HELPSUBITEM>;

// Help tables and subtables are resources of the program, registered by id at start-up.
void PmAddHelpTableResource(ULONG id, HELPTABLE table);
const HELPTABLE* PmFindHelpTableResource(ULONG id);
void PmAddHelpSubTableResource(ULONG id, HELPSUBTABLE subtable);
const HELPSUBTABLE* PmFindHelpSubTableResource(ULONG id);

struct HELPINIT {
    ULONG cb;                        // sizeof(HELPINIT)
    ULONG ulReturnCode;              // set by WinCreateHelpInstance: 0 or an HMERR_* code
    PSZ pszTutorialName;             // not supported; ignored
    ULONG idHelpTable;               // help table resource id
    HMODULE hmodHelpTableModule;     // 0: the program's own resources
    HMODULE hmodAccelActionBarModule;
    ULONG idAccelTable;              // 0: the help window's own keys
    ULONG idActionBar;               // 0: the help window's own menu
    PSZ pszHelpWindowTitle;
    ULONG fShowPanelId;              // CMIC_SHOW_PANEL_ID: panel numbers in the titles
    PSZ pszHelpLibraryName;          // a file name, looked for beside the program and in its data folder
};

constexpr ULONG CMIC_HIDE_PANEL_ID = 0;
constexpr ULONG CMIC_SHOW_PANEL_ID = 1;

constexpr ULONG HMERR_NO_ERROR = 0;
constexpr ULONG HMERR_BAD_INIT = 0x1001;         // no HELPINIT, or a wrong size
constexpr ULONG HMERR_OPEN_LIB = 0x1002;         // the library could not be found or read
constexpr ULONG HMERR_DAMAGED_LIB = 0x1003;      // the library is not a valid help library
constexpr ULONG HMERR_NO_HELP_TABLE = 0x1004;    // the help table resource is missing
constexpr ULONG HMERR_NO_WINDOW = 0x1005;        // the instance window could not be made

// Messages to the help instance (sent with WinSendMsg to the handle it returned). Each
// answers 0 when it was carried out, else an HMERR_* code.
constexpr ULONG HM_DISPLAY_HELP = 0x0222;        // mp1 panel, mp2 HM_RESOURCEID; both 0: help on using help
constexpr ULONG HM_EXT_HELP = 0x0223;            // the active window's extended help panel
constexpr ULONG HM_SET_ACTIVE_WINDOW = 0x0224;   // mp1 active window, mp2 relative window (0, 0: none)
constexpr ULONG HM_HELP_INDEX = 0x022A;
constexpr ULONG HM_KEYS_HELP = 0x022C;
constexpr ULONG HM_DISMISS_WINDOW = 0x0221;      // hides the help window
// Sent to the active window by HM_KEYS_HELP: it may answer its keys help panel (0: the library's).
constexpr ULONG HM_QUERY_KEYS_HELP = 0x0230;

// Second parameter of HM_DISPLAY_HELP.
constexpr ULONG HM_RESOURCEID = 0;
constexpr ULONG HM_PANELNAME = 1;                // mp1 points to the panel's number as text

constexpr ULONG HMERR_NO_PANEL = 0x1010;         // the library has no such panel
constexpr ULONG HMERR_NO_ACTIVE_WINDOW = 0x1011; // no window to give help for

// Returns the instance's handle, or NULLHANDLE (and the reason in ulReturnCode) when the
// library cannot be found, read or parsed, or the help table is missing.
HWND WinCreateHelpInstance(HAB hab, HELPINIT* phinitHMInitStructure);
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance);
// Makes the instance give help for hwnd (a frame) and every window inside it or owned by
// it. NULLHANDLE as instance ends the association.
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwnd);
HWND WinQueryHelpInstance(HWND hwnd);
