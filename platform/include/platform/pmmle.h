// The multi-line entry field (WC_MLE): a text editor window driven by MLM_* messages.
//
// Its text is bytes. Lengths and insertion points (IPT) count bytes of the text in the
// present import/export format: with MLFIE_NOTRANS a line break is one LF byte, with
// MLFIE_CFTEXT (and MLFIE_WINFMT, the same here: the field never wraps) it is CR LF.
// A loaded text is shown as UTF-8 when it is valid UTF-8, else as code page 437; it is
// exported in that decoding as long as every character fits, and exactly as loaded while
// it is not edited. Control bytes other than tab and LF show as visible characters and
// come back as the same bytes.
#pragma once

#include "platform/pmwin.h"

using IPT = LONG;
using PIPT = IPT*;

// ---- Styles (no border and no word wrap unless asked) ----
constexpr ULONG MLS_BORDER = 0x0002;
constexpr ULONG MLS_VSCROLL = 0x0004;
constexpr ULONG MLS_HSCROLL = 0x0008;

// ---- Messages ----
// Sets the most bytes (MLFIE_NOTRANS) the text may hold; -1 lifts the limit (the default).
constexpr ULONG MLM_SETTEXTLIMIT = 0x01B0;     // mp1 LONG limit → TRUE
constexpr ULONG MLM_QUERYTEXTLIMIT = 0x01B1;   // → LONG limit, -1 for none
constexpr ULONG MLM_SETCHANGED = 0x01B2;       // mp1 BOOL → the previous state
constexpr ULONG MLM_QUERYCHANGED = 0x01B3;     // → BOOL; typing and other edits set it
constexpr ULONG MLM_SETSEL = 0x01B4;           // mp1 IPT anchor, mp2 IPT cursor → TRUE
constexpr ULONG MLM_QUERYSEL = 0x01B5;         // mp1 MLFQS_* → IPT
constexpr ULONG MLM_QUERYTEXTLENGTH = 0x01B6;  // → LONG bytes of the whole text in the present format
// mp1 IPT start, mp2 LONG length (-1: to the end) → LONG bytes of that stretch in the present format.
constexpr ULONG MLM_QUERYFORMATTEXTLENGTH = 0x01B7;
constexpr ULONG MLM_FORMAT = 0x01B8;           // mp1 MLFIE_* → TRUE, FALSE for an unknown format
// mp1 the transfer buffer, mp2 ULONG its size → TRUE. The field keeps only the pointer.
constexpr ULONG MLM_SETIMPORTEXPORT = 0x01B9;
// mp1 PIPT where to insert (-1: at the cursor; advanced past what was taken), mp2 ULONG bytes
// in the buffer → ULONG bytes taken. A piece may end inside a CR LF pair or a UTF-8 sequence.
constexpr ULONG MLM_IMPORT = 0x01BA;
// mp1 PIPT where to start (advanced), mp2 PULONG bytes wanted (set to the bytes copied)
// → ULONG bytes copied into the buffer; 0 at or past the end.
constexpr ULONG MLM_EXPORT = 0x01BB;
constexpr ULONG MLM_SEARCH = 0x01BC;           // mp1 ULONG MLFSEARCH_*, mp2 MLE_SEARCHDATA* → BOOL found
constexpr ULONG MLM_CUT = 0x01BD;              // → TRUE when a selection went to the clipboard
constexpr ULONG MLM_COPY = 0x01BE;             // → TRUE when a selection went to the clipboard
constexpr ULONG MLM_PASTE = 0x01BF;            // → TRUE when clipboard text was inserted
constexpr ULONG MLM_CLEAR = 0x01C0;            // deletes the selection → TRUE when there was one
// mp1 FATTRS* → TRUE. The height comes from lMaxBaselineExt; an all-zero record is the default font.
constexpr ULONG MLM_SETFONT = 0x01C1;
// The field keeps a history of its edits. Typing (and deleting with keys), each Cut, Paste
// and Clear, and each import (one run of MLM_IMPORT) are one step each. A load is an import
// too: MLM_SETUNDO FALSE before it and TRUE after make it the text the history starts from.
constexpr ULONG MLM_QUERYUNDO = 0x01C2;  // → the MLUNDO_* kind of the edit Undo would take back, 0: none
constexpr ULONG MLM_QUERYREDO = 0x01C3;  // → the MLUNDO_* kind of the edit Redo would make again, 0: none
constexpr ULONG MLM_UNDO = 0x01C4;       // → TRUE when an edit was taken back
constexpr ULONG MLM_REDO = 0x01C5;       // → TRUE when an edit was made again
// mp1 BOOL → TRUE. FALSE: no history is kept (the one there was is forgotten); TRUE: a
// history starts from the text as it stands. On when the field is made.
constexpr ULONG MLM_SETUNDO = 0x01C6;
// Replaces places of the text as typing would, all of them one step of the history
// (MLUNDO_REPLACE): mp1 MLE_REPLACE* (in order, not overlapping, insertion points in the
// present format), mp2 ULONG count → ULONG places replaced. Under a text limit a place that
// would break it stays as it is. The cursor ends after the last place replaced.
constexpr ULONG MLM_REPLACE = 0x01D0;
// mp1 PPOINTL in the field's window (lower-left origin) → IPT of the character place
// nearest it, in the present format: where something let go there goes.
// A drag that carries files is not the field's to take as text: the field's parent window
// hears DM_DRAGOVER and DM_DROP for it, and asks this where it was let go.
constexpr ULONG MLM_CHARFROMPOINT = 0x01D1;
// mp1 PPOINTL as above → TRUE: a bar at the character place nearest it shows where a drop
// would go, until the next MLM_SETDROPMARK; mp1 none takes the bar away.
constexpr ULONG MLM_SETDROPMARK = 0x01D2;

