// Direct manipulation: a window starts a drag of the blocks it carries (each under a
// clipboard format) with plain text beside them for other programs; the window under the
// pointer hears DM_DRAGOVER as the pointer moves and answers whether and how it would take
// what is dragged, DM_DRAGLEAVE when the pointer leaves it, and DM_DROP when it is let go
// there. A drag between two running copies carries the same blocks as their clipboards do.
#pragma once

#include "platform/pmtypes.h"
#include "platform/pmwin.h"

// mp1 = PDRAGINFO. DM_DRAGOVER answers MRFROM2SHORT(DOR_*, DO_*); DM_DROP answers the
// operation it did (DO_COPY, DO_MOVE, or DO_NONE when it took nothing).
constexpr ULONG DM_DRAGOVER = 0x032E;
constexpr ULONG DM_DRAGLEAVE = 0x032F;
constexpr ULONG DM_DROP = 0x0330;

// Operations: what a drag may do and what a drop did.
constexpr USHORT DO_NONE = 0x0000;
constexpr USHORT DO_COPY = 0x0010;
constexpr USHORT DO_MOVE = 0x0020;

// Answers to DM_DRAGOVER: take it here, not here (the pointer may move on to a place that
// would), never anywhere in this window. A window that never takes a drag leaves it to the
// window it lies in (the default procedure answers DOR_NEVERDROP), so a drag that a view
// does not take may still be taken by the main window around it.
constexpr USHORT DOR_NODROP = 0;
constexpr USHORT DOR_DROP = 1;
constexpr USHORT DOR_NEVERDROP = 2;

struct DRAGINFO {
    POINTL pt;           // the pointer, in the receiving window's coordinates (lower-left origin)
    USHORT operation;    // what the user asks for: DO_MOVE, or DO_COPY with Ctrl held
    USHORT allowed;      // what the source allows (DO_COPY, DO_MOVE or both)
    HWND source;         // the window that started the drag in this program; none from another
    const void* impl;    // the platform's own
};
using PDRAGINFO = DRAGINFO*;

// One block a drag carries.
struct DRAGBLOCK {
    ULONG format;  // a clipboard format (a registered atom)
    const void* data;
    ULONG size;
};

// Starts a drag from source carrying count blocks and, when text is given, that text;
// returns once it ends with the operation the drop did (DO_NONE: nowhere, refused, or
// Escape). allowed is DO_COPY, DO_MOVE or both.
USHORT DrgDragBlocks(HWND source, const DRAGBLOCK* blocks, ULONG count, const char* text, USHORT allowed);

// What a drag carries, asked during DM_DRAGOVER or DM_DROP: whether it has format, and
// its bytes (the size when buffer is none; at most size bytes are copied).
BOOL DrgHasFormat(PDRAGINFO info, ULONG format);
ULONG DrgQueryFormatData(PDRAGINFO info, ULONG format, void* buffer, ULONG size);
// The text it carries as the program's text bytes; the length when buffer is none.
ULONG DrgQueryText(PDRAGINFO info, char* buffer, ULONG size);

// The files a drag from a file manager carries (its URI list): how many, or 0 when it
// carries none or anything but local files (a remote or other URI refuses the whole drag,
// so that a half of it is never taken for the whole). A drop of files is taken as a copy:
// the program reads them and never asks the source to remove them.
ULONG DrgQueryFileCount(PDRAGINFO info);
// The index-th file's path, percent-decoded to the bytes the file functions take: answers
// its length (0 past the last file) and copies it with an ending zero only when size is
// more than that length (buffer none: only the length).
ULONG DrgQueryFileName(PDRAGINFO info, ULONG index, char* buffer, ULONG size);
