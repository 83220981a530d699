#include "outline/outline_drag.h"

#include <limits>
#include <new>
#include <string>
#include <vector>

#include "outline/outline_clipboard.h"
#include "outline/outline_undo.h"
#include "outline/outline_window.h"
#include "platform/pmcnr.h"
#include "platform/pmdrag.h"
#include "program/clipboard_formats.h"
#include "storage/document_state.h"
#include "storage/transfer_format.h"
#include "storage/tree_walk.h"

namespace {

// The entry this outline is dragging, while its drag runs.
NodeRecord* g_dragged = nullptr;

NodeRecord* relative(NodeRecord* node, USHORT which)
{
    return static_cast<NodeRecord*>(PVOIDFROMMR(
        WinSendMsg(theDocument.container, CM_QUERYRECORD, MPFROMP(&node->core), MPFROM2SHORT(which, CMA_ITEMORDER))));
}

// The names of node and its subtree, one a line, a tab deeper for each level: what other
// programs take of a dragged entry.
std::string subtreeText(NodeRecord* node)
{
    std::string text;
    int depth = 0;
    for (NodeRecord* n = node; n;) {
        text.append(static_cast<size_t>(depth), '\t');
        text += n->core.pszTree ? n->core.pszTree : "";
        text += '\n';
        if (NodeRecord* child = FirstChild(n)) {
            n = child;
            ++depth;
            continue;
        }
        // On to the next entry in the subtree: a sibling here or of an entry above.
        while (n != node && !NextSibling(n)) {
            n = ParentOf(n);
            --depth;
        }
        n = n == node ? nullptr : NextSibling(n);
    }
    return text;
}

// Whether node may move to under parent after prev: not into its own subtree, and not to
// where it stands.
bool movable(NodeRecord* node, NodeRecord* parent, NodeRecord* prev)
{
    for (NodeRecord* p = parent; p; p = ParentOf(p))
        if (p == node)
            return false;
    return prev != node && !(parent == ParentOf(node) && prev == relative(node, CMA_PREV));
}

struct Decision {
    USHORT answer = DOR_NODROP;
    USHORT operation = DO_NONE;
    NodeRecord* parent = nullptr;
    NodeRecord* prev = nullptr;
};

// What a drop at this place would do. A drag of this outline's entry is a move unless Ctrl
// asks for a copy; any other drag carrying a subtree is a copy of what it carries.
Decision decide(const CNRDRAGINFO* over)
{
    Decision d;
    PDRAGINFO info = over ? over->pDragInfo : nullptr;
    if (!info || !DrgHasFormat(info, clipboardFormats.atomTree)) {
        d.answer = DOR_NEVERDROP;
        return d;
    }
    if (!OutlineDropPlace(reinterpret_cast<NodeRecord*>(over->pRecord), over->place, &d.parent, &d.prev))
        return d;
    const bool ours = info->source == theDocument.container && g_dragged && NodeInOutline(g_dragged);
    if (ours && info->operation == DO_MOVE) {
        if (!movable(g_dragged, d.parent, d.prev))
            return d;
        d.operation = DO_MOVE;
    } else {
        if (!(info->allowed & DO_COPY))
            return d;
        d.operation = DO_COPY;
    }
    d.answer = DOR_DROP;
    return d;
}

USHORT drop(const CNRDRAGINFO* at)
{
    const Decision d = decide(at);
    if (d.answer != DOR_DROP)
        return DO_NONE;
    if (theOutline.outlineEditing)
        WinSendMsg(theDocument.container, CM_CLOSEEDIT, nullptr, nullptr);
    if (d.operation == DO_MOVE)
        return MoveSubtreeUndoably(g_dragged, d.parent, d.prev) ? DO_MOVE : DO_NONE;
    // A copy pastes what the drag carries, from this or another running copy alike.
    std::vector<BYTE> block;
    try {
        block.resize(DrgQueryFormatData(at->pDragInfo, clipboardFormats.atomTree, nullptr, 0));
    } catch (const std::bad_alloc&) {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
        return DO_NONE;
    }
    const ULONG size = DrgQueryFormatData(at->pDragInfo, clipboardFormats.atomTree, block.data(),
                                          static_cast<ULONG>(block.size()));
    PRECORDCORE order = d.prev ? &d.prev->core : RECORD_FIRST();
    if (!PasteSubtreeBlock(block.data(), size, d.parent, order))
        return DO_NONE;
    // Dropped where it shows, as a move leaves it (Undo closes the parent again).
    WinSendMsg(theDocument.container, CM_EXPANDTREE, MPFROMP(&d.parent->core), nullptr);
    return DO_COPY;
}

// Carries node's subtree as Copy puts it on the clipboard, for as long as the drag runs.
void startDrag(const CNRDRAGINIT* init)
{
    auto* node = init ? reinterpret_cast<NodeRecord*>(init->pRecord) : nullptr;
    // The top entry stays where it is, as it does for Cut and Copy.
    if (!node || node == theDocument.rootNode || !NodeInOutline(node) || g_dragged)
        return;
    TransferBuffer buffer;
    bool made = BeginTransfer(buffer) != 0;
    if (made)
        made = WalkTree(node, -1, WALK_COPY, &buffer) != 0 && buffer.transferBlock &&
               buffer.transferSize <= std::numeric_limits<ULONG>::max();
    std::string text;
    try {
        if (made)
            text = subtreeText(node);
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (!made) {
        FreeTransferBuffer(buffer);
        WinAlarm(HWND_DESKTOP, WA_NOTE);
        return;
    }
    const DRAGBLOCK block{clipboardFormats.atomTree, buffer.transferBlock, static_cast<ULONG>(buffer.transferSize)};
    g_dragged = node;
    DrgDragBlocks(theDocument.container, &block, 1, text.c_str(), DO_COPY | DO_MOVE);
    g_dragged = nullptr;
    FreeTransferBuffer(buffer);
}

}  // namespace

BOOL OutlineDropPlace(NodeRecord* record, USHORT place, NodeRecord** parent, NodeRecord** prev)
{
    if (!record || !NodeInOutline(record))
        return FALSE;
    switch (place) {
    case CDP_ON:
        *parent = record;
        *prev = relative(record, CMA_LASTCHILD);
        break;
    case CDP_BEFORE:
        *parent = ParentOf(record);
        *prev = relative(record, CMA_PREV);
        break;
    case CDP_AFTER:
        *parent = ParentOf(record);
        *prev = record;
        break;
    default:
        return FALSE;
    }
    // Nothing goes beside the top entry: before it, it would not be saved.
    return *parent != nullptr;
}

MRESULT OutlineDragNotification(USHORT code, MPARAM mp2)
{
    switch (code) {
    case CN_INITDRAG:
        startDrag(static_cast<const CNRDRAGINIT*>(PVOIDFROMMP(mp2)));
        return nullptr;
    case CN_DRAGOVER: {
        const Decision d = decide(static_cast<const CNRDRAGINFO*>(PVOIDFROMMP(mp2)));
        return MRFROM2SHORT(d.answer, d.operation);
    }
    case CN_DROP:
        return MRFROMSHORT(drop(static_cast<const CNRDRAGINFO*>(PVOIDFROMMP(mp2))));
    default:
        return nullptr;
    }
}
