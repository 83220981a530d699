// The container control (WC_CONTAINER): records, the tree, the detail view's columns,
// settings, selection, editing in place, sorting, and the notifications to the owner.
// Records are the application's structs that begin with a RECORDCORE; the container
// allocates, holds and frees them.
#pragma once

#include <vector>

#include "platform/pmwin.h"

// ---- Records ----
struct RECORDCORE {
    ULONG cb;                     // sizeof(RECORDCORE), set by the container
    ULONG flRecordAttr;           // CRA_* attributes
    RECORDCORE* preccNextRecord;  // links the records of one CM_ALLOCRECORD
    HPTR hptrIcon;                // icon from WinLoadPointer, 0 for none
    PSZ pszTree;                  // the name shown in the tree view
};
using PRECORDCORE = RECORDCORE*;

constexpr ULONG CRA_SELECTED = 0x0001;
constexpr ULONG CRA_CURSORED = 0x0002;
constexpr ULONG CRA_EXPANDED = 0x0004;
constexpr ULONG CRA_COLLAPSED = 0x0008;
constexpr ULONG CRA_DROPONABLE = 0x0010;
// How the detail view draws a record, set by the owner in flRecordAttr (then
// CM_INVALIDATERECORD): ATTENTION in bold with an information mark before the first cell,
// WARNING in bold, in the theme's warning colour, with a warning mark. A record's own icon
// takes the mark's place.
constexpr ULONG CRA_ATTENTION = 0x0100;
constexpr ULONG CRA_WARNING = 0x0200;

// Positions and directions (CM_INSERTRECORD's order, CM_QUERYRECORD, CM_QUERYDETAILFIELDINFO,
// CM_QUERYRECORDEMPHASIS). Where a record pointer is expected, CMA_FIRST and CMA_END are
// passed as pointer values: reinterpret_cast<PRECORDCORE>(CMA_END).
constexpr USHORT CMA_FIRST = 1;
constexpr USHORT CMA_LAST = 2;
constexpr USHORT CMA_END = 3;
constexpr USHORT CMA_PREV = 4;
constexpr USHORT CMA_NEXT = 5;
constexpr USHORT CMA_PARENT = 6;
constexpr USHORT CMA_FIRSTCHILD = 7;
constexpr USHORT CMA_LASTCHILD = 8;
// Orders for CM_QUERYRECORD (high word of the second parameter).
constexpr USHORT CMA_ITEMORDER = 1;
constexpr USHORT CMA_ZORDER = 2;
// Z-order of RECORDINSERT.
constexpr ULONG CMA_TOP = 1;
constexpr ULONG CMA_BOTTOM = 2;
// CM_REMOVERECORD flags.
constexpr USHORT CMA_FREE = 0x0001;
constexpr USHORT CMA_INVALIDATE = 0x0002;
// CM_SETCNRINFO: which members of CNRINFO to apply.
constexpr ULONG CMA_CNRTITLE = 0x0001;
constexpr ULONG CMA_FLWINDOWATTR = 0x0004;
constexpr ULONG CMA_PFIELDINFOLAST = 0x0010;
constexpr ULONG CMA_XVERTSPLITBAR = 0x0100;

struct RECORDINSERT {
    ULONG cb;
    PRECORDCORE pRecordOrder;   // CMA_FIRST, CMA_END, or the sibling to insert after
    PRECORDCORE pRecordParent;  // none: the top level
    ULONG fInvalidateRecord;
    ULONG zOrder;               // CMA_TOP or CMA_BOTTOM
    ULONG cRecordsInsert;       // records chained by preccNextRecord
};

// ---- Detail view columns ----
struct FIELDINFO {
    ULONG cb;
    ULONG flData;            // CFA_* data type, alignment, separators, CFA_FIREADONLY
    ULONG flTitle;           // CFA_* alignment, CFA_FITITLEREADONLY
    PVOID pTitleData;        // the title, a zero-terminated string ("\n" breaks lines)
    ULONG offStruct;         // offset of the shown field from the start of the record
    PVOID pUserData;
    FIELDINFO* pNextFieldInfo;
    ULONG cxWidth;           // 0: sized to the contents
};
using PFIELDINFO = FIELDINFO*;

struct FIELDINFOINSERT {
    ULONG cb;
    PFIELDINFO pFieldInfoOrder;  // CMA_FIRST, CMA_END, or the column to insert after
    ULONG fInvalidateFieldInfo;
    ULONG cFieldInfoInsert;      // columns chained by pNextFieldInfo
};

