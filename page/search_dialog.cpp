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
    std::free(request);
}

namespace {

SearchRequest* requestOf(HWND dlg)
{
    return static_cast<SearchRequest*>(WinQueryWindowPtr(dlg, QWL_USER));
}

// The request's text and option from the dialog, then one search in the page.
void FindInPage(HWND dlg)
{
    SearchRequest* request = requestOf(dlg);
    if (!request)
        return;
    HWND field = WinWindowFromID(dlg, SEARCH_FIELD_ID);
    LONG length = WinQueryWindowTextLength(field);
    if (length < 0)
        length = 0;
    char* text = static_cast<char*>(std::realloc(request->findText, static_cast<size_t>(length) + 1));
    if (!text) {
        ShowError(dlg, "Not enough memory.");  // the last text stays
        return;
    }
    text[0] = 0;
    WinQueryWindowText(field, length + 1, text);
    request->findText = text;
    request->caseSensitive = LONGFROMMR(WinSendDlgItemMsg(dlg, SEARCH_CASE_ID, BM_QUERYCHECK, nullptr, nullptr)) ? 1 : 0;
    WinPostMsg(request->pageWindow, UM_FIND, MPFROMP(request), nullptr);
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
        WinSendDlgItemMsg(hwnd, SEARCH_CASE_ID, BM_SETCHECK,
                          MPFROMSHORT(request && request->caseSensitive ? 1 : 0), nullptr);
        WinSetFocus(HWND_DESKTOP, field);
        return MRFROMLONG(TRUE);
    }
    case WM_COMMAND:
        // Every other command, Escape's DID_CANCEL included, leaves the dialog open.
        switch (SHORT1FROMMP(mp1)) {
        case SEARCH_CMD_FIND:
            FindInPage(hwnd);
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
