// The standard file dialog and font dialog. Both are modal, run a nested loop and are
// answered by the test responder when one is set.
#pragma once

#include "platform/pmwin.h"

using PAPSZ = PSZ*;
using FIXED = LONG;  // 16.16 fixed point
inline FIXED MAKEFIXED(SHORT whole, USHORT fraction)
{
    return static_cast<FIXED>((static_cast<ULONG>(static_cast<USHORT>(whole)) << 16) | fraction);
}
inline SHORT FIXEDINT(FIXED f)
{
    return static_cast<SHORT>(static_cast<ULONG>(f) >> 16);
}

// ---- File dialog ----
constexpr ULONG FDS_CENTER = 0x0001;       // centred on the owner
constexpr ULONG FDS_OPEN_DIALOG = 0x0100;  // the open kind; a name that does not exist is accepted

// Returned in lSRC when the dialog did not run or its answer did not fit.
constexpr LONG FDS_SUCCESSFUL = 0;
constexpr LONG FDS_ERR_INVALID_RECORD = 1;
constexpr LONG FDS_ERR_PATH_TOO_LONG = 2;

// Any path the system allows, with its terminating zero.
constexpr size_t CCHMAXPATH = 4097;

struct FILEDLG {
    ULONG cbSize;  // sizeof(FILEDLG)
    ULONG fl;      // FDS_*
    ULONG ulUser;
    LONG lReturn;  // DID_OK or DID_CANCEL
    LONG lSRC;     // FDS_SUCCESSFUL or FDS_ERR_*
    PSZ pszTitle;
    PSZ pszOKButton;
    PFNWP pfnDlgProc;  // must be null: no custom procedure
    PSZ pszIType;
    // The kinds of files offered, each "Description (*.EXT ...)", ending with a null; all
    // files are always offered after them. The one that holds the initial pattern is shown
    // first ("*.*" and "*" show all files).
    PAPSZ papszITypeList;
    PSZ pszIDrive;
    PAPSZ papszIDriveList;
    HMODULE hMod;
    // In: a file name, a pattern such as "*.TSY" (which filters the list, ignoring case, and
    // leaves the name field empty), or either after a directory (without one, the dialog
    // starts in the user's home). Out: the chosen full path.
    CHAR szFullFile[CCHMAXPATH];
    PAPSZ papszFQFilename;
    ULONG ulFQFCount;
    USHORT usDlgId;
    SHORT x;
    SHORT y;
    SHORT sEAType;
};

// Answers TRUE (a non-null handle) when the dialog ran, with lReturn DID_OK or DID_CANCEL
// and, on DID_OK, szFullFile the chosen path. NULLHANDLE for a missing or short record.
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, FILEDLG* pfild);

// ---- Font dialog ----
constexpr ULONG FNTS_CENTER = 0x0001;
constexpr ULONG FNTS_INITFROMFATTRS = 0x0002;  // start from fAttrs rather than the family name
constexpr ULONG FNTS_BITMAPONLY = 0x0004;      // this machine has no bitmap fonts: every font is offered

struct FONTDLG {
    ULONG cbSize;  // sizeof(FONTDLG)
    HPS hpsScreen;
    HPS hpsPrinter;
    PSZ pszTitle;
    PSZ pszPreview;
    PSZ pszPtSizeList;
    PFNWP pfnDlgProc;     // must be null: no custom procedure
    PSZ pszFamilyname;    // in and out: the family name, in a buffer of usFamilyBufLen bytes
    FIXED fxPointSize;    // in and out
    ULONG fl;             // FNTS_*
    ULONG flFlags;
    ULONG flType;
    ULONG flTypeMask;
    ULONG flStyle;
    ULONG flStyleMask;
    LONG clrFore;
    LONG clrBack;
    ULONG ulUser;
    LONG lReturn;  // DID_OK or DID_CANCEL
    LONG lSRC;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lExternalLeading;
    HMODULE hMod;
    FATTRS fAttrs;            // in with FNTS_INITFROMFATTRS; out: the chosen font
    SHORT sNominalPointSize;  // in and out, tenths of a point
    USHORT usWeight;          // out: weight class 1 to 9, 5 normal, 7 bold
    USHORT usWidth;           // out: width class 1 to 9, 5 normal
    SHORT x;
    SHORT y;
    USHORT usDlgId;
    USHORT usFamilyBufLen;
    USHORT usReserved;
};

// Answers TRUE (a non-null handle) when the dialog ran, with lReturn DID_OK or DID_CANCEL;
// on DID_OK the record describes the chosen font. A face name this machine does not have is
// shown as the nearest font and kept in the record while the user keeps that font.
// NULLHANDLE for a missing or short record.
HWND WinFontDlg(HWND hwndParent, HWND hwndOwner, FONTDLG* pfntdlg);
