// Loading a document's worth of records into a tree container and emptying it again, at two
// sizes: the time per record must stay about the same. And the walk's queries (first child,
// next sibling) must not grow with the number of records.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"

#include <QApplication>
#include <cstdlib>
#include <vector>

#include "platform/pmcnr.h"

namespace {

struct Node {
    RECORDCORE rc;
    ULONG kind;
    ULONG flags;
};
constexpr ULONG kExtra = sizeof(Node) - sizeof(RECORDCORE);
char kName[] = "#12345";

HWND makeTree()
{
    HWND cnr = WinCreateWindow(HWND_DESKTOP, WC_CONTAINER, nullptr, WS_VISIBLE | CCS_EXTENDSEL, 0, 0, 400, 600,
                               NULLHANDLE, HWND_TOP, 259, nullptr, nullptr);
    CNRINFO ci{};
    ci.cb = sizeof ci;
    ci.flWindowAttr = CV_TREE | CV_ICON | CA_TREELINE;
    WinSendMsg(cnr, CM_SETCNRINFO, &ci, MPFROMLONG(CMA_FLWINDOWATTR));
    return cnr;
}

PRECORDCORE insert(HWND cnr, PRECORDCORE parent)
{
    auto* r = static_cast<PRECORDCORE>(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(kExtra), MPFROMSHORT(1)));
    r->pszTree = kName;
    RECORDINSERT ri{sizeof ri, RECORD_END(), parent, TRUE, CMA_TOP, 1};
    WinSendMsg(cnr, CM_INSERTRECORD, r, &ri);
    return r;
}

// As opening a document does: a root, every other node the last child of its parent
// (here ten per family under the root), the root expanded at the end and the view laid
// out; then every record removed and freed, one message per record, parents last.
void BM_InsertAtEndThenRemoveAll(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    HWND cnr = makeTree();
    std::vector<PRECORDCORE> records;
    records.reserve(static_cast<size_t>(count));
    for (auto _ : state) {
        records.clear();
        PRECORDCORE root = insert(cnr, nullptr);
        records.push_back(root);
        PRECORDCORE family = nullptr;
        for (int i = 1; i < count; ++i) {
            if (i % 11 == 1) {
                family = insert(cnr, root);
                records.push_back(family);
            } else {
                records.push_back(insert(cnr, family));
            }
        }
        WinSendMsg(cnr, CM_EXPANDTREE, root, nullptr);
        QCoreApplication::processEvents();
        // Children before their parents, first records first.
        for (auto it = records.begin(); it != records.end(); ++it) {
            if (*it == root || WinSendMsg(cnr, CM_QUERYRECORD, *it, MPFROM2SHORT(CMA_FIRSTCHILD, CMA_ITEMORDER)))
                continue;
            PRECORDCORE r = *it;
            WinSendMsg(cnr, CM_REMOVERECORD, &r, MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
        }
        for (auto it = records.begin(); it != records.end(); ++it) {
            PRECORDCORE r = *it;
            if (r == root)
                continue;
            if (WinSendMsg(cnr, CM_QUERYRECORD, r, MPFROM2SHORT(CMA_PARENT, CMA_ITEMORDER)) == root)
                WinSendMsg(cnr, CM_REMOVERECORD, &r, MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
        }
        WinSendMsg(cnr, CM_REMOVERECORD, &root, MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
        QCoreApplication::processEvents();
        if (WinSendMsg(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)))
            state.SkipWithError("records left behind");
    }
    state.counters["per_record"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    WinDestroyWindow(cnr);
}
BENCHMARK(BM_InsertAtEndThenRemoveAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A flat list, emptied from the front as the user deleting row after row would.
void BM_FlatInsertThenRemoveFromFront(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    HWND cnr = makeTree();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            insert(cnr, nullptr);
        QCoreApplication::processEvents();
        for (int i = 0; i < count; ++i) {
            auto* r = static_cast<PRECORDCORE>(
                WinSendMsg(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)));
            WinSendMsg(cnr, CM_REMOVERECORD, &r, MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
        }
        QCoreApplication::processEvents();
    }
    state.counters["per_record"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    WinDestroyWindow(cnr);
}
BENCHMARK(BM_FlatInsertThenRemoveFromFront)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The tree walk's two queries over every child of one parent.
void BM_FirstChildNextSibling(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    HWND cnr = makeTree();
    PRECORDCORE root = insert(cnr, nullptr);
    for (int i = 0; i < count; ++i)
        insert(cnr, root);
    for (auto _ : state) {
        int seen = 0;
        for (auto* r = static_cast<PRECORDCORE>(
                 WinSendMsg(cnr, CM_QUERYRECORD, root, MPFROM2SHORT(CMA_FIRSTCHILD, CMA_ITEMORDER)));
             r; r = static_cast<PRECORDCORE>(WinSendMsg(cnr, CM_QUERYRECORD, r, MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))))
            ++seen;
        benchmark::DoNotOptimize(seen);
    }
    state.counters["per_query"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    WinDestroyWindow(cnr);
}
BENCHMARK(BM_FirstChildNextSibling)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

PM_BENCHMARK_MAIN()
