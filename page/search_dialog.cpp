#include "page/search_dialog.h"

#include <cstdlib>

#include "platform/pmdlg.h"
#include "program/messages.h"
#include "program/view_protocol.h"

void FreeSearchRequest(SearchRequest* request)
{
    if (!request)
        return;
    std::free(request->findText);
    std::free(request->replaceText);
    std::free(request);
}

namespace {

SearchRequest* requestOf(HWND dlg)
{
    return static_cast<SearchRequest*>(WinQueryWindowPtr(dlg, QWL_USER));
}

// A field's text into one of the request's strings; false (and said) without memory, the
// last text kept.
bool TakeField(HWND dlg, ULONG id, char** slot)
{
    HWND field = WinWindowFromID(dlg, id);
    LONG length = WinQueryWindowTextLength(field);
    if (length < 0)
        length = 0;
    char* text = static_cast<char*>(std::realloc(*slot, static_cast<size_t>(length) + 1));
    if (!text) {
        ShowError(dlg, "Not enough memory.");
        return false;
    }
    text[0] = 0;
    WinQueryWindowText(field, length + 1, text);
    *slot = text;
    return true;
}

// The request's texts and option from the dialog, then one search (or replace) in the page.
void FindInPage(HWND dlg, ULONG what)
{
    SearchRequest* request = requestOf(dlg);
    if (!request || !TakeField(dlg, SEARCH_FIELD_ID, &request->findText) ||
        !TakeField(dlg, SEARCH_REPLACE_ID, &request->replaceText))
        return;
    request->caseSensitive = LONGFROMMR(WinSendDlgItemMsg(dlg, SEARCH_CASE_ID, BM_QUERYCHECK, nullptr, nullptr)) ? 1 : 0;
    WinPostMsg(request->pageWindow, UM_FIND, MPFROMP(request), MPFROMLONG(what));
}

// The dialog is destroyed rather than hidden, so repeated Finds leave nothing behind.
void CloseDialog(HWND dlg)
{
    WinDismissDlg(dlg, 0);
    WinDestroyWindow(dlg);
}

}  // namespace

MRESULT SearchDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG: {
        auto* request = static_cast<SearchRequest*>(PVOIDFROMMP(mp2));
        WinSetWindowPtr(hwnd, QWL_USER, request);
        HWND field = WinWindowFromID(hwnd, SEARCH_FIELD_ID);
        WinSetWindowText(field, request && request->findText ? request->findText : "");
        WinSetWindowText(WinWindowFromID(hwnd, SEARCH_REPLACE_ID),
                         request && request->replaceText ? request->replaceText : "");
        WinSendDlgItemMsg(hwnd, SEARCH_CASE_ID, BM_SETCHECK,
                          MPFROMSHORT(request && request->caseSensitive ? 1 : 0), nullptr);
        WinSetFocus(HWND_DESKTOP, field);
        return MRFROMLONG(TRUE);
    }
    case WM_COMMAND:
        // Every other command, Escape's DID_CANCEL included, leaves the dialog open.
        switch (SHORT1FROMMP(mp1)) {
        case SEARCH_CMD_FIND:
            FindInPage(hwnd, SEARCH_FIND);
            break;
        case SEARCH_CMD_REPLACE:
            FindInPage(hwnd, SEARCH_REPLACE);
            break;
        case SEARCH_CMD_REPLACE_ALL:
            FindInPage(hwnd, SEARCH_REPLACE_ALL);
            break;
        case SEARCH_CMD_CANCEL:
            CloseDialog(hwnd);
            break;
        default:
            break;
        }
        return MRFROMLONG(0);
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
