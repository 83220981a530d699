/*
 * Takes a node and its subtree through one of several jobs: write to a sink, destroy, copy, close
 * views, or count or store unsaved views. WalkTree picks the route. A job on the whole outline
 * runs over a flat list from ListOutline, while other walks, or a failed listing, use an explicit
 * stack. Both routes call work for a node before its children. Once work fails, the traversal runs
 * on to its end without calling it again. Records leave the container only after the last node,
 * because the walk still reads its links from them.
 */
#include "storage/tree_walk.h"

#include <algorithm>
#include <new>
#include <vector>

#include "program/view_protocol.h"
#include "storage/byte_io.h"
#include "storage/document_format.h"
#include "storage/document_sink.h"
#include "storage/document_state.h"
#include "storage/transfer_format.h"

// The children and expanded flags are masked out of the stored flags and set afresh, one from the
// caller's answer and one from the container's record. Content and its layout fields are filled in
// only when size and pointer are both present, so a node with a size but no bytes goes out as one
// without content.
NodeFields NodeFieldsOf(const NodeRecord* node, LONG depth, bool hasChildren)
{
    NodeFields f;
    f.depth = depth;
    f.kind = node->kind;
    f.flags = node->flags & ~(NF_HAS_CHILDREN | NF_EXPANDED);
    if (hasChildren)
        f.flags |= NF_HAS_CHILDREN;
    if (node->core.flRecordAttr & CRA_EXPANDED)
        f.flags |= NF_EXPANDED;
    f.reserved = node->reserved;
    f.created = node->created;
    f.written = node->written;
    f.accessed = node->accessed;
    // Static, so that the pointer given to SetNodeName is still good after this function returns.
    static const char empty[1] = {0};
    SetNodeName(f, node->core.pszTree ? node->core.pszTree : empty);
    const NodeInfo* info = node->info;
    if (info && info->contentSize && info->content) {
        f.contentSize = info->contentSize;
        f.content = info->content;
        f.entries = info->entries;
        f.infoFlags = info->infoFlags;
        f.spare = info->spare;
        f.placement = info->placement;
        f.font = info->font;
        f.pointSize = info->pointSize;
        f.splitBar = info->splitBar;
    }
    return f;
}

namespace {

// The node's own work, before its subtree.
bool work(NodeRecord* node, LONG depth, int mode, void* file, bool hasChild)
{
    switch (mode) {
    case WALK_WRITE: {
        // The record below is built from the node, so an open view must first put its changes
        // there or the file would miss them.
        if (node->info && node->info->viewWindow) {
            WinSendMsg(node->info->viewWindow, UM_STORE_VIEW, nullptr, nullptr);
            StatisticsNodeChanged(node);
        }
        auto* sink = static_cast<DocumentSink*>(file);
        ByteWriter out(sink->pending);
        // An error already in the sink stands; a failure without one is reported as lack of
        // memory.
        if (!WriteNodeFileRecord(out, NodeFieldsOf(node, depth, hasChild)) || !out.ok()) {
            if (sink->error == NO_ERROR)
                sink->error = ERROR_NOT_ENOUGH_MEMORY;
            return false;
        }
        return sink->Flush(false);
    }
    case WALK_DESTROY:
    case WALK_CLOSE_VIEWS:
        StatisticsNodeGone(node);
        if (node->info && node->info->viewWindow) {
            HWND view = node->info->viewWindow;
            // Cleared before the window goes, so that code run during WinDestroyWindow no longer
            // finds a view at this node.
            node->info->viewWindow = NULLHANDLE;
            WinDestroyWindow(view);
        }
        // The record itself stays in the container for now, since the walk still asks it for its
        // next sibling.
        if (mode == WALK_DESTROY)
            FreeNodeBlocks(node);
        return true;
    case WALK_COUNT_CHANGED:
    case WALK_STORE_CHANGED:
        if (node->info && node->info->viewWindow &&
            LONGFROMMR(WinSendMsg(node->info->viewWindow, UM_QUERY_VIEW_CHANGED, nullptr, nullptr))) {
            if (mode == WALK_COUNT_CHANGED)
                ++*static_cast<ULONG*>(file);
            else {
                WinSendMsg(node->info->viewWindow, UM_STORE_VIEW, nullptr, nullptr);
                StatisticsNodeChanged(node);
            }
        }
        return true;
    case WALK_COPY:
        // A copy restricted by depth -1 thus gives its top node depth 0 and that node's children
        // depth 1, as the transfer buffer wants.
        return AppendTransferNode(*static_cast<TransferBuffer*>(file), NodeFieldsOf(node, depth + 1, hasChild)) != 0;
    }
    return true;
}

// Runs after every node, but the end record does not move the cursor, so the next entry overwrites
// it and only the last one remains.
void finish(NodeRecord*, int mode, void* file)
{
    if (mode == WALK_COPY)
        WriteTransferEnd(*static_cast<TransferBuffer*>(file));
}

bool isFirstTopLevel(const NodeRecord* node)
{
    return node == PVOIDFROMMR(WinSendMsg(theDocument.container, CM_QUERYRECORD, nullptr,
                                          MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)));
}