// Column attributes (flData, flTitle).
constexpr ULONG CFA_LEFT = 0x0001;
constexpr ULONG CFA_RIGHT = 0x0002;
constexpr ULONG CFA_CENTER = 0x0004;
constexpr ULONG CFA_TOP = 0x0008;
constexpr ULONG CFA_VCENTER = 0x0010;
constexpr ULONG CFA_BOTTOM = 0x0020;
constexpr ULONG CFA_SEPARATOR = 0x0200;       // vertical line at the column's right edge
constexpr ULONG CFA_HORZSEPARATOR = 0x0400;   // line under the title
constexpr ULONG CFA_STRING = 0x0800;          // the field is a char* to a zero-terminated string
constexpr ULONG CFA_DATE = 0x2000;            // the field is a CDATE
constexpr ULONG CFA_FIREADONLY = 0x00010000;
constexpr ULONG CFA_FITITLEREADONLY = 0x00020000;
constexpr ULONG CFA_BOLD = 0x00040000;            // the column's cells are drawn in bold
static_assert((CFA_STRING | CFA_HORZSEPARATOR | CFA_SEPARATOR | CFA_TOP) == 0x0E08, "string column flags");
static_assert((CFA_DATE | CFA_HORZSEPARATOR | CFA_TOP) == 0x2408, "date column flags");

// Pane ids of the split detail view.
constexpr USHORT CID_LEFTDVWND = 0x7FF7;
constexpr USHORT CID_RIGHTDVWND = 0x7FF8;

// ---- Settings ----
struct CNRINFO {
    ULONG cb;
    PFIELDINFO pFieldInfoLast;  // last column of the left pane; none: no split
    PSZ pszCnrTitle;
    ULONG flWindowAttr;         // CV_* and CA_*
    ULONG cRecords;             // records in the container (read only)
    ULONG cFields;              // columns (read only)
    LONG xVertSplitbar;         // split bar position in pels from the left edge
};
using PCNRINFO = CNRINFO*;

constexpr ULONG CV_TEXT = 0x0001;
constexpr ULONG CV_ICON = 0x0004;
constexpr ULONG CV_DETAIL = 0x0008;
constexpr ULONG CV_TREE = 0x0040;
constexpr ULONG CA_CONTAINERTITLE = 0x0100;
constexpr ULONG CA_DETAILSVIEWTITLES = 0x0200;
constexpr ULONG CA_TREELINE = 0x0400;

// Container styles (low bits of the window style).
constexpr ULONG CCS_EXTENDSEL = 0x0001;
constexpr ULONG CCS_SINGLESEL = 0x0004;
constexpr ULONG CCS_AUTOPOSITION = 0x0008;

// ---- Editing in place ----
struct CNREDITDATA {
    ULONG cb;
    HWND hwndCnr;
    PRECORDCORE pRecord;   // none: a column title
    PFIELDINFO pFieldInfo; // none: the record's name (pszTree)
    PSZ* ppszText;         // the string being edited; the container fills it in
    ULONG cbText;          // CN_REALLOCPSZ: the new length including the zero byte
    ULONG id;              // the pane: CID_LEFTDVWND, CID_RIGHTDVWND, or the container's id
};
using PCNREDITDATA = CNREDITDATA*;

// ---- Notifications (WM_CONTROL, MPFROM2SHORT(id, code)) ----
constexpr USHORT CN_ENTER = 1;         // mp2: NOTIFYRECORDENTER*
constexpr USHORT CN_EMPHASIS = 2;      // mp2: NOTIFYRECORDEMPHASIS*
constexpr USHORT CN_CONTEXTMENU = 3;   // mp2: the record under the pointer or cursor, or none
constexpr USHORT CN_HELP = 4;          // mp2: the cursored record, or none
constexpr USHORT CN_BEGINEDIT = 5;     // mp2: CNREDITDATA*
constexpr USHORT CN_ENDEDIT = 6;       // mp2: CNREDITDATA*
constexpr USHORT CN_REALLOCPSZ = 7;    // mp2: CNREDITDATA*; TRUE: the container copies the text in
constexpr USHORT CN_EXPANDTREE = 8;    // mp2: the record
constexpr USHORT CN_COLLAPSETREE = 9;  // mp2: the record
// Tab or Shift+Tab committed an edit and opened the next or previous cell (after its
// CN_BEGINEDIT); the keyboard, not the mouse, chose that cell.
constexpr USHORT CN_EDITMOVED = 32;    // mp2: CNREDITDATA* of the edit now open
// A plain Space on the cursored record (mp2, or none); an owner that answers TRUE has used
// it, else the container selects as it does by itself.
constexpr USHORT CN_SPACE = 10;

