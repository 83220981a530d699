// A stand-in outline for the clipboard commands: a client window holding a tree container
// (theOutline.outlineClient, theDocument.container), nodes made with CreateNode, and a description of a
// subtree that two trees can be compared by. The client writes down the views it is asked
// to open and runs Delete (415) as the outline does. Shared by the tests, the two-process
// helper and the benchmark, so it uses no test framework.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "outline/outline_undo.h"
#include "outline/outline_window.h"
#include "platform/pmclip.h"
#include "platform/pmdos.h"
#include "platform/pmwin.h"
#include "program/clipboard_formats.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "storage/document_state.h"
#include "storage/node.h"
#include "storage/tree_walk.h"

namespace outlinetest {

struct Outline {
    HWND client = NULLHANDLE;
    HWND container = NULLHANDLE;
    std::vector<NodeRecord*> openedViews;  // UM_OPEN_VIEW, in the order sent
    int deletes = 0;
};

inline Outline*& current()
{
    static Outline* outline = nullptr;
    return outline;
}

inline MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Outline* o = current();
    switch (msg) {
    case UM_OPEN_VIEW:
        if (o)
            o->openedViews.push_back(static_cast<NodeRecord*>(mp1));
        return MRFROMLONG(1);
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == 415 && o) {
            ++o->deletes;
            if (theOutline.currentNode == theDocument.rootNode) {
                WinAlarm(HWND_DESKTOP, WA_NOTE);
                return MRFROMLONG(0);
            }
            WalkTree(theOutline.currentNode, -1, WALK_DESTROY, nullptr);
            theOutline.currentNode = nullptr;
        }
        return MRFROMLONG(0);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Makes the client and its container and points the application at them, with the subtree
// format registered as start-up does.
inline bool Open(Outline& o)
{
    static bool registered = false;
    if (!registered) {
        WinRegisterClass(1, "PMTsyTreeStandIn", ClientProc, 0, 4);
        registered = true;
    }
    current() = &o;
    o.client = WinCreateWindow(HWND_DESKTOP, "PMTsyTreeStandIn", "", WS_VISIBLE, 0, 0, 400, 300, NULLHANDLE, HWND_TOP,
                               1, nullptr, nullptr);
    if (!o.client)
        return false;
    o.container = WinCreateWindow(o.client, WC_CONTAINER, nullptr, WS_VISIBLE | CCS_EXTENDSEL | CCS_AUTOPOSITION, 0, 0,
                                  400, 300, o.client, HWND_TOP, 259, nullptr, nullptr);
    if (!o.container)
        return false;
    theOutline.outlineClient = o.client;
    mainWindow.mainClient = o.client;
    theDocument.container = o.container;
    clipboardFormats.atomTree = WinAddAtom(WinQuerySystemAtomTable(), "Ordavo ! Tree");
    theDocument.rootNode = nullptr;
    theOutline.currentNode = nullptr;
    theDocument.documentModified = FALSE;
    return clipboardFormats.atomTree != 0;
}

// Destroys every node (as closing a document does) and the windows.
inline void Close(Outline& o)
{
    ClearOutlineHistory();
    if (o.container) {
        NodeRecord* first = static_cast<NodeRecord*>(PVOIDFROMMR(
            WinSendMsg(o.container, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
        WalkTree(first, 0, WALK_DESTROY, nullptr);
    }
    if (o.client)
        WinDestroyWindow(o.client);
    app = AppState{};
    // The nodes are gone: a later test's start must not find them as its document.
    theDocument = DocumentState{};
    theOutline.currentNode = nullptr;
    current() = nullptr;
}

// A node as the tests describe it; content empty means none.
struct NodeSpec {
    ULONG kind = KIND_PAGE;
    std::string name;
    std::string content;
    ULONG flags = 0;
    ULONG infoFlags = 0;
};

// Appends a node under parent (none: the top level) with recognisable stamps, placement
// and font, so that a copy that drops a field shows.
inline NodeRecord* Add(NodeRecord* parent, const NodeSpec& shape, ULONG seed = 0)
{
    NodeRecord* node = CreateNode(parent, shape.kind, TRUE, FALSE);
    if (!node)
        return nullptr;
    SetNodeNameBytes(node, shape.name.data(), shape.name.size());
    node->flags = shape.flags;
    node->reserved = 0x5000 + seed;
    node->created = NodeStamp{CDATE{14, 3, 1993}, CTIME{10, 20, static_cast<UCHAR>(seed % 60), 0}};
    node->written = NodeStamp{CDATE{31, 12, static_cast<USHORT>(2000 + seed % 50)}, CTIME{23, 59, 58, 0}};
    node->accessed = NodeStamp{CDATE{1, 2, 2003}, CTIME{4, 5, 6, 0}};
    NodeInfo* info = node->info;
    info->infoFlags = shape.infoFlags;
    info->splitBar = 77;
    // The rest travels only with content.
    if (!shape.content.empty()) {
        info->spare = 0xABC0 + seed;
        info->pointSize = 12;
        info->font.usRecordLength = 56;
        std::strcpy(info->font.szFacename, "Courier");
        info->font.lMaxBaselineExt = 16;
        info->placement = SWP{0x0400, 200, 300, 50, 60, 0, 0, 0, 0};
        info->contentSize = static_cast<ULONG>(shape.content.size());
        info->content = static_cast<BYTE*>(std::malloc(shape.content.size()));
        std::memcpy(info->content, shape.content.data(), shape.content.size());
        info->entries = 3;
    }
    return node;
}

inline std::string Hex(const void* bytes, size_t size)
{
    std::string s;
    char two[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(two, sizeof two, "%02x", static_cast<const unsigned char*>(bytes)[i]);
        s += two;
    }
    return s;
}

// One line per node of the subtree, in pre-order, with its level below node: everything a
// copy carries. The two walk-computed flags are described from the container, the stored
// ones beside them.
inline std::string Describe(NodeRecord* top)
{
    std::string out;
    struct Item {
        NodeRecord* node;
        int level;
    };
    std::vector<Item> pending{{top, 0}};
    while (!pending.empty()) {
        Item item = pending.back();
        pending.pop_back();
        NodeRecord* n = item.node;
        const NodeInfo* i = n->info;
        char line[512];
        std::snprintf(line, sizeof line,
                      " kind %u flags %u reserved %u created %u.%u.%u %u:%u:%u written %u.%u.%u accessed %u.%u.%u "
                      "size %u entries %u info %u spare %u point %d face '%s' extent %d place %u %d %d %d %d content ",
                      n->kind, n->flags, n->reserved, n->created.date.day, n->created.date.month, n->created.date.year,
                      n->created.time.hours, n->created.time.minutes, n->created.time.seconds, n->written.date.day,
                      n->written.date.month, n->written.date.year, n->accessed.date.day, n->accessed.date.month,
                      n->accessed.date.year, i->contentSize, i->entries, i->infoFlags, i->spare, i->pointSize,
                      i->font.szFacename, i->font.lMaxBaselineExt, i->placement.fl, i->placement.cy, i->placement.cx,
                      i->placement.y, i->placement.x);
        out += std::to_string(item.level) + " '" + (n->core.pszTree ? n->core.pszTree : "(none)") + "'" + line;
        out += Hex(i->content, i->contentSize) + "\n";
        std::vector<Item> children;
        for (NodeRecord* c = FirstChild(n); c; c = NextSibling(c))
            children.push_back({c, item.level + 1});
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
    return out;
}

// The names of node's children (none: the top level), in order.
inline std::vector<std::string> ChildNames(NodeRecord* node)
{
    std::vector<std::string> names;
    NodeRecord* c = node
                        ? FirstChild(node)
                        : static_cast<NodeRecord*>(PVOIDFROMMR(WinSendMsg(
                              theDocument.container, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
    for (; c; c = NextSibling(c))
        names.push_back(c->core.pszTree ? c->core.pszTree : "");
    return names;
}

inline ULONG RecordCount()
{
    CNRINFO info{};
    WinSendMsg(theDocument.container, CM_QUERYCNRINFO, MPFROMP(&info), MPFROMLONG(sizeof info));
    return info.cRecords;
}

// The subtree block on the clipboard now, byte for byte; empty when there is none.
inline std::vector<uint8_t> ClipboardTree()
{
    std::vector<uint8_t> bytes;
    if (!WinOpenClipbrd(1))
        return bytes;
    const auto* data = static_cast<const uint8_t*>(WinQueryClipbrdData(1, clipboardFormats.atomTree));
    const ULONG size = PmQueryClipbrdDataSize(1, clipboardFormats.atomTree);
    if (data)
        bytes.assign(data, data + size);
    WinCloseClipbrd(1);
    return bytes;
}

// Puts bytes on the clipboard as format fmt, as another program could.
inline bool SetClipboard(ULONG fmt, const std::vector<uint8_t>& bytes)
{
    PVOID p = nullptr;
    if (DosAllocSharedMem(&p, nullptr, static_cast<ULONG>(bytes.size()),
                          PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE) != NO_ERROR)
        return false;
    if (!bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    if (!WinOpenClipbrd(1)) {
        DosFreeMem(p);
        return false;
    }
    const BOOL ok = WinSetClipbrdData(1, p, fmt, CFI_POINTER);
    WinCloseClipbrd(1);
    if (!ok)
        DosFreeMem(p);
    return ok != FALSE;
}

}  // namespace outlinetest
