#include "outline/outline_clipboard.h"

#include <cstring>
#include <limits>

#include "outline/outline_commands.h"
#include "outline/outline_undo.h"
#include "outline/outline_window.h"
#include "outline/paste_subtree.h"
#include "platform/pmclip.h"
#include "platform/pmdos.h"
#include "program/clipboard_formats.h"
#include "program/messages.h"
#include "storage/document_state.h"
#include "storage/node.h"
#include "storage/transfer_format.h"
#include "storage/tree_walk.h"

namespace {

constexpr USHORT CMD_DELETE = OUTLINE_CMD_DELETE;

void tellNoMemory()
{
    ShowError(theOutline.outlineClient, "Could not get memory for clipboard.");
}

// The finished buffer on the clipboard; false when memory or the clipboard cannot be had.
bool putOnClipboard(const TransferBuffer& buffer)
{
    if (buffer.transferSize > std::numeric_limits<ULONG>::max())
        return false;
    return PutClipboardBlock(theOutline.outlineClient, clipboardFormats.atomTree, buffer.transferBlock,
                             static_cast<ULONG>(buffer.transferSize)) != FALSE;
}

}  // namespace

// Only a block that was set belongs to the clipboard: any other is freed here.
BOOL PutClipboardBlock(HWND window, ULONG format, const void* data, ULONG size)
{
    PVOID shared = nullptr;
    if (DosAllocSharedMem(&shared, nullptr, size, PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE) != NO_ERROR)
        return FALSE;
    if (DosGetSharedMem(shared, PAG_WRITE) != NO_ERROR) {
        DosFreeMem(shared);
        return FALSE;
    }
    if (size)
        std::memcpy(shared, data, size);
    const HAB hab = WinQueryAnchorBlock(window);
    if (!WinOpenClipbrd(hab)) {
        DosFreeMem(shared);
        return FALSE;
    }
    const BOOL set = WinSetClipbrdData(hab, shared, format, CFI_POINTER);
    WinCloseClipbrd(hab);
    if (!set)
        DosFreeMem(shared);
    return set;
}

BOOL ClipboardHasFormat(HWND window, ULONG format)
{
    if (format == 0)
        return FALSE;
    const HAB hab = WinQueryAnchorBlock(window);
    if (!WinOpenClipbrd(hab))
        return FALSE;
    BOOL found = FALSE;
    for (ULONG fmt = WinEnumClipbrdFmts(hab, 0); fmt != 0 && !found; fmt = WinEnumClipbrdFmts(hab, fmt))
        found = fmt == format;
    WinCloseClipbrd(hab);
    return found;
}

void OutlineCopy(BOOL cut)
{
    NodeRecord* node = theOutline.currentNode;
    if (!node)
        return;
    TransferBuffer buffer;
    bool copied = BeginTransfer(buffer) != 0;
    // The walk keeps its own stack on the heap, so a deep or wide subtree is fine.
    if (copied)
        copied = WalkTree(node, -1, WALK_COPY, &buffer) != 0 && buffer.transferBlock;
    if (copied)
        copied = putOnClipboard(buffer);
    FreeTransferBuffer(buffer);
    if (!copied) {
        tellNoMemory();
        return;
    }
    if (!cut)
        return;
    // Delete refuses the root with the note alarm and removes nothing then.
    const bool removes = node != theDocument.rootNode;
    WinSendMsg(theOutline.outlineClient, WM_COMMAND, MPFROMSHORT(CMD_DELETE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    // Delete itself leaves the flag alone; a cut subtree must not be lost without a question.
    if (removes) {
        theDocument.documentModified = TRUE;
        MarkLatestRemovalAsCut(node);
    }
}

BOOL PasteSubtreeBlock(const BYTE* data, ULONG size, NodeRecord* parent, PRECORDCORE order)
{
    const bool parentWasExpanded = parent && (parent->core.flRecordAttr & CRA_EXPANDED);
    size_t pasted = 0;
    if (data)
        PasteSubtree(theDocument.container, data, size, parent, order, &pasted);
    // A pasted subtree must not vanish on quitting without a question.
    if (pasted == 0)
        return FALSE;
    theDocument.documentModified = TRUE;
    // The pasted subtree's top stands where the paste put it.
    auto query = [](NodeRecord* of, USHORT which) {
        return static_cast<NodeRecord*>(PVOIDFROMMR(WinSendMsg(theDocument.container, CM_QUERYRECORD,
                                                               MPFROMP(of ? &of->core : nullptr),
                                                               MPFROM2SHORT(which, CMA_ITEMORDER))));
    };
    NodeRecord* top = nullptr;
    if (order == RECORD_FIRST())
        top = parent ? query(parent, CMA_FIRSTCHILD) : query(nullptr, CMA_FIRST);
    else if (order == RECORD_END())
        top = parent ? query(parent, CMA_LASTCHILD) : query(nullptr, CMA_LAST);
    else
        top = NextSibling(reinterpret_cast<NodeRecord*>(order));
    RecordSubtreeInsertion(top, SubtreeVerb::Paste, parentWasExpanded, 0);
    return TRUE;
}

void OutlinePaste(BOOL after)
{
    if (!ClipboardHasFormat(theOutline.outlineClient, clipboardFormats.atomTree))
        return;
    NodeRecord* parent = theOutline.currentNode;
    // With no current node, last at the top level: a node before the root would not be
    // saved, since saving walks from the root on.
    PRECORDCORE order = theOutline.currentNode ? RECORD_FIRST() : RECORD_END();
    if (after) {
        // Without a current node there is nothing to follow.
        if (!theOutline.currentNode)
            return;
        parent = ParentOf(theOutline.currentNode);
        order = &theOutline.currentNode->core;
    }
    const HAB hab = WinQueryAnchorBlock(theOutline.outlineClient);
    if (!WinOpenClipbrd(hab))
        return;
    // Valid until the clipboard is closed, and exactly size bytes long.
    const auto* data = static_cast<const BYTE*>(WinQueryClipbrdData(hab, clipboardFormats.atomTree));
    const ULONG size = PmQueryClipbrdDataSize(hab, clipboardFormats.atomTree);
    PasteSubtreeBlock(data, size, parent, order);
    WinCloseClipbrd(hab);
}
