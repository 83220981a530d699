#include "recovery/snapshot.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>

#include "outline/outline_window.h"
#include "platform/pmcnr.h"
#include "program/view_protocol.h"
#include "storage/byte_io.h"
#include "storage/document_format.h"
#include "storage/document_state.h"
#include "storage/node.h"
#include "storage/tree_walk.h"

namespace {

// Below this many nodes one thread is quicker than starting others.
constexpr size_t kNodesPerThread = 8192;
constexpr unsigned kMostThreads = 4;

// A run of records, or a node with an open view, whose record the calling thread makes.
struct Piece {
    std::vector<uint8_t> bytes;
    const CNRTREEENTRY* viewNode = nullptr;
};

NodeRecord* nodeOf(const CNRTREEENTRY& e)
{
    return reinterpret_cast<NodeRecord*>(e.record);
}

// Encodes entries [begin, end) from the nodes' stored fields; reads nodes only.
bool encodeRange(const CNRTREEENTRY* begin, const CNRTREEENTRY* end, size_t reserve, std::vector<Piece>& out)
{
    try {
        out.emplace_back();
        out.back().bytes.reserve(reserve);
        for (const CNRTREEENTRY* e = begin; e != end; ++e) {
            // The nodes lie all over the heap: each is asked for from memory a few nodes
            // ahead, its information block and name once the node itself has arrived.
            if (end - e > 8)
                __builtin_prefetch(nodeOf(e[8]));
            if (end - e > 4) {
                const NodeRecord* ahead = nodeOf(e[4]);
                __builtin_prefetch(ahead->info);
                __builtin_prefetch(ahead->core.pszTree);
            }
            if (end - e > 2)
                if (const NodeInfo* info = nodeOf(e[2])->info; info && info->content)
                    for (ULONG at = 0; at < info->contentSize && at < 4096; at += 64)
                        __builtin_prefetch(info->content + at);
            NodeRecord* node = nodeOf(*e);
            if (node->info && node->info->viewWindow) {
                out.emplace_back();
                out.back().viewNode = e;
                out.emplace_back();
                continue;
            }
            ByteWriter writer(out.back().bytes);
            if (!WriteNodeFileRecord(writer, NodeFieldsOf(node, e->depth, e->hasChildren)) || !writer.ok())
                return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// A node with an open view: the view's present content when it holds changes.
bool encodeViewNode(const CNRTREEENTRY& e, std::vector<uint8_t>& out)
{
    NodeRecord* node = nodeOf(e);
    NodeFields f = NodeFieldsOf(node, e.depth, e.hasChildren);
    NodeInfo* info = node->info;
    ViewContent view;
    if (LONGFROMMR(WinSendMsg(info->viewWindow, UM_QUERY_VIEW_CHANGED, nullptr, nullptr)) &&
        LONGFROMMR(WinSendMsg(info->viewWindow, UM_QUERY_VIEW_CONTENT, MPFROMP(&view), nullptr))) {
        f.contentSize = static_cast<ULONG>(view.bytes.size());
        f.content = view.bytes.empty() ? nullptr : view.bytes.data();
        if (f.contentSize) {
            f.entries = view.entries;
            f.infoFlags = info->infoFlags;
            f.spare = info->spare;
            // Where the view is now, as its store would note it, leaving the node alone.
            NodeInfo where{};
            where.viewWindow = info->viewWindow;
            StoreViewPlacement(&where);
            f.placement = where.placement;
            f.font = info->font;
            f.pointSize = info->pointSize;
            f.splitBar = view.splitBar;
        }
    }
    ByteWriter writer(out);
    return WriteNodeFileRecord(writer, f) != 0 && writer.ok();
}

}  // namespace

bool EncodeDocumentSnapshot(std::vector<std::vector<uint8_t>>& pieces, size_t sizeHint)
{
    if (!theDocument.rootNode || !theDocument.rootNode->info)
        return false;
    try {
        std::vector<uint8_t> head;
        ByteWriter writer(head);
        WriteDocumentHeader(writer, OutlineDocumentHeader());
        if (!writer.ok())
            return false;
        pieces.push_back(std::move(head));

        // A name being typed in the outline goes in as typed so far, and stays being typed.
        CnrTypedText typedName(theDocument.container);
        std::vector<CNRTREEENTRY> tree;
        if (!ListOutline(tree))
            return false;
        const size_t count = tree.size();

        const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
        const size_t threads = std::min<size_t>({kMostThreads, hardware, count / kNodesPerThread + 1});
        std::vector<std::vector<Piece>> parts(threads);
        std::vector<char> ok(threads, 0);
        const size_t share = count / threads;
        auto range = [&](size_t i) {
            const CNRTREEENTRY* begin = tree.data() + i * share;
            const CNRTREEENTRY* end = i + 1 == threads ? tree.data() + count : begin + share;
            ok[i] = encodeRange(begin, end, sizeHint / threads + 4096, parts[i]) ? 1 : 0;
        };
        {
            std::vector<std::thread> helpers;
            for (size_t i = 1; i < threads; ++i) {
                try {
                    helpers.emplace_back(range, i);
                } catch (const std::system_error&) {
                    range(i);  // no thread to be had: this one does that share too
                }
            }
            range(0);
            for (std::thread& t : helpers)
                t.join();
        }
        if (std::find(ok.begin(), ok.end(), 0) != ok.end())
            return false;
        for (std::vector<Piece>& part : parts) {
            for (Piece& p : part) {
                if (p.viewNode) {
                    std::vector<uint8_t> record;
                    if (!encodeViewNode(*p.viewNode, record))
                        return false;
                    pieces.push_back(std::move(record));
                } else if (!p.bytes.empty()) {
                    pieces.push_back(std::move(p.bytes));
                }
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
