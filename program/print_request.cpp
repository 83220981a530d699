/*
 * Passes print requests to one registered function; while none is set, a request only sounds an
 * alarm.
 */
#include "program/print_request.h"

namespace {

PrintRequestHandler g_handler = nullptr;

}  // namespace

void SetPrintRequestHandler(PrintRequestHandler handler)
{
    g_handler = handler;
}

void RequestPrint(HWND owner, NodeRecord* node, BOOL preview)
{
    if (g_handler)
        g_handler(owner, node, preview);
    else
        WinAlarm(HWND_DESKTOP, WA_NOTE);
}