// The walked nodes leave the container with their subtrees in one removal of their tops, so
// that the views hear once and nothing walks a parent chain per node.
void removeWalked(NodeRecord* node, LONG depth)
{
    // The siblings are gathered before the first removal, because a freed record can no longer
    // lead to the next one.
    std::vector<PRECORDCORE> tops{&node->core};
    if (depth != -1)
        for (NodeRecord* next = NextSibling(node); next; next = NextSibling(next))
            tops.push_back(&next->core);
    for (size_t done = 0; done < tops.size();) {
        // The message carries the count in 16 bits, so 70,000 tops go as 65,535 and then 4,465.
        const auto k = static_cast<USHORT>(std::min<size_t>(tops.size() - done, 0xFFFF));
        WinSendMsg(theDocument.container, CM_REMOVERECORD, MPFROMP(tops.data() + done),
                   MPFROM2SHORT(k, CMA_FREE | CMA_INVALIDATE));
        done += k;
    }
}

}  // namespace

int WalkOutline(const std::vector<CNRTREEENTRY>& outline, int mode, void* file)
{
    bool ok = true;
    // The cast relies on the container's part being the first member of NodeRecord. After
    // WALK_DESTROY the record pointers in outline are dead.
    for (const CNRTREEENTRY& e : outline)
        if (ok)
            ok = work(reinterpret_cast<NodeRecord*>(e.record), e.depth, mode, file, e.hasChildren != FALSE);
    // Every record removed as one reset.
    if (mode == WALK_DESTROY)
        WinSendMsg(theDocument.container, CM_REMOVERECORD, nullptr, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
    return ok ? 1 : 0;
}

// The first query only counts and the second fills. A different count the second time also answers
// false, and WalkTree then falls back on its stack.
bool ListOutline(std::vector<CNRTREEENTRY>& tree)
{
    try {
        const ULONG count = LONGFROMMR(WinSendMsg(theDocument.container, CM_QUERYRECORDTREE, nullptr, MPFROMLONG(0)));
        tree.resize(count);
        const ULONG listed =
            LONGFROMMR(WinSendMsg(theDocument.container, CM_QUERYRECORDTREE, MPFROMP(tree.data()), MPFROMLONG(count)));
        return listed == count;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

namespace {

struct Frame {
    NodeRecord* node;
    LONG depth;
    // 0: nothing done yet. 1: worked on, and the first child, if there is one, has been pushed. 2:
    // the sibling step is over and the node can be finished.
    int stage;
};

}  // namespace

// Visits in the order of a walk that recurses into the first child and then into the next
// sibling, finishing each node after both; an explicit stack keeps deep and wide trees off
// the call stack.
int WalkTree(NodeRecord* node, LONG depth, int mode, void* file)
{
    if (!node)
        return 1;
    // Destroying the whole outline, asking each open view whether it changed or storing those
    // that did: the whole outline can be listed first (the last two leave the tree as it is).
    if ((mode == WALK_DESTROY || mode == WALK_COUNT_CHANGED || mode == WALK_STORE_CHANGED) && depth != -1 &&
        isFirstTopLevel(node)) {
        std::vector<CNRTREEENTRY> tree;
        if (ListOutline(tree))
            return WalkOutline(tree, mode, file);
    }
    bool ok = true;
    std::vector<Frame> stack;
    stack.push_back({node, depth, 0});
    // For a node A with child B and next sibling C, work sees A, B, C and finish sees B, C, A.
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.stage == 0) {
            NodeRecord* child = FirstChild(f.node);
            if (ok)
                ok = work(f.node, f.depth, mode, file, child != nullptr);
            f.stage = 1;
            if (child) {
                // Read before push_back, which may move the stack and leave f dangling; for the
                // same reason the stage is set first and f is not used again in this pass.
                LONG childDepth = f.depth + 1;
                stack.push_back({child, childDepth, 0});
            }
            continue;
        }
        if (f.stage == 1) {
            f.stage = 2;
            // Only the starting node of a restricted walk has depth -1. Its children get 0, so
            // their siblings are followed.
            if (f.depth != -1) {
                if (NodeRecord* next = NextSibling(f.node)) {
                    LONG d = f.depth;
                    stack.push_back({next, d, 0});
                    continue;
                }
            }
        }
        NodeRecord* done = f.node;
        stack.pop_back();
        finish(done, mode, file);
    }
    if (mode == WALK_DESTROY)
        removeWalked(node, depth);
    return ok ? 1 : 0;
}
