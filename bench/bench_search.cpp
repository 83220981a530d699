// Find across the document: the whole search of a large document and of a large table, the
// time to its first result, for a word found once and one found 10,000 times; against a
// plain byte search of the same texts in the same run (the floor). And the Find window: the
// word set in its field, timed until its list is first drawn with results and until its last
// result is listed, median and slowest of twenty.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_program.h"
#include "document/document.h"
#include "outline/outline_window.h"
#include "platform/container/container_widget.h"
#include "platform/pmtest.h"
#include "search/document_search.h"
#include "search/find_window.h"
#include "storage/document_state.h"
#include "storage/node.h"

namespace {

// `nodes` nodes: a root, books of nine nodes of every kind, a third of the nodes with 880
// bytes of text. Pages hold "boiler" in 10,000 of them (at 100,000 nodes) and "zyzzyva" once.
std::string makeDocument(int nodes)
{
    std::vector<unsigned char> b = BenchDocumentStart();
    // The numbers are kinds as the file stores them; i % 7 picks one for a node that is not a
    // book, so all seven come round evenly.
    const ULONG kinds[] = {260, 261, 263, 264, 265, 266, 262};
    int pagesWithText = 0;
    // Builds the text before the record, since BenchNodeRecord takes the content whole. The filler
    // runs through the alphabet in order, so neither search word can turn up in it by chance.
    auto record = [&](int32_t depth, uint32_t kind, uint32_t flags, int i, bool content) {
        std::string text;
        if (content) {
            // Kinds from 264 up get cells of 39 letters closed by a zero byte, 22 of them in 880
            // bytes; the others get lines of text.
            bool table = kind >= 264;
            for (uint32_t k = 0; k < 880; ++k)
                text.push_back(table ? (k % 40 == 39 ? '\0' : 'a' + k % 26)
                                     : static_cast<char>(k % 50 == 49 ? '\n' : 'a' + k % 26));
            if (!table) {
                const int p = pagesWithText++;
                // Every second text takes the word until nodes / 10 of them have it. At 100,000
                // nodes about 20,500 texts are not tables, so the even ones are enough for 10,000.
                if (p % 2 == 0 && p / 2 < nodes / 10)
                    std::memcpy(text.data() + 100, "boiler", 6);
                // A single text takes the rare word, number 5,000 at 100,000 nodes. Offset 300
                // keeps it clear of the other word at 100, which the same text may hold.
                if (p == nodes / 20)
                    std::memcpy(text.data() + 300, "zyzzyva", 7);
            }
        }
        BenchNodeRecord(b, depth, kind, flags, i, text);
    };
    record(0, 258, 8 | 1 | 2, 0, false);
    for (int i = 1; i < nodes; ++i) {
        bool book = (i % 10) == 1;
        record(book ? 1 : 2, book ? 260 : kinds[i % 7], book ? 1 : 0, i, (i % 3) == 0);
    }
    return WriteBenchFile("bench-search-" + std::to_string(nodes) + ".TSY", b);
}

// What is open now, shared by the benchmarks so that a run at the same size reuses it: a node
// count for a document, a negative row count for a table, 0 for nothing yet.
int openedNodes = 0;

void openDocument(int nodes)
{
    StartBenchProgram();
    if (openedNodes == nodes)
        return;
    theDocument.documentModified = FALSE;
    QueryCloseDocument();
    OpenDocument(theOutline.outlineClient, makeDocument(nodes).c_str());
    openedNodes = nodes;
}

// An address book of rows of seven cells; "boiler" in 10,000 notes, "zyzzyva" in one.
void openTable(int rows)
{
    StartBenchProgram();
    if (openedNodes == -rows)
        return;
    theDocument.documentModified = FALSE;
    QueryCloseDocument();
    OpenDocument(theOutline.outlineClient, makeDocument(10).c_str());
    NodeRecord* book = CreateNode(theDocument.rootNode, KIND_ADDRESS_BOOK, TRUE, TRUE);
    std::string bytes;
    for (int r = 0; r < rows; ++r) {
        std::string notes = r % 10 == 0 ? "call the boiler man" : "nothing to note here";
        if (r == rows / 2)
            notes = "zyzzyva";
        for (const std::string& s : {"Name " + std::to_string(r), std::string("212"), std::string("555-0100"),
                                     std::string(""), std::string("1 Elm Street"), notes})
            bytes += s + std::string(1, '\0');
        bytes += std::string("\x0F\x03\xC9\x07", 4);
    }
    book->info->content = static_cast<BYTE*>(std::malloc(bytes.size()));
    std::memcpy(book->info->content, bytes.data(), bytes.size());
    book->info->contentSize = static_cast<ULONG>(bytes.size());
    book->info->entries = static_cast<ULONG>(rows);
    openedNodes = -rows;
}

const char* wordOf(int64_t w)
{
    return w ? "boiler" : "zyzzyva";
}

// Times whole searches and, within them, the wait for the first hit, which is summed over the
// iterations and reported as their mean. A hit is noticed between slices, so first_ms reaches to
// the end of the slice that found it.
void runSearch(benchmark::State& state)
{
    const char* word = wordOf(state.range(1));
    double first = 0;
    size_t hits = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        DocumentSearch search(word, std::strlen(word), false, false);
        search.start();
        std::deque<SearchHit> out;
        bool firstSeen = false;
        // The slices the results window runs.
        while (search.step(4u << 20, out)) {
            if (!firstSeen && !out.empty()) {
                first += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                firstSeen = true;
            }
        }
        // When step answers false at once, the loop body has not run, so the whole search counts
        // as the wait. A search without hits is counted the same way.
        if (!firstSeen)
            first += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // Nothing is taken out of the deque here, so its size after the last slice is the count
        // for this search.
        hits = out.size();
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["first_ms"] = first / static_cast<double>(state.iterations());
}

void BM_SearchDocument(benchmark::State& state)
{
    openDocument(static_cast<int>(state.range(0)));
    runSearch(state);
}

void BM_SearchTable(benchmark::State& state)
{
    openTable(static_cast<int>(state.range(0)));
    runSearch(state);
}

// The floor: memmem over each node's name and content, the nodes collected the same way.
void BM_ByteSearchDocument(benchmark::State& state)
{
    openDocument(static_cast<int>(state.range(0)));
    const char* word = wordOf(state.range(1));
    const size_t n = std::strlen(word);
    size_t bytes = 0;
    for (auto _ : state) {
        size_t found = 0;
        bytes = 0;
        std::vector<NodeRecord*> stack = {theDocument.rootNode};
        while (!stack.empty()) {
            NodeRecord* node = stack.back();
            stack.pop_back();
            for (NodeRecord* c = FirstChild(node); c; c = NextSibling(c))
                stack.push_back(c);
            const char* name = node->core.pszTree;
            if (memmem(name, std::strlen(name), word, n))
                ++found;
            if (node->info && node->info->content) {
                bytes += node->info->contentSize;
                const char* p = reinterpret_cast<const char*>(node->info->content);
                const char* end = p + node->info->contentSize;
                while (const void* f = memmem(p, static_cast<size_t>(end - p), word, n)) {
                    ++found;
                    p = static_cast<const char*>(f) + n;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// The floor for the table: memmem over its content bytes.
void BM_ByteSearchTable(benchmark::State& state)
{
    openTable(static_cast<int>(state.range(0)));
    const char* word = wordOf(state.range(1));
    const size_t n = std::strlen(word);
    NodeRecord* book = nullptr;
    for (NodeRecord* c = FirstChild(theDocument.rootNode); c; c = NextSibling(c))
        if (c->kind == KIND_ADDRESS_BOOK)
            book = c;
    for (auto _ : state) {
        size_t found = 0;
        const char* p = reinterpret_cast<const char*>(book->info->content);
        const char* end = p + book->info->contentSize;
        while (const void* f = memmem(p, static_cast<size_t>(end - p), word, n)) {
            ++found;
            p = static_cast<const char*>(f) + n;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["MB"] = static_cast<double>(book->info->contentSize) / 1e6;
}

// The time the result list is first drawn holding results: a paint of the list or of any
// of its parts.
class FirstResultsDrawn : public QObject {
public:
    explicit FirstResultsDrawn(QWidget* list) : list_(list) { qApp->installEventFilter(this); }
    ~FirstResultsDrawn() override { qApp->removeEventFilter(this); }
    void reset() { drawn_ = {}; }
    std::chrono::steady_clock::time_point drawn() const { return drawn_; }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && drawn_ == std::chrono::steady_clock::time_point{} && o->isWidgetType() &&
            FindResultCount() > 0) {
            auto* w = static_cast<QWidget*>(o);
            if (w == list_ || list_->isAncestorOf(w))
                drawn_ = std::chrono::steady_clock::now();
        }
        return false;
    }

private:
    QWidget* list_;
    std::chrono::steady_clock::time_point drawn_{};
};

// The word's last letter typed into the Find window's field, which holds the rest and the
// list of the last search: the list cleared, the search run through the window's own timer
// slices, its results listed as they come; timed until the list is first drawn with results,
// and until the search is done and the last results listed.
void BM_FindWindow(benchmark::State& state)
{
    openDocument(static_cast<int>(state.range(0)));
    const char* word = wordOf(state.range(1));
    HWND dialog = OpenFindWindow();
    HWND field = WinWindowFromID(dialog, FIND_FIELD_ID);
    FirstResultsDrawn drawn(pm::ContainerWidget::find(WinWindowFromID(dialog, FIND_RESULTS_ID)));
    std::vector<double> first, last;
    for (auto _ : state) {
        const std::string all(word);
        WinSetWindowText(field, all.substr(0, all.size() - 1).c_str());
        WinSetFocus(HWND_DESKTOP, field);
        pmtest::pressKey(AF_VIRTUALKEY, VK_END);
        pmtest::processEvents();
        drawn.reset();
        const auto t0 = std::chrono::steady_clock::now();
        pmtest::typeText(all.substr(all.size() - 1).c_str());
        while (!FindSearchDone())
            pmtest::processEvents();
        pmtest::processEvents();
        const auto t1 = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        const auto t = drawn.drawn() == std::chrono::steady_clock::time_point{} ? t1 : drawn.drawn();
        first.push_back(std::chrono::duration<double, std::milli>(t - t0).count());
        last.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    std::sort(first.begin(), first.end());
    std::sort(last.begin(), last.end());
    state.counters["hits"] = static_cast<double>(FindResultCount());
    state.counters["first_median_ms"] = first[first.size() / 2];
    state.counters["median_ms"] = last[last.size() / 2];
    state.counters["max_ms"] = last.back();
    CloseFindWindow();
    pmtest::processEvents();
}

}  // namespace

BENCHMARK(BM_FindWindow)->Args({10000, 1})->Args({100000, 1})->UseManualTime()->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchDocument)->Args({10000, 0})->Args({100000, 0})->Args({10000, 1})->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByteSearchDocument)->Args({10000, 0})->Args({100000, 0})->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTable)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByteSearchTable)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Set before QApplication is made, because Qt picks its platform there; a platform chosen by
    // the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
