/*
 * Lends the shared FONTDLG in mainWindow a screen presentation space for one modal run, then
 * restores its flags and clears the handle before reading the result.
 */
#include "outline/font_choice.h"

#include "platform/pmfont.h"
#include "platform/pmstddlg.h"
#include "program/program_windows.h"
#include "storage/node.h"

BOOL AskFont(HWND owner, const FATTRS& current, SHORT currentPoints, FATTRS* chosen, SHORT* points)
{
    FONTDLG* fd = mainWindow.fontDialog;
    if (!fd) {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
        return FALSE;
    }
    HPS hps = WinGetScreenPS(HWND_DESKTOP);
    fd->hpsScreen = hps;
    PrepareFontDialog(fd, current, currentPoints);
    // Saved after PrepareFontDialog, so restoring undoes only the FNTS_INITFROMFATTRS choice and
    // the dialog's own changes.
    const ULONG savedFlags = fd->fl;
    if (current.szFacename[0])
        fd->fl |= FNTS_INITFROMFATTRS;
    else
        fd->fl &= ~FNTS_INITFROMFATTRS;
    HWND ran = WinFontDlg(HWND_DESKTOP, owner, fd);
    fd->fl = savedFlags;
    WinReleasePS(hps);
    fd->hpsScreen = NULLHANDLE;
    // Cancel or failure leaves both outputs unwritten; on OK, 125 tenths of a point truncates to
    // 12.
    if (!ran || fd->lReturn != static_cast<LONG>(DID_OK))
        return FALSE;
    *chosen = fd->fAttrs;
    *points = static_cast<SHORT>(fd->sNominalPointSize / 10);
    return TRUE;
}
