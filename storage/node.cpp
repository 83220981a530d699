/*
 * Keeps each node as a container record that starts with the container's own part and points to a
 * name, an information block and content held separately. CreateNode makes the record, FillNode
 * can then load stored fields into it, and InsertNode gives it a place; the tree queries ask the
 * container, which holds the order. Owned pieces go back through FreeNodeBytes, since they may lie
 * in a document block. The code shares the icon table, the document's container and name counter,
 * and the main window's client, which lends its font and size.
 */
#include "storage/node.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pmdos.h"
#include "platform/pmfont.h"
#include "platform/pmstddlg.h"
#include "program/program_windows.h"
#include "storage/document_state.h"
#include "storage/node_bytes.h"

namespace {

constexpr ULONG kIconIds[] = {256, 260, 261, 262, 263, 264, 265, 266};
HPTR g_icons[8] = {};

}  // namespace

void LoadNodeIcons()
{
    // Slots already loaded are skipped, so a repeated call loads only what is still lacking. Nodes
    // made before the first call get an empty icon handle.
    for (size_t i = 0; i < 8; ++i)
        if (!g_icons[i])
            g_icons[i] = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, kIconIds[i]);
}

HPTR IconForKind(ULONG kind)
{
    // Slot 0 is the general icon, so the kinds start at slot 1: KIND_BOOK (260) takes slot 1,
    // KIND_LIST (266) slot 7, and KIND_ROOT (258) falls back to slot 0.
    if (kind >= KIND_BOOK && kind <= KIND_LIST)
        return g_icons[kind - KIND_BOOK + 1];
    return g_icons[0];
}

void StampNow(CDATE* date, CTIME* time)
{
    DATETIME now{};
    DosGetDateTime(&now);
    if (date) {
        date->day = now.day;
        date->month = now.month;
        date->year = now.year;
    }
    if (time) {
        time->hours = now.hours;
        time->minutes = now.minutes;
        time->seconds = now.seconds;
    }
}

SHORT CaptureFont(HWND window, FATTRS* font)
{
    FONTMETRICS fm{};
    HPS hps = WinGetPS(window);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    FATTRS f{};
    f.usRecordLength = sizeof(FATTRS);
    f.fsSelection = fm.fsSelection;
    f.lMatch = fm.lMatch;
    std::memcpy(f.szFacename, fm.szFacename, FACESIZE);
    f.szFacename[FACESIZE - 1] = 0;
    f.idRegistry = fm.idRegistry;
    f.usCodePage = fm.usCodePage;
    f.lMaxBaselineExt = fm.lMaxBaselineExt;
    f.lAveCharWidth = fm.lAveCharWidth;
    f.fsType = fm.fsType;
    f.fsFontUse = 0;
    if (font)
        *font = f;
    // The metrics give the size in tenths of a point, and the division drops the fraction: 120
    // gives 12, and so does 125.
    return static_cast<SHORT>(fm.sNominalPointSize / 10);
}

int SetNodeNameBytes(NodeRecord* node, const char* bytes, size_t length)
{
    char* name = static_cast<char*>(std::malloc(length + 1));
    if (!name)
        return 0;
    if (length)
        std::memcpy(name, bytes, length);
    name[length] = 0;
    // The old name goes only after the copy is complete, so bytes may point into it, and a failed
    // allocation leaves the node with the name it had.
    FreeNodeBytes(node->core.pszTree);
    node->core.pszTree = name;
    return 1;
}

NodeFont MainWindowFont()
{
    NodeFont f{};
    f.pointSize = CaptureFont(mainWindow.mainClient, &f.font);
    return f;
}

