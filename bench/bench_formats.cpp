// Building and reading the transfer buffer and the document file at two sizes: the time per
// node must stay about the same, or growth has turned quadratic.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "storage/document_format.h"
#include "storage/node_flags.h"
#include "storage/transfer_format.h"

namespace {

// A chain of small families: every tenth node has children, a third carry 300 bytes.
struct SampleTree {
    // The nodes hold pointers into content, so a copy of the tree would still point into the
    // original. Use it in place and leave content unchanged while the nodes are in use.
    std::vector<std::string> names;
    std::vector<NodeFields> nodes;
    std::string content = std::string(300, 'x');

    explicit SampleTree(size_t count) : names(count), nodes(count)
    {
        // Before the correction after the loop, the depths run 0 for node 0, 2 for nodes 1 to 9, 1
        // for node 10 and 2 for nodes 11 to 19.
        for (size_t i = 0; i < count; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "#%zu", i);
            names[i] = name;
            NodeFields& f = nodes[i];
            f.kind = 263;
            f.depth = i == 0 ? 0 : (i % 10 == 0 ? 1 : 2);
            f.flags = (i == 0 || i % 10 == 0) ? NF_HAS_CHILDREN : 0;
            SetNodeName(f, names[i].c_str());
            // The nodes with content share the one string. Of 10,000 nodes 3,334 have it, about 1
            // MB in the finished output.
            if (i % 3 == 0) {
                f.contentSize = static_cast<ULONG>(content.size());
                f.content = reinterpret_cast<const uint8_t*>(content.data());
                f.entries = 1;
            }
        }
        // The tenth nodes' children need a parent at depth 1 before the first tenth node.
        if (count > 1) {
            nodes[1].depth = 1;
            nodes[1].flags = NF_HAS_CHILDREN;
        }
    }
};

void BuildTransfer(benchmark::State& state)
{
    SampleTree tree(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        TransferBuffer b;
        BeginTransfer(b);
        // The end is written after each node here, not once as in ParseTransfer, so a round with
        // 10,000 nodes includes 10,000 end writes.
        for (const NodeFields& f : tree.nodes) {
            AppendTransferNode(b, f);
            WriteTransferEnd(b);
        }
        benchmark::DoNotOptimize(b.transferBlock);
        // The buffer is made and freed within the round, so the time includes both.
        FreeTransferBuffer(b);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ParseTransfer(benchmark::State& state)
{
    SampleTree tree(static_cast<size_t>(state.range(0)));
    TransferBuffer b;
    BeginTransfer(b);
    for (const NodeFields& f : tree.nodes)
        AppendTransferNode(b, f);
    WriteTransferEnd(b);
    // The vector lives outside the loop, so room it has gained in one round can serve the next.
    std::vector<TransferEntry> entries;
    for (auto _ : state) {
        if (!ParseTransferBlock(b.transferBlock, b.transferSize, entries))
            state.SkipWithError("bad block");
        benchmark::DoNotOptimize(entries.data());
    }
    FreeTransferBuffer(b);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void WriteDocument(benchmark::State& state)
{
    SampleTree tree(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out;  // reused, as a save that writes through one buffer would
    for (auto _ : state) {
        // Clearing keeps the memory already reserved, so later rounds do not pay for the vector's
        // growth.
        out.clear();
        ByteWriter w(out);
        WriteDocumentHeader(w, DocumentHeader{});
        for (const NodeFields& f : tree.nodes)
            WriteNodeFileRecord(w, f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ReadDocument(benchmark::State& state)
{
    SampleTree tree(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> file;
    ByteWriter w(file);
    WriteDocumentHeader(w, DocumentHeader{});
    for (const NodeFields& f : tree.nodes)
        WriteNodeFileRecord(w, f);
    for (auto _ : state) {
        DocumentReader reader(file.data(), file.size());
        DocumentHeader h;
        reader.ReadHeader(h);
        NodeFields f;
        DocumentRecordPlace p;
        while (reader.Next(f, p) == NODE_RECORD_OK)
            benchmark::DoNotOptimize(p.parent);
        // The loop above ends in the same way at the end of the file and at a bad record. Only the
        // count tells the two apart.
        if (reader.recordsRead() != tree.nodes.size())
            state.SkipWithError("damaged");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// The sizes differ by a factor of ten. If 10,000 nodes take 2 ms, linear growth gives about 20 ms
// for 100,000 and quadratic growth about 200 ms; items per second stay level only in the first
// case.
BENCHMARK(BuildTransfer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseTransfer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
