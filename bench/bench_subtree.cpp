// Copy and paste of a whole subtree through the clipboard at 10,000 and 100,000 nodes: the
// walk, the growing transfer buffer, the clipboard, the check of the block and the inserts.
// The time per node (the per_node counter) must stay about the same at both sizes, or some
// step has turned quadratic.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"

#include <QApplication>
#include <string>
#include <vector>

#include "outline/outline_clipboard.h"
#include "tests/outline/outline_fixture.h"

namespace {

using outlinetest::Add;

// A subtree of n nodes, ten children to a node (node i's parent is node (i - 1) / 10),
// every other one a page with some text. The records are made in walk order, as opening a
// document makes them, and inserted without the expansion that an Add gives.
NodeRecord* buildTree(NodeRecord* under, int n)
{
    const std::string text = "A line of page text, as a short page would hold it.\r\nAnd a second line.\r\n";
    std::vector<NodeRecord*> nodes(static_cast<size_t>(n), nullptr);
    std::vector<int> pending{0};
    while (!pending.empty()) {
        const int i = pending.back();
        pending.pop_back();
        NodeRecord* parent = i == 0 ? under : nodes[static_cast<size_t>((i - 1) / 10)];
        NodeRecord* node = CreateNode(nullptr, KIND_PAGE, FALSE, FALSE);
        RECORDINSERT ri{sizeof ri, RECORD_END(), parent ? &parent->core : nullptr, TRUE, CMA_TOP, 1};
        WinSendMsg(theDocument.container, CM_INSERTRECORD, MPFROMP(&node->core), MPFROMP(&ri));
        const std::string name = "Node " + std::to_string(i);
        SetNodeNameBytes(node, name.data(), name.size());
        if (i % 2) {
            node->info->contentSize = static_cast<ULONG>(text.size());
            node->info->content = static_cast<BYTE*>(std::malloc(text.size()));
            std::memcpy(node->info->content, text.data(), text.size());
        }
        nodes[static_cast<size_t>(i)] = node;
        // Children in reverse, so that the first child comes off the stack first.
        for (int c = 10 * i + 10; c >= 10 * i + 1; --c)
            if (c < n)
                pending.push_back(c);
    }
    return nodes[0];
}

void perNode(benchmark::State& state)
{
    state.counters["per_node"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

void Copy(benchmark::State& state)
{
    outlinetest::Outline outline;
    outlinetest::Open(outline);
    theDocument.rootNode = Add(nullptr, {KIND_ROOT, "Root"});
    theOutline.currentNode = buildTree(theDocument.rootNode, static_cast<int>(state.range(0)));
    for (auto _ : state)
        OutlineCopy(FALSE);
    perNode(state);
    state.counters["bytes"] = static_cast<double>(outlinetest::ClipboardTree().size());
    outlinetest::Close(outline);
}

void Paste(benchmark::State& state)
{
    outlinetest::Outline outline;
    outlinetest::Open(outline);
    theDocument.rootNode = Add(nullptr, {KIND_ROOT, "Root"});
    theOutline.currentNode = buildTree(theDocument.rootNode, static_cast<int>(state.range(0)));
    OutlineCopy(FALSE);
    NodeRecord* target = Add(nullptr, {KIND_BOOK, "Target"});
    theOutline.currentNode = target;
    for (auto _ : state) {
        OutlinePaste(FALSE);
        state.PauseTiming();
        WalkTree(FirstChild(target), -1, WALK_DESTROY, nullptr);
        state.ResumeTiming();
    }
    perNode(state);
    outlinetest::Close(outline);
}

BENCHMARK(Copy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Paste)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

PM_BENCHMARK_MAIN()