NodeRecord* CreateNode(NodeRecord* parent, ULONG kind, BOOL insert, BOOL initialise,
                       void* (*allocateZeroed)(size_t bytes))
{
    // The container allocates its own RECORDCORE and is asked only for the extra bytes that make
    // up the rest of a NodeRecord.
    auto* node = static_cast<NodeRecord*>(PVOIDFROMMR(WinSendMsg(
        theDocument.container, CM_ALLOCRECORD, MPFROMLONG(sizeof(NodeRecord) - sizeof(RECORDCORE)), MPFROMSHORT(1))));
    if (!node)
        return nullptr;
    node->kind = kind;
    node->core.hptrIcon = IconForKind(kind);
    node->core.flRecordAttr = CRA_DROPONABLE;
    // The block must arrive zeroed: without initialise nothing else sets its window handles,
    // content pointer and sizes before the node is handed back.
    node->info = static_cast<NodeInfo*>(allocateZeroed ? allocateZeroed(sizeof(NodeInfo))
                                                       : std::calloc(1, sizeof(NodeInfo)));
    bool ok = node->info != nullptr;
    if (ok && initialise) {
        StampNow(&node->created.date, &node->created.time);
        // The counter may pass 10,000,000: the name takes the room it needs.
        char name[16];
        // The largest 32-bit counter gives "#4294967295", 11 characters and a zero byte, which
        // fits the 16 bytes.
        int n = std::snprintf(name, sizeof name, "#%lu", static_cast<unsigned long>(theDocument.nodeCounter));
        ok = SetNodeNameBytes(node, name, static_cast<size_t>(n)) != 0;
        // The counter moves on even when the name could not be stored, so a number is not used
        // twice.
        ++theDocument.nodeCounter;
        if (ok)
            node->info->pointSize = CaptureFont(mainWindow.mainClient, &node->info->font);
    }
    if (!ok) {
        // The owned pieces go first, because the pointers to them lie in the record that is freed
        // next.
        FreeNodeBlocks(node);
        // Never inserted: the container frees it with its own removal of a lone record.
        PRECORDCORE rec = &node->core;
        WinSendMsg(theDocument.container, CM_FREERECORD, MPFROMP(&rec), MPFROMSHORT(1));
        return nullptr;
    }
    if (insert) {
        InsertNode(theDocument.container, node, parent, RECORD_END());
        if (parent)
            WinSendMsg(theDocument.container, CM_EXPANDTREE, MPFROMP(&parent->core), nullptr);
    }
    return node;
}

// Needs a node that has its information block but no content yet, since the content pointer is
// overwritten without a free. Depth and kind are not copied: CreateNode has already set the kind,
// and the depth only serves to find the parent.
bool FillNode(NodeRecord* node, const NodeFields& f, void* (*allocate)(size_t bytes))
{
    if (!allocate)
        allocate = std::malloc;
    node->flags = f.flags;
    node->reserved = f.reserved;
    node->created = f.created;
    node->written = f.written;
    node->accessed = f.accessed;
    // The stored name with its zero byte; a name holding zero bytes before its end keeps them.
    char* name = static_cast<char*>(allocate(f.nameLength));
    if (!name)
        return false;
    std::memcpy(name, f.name, f.nameLength);
    FreeNodeBytes(node->core.pszTree);
    node->core.pszTree = name;
    NodeInfo* info = node->info;
    info->contentSize = f.contentSize;
    // Without content the remaining fields were not carried, so the node keeps the values
    // CreateNode gave it.
    if (f.contentSize == 0)
        return true;
    info->content = static_cast<BYTE*>(allocate(f.contentSize));
    if (!info->content) {
        // The size was set before the allocation; back at zero, it does not promise bytes that are
        // not there.
        info->contentSize = 0;
        return false;
    }
    std::memcpy(info->content, f.content, f.contentSize);
    info->entries = f.entries;
    info->infoFlags = f.infoFlags;
    info->spare = f.spare;
    info->placement = f.placement;
    info->font = f.font;
    info->pointSize = f.pointSize;
    info->splitBar = f.splitBar;  // not in a transfer buffer: zero there, as a new node has it
    return true;
}

