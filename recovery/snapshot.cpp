#include "recovery/snapshot.h"

#include <new>
#include <utility>

#include "app/app_state.h"
#include "outline/node.h"
#include "storage/byte_io.h"
#include "storage/document_format.h"
#include "storage/tree_walk.h"

namespace {

SWP framePlacement(HWND frame)
{
    NodeInfo scratch{};
    scratch.viewWindow = frame;
    StoreViewPlacement(&scratch);
    return scratch.placement;
}

// A node's record; an open view that holds changes gives its present content instead of
// the stored one.
bool appendNode(ByteWriter& out, NodeRecord* node, LONG depth, bool hasChildren)
{
    NodeFields f = NodeFieldsOf(node, depth, hasChildren);
    NodeInfo* info = node->info;
    ViewContent view;
    if (info && info->viewWindow && LONGFROMMR(WinSendMsg(info->viewWindow, UM_QUERY_VIEW_CHANGED, nullptr, nullptr)) &&
        LONGFROMMR(WinSendMsg(info->viewWindow, UM_QUERY_VIEW_CONTENT, MPFROMP(&view), nullptr))) {
        f.contentSize = static_cast<ULONG>(view.bytes.size());
        f.content = view.bytes.empty() ? nullptr : view.bytes.data();
        if (f.contentSize) {
            f.entries = view.entries;
            f.infoFlags = info->infoFlags;
            f.spare = info->spare;
            f.placement = info->placement;
            f.font = info->font;
            f.pointSize = info->pointSize;
            f.splitBar = view.splitBar;
        }
    }
    return WriteNodeFileRecord(out, f) != 0;
}

}  // namespace

bool EncodeDocumentSnapshot(std::vector<uint8_t>& out)
{
    if (!app.rootNode || !app.rootNode->info)
        return false;
    try {
        ByteWriter writer(out);
        DocumentHeader header;
        header.mainPlacement = framePlacement(app.mainFrame);
        header.outlinePlacement = framePlacement(app.outlineFrame);
        header.outlineFont = app.rootNode->info->font;
        header.outlinePointSize = app.rootNode->info->pointSize;
        WriteDocumentHeader(writer, header);
        // Pre-order: the root and its following siblings at depth 0, each before its children.
        std::vector<std::pair<NodeRecord*, LONG>> stack;
        stack.emplace_back(app.rootNode, 0);
        while (!stack.empty()) {
            auto [node, depth] = stack.back();
            stack.pop_back();
            NodeRecord* child = FirstChild(node);
            if (!appendNode(writer, node, depth, child != nullptr))
                return false;
            if (NodeRecord* next = NextSibling(node))
                stack.emplace_back(next, depth);
            if (child)
                stack.emplace_back(child, depth + 1);
        }
        return writer.ok();
    } catch (const std::bad_alloc&) {
        return false;
    }
}
