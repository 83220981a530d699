// The search dialog (resource 2000): a modeless dialog owned by its page window. It writes
// the text, the replacement and the case option into the page's search request and asks the
// page to search, or to replace, by posting UM_FIND.
#pragma once

#include "platform/pmwin.h"

// One per open page, owned by the page's node while the page is open.
struct SearchRequest {
    HWND pageWindow;     // where UM_FIND goes
    char* findText;      // malloc'd, zero-terminated; none until the first Find
    ULONG caseSensitive; // not zero: case must match
    char* replaceText;   // malloc'd, zero-terminated; none until the first Replace
};

// UM_FIND's mp2: what the page does with the request.
constexpr ULONG SEARCH_FIND = 0;
constexpr ULONG SEARCH_REPLACE = 1;      // the selected match, then the next one is found
constexpr ULONG SEARCH_REPLACE_ALL = 2;  // every match, as one step of the page's Undo

constexpr ULONG SEARCH_DIALOG_ID = 2000;
constexpr ULONG SEARCH_FIELD_ID = 2001;
constexpr ULONG SEARCH_CASE_ID = 2006;
constexpr ULONG SEARCH_REPLACE_ID = 4220;
constexpr USHORT SEARCH_CMD_FIND = 997;
constexpr USHORT SEARCH_CMD_CANCEL = 998;
constexpr USHORT SEARCH_CMD_REPLACE = 4221;
constexpr USHORT SEARCH_CMD_REPLACE_ALL = 4222;

MRESULT SearchDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Frees the request and its text; null does nothing.
void FreeSearchRequest(SearchRequest* request);