// Drag and drop. A press on a record and a move beyond the system's drag distance sends
// CN_INITDRAG; the owner that lets the record be dragged starts the drag itself with
// DrgDragBlocks (the container as its source) and is back when it ends. A drag over the
// container sends CN_DRAGOVER as the pointer moves, answered as DM_DRAGOVER is:
// MRFROM2SHORT(DOR_*, DO_*), and the container shows where a drop would go while the answer
// is DOR_DROP; CN_DRAGLEAVE when the pointer leaves or the drag is given up; CN_DROP when it
// is let go where the owner would take it, answered with the operation done (DO_NONE: none).
constexpr USHORT CN_INITDRAG = 11;   // mp2: CNRDRAGINIT*
constexpr USHORT CN_DRAGOVER = 12;   // mp2: CNRDRAGINFO*
constexpr USHORT CN_DRAGLEAVE = 13;  // mp2: CNRDRAGINFO* (pDragInfo and pRecord none)
constexpr USHORT CN_DROP = 14;       // mp2: CNRDRAGINFO*

struct DRAGINFO;

struct CNRDRAGINIT {
    HWND hwndCnr;
    PRECORDCORE pRecord;  // the record pressed
    POINTL pt;            // where it was pressed, in the container's lower-left coordinates
};
// Where a drop would go, beside pRecord. The tree view reports all three (a row's upper
// and lower edges are before and after it; the lower edge of an open record with children
// is before its first child); the detail view only before and after. Below the last row is
// after the last record of the top level; an empty container reports no record, CDP_ON.
constexpr USHORT CDP_ON = 0;
constexpr USHORT CDP_BEFORE = 1;
constexpr USHORT CDP_AFTER = 2;
struct CNRDRAGINFO {
    DRAGINFO* pDragInfo;  // the point is in the container's lower-left coordinates
    PRECORDCORE pRecord;
    USHORT place;         // CDP_*
};

struct NOTIFYRECORDENTER {
    HWND hwndCnr;
    ULONG fKey;            // TRUE: Enter key; FALSE: double click
    PRECORDCORE pRecord;   // none when no record was entered
};
struct NOTIFYRECORDEMPHASIS {
    HWND hwndCnr;
    PRECORDCORE pRecord;
    ULONG fEmphasisMask;   // the attributes that changed
};

// CM_SORTRECORD's comparison: less than, equal to or greater than zero.
using PFNCNRSORT = SHORT (*)(PRECORDCORE p1, PRECORDCORE p2, PVOID pStorage);