ULONG InsertNode(HWND container, NodeRecord* node, NodeRecord* parent, PRECORDCORE order)
{
    RECORDINSERT ri{};
    ri.cb = sizeof ri;
    ri.pRecordOrder = order;
    ri.pRecordParent = parent ? &parent->core : nullptr;
    ri.fInvalidateRecord = TRUE;
    ri.zOrder = CMA_TOP;
    ri.cRecordsInsert = 1;
    return LONGFROMMR(WinSendMsg(container, CM_INSERTRECORD, MPFROMP(&node->core), MPFROMP(&ri)));
}

void FreeNodeBlocks(NodeRecord* node)
{
    if (!node)
        return;
    // Content is freed before the block that points to it. The pointers are cleared afterwards, so
    // a second call finds nothing left to free.
    if (node->info) {
        FreeNodeBytes(node->info->content);
        FreeNodeBytes(node->info);
        node->info = nullptr;
    }
    FreeNodeBytes(node->core.pszTree);
    node->core.pszTree = nullptr;
}

namespace {

NodeRecord* query(NodeRecord* node, USHORT cmd)
{
    // The cast back from a record pointer works because core is the first member of NodeRecord.
    return static_cast<NodeRecord*>(
        PVOIDFROMMR(WinSendMsg(theDocument.container, CM_QUERYRECORD, MPFROMP(node ? &node->core : nullptr),
                               MPFROM2SHORT(cmd, CMA_ITEMORDER))));
}

}  // namespace

BOOL NodeInOutline(const NodeRecord* node)
{
    if (!node || !theDocument.container)
        return FALSE;
    // The message takes an array of record pointers, here an array of one. Only the node's address
    // is formed, so its memory is not read at this point.
    PRECORDCORE rec = const_cast<PRECORDCORE>(&node->core);
    return LONGFROMMR(WinSendMsg(theDocument.container, CM_QUERYRECORDINFO, MPFROMP(&rec), MPFROMSHORT(1))) ? TRUE
                                                                                                            : FALSE;
}

NodeRecord* FirstChild(NodeRecord* node)
{
    return query(node, CMA_FIRSTCHILD);
}

NodeRecord* NextSibling(NodeRecord* node)
{
    return query(node, CMA_NEXT);
}

NodeRecord* ParentOf(NodeRecord* node)
{
    return query(node, CMA_PARENT);
}

const char* ViewClassForKind(ULONG kind)
{
    switch (kind) {
    case KIND_ADDRESS_BOOK:
        return "PMTsyAddr";
    case KIND_TODO_LIST:
        return "PMTsyToDo";
    case KIND_LIST:
        return "PMTsyLst2";
    // Books, chapters, sections and the root have no view class of their own and open as pages.
    default:
        return "PMTsyPage";
    }
}

ULONG ViewResourceForKind(ULONG kind)
{
    switch (kind) {
    case KIND_ADDRESS_BOOK:
    case KIND_TODO_LIST:
    case KIND_LIST:
        // These kinds double as their resource ids; the others share the page's, so a chapter
        // (261) answers 263.
        return kind;
    default:
        return KIND_PAGE;
    }
}

void StoreViewPlacement(NodeInfo* info)
{
    SWP swp{};
    WinQueryWindowPos(info->viewWindow, &swp);
    // A minimized or maximized window reports the rectangle of that state, which would be useless
    // as the place to return to.
    if (swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) {
        // The normal rectangle, while the flags keep the state.
        swp.x = WinQueryWindowUShort(info->viewWindow, QWS_XRESTORE);
        swp.y = WinQueryWindowUShort(info->viewWindow, QWS_YRESTORE);
        swp.cx = WinQueryWindowUShort(info->viewWindow, QWS_CXRESTORE);
        swp.cy = WinQueryWindowUShort(info->viewWindow, QWS_CYRESTORE);
    }
    info->placement = swp;
}