// ---- MLM_QUERYUNDO, MLM_QUERYREDO ----
constexpr ULONG MLUNDO_TYPING = 1;
constexpr ULONG MLUNDO_CUT = 2;
constexpr ULONG MLUNDO_PASTE = 3;
constexpr ULONG MLUNDO_CLEAR = 4;
constexpr ULONG MLUNDO_IMPORT = 5;
constexpr ULONG MLUNDO_REPLACE = 6;

// ---- Import and export formats ----
constexpr ULONG MLFIE_CFTEXT = 0;   // line break CR LF (the default)
constexpr ULONG MLFIE_NOTRANS = 1;  // line break LF
constexpr ULONG MLFIE_WINFMT = 2;   // as MLFIE_CFTEXT

// ---- MLM_QUERYSEL ----
constexpr ULONG MLFQS_MINSEL = 0;
constexpr ULONG MLFQS_MAXSEL = 1;
constexpr ULONG MLFQS_ANCHORSEL = 2;
constexpr ULONG MLFQS_CURSORSEL = 3;

// ---- MLM_SEARCH ----
constexpr ULONG MLFSEARCH_CASESENSITIVE = 0x0001;
constexpr ULONG MLFSEARCH_SELECTMATCH = 0x0002;

// The search runs forward from iptStart (-1: the cursor) to iptStop (-1: the end) and never
// wraps; matches do not cross line breaks. On a match iptStart is set to where it begins and
// cchFound to its length in bytes; cchFound is 0 when nothing was found. cb is not checked
// (callers give sizeof or the 28 bytes of the 32-bit record).
struct MLE_SEARCHDATA {
    ULONG cb;
    PCSZ pchFind;     // cchFind bytes, shown as the field shows bytes
    PCSZ pchReplace;  // not used
    LONG cchFind;
    LONG cchReplace;
    IPT iptStart;
    IPT iptStop;
    LONG cchFound;
};
using PMLE_SEARCHDATA = MLE_SEARCHDATA*;

struct MLE_REPLACE {
    IPT iptStart;
    IPT iptEnd;
    PCSZ pchText;  // cchText bytes of UTF-8
    LONG cchText;
};

namespace pm {
// Registers WC_MLE with the window system (called once, with the other built-in classes).
void registerMleClass();
}  // namespace pm
