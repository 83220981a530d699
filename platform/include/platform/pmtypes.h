// Basic types of the window system: integer widths, handles, message parameters and the
// small records that the application, the document file and the clipboard share.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using UCHAR = uint8_t;
using CHAR = char;
using SHORT = int16_t;
using USHORT = uint16_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = uint32_t;
using PSZ = char*;
using PCSZ = const char*;
using PVOID = void*;
using APIRET = ULONG;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are 32-bit numbers into tables with a generation count, never pointers.
using LHANDLE = uint32_t;
using HWND = LHANDLE;
using HAB = LHANDLE;
using HMQ = LHANDLE;
using HPS = LHANDLE;
using HPTR = LHANDLE;
using HMODULE = LHANDLE;
using HACCEL = LHANDLE;
using HATOMTBL = LHANDLE;
using ATOM = ULONG;
using HFILE = LHANDLE;
constexpr LHANDLE NULLHANDLE = 0;

// Message parameters and results are pointer-sized.
using MPARAM = void*;
using MRESULT = void*;
using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);

inline MPARAM MPVOID = nullptr;
inline MPARAM MPFROMP(const void* p) { return const_cast<void*>(p); }
inline MPARAM MPFROMHWND(HWND h) { return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(h)); }
inline MPARAM MPFROMLONG(ULONG l) { return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(l)); }
inline MPARAM MPFROMSHORT(USHORT s) { return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(s)); }
inline MPARAM MPFROM2SHORT(USHORT lo, USHORT hi)
{
    return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(static_cast<ULONG>(lo) | (static_cast<ULONG>(hi) << 16)));
}
inline PVOID PVOIDFROMMP(MPARAM mp) { return mp; }
inline HWND HWNDFROMMP(MPARAM mp) { return static_cast<HWND>(reinterpret_cast<uintptr_t>(mp)); }
inline ULONG LONGFROMMP(MPARAM mp) { return static_cast<ULONG>(reinterpret_cast<uintptr_t>(mp)); }
inline USHORT SHORT1FROMMP(MPARAM mp) { return static_cast<USHORT>(reinterpret_cast<uintptr_t>(mp) & 0xFFFF); }
inline USHORT SHORT2FROMMP(MPARAM mp) { return static_cast<USHORT>((reinterpret_cast<uintptr_t>(mp) >> 16) & 0xFFFF); }
inline MRESULT MRFROMLONG(ULONG l) { return reinterpret_cast<MRESULT>(static_cast<uintptr_t>(l)); }
inline MRESULT MRFROMP(const void* p) { return const_cast<void*>(p); }
inline MRESULT MRFROMSHORT(USHORT s) { return reinterpret_cast<MRESULT>(static_cast<uintptr_t>(s)); }
inline ULONG LONGFROMMR(MRESULT mr) { return static_cast<ULONG>(reinterpret_cast<uintptr_t>(mr)); }
inline USHORT SHORT1FROMMR(MRESULT mr) { return static_cast<USHORT>(reinterpret_cast<uintptr_t>(mr) & 0xFFFF); }
inline USHORT SHORT2FROMMR(MRESULT mr) { return static_cast<USHORT>((reinterpret_cast<uintptr_t>(mr) >> 16) & 0xFFFF); }
inline MRESULT MRFROM2SHORT(USHORT s1, USHORT s2)
{
    return reinterpret_cast<MRESULT>(static_cast<uintptr_t>(s1) | (static_cast<uintptr_t>(s2) << 16));
}
inline PVOID PVOIDFROMMR(MRESULT mr) { return mr; }

struct POINTL {
    LONG x;
    LONG y;
};

// Inclusive-exclusive rectangle: xLeft, yBottom inside; xRight, yTop outside.
struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};

// A window position. Its first 36 bytes (in this order, little-endian) are the placement
// block of the document file; the two handles are stored as 32-bit numbers there too.
struct SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
};
static_assert(sizeof(SWP) == 36, "SWP is the 36-byte placement block");

// Container date and time: also the node stamps' date and time words.
struct CDATE {
    UCHAR day;
    UCHAR month;
    USHORT year;
};
struct CTIME {
    UCHAR hours;
    UCHAR minutes;
    UCHAR seconds;
    UCHAR ucReserved;
};
static_assert(sizeof(CDATE) == 4 && sizeof(CTIME) == 4, "date and time words are 32 bits");

// Font attributes: the 56-byte font block of the document file and the clipboard.
constexpr int FACESIZE = 32;
struct FATTRS {
    USHORT usRecordLength;
    USHORT fsSelection;
    LONG lMatch;
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lMaxBaselineExt;
    LONG lAveCharWidth;
    USHORT fsType;
    USHORT fsFontUse;
};
static_assert(sizeof(FATTRS) == 56, "FATTRS is the 56-byte font block");
static_assert(offsetof(FATTRS, szFacename) == 8 && offsetof(FATTRS, idRegistry) == 40 &&
                  offsetof(FATTRS, lMaxBaselineExt) == 44 && offsetof(FATTRS, fsType) == 52,
              "FATTRS field offsets");
