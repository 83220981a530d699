#include "outline/outline_clipboard.h"

#include "platform/pmclip.h"

BOOL ClipboardHasFormat(HWND window, ULONG format)
{
    HAB hab = WinQueryAnchorBlock(window);
    if (!WinOpenClipbrd(hab))
        return FALSE;
    BOOL found = FALSE;
    for (ULONG fmt = WinEnumClipbrdFmts(hab, 0); fmt; fmt = WinEnumClipbrdFmts(hab, fmt))
        if (fmt == format)
            found = TRUE;
    WinCloseClipbrd(hab);
    return found;
}

void OutlineCopy(BOOL)
{
    WinAlarm(HWND_DESKTOP, WA_NOTE);
}

void OutlinePaste(BOOL)
{
}
