// The application-wide values: windows, the present document, the shared dialog records
// and the clipboard atoms. Created at start-up and kept until exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pmwin.h"

struct NodeRecord;
struct FILEDLG;
struct FONTDLG;

struct AppState {
    HAB hab = NULLHANDLE;
    HWND mainFrame = NULLHANDLE;
    HWND mainClient = NULLHANDLE;
    HWND outlineFrame = NULLHANDLE;
    HWND outlineClient = NULLHANDLE;
    HWND container = NULLHANDLE;
    HWND statsDialog = NULLHANDLE;
    HWND helpInstance = NULLHANDLE;
    NodeRecord* rootNode = nullptr;
    NodeRecord* currentNode = nullptr;
    BOOL documentModified = FALSE;
    BOOL outlineEditing = FALSE;
    std::string documentFileName;  // any path the system allows; empty: no file yet
    FILEDLG* fileDialog = nullptr;
    FONTDLG* fontDialog = nullptr;
    ATOM atomTree = 0;
    ATOM atomAddr = 0;
    ATOM atomToDo = 0;
    ATOM atomLst2 = 0;
    ULONG nodeCounter = 0;  // names new nodes "#n"; never reset during a run
};

extern AppState app;

// The program's own messages.
constexpr ULONG UM_SHOW_STATS = WM_USER + 1;
constexpr ULONG UM_LOAD_VIEW = WM_USER + 1;
constexpr ULONG UM_STORE_VIEW = WM_USER + 2;
constexpr ULONG UM_OPEN_VIEW = WM_USER + 3;
constexpr ULONG UM_FIND = WM_USER + 4;
// Sent to a view: TRUE when it holds changes not yet stored into its node.
constexpr ULONG UM_QUERY_VIEW_CHANGED = WM_USER + 5;
// Sent to a view: its present content, as a store would put it into its node, without
// storing anything (no stamp, flag, placement or content of the node changes). mp1: the
// ViewContent to fill. TRUE when filled; FALSE leaves the node's stored content standing.
constexpr ULONG UM_QUERY_VIEW_CONTENT = WM_USER + 6;
struct ViewContent {
    std::vector<uint8_t> bytes;
    ULONG entries = 0;
    LONG splitBar = 0;
};
// Posted to the main client once start-up is done: offers what a crashed copy left.
constexpr ULONG UM_OFFER_RECOVERY = WM_USER + 7;

// The statistics window follows the node it shows: after that node changed (stored,
// renamed, opened) it shows the present figures; after it is deleted, the empty hyphens.
void StatisticsNodeChanged(NodeRecord* node);
void StatisticsNodeGone(NodeRecord* node);

// Tells the help instance which frame help is for now (none: no window of ours is active).
void SetActiveHelpWindow(HWND frame);

// The messages of the program's message boxes.
void ShowError(HWND owner, const char* text);  // "PM Tessary ERROR", OK, exclamation
// An error about a file: the first line, the path, the system's reason for rc (none when
// rc is NO_ERROR) and, when given, a last line.
void ShowFileError(HWND owner, const char* first, const char* path, APIRET rc, const char* last = nullptr);
// Before a file is written over: TRUE when nothing is at path, or the user answered Yes to
// "<name> already exists. Replace it?".
BOOL AskReplaceFile(HWND owner, const char* path);
