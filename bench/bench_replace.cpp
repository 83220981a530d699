// Replace all across the document: a word in 10,000 pages of a 100,000-node document, and
// the Undo of it, each from the same document (Redo and Undo alternate, so every round
// replaces the same 10,000 places).
#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_program.h"
#include "document/document.h"
#include "outline/outline_undo.h"
#include "outline/outline_window.h"
#include "platform/pmtext.h"
#include "search/document_replace.h"
#include "storage/document_state.h"
#include "storage/node.h"
#include "storage/tree_walk.h"

namespace {

// A root and books of nine nodes each; every third node holds 880 bytes of text, and
// "boiler" is in 10,000 of its pages.
std::string makeDocument(int nodes)
{
    std::vector<unsigned char> b = BenchDocumentStart();
    int pages = 0;
    BenchNodeRecord(b, 0, 258, 8 | 1 | 2, 0, "");
    for (int i = 1; i < nodes; ++i) {
        const bool book = (i % 10) == 1;
        std::string text;
        if (!book && i % 3 == 0) {
            for (int k = 0; k < 880; ++k)
                text.push_back(static_cast<char>(k % 50 == 49 ? '\n' : 'a' + k % 26));
            if (pages++ < 10000)
                std::memcpy(text.data() + 100, "boiler", 6);
        }
        BenchNodeRecord(b, book ? 1 : 2, book ? 260 : 263, book ? 1 : 0, i, text);
    }
    return WriteBenchFile("bench-replace-" + std::to_string(nodes) + ".TSY", b);
}

std::vector<NodeRecord*> allNodes()
{
    std::vector<NodeRecord*> out;
    std::vector<NodeRecord*> stack = {theDocument.rootNode};
    while (!stack.empty()) {
        NodeRecord* n = stack.back();
        stack.pop_back();
        out.push_back(n);
        for (NodeRecord* c = FirstChild(n); c; c = NextSibling(c))
            stack.push_back(c);
    }
    return out;
}

void BM_ReplaceAllAndUndo(benchmark::State& state)
{
    StartBenchProgram();
    theDocument.documentModified = FALSE;
    QueryCloseDocument();
    OpenDocument(theOutline.outlineClient, makeDocument(static_cast<int>(state.range(0))).c_str());
    const std::vector<NodeRecord*> nodes = allNodes();
    PmTextFinder finder("boiler", 6, false, false);
    ReplaceCount count = ReplaceInNodes(finder, "kettle", nodes);
    double undoMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto t0 = std::chrono::steady_clock::now();
        OutlineUndo();
        undoMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ClearOutlineHistory();
        state.ResumeTiming();
        count = ReplaceInNodes(finder, "kettle", nodes);
    }
    state.counters["places"] = static_cast<double>(count.places);
    state.counters["undo_ms"] = undoMs / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_ReplaceAllAndUndo)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
