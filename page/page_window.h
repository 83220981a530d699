// The page view: a text editor window (class "PMTsyPage") inside a standard frame that the
// outline makes for a node. The window keeps nothing of its own: window word 0 holds the
// node, and the node's information block holds the editor, the font, the placement and the
// search request.
#pragma once

#include "platform/pmwin.h"

// The menu, accelerator table and help subtable of a page frame.
constexpr ULONG PAGE_RESOURCE_ID = 263;

// Commands of the page's menu and accelerators.
constexpr USHORT PAGE_CMD_FILE = 500;
constexpr USHORT PAGE_CMD_IMPORT = 502;
constexpr USHORT PAGE_CMD_SAVE = 503;
constexpr USHORT PAGE_CMD_FONT = 504;
constexpr USHORT PAGE_CMD_EXPORT = 505;
constexpr USHORT PAGE_CMD_EDIT = 510;
constexpr USHORT PAGE_CMD_CUT = 511;
constexpr USHORT PAGE_CMD_COPY = 512;
constexpr USHORT PAGE_CMD_PASTE = 513;
constexpr USHORT PAGE_CMD_CLEAR = 514;
constexpr USHORT PAGE_CMD_FIND = 515;
constexpr USHORT PAGE_CMD_FIND_NEXT = 516;
constexpr USHORT PAGE_CMD_UNDO = 517;
constexpr USHORT PAGE_CMD_REDO = 518;
constexpr USHORT PAGE_CMD_PRINT = 540;
constexpr USHORT PAGE_CMD_PRINT_PREVIEW = 541;
// The Edit menu's "Spelling" submenu and its items (spelling/spelling.h).
constexpr USHORT PAGE_CMD_SPELLING = 560;

// The editor that fills the page window.
constexpr ULONG PAGE_EDITOR_ID = 259;

// Registered as "PMTsyPage" with 4 bytes of window words.
inline constexpr PCSZ PAGE_CLASS = "PMTsyPage";
MRESULT PageWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