void RestoreViewPlacement(NodeInfo* info)
{
    SWP parent{};
    WinQueryWindowPos(mainWindow.mainClient, &parent);
    const LONG W = parent.cx, H = parent.cy;
    const SWP& s = info->placement;
    // A rectangle reaching further than this below or left of the client is damage, not a
    // place a view was left (and sums with it would overflow); one wholly outside the client
    // would open a view nobody sees.
    constexpr LONG kFar = 1 << 20;
    // A view may hang out on the left or below, but not on the right or above. In a client 800
    // wide at x 0, x = -50 with width 200 ends at 150 and is accepted; x = 700 with the same width
    // ends at 900 and is not. A node without content skips its stored place. The sums are 64-bit
    // because a stored width may be near the 32-bit limit.
    if (info->contentSize != 0 && s.cx > 0 && s.cy > 0 && s.x > -kFar && s.y > -kFar && H != 0 &&
        static_cast<int64_t>(s.x) + s.cx > 0 && static_cast<int64_t>(s.y) + s.cy > 0 &&
        static_cast<int64_t>(s.x) + s.cx <= int64_t{parent.x} + W &&
        static_cast<int64_t>(s.y) + s.cy <= int64_t{parent.y} + H) {
        // Stored placements come from files made elsewhere: only their state bits count.
        ULONG fl = SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW | (s.fl & (SWP_MINIMIZE | SWP_MAXIMIZE));
        // Both state bits together contradict each other; minimized wins.
        if ((fl & SWP_MINIMIZE) && (fl & SWP_MAXIMIZE))
            fl &= ~SWP_MAXIMIZE;
        // If the window refuses the position, control falls through to the cascade below.
        if (WinSetWindowPos(info->viewWindow, HWND_TOP, s.x, s.y, s.cx, s.cy, fl)) {
            // The restore words receive the normal rectangle, and StoreViewPlacement reads the
            // same words, so the place survives being saved while minimized or maximized.
            if (fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) {
                WinSetWindowUShort(info->viewWindow, QWS_XRESTORE, static_cast<USHORT>(s.x));
                WinSetWindowUShort(info->viewWindow, QWS_YRESTORE, static_cast<USHORT>(s.y));
                WinSetWindowUShort(info->viewWindow, QWS_CXRESTORE, static_cast<USHORT>(s.cx));
                WinSetWindowUShort(info->viewWindow, QWS_CYRESTORE, static_cast<USHORT>(s.cy));
            }
            return;
        }
    }
    // With no size to work from, a client area of zero takes a fixed small default. Views
    // without a place of their own cascade: each one a title bar's height right of and below
    // the last, back at the first place when the next would leave the client.
    static int cascade = 0;
    constexpr LONG kStep = 24;
    LONG w = W > 0 ? W : 400, h = H > 0 ? H : 300;
    info->placement = parent;
    info->placement.cx = w / 2;
    info->placement.cy = 3 * (h / 4);
    // Window coordinates grow upward, so moving down means a smaller y. In an 800 by 600 client a
    // view is 400 by 450 and starts at 200, 150; the next is at 224, 126. The seventh reaches y =
    // 6, and the eighth would be at -18, so it starts over.
    LONG x = w / 4 + cascade * kStep, y = h / 4 - cascade * kStep;
    if (x + info->placement.cx > w || y < 0) {
        cascade = 0;
        x = w / 4;
        y = h / 4;
    }
    // The counter is shared by all nodes and also advances after a restart, so the following view
    // is again one step away.
    ++cascade;
    info->placement.x = x;
    info->placement.y = y;
    WinSetWindowPos(info->viewWindow, HWND_TOP, info->placement.x, info->placement.y, info->placement.cx,
                    info->placement.cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
}

void PrepareFontDialog(FONTDLG* dialog, const FATTRS& font, SHORT pointSize)
{
    dialog->fAttrs = font;
    // The dialog wants the size twice, in tenths and as 16.16 fixed point: 12 points become 120
    // and 0x000C0000. A size of zero or less leaves both fields as the caller set them.
    if (pointSize > 0) {
        dialog->sNominalPointSize = static_cast<SHORT>(pointSize * 10);
        dialog->fxPointSize = MAKEFIXED(pointSize, 0);
    }
}