// ---- Messages ----
// CM_ALLOCRECORD           (ULONG extra bytes, USHORT count)       -> first record, chained
// CM_INSERTRECORD          (PRECORDCORE first, RECORDINSERT*)      -> records in the container, 0 on error
// CM_REMOVERECORD          (PRECORDCORE* array, (count, CMA_FREE|CMA_INVALIDATE)) -> records left, -1 on error;
//                          a record goes with its subtree; count 0 removes all
// CM_QUERYRECORD           (PRECORDCORE, (CMA_*, CMA_ITEMORDER))   -> record or none
// CM_EXPANDTREE / CM_COLLAPSETREE (PRECORDCORE)                    -> TRUE/FALSE
// CM_QUERYCNRINFO          (CNRINFO*, bytes)                       -> bytes copied
// CM_SETCNRINFO            (CNRINFO*, CMA_* flags)                 -> TRUE/FALSE
// CM_ALLOCDETAILFIELDINFO  (USHORT count)                          -> first FIELDINFO, chained
// CM_INSERTDETAILFIELDINFO (PFIELDINFO first, FIELDINFOINSERT*)    -> columns, 0 on error
// CM_QUERYDETAILFIELDINFO  (PFIELDINFO base, CMA_FIRST/LAST/NEXT/PREV) -> FIELDINFO or none
// CM_INVALIDATEDETAILFIELDINFO ()                                  -> TRUE (redraws titles and cells)
// CM_QUERYRECORDEMPHASIS   (PRECORDCORE after, or CMA_FIRST; USHORT CRA_*) -> record or none
// CM_SETRECORDEMPHASIS     (PRECORDCORE, (BOOL on, USHORT CRA_*))  -> TRUE/FALSE
// CM_OPENEDIT              (CNREDITDATA*)                          -> TRUE/FALSE
// CM_CLOSEEDIT             ()                                      -> TRUE if an edit was committed
// CM_SORTRECORD            (PFNCNRSORT, PVOID storage)             -> TRUE/FALSE
constexpr ULONG CM_ALLOCRECORD = 0x0340;
constexpr ULONG CM_INSERTRECORD = 0x0341;
constexpr ULONG CM_REMOVERECORD = 0x0342;
constexpr ULONG CM_QUERYRECORD = 0x0343;
constexpr ULONG CM_EXPANDTREE = 0x0344;
constexpr ULONG CM_COLLAPSETREE = 0x0345;
constexpr ULONG CM_QUERYCNRINFO = 0x0346;
constexpr ULONG CM_SETCNRINFO = 0x0347;
constexpr ULONG CM_ALLOCDETAILFIELDINFO = 0x0348;
constexpr ULONG CM_INSERTDETAILFIELDINFO = 0x0349;
constexpr ULONG CM_QUERYDETAILFIELDINFO = 0x034A;
constexpr ULONG CM_INVALIDATEDETAILFIELDINFO = 0x034B;
constexpr ULONG CM_QUERYRECORDEMPHASIS = 0x034C;
constexpr ULONG CM_SETRECORDEMPHASIS = 0x034D;
constexpr ULONG CM_OPENEDIT = 0x034E;
constexpr ULONG CM_CLOSEEDIT = 0x034F;
constexpr ULONG CM_SORTRECORD = 0x0350;
// CM_FREERECORD            (PRECORDCORE* array, USHORT count)     -> TRUE; frees records never inserted
// CM_QUERYRECORDINFO       (PRECORDCORE* array, USHORT count)     -> TRUE when every record is in the container
constexpr ULONG CM_FREERECORD = 0x0351;
constexpr ULONG CM_QUERYRECORDINFO = 0x0352;
// CM_INVALIDATERECORD      (PRECORDCORE* array, USHORT count)     -> TRUE; redraws those records' cells,
//                          whose fields the owner changed, and widens their columns as they need
constexpr ULONG CM_INVALIDATERECORD = 0x0353;
// CM_QUERYRECORDTREE       (CNRTREEENTRY* array, ULONG capacity)  -> records in the container;
//                          fills up to capacity entries with the whole tree in pre-order, each
//                          record before its children: one call instead of two queries a record
constexpr ULONG CM_QUERYRECORDTREE = 0x0354;
// CM_QUERYEDITTEXT         (CNREDITDATA* where, PCH buffer)        -> TRUE while an edit is open;
//                          where gets the record, column and text slot being edited, and its
//                          cbText (in: the buffer's size) the size of what is typed so far as a
//                          commit would store it, zero byte included; a buffer that size or
//                          larger gets those bytes. Nothing is committed or changed.
constexpr ULONG CM_QUERYEDITTEXT = 0x0355;
struct CNRTREEENTRY {
    PRECORDCORE record;
    LONG depth;         // 0 at the top level
    BOOL hasChildren;
};

// Record pointer values for the orders.
inline PRECORDCORE RECORD_FIRST() { return reinterpret_cast<PRECORDCORE>(static_cast<uintptr_t>(CMA_FIRST)); }
inline PRECORDCORE RECORD_END() { return reinterpret_cast<PRECORDCORE>(static_cast<uintptr_t>(CMA_END)); }
inline PFIELDINFO FIELD_FIRST() { return reinterpret_cast<PFIELDINFO>(static_cast<uintptr_t>(CMA_FIRST)); }
inline PFIELDINFO FIELD_END() { return reinterpret_cast<PFIELDINFO>(static_cast<uintptr_t>(CMA_END)); }

// For readers that must see an edit in place without committing it (a snapshot of the
// document): while this lives, the string being edited holds what is typed so far, as a
// commit would store it; the string as it was comes back when it goes. Nothing is sent to
// the owner or redrawn, so nothing may run in between that shows or frees the record.
class CnrTypedText {
public:
    explicit CnrTypedText(HWND container);
    ~CnrTypedText();
    CnrTypedText(const CnrTypedText&) = delete;
    CnrTypedText& operator=(const CnrTypedText&) = delete;

private:
    PSZ* slot_ = nullptr;
    PSZ saved_ = nullptr;
    std::vector<char> typed_;
};

namespace pm {
// Registers WC_CONTAINER with the window system; called once by WinInitialize.
void registerContainerClass();
}  // namespace pm
