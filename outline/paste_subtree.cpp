#include "outline/paste_subtree.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "program/messages.h"
#include "program/view_protocol.h"
#include "storage/transfer_format.h"

namespace {

PasteAllocator g_allocate = nullptr;

void* allocate(size_t bytes)
{
    return g_allocate ? g_allocate(bytes) : std::malloc(bytes);
}

// Fills a made node from its entry; false when memory for the name or content is missing.
void discard(HWND container, const std::vector<NodeRecord*>& nodes, size_t inserted)
{
    for (NodeRecord* node : nodes)
        FreeNodeBlocks(node);
    if (inserted > 0) {
        PRECORDCORE top = &nodes[0]->core;
        WinSendMsg(container, CM_REMOVERECORD, MPFROMP(&top), MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
    }
    for (size_t i = inserted; i < nodes.size(); ++i) {
        PRECORDCORE rec = &nodes[i]->core;
        WinSendMsg(container, CM_FREERECORD, MPFROMP(&rec), MPFROMSHORT(1));
    }
}

}  // namespace

void SetPasteAllocator(PasteAllocator allocator)
{
    g_allocate = allocator;
}

int PasteSubtree(HWND container, const BYTE* data, ULONG size, NodeRecord* parent, PRECORDCORE order,
                 size_t* pasted)
{
    if (pasted)
        *pasted = 0;
    // The block may come from any program: all of it is checked before a node is made.
    std::vector<TransferEntry> entries;
    if (!data || !ParseTransferBlock(data, size, entries)) {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
        return 0;
    }
    if (entries.empty())
        return 1;

    std::vector<NodeRecord*> nodes;
    bool ok = true;
    try {
        nodes.reserve(entries.size());
    } catch (const std::bad_alloc&) {
        ok = false;
    }

    // Every node with its name and content first, so that memory running out leaves the
    // container untouched.
    for (size_t i = 0; ok && i < entries.size(); ++i) {
        NodeRecord* node = CreateNode(nullptr, entries[i].fields.kind, FALSE, FALSE);
        if (!node) {
            ok = false;
            break;
        }
        nodes.push_back(node);
        ok = FillNode(node, entries[i].fields, allocate);
    }

    const bool madeAll = ok;
    size_t inserted = 0;
    for (size_t i = 0; ok && i < nodes.size(); ++i) {
        // Checked above: every later entry has an earlier one as its parent.
        ULONG placed = i == 0 ? InsertNode(container, nodes[i], parent, order)
                              : InsertNode(container, nodes[i], nodes[entries[i].parent], RECORD_END());
        if (!placed)
            ok = false;
        else
            ++inserted;
    }

    if (!ok) {
        discard(container, nodes, inserted);
        // The first insertion fails when the place is gone (a parent or sibling no longer in
        // the container): a refusal, not a lack of memory.
        if (madeAll && inserted == 0) {
            WinAlarm(HWND_DESKTOP, WA_NOTE);
            return 0;
        }
        ShowError(WinQueryWindow(container, QW_PARENT), "Could not get memory for clipboard.");
        return 0;
    }
    if (pasted)
        *pasted = nodes.size();

    // Views open only once the whole subtree is in, so a failed paste never leaves one.
    for (NodeRecord* node : nodes)
        if (node->info->infoFlags & IF_VIEW_OPEN)
            WinSendMsg(WinQueryWindow(container, QW_PARENT), UM_OPEN_VIEW, MPFROMP(node), nullptr);
    return 1;
}
