// The system atom table and the clipboard. A private clipboard format's number is an atom;
// the atom's name is what travels with the data, so every running copy of the program that
// adds the same name finds the same data, whatever number its own table gave the name.
#pragma once

#include "platform/pmtypes.h"

// ---- Atoms ----
// Names are compared exactly (case counts), 1 to 255 bytes. Adding a name that is there
// already gives the same atom and counts one more use; deleting counts one down and
// removes the name with its last use. Atom numbers belong to this process; they start at
// 0x1000, above every predefined clipboard format.
constexpr ULONG MAXATOMNAME = 255;

HATOMTBL WinQuerySystemAtomTable();
// 0 when the name is empty or too long or the table is not the system table.
ATOM WinAddAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName);
// 0 when the use was removed; the atom itself when it was not in the table.
ATOM WinDeleteAtom(HATOMTBL hAtomTbl, ATOM atom);
ATOM WinFindAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName);
// Copies the name, truncated to cchBufferMax - 1 bytes and zero-terminated; answers the
// bytes copied without the zero (0 for an unknown atom).
ULONG WinQueryAtomName(HATOMTBL hAtomTbl, ATOM atom, PSZ pchBuffer, ULONG cchBufferMax);
ULONG WinQueryAtomLength(HATOMTBL hAtomTbl, ATOM atom);
ULONG WinQueryAtomUsage(HATOMTBL hAtomTbl, ATOM atom);

// ---- Clipboard ----
// Plain text: a zero-terminated byte string. Text other programs put on the clipboard is
// offered as this format, as its UTF-8 bytes.
constexpr ULONG CF_TEXT = 1;
// The data is a block from DosAllocSharedMem (the only kind of data supported).
constexpr ULONG CFI_POINTER = 0x0001;

// The clipboard is held open by this process between these two (opens may nest; the
// outermost close counts). Everything but WinQueryClipbrdFmtInfo needs it open.
BOOL WinOpenClipbrd(HAB hab);
BOOL WinCloseClipbrd(HAB hab);
// Removes every format, other programs' included.
BOOL WinEmptyClipbrd(HAB hab);
// Puts the block pData as format fmt and keeps every other format on the clipboard. pData
// must start a block from DosAllocSharedMem; exactly its size in bytes goes on the
// clipboard (for CF_TEXT: the bytes before its first zero). Once set, the block belongs to
// the clipboard, which frees it at once: do not touch it afterwards.
BOOL WinSetClipbrdData(HAB hab, PVOID pData, ULONG fmt, ULONG rgfFmtInfo);
// A copy of the data of format fmt, valid until WinCloseClipbrd; null when the format is
// not there. CF_TEXT data ends with a zero byte; a private format's data is exactly the
// bytes that were set, whose length PmQueryClipbrdDataSize gives.
PVOID WinQueryClipbrdData(HAB hab, ULONG fmt);
// The exact length in bytes of what WinQueryClipbrdData answers for fmt (CF_TEXT: with
// its zero byte); 0 when the format is not there. Read no byte beyond it.
ULONG PmQueryClipbrdDataSize(HAB hab, ULONG fmt);
// TRUE and CFI_POINTER in *prgfFmtInfo when the format is on the clipboard.
BOOL WinQueryClipbrdFmtInfo(HAB hab, ULONG fmt, ULONG* prgfFmtInfo);
// The format after fmt (start with 0); 0 after the last. Offers CF_TEXT when text is there,
// and the private formats whose names are in the atom table.
ULONG WinEnumClipbrdFmts(HAB hab, ULONG fmt);
