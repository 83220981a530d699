// Undo and Redo of Delete in the outline of a large document, as a person feels them: the
// Delete key, then Ctrl+Z and Ctrl+Y, each sent to the running program's outline and timed
// until the queue is idle and the view laid out again. The subtree deleted is the root's
// first child (open, its books of nine pages closed) of `subtree` nodes; the rest of the
// document is books of nine pages under the root. A subtree of one is a page just added.
// Reported in milliseconds, the median and the slowest of the repetitions.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_program.h"
#include "document/document.h"
#include "outline/outline_window.h"
#include "platform/container/container_widget.h"
#include "platform/pmtest.h"
#include "storage/document_state.h"
#include "storage/node.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kOpen = 1 | 2;  // has children, expanded

// Books of a book and nine pages, at depth.
void books(std::vector<unsigned char>& b, int depth, int count, int& n)
{
    for (int i = 0; i < count; ++i) {
        const bool book = i % 10 == 0;
        BenchNodeRecord(b, book ? depth : depth + 1, book ? 260 : 263, book && i + 1 < count ? 1 : 0, n++);
    }
}

std::string makeDocument(int nodes, int subtree)
{
    std::vector<unsigned char> b = BenchDocumentStart();
    int n = 0;
    BenchNodeRecord(b, 0, 258, 8 | kOpen, n++);
    if (subtree > 1) {
        BenchNodeRecord(b, 1, 261, kOpen, n++);
        books(b, 2, subtree - 1, n);
    }
    books(b, 1, nodes - n, n);
    return WriteBenchFile("bench-undo-" + std::to_string(nodes) + "-" + std::to_string(subtree) + ".TSY", b);
}

void settle()
{
    pmtest::processEvents();
    if (pm::ContainerWidget* w = pm::ContainerWidget::find(theDocument.container))
        if (pm::CnrTreeView* v = w->treeView()) {
            benchmark::DoNotOptimize(v->visualRect(v->currentIndex()));
            benchmark::DoNotOptimize(v->columnWidth(0));
        }
    pmtest::processEvents();
}

void select(NodeRecord* node)
{
    WinSendMsg(theDocument.container, CM_SETRECORDEMPHASIS, MPFROMP(&node->core),
               MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    theOutline.currentNode = node;
    settle();
}

double key(USHORT fs, USHORT k)
{
    const auto start = Clock::now();
    pmtest::pressKey(fs, k);
    settle();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(benchmark::State& state, const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    state.counters[std::string(what) + "_median_ms"] = ms[ms.size() / 2];
    state.counters[std::string(what) + "_max_ms"] = ms.back();
}

void deleteUndoRedo(benchmark::State& state)
{
    const int nodes = static_cast<int>(state.range(0));
    const int subtree = static_cast<int>(state.range(1));
    const int times = subtree > 1 ? 5 : 20;
    StartBenchProgram();
    const std::string path = makeDocument(nodes, subtree);
    std::vector<double> del, undo, redo;
    for (auto _ : state) {
        theDocument.documentModified = FALSE;
        QueryCloseDocument();
        OpenDocument(theOutline.outlineClient, path.c_str());
        settle();
        WinSetFocus(HWND_DESKTOP, theDocument.container);
        NodeRecord* root = theDocument.rootNode;
        NodeRecord* target = FirstChild(root);
        if (subtree == 1) {
            select(root);
            pmtest::pressKey(AF_CHAR | AF_ALT, 'p');
            target = static_cast<NodeRecord*>(
                PVOIDFROMMR(WinSendMsg(theDocument.container, CM_QUERYRECORD, MPFROMP(&root->core),
                                       MPFROM2SHORT(CMA_LASTCHILD, CMA_ITEMORDER))));
        }
        select(target);
        del.push_back(key(AF_VIRTUALKEY, VK_DELETE));
        for (int i = 0; i < times; ++i) {
            undo.push_back(key(AF_CHAR | AF_CONTROL, 'z'));
            redo.push_back(key(AF_CHAR | AF_CONTROL, 'y'));
        }
        state.counters["rows"] = static_cast<double>(theDocument.rootNode->info->entries);
    }
    report(state, "delete", del);
    report(state, "undo", undo);
    report(state, "redo", redo);
}

}  // namespace

BENCHMARK(deleteUndoRedo)
    ->ArgNames({"nodes", "subtree"})
    ->Args({20000, 1})
    ->Args({100000, 1})
    ->Args({100000, 1000})
    ->Args({20000, 10000})
    ->Args({100000, 10000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

PM_BENCHMARK_MAIN();
