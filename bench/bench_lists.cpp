// The table views at 10,000 and 100,000 rows of each kind: opening (rows loaded into the
// view and laid out), storing, each sort, and scrolling from the first row to the last, page
// by page with every page painted. The time per row must stay about the same at both sizes
// (sorts: per n log n). And one Add at the end of a table of each kind, of 10,000 and of
// 100,000 rows (and of 100), with the edit it opens and the refit of the columns, and a
// Delete likewise, median and slowest of twenty; a committed cell edit; and Undo and Redo of a Delete and of a sort at 100,000 rows.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"
#include "bench/bench_program.h"

#include <QScrollBar>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <algorithm>
#include <vector>
#include <string>

#include "lists/address_book.h"
#include "lists/list_view.h"
#include "lists/todo_list.h"
#include "lists/two_column_list.h"
#include "platform/container/container_widget.h"
#include "platform/pmclip.h"
#include "platform/pmtest.h"
#include "program/view_protocol.h"
#include "storage/node.h"

namespace {

using Clock = std::chrono::steady_clock;

void ensureMainWindow()
{
    if (!MakeBenchMainWindow(1000, 800))
        return;
    WinRegisterClass(1, ADDRESS_CLASS, AddressBookWindowProc, 0, 4);
    WinRegisterClass(1, TODO_CLASS, TodoListWindowProc, 0, 4);
    WinRegisterClass(1, LIST_CLASS, TwoColumnListWindowProc, 0, 4);
}

void put(std::string& out, const std::string& s)
{
    out += s;
    out += '\0';
}

void putDate(std::string& out, std::mt19937& rng, bool maybeUnset)
{
    if (maybeUnset && rng() % 4 == 0) {
        out.append(4, '\0');
        return;
    }
    const unsigned year = 1990 + rng() % 40;
    out += static_cast<char>(1 + rng() % 28);
    out += static_cast<char>(1 + rng() % 12);
    out += static_cast<char>(year & 0xFF);
    out += static_cast<char>(year >> 8);
}

// Mixed lengths; one address in five takes three lines.
std::string content(ULONG kind, int rows)
{
    std::mt19937 rng(7);
    std::string out;
    if (kind == KIND_LIST) {
        put(out, "Title");
        put(out, "Notes");
    }
    for (int i = 0; i < rows; ++i) {
        switch (kind) {
        case KIND_ADDRESS_BOOK:
            put(out, BenchWord(rng, 3, 12) + " " + BenchWord(rng, 4, 14));
            put(out, std::to_string(rng() % 1000));
            put(out, std::to_string(1000000 + rng() % 9000000));
            put(out, i % 3 ? "" : std::to_string(rng() % 100));
            put(out, i % 5 ? BenchWord(rng, 5, 30) : BenchWord(rng, 5, 20) + "\r\n" + BenchWord(rng, 5, 20) + "\r\n" + BenchWord(rng, 3, 9));
            put(out, i % 2 ? "" : BenchWord(rng, 2, 40));
            putDate(out, rng, false);
            break;
        case KIND_TODO_LIST: {
            putDate(out, rng, false);
            putDate(out, rng, true);
            putDate(out, rng, true);
            const char done[4] = {static_cast<char>(rng() % 2), 0, 0, 0};
            out.append(done, 4);
            put(out, BenchWord(rng, 3, 50));
            break;
        }
        default:
            put(out, BenchWord(rng, 2, 25));
            put(out, BenchWord(rng, 0, 60));
            putDate(out, rng, false);
            break;
        }
    }
    return out;
}

ULONG kindOf(int64_t k)
{
    return k == 0 ? KIND_ADDRESS_BOOK : k == 1 ? KIND_TODO_LIST : KIND_LIST;
}

void label(benchmark::State& state, ULONG kind, int rows)
{
    state.SetLabel(std::string(kind == KIND_ADDRESS_BOOK ? "address book" : kind == KIND_TODO_LIST ? "to-do list" : "list") +
                   ", " + std::to_string(rows) + " rows");
}

void perRow(benchmark::State& state, double seconds, int rows)
{
    state.counters["us_per_row"] = benchmark::Counter(seconds * 1e6 / rows / static_cast<double>(state.iterations()));
}

// The median and the slowest of the iterations' times, in milliseconds.
void reportSpread(benchmark::State& state, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}

void BM_Open(benchmark::State& state)
{
    ensureMainWindow();
    const ULONG kind = kindOf(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    const std::string bytes = content(kind, rows);
    double total = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        BenchTableView v(kind, bytes, rows);
        const auto t0 = Clock::now();
        v.open();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        ms.push_back(s * 1e3);
    }
    label(state, kind, rows);
    perRow(state, total, rows);
    reportSpread(state, ms);
}

void BM_Store(benchmark::State& state)
{
    ensureMainWindow();
    const ULONG kind = kindOf(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    BenchTableView v(kind, content(kind, rows), rows);
    v.open();
    // A change, so the rows are encoded rather than the loaded bytes kept.
    v.info.contentKept = 0;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        WinSendMsg(v.client, UM_STORE_VIEW, nullptr, nullptr);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    label(state, kind, rows);
    perRow(state, total, rows);
}

// Each sort starts from the stored (unsorted) order.
void BM_Sort(benchmark::State& state)
{
    ensureMainWindow();
    const ULONG kind = kindOf(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    const USHORT cmd = static_cast<USHORT>(state.range(2));
    const std::string bytes = content(kind, rows);
    double total = 0;
    for (auto _ : state) {
        BenchTableView v(kind, bytes, rows);
        v.open();
        const auto t0 = Clock::now();
        WinSendMsg(v.client, WM_COMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        pmtest::processEvents();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    label(state, kind, rows);
    state.counters["ns_per_nlogn"] =
        benchmark::Counter(total * 1e9 / (rows * std::log2(rows)) / static_cast<double>(state.iterations()));
}

void BM_ScrollFirstToLast(benchmark::State& state)
{
    ensureMainWindow();
    const ULONG kind = kindOf(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    BenchTableView v(kind, content(kind, rows), rows);
    v.open();
    pm::ContainerWidget* w = pm::ContainerWidget::find(v.info.viewControl);
    QScrollBar* bar = w->rightPane()->verticalScrollBar();
    double total = 0;
    for (auto _ : state) {
        bar->setValue(0);
        const auto t0 = Clock::now();
        for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
            bar->setValue(value);
            w->leftPane()->viewport()->repaint();
            w->rightPane()->viewport()->repaint();
        }
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    label(state, kind, rows);
    perRow(state, total, rows);
}

USHORT kindCommand(ULONG kind, USHORT offset)
{
    const USHORT file = kind == KIND_ADDRESS_BOOK ? ADDR_CMD_FILE : kind == KIND_TODO_LIST ? TODO_CMD_FILE : LIST_CMD_FILE;
    return static_cast<USHORT>(file + offset);
}

// One Add with the last row selected: the row, the posted Begin edit, the refit.
void BM_AddAtEnd(benchmark::State& state)
{
    ensureMainWindow();
    const ULONG kind = kindOf(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    BenchTableView v(kind, content(kind, rows), rows);
    v.open();
    HWND cnr = v.info.viewControl;
    auto last = [&] {
        return static_cast<PRECORDCORE>(
            PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_LAST, CMA_ITEMORDER))));
    };
    std::vector<double> ms;
    for (auto _ : state) {
        WinSendMsg(cnr, CM_SETRECORDEMPHASIS, MPFROMP(last()), MPFROM2SHORT(TRUE, CRA_SELECTED));
        const auto t0 = Clock::now();
        WinSendMsg(v.client, WM_COMMAND, MPFROMSHORT(kindCommand(kind, TABLE_OFFSET_ADD)),
                   MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        pmtest::processEvents();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
        WinSendMsg(cnr, CM_CLOSEEDIT, nullptr, nullptr);
        WinSendMsg(v.client, WM_COMMAND, MPFROMSHORT(kindCommand(kind, TABLE_OFFSET_DELETE)),
                   MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        pmtest::processEvents();
    }
    label(state, kind, rows);
    reportSpread(state, ms);
}

// Enter on the last task of a to-do list: the done mark and the redraw of the table.
void BM_ToggleDoneAtEnd(benchmark::State& state)
{
    ensureMainWindow();
    const int rows = static_cast<int>(state.range(0));
    BenchTableView v(KIND_TODO_LIST, content(KIND_TODO_LIST, rows), rows);
    v.open();
    HWND cnr = v.info.viewControl;
    auto* last = static_cast<PRECORDCORE>(
        PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_LAST, CMA_ITEMORDER))));
    NOTIFYRECORDENTER enter{cnr, TRUE, last};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        WinSendMsg(v.client, WM_CONTROL, MPFROM2SHORT(259, CN_ENTER), MPFROMP(&enter));
        pmtest::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.SetLabel("to-do list, " + std::to_string(rows) + " rows");
}

PRECORDCORE lastRow(HWND cnr)
{
    return static_cast<PRECORDCORE>(
        PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_LAST, CMA_ITEMORDER))));
}

void command(HWND view, USHORT cmd)
{
    WinSendMsg(view, WM_COMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    pmtest::processEvents();
}

// One Delete of the last row; an Add, not timed, puts a row back.
void BM_DeleteAtEnd(benchmark::State& state)
{
    ensureMainWindow();
    const ULONG kind = kindOf(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    BenchTableView v(kind, content(kind, rows), rows);
    v.open();
    HWND cnr = v.info.viewControl;
    std::vector<double> ms;
    for (auto _ : state) {
        WinSendMsg(cnr, CM_SETRECORDEMPHASIS, MPFROMP(lastRow(cnr)), MPFROM2SHORT(TRUE, CRA_SELECTED));
        const auto t0 = Clock::now();
        command(v.client, kindCommand(kind, TABLE_OFFSET_DELETE));
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
        command(v.client, kindCommand(kind, TABLE_OFFSET_ADD));
        WinSendMsg(cnr, CM_CLOSEEDIT, nullptr, nullptr);
    }
    label(state, kind, rows);
    reportSpread(state, ms);
}

// A committed edit of the last row's name: the new text, the stamp, the redraw and refit.
void BM_EditAtEnd(benchmark::State& state)
{
    ensureMainWindow();
    const int rows = static_cast<int>(state.range(0));
    BenchTableView v(KIND_ADDRESS_BOOK, content(KIND_ADDRESS_BOOK, rows), rows);
    v.open();
    HWND cnr = v.info.viewControl;
    WinSendMsg(cnr, CM_SETRECORDEMPHASIS, MPFROMP(lastRow(cnr)), MPFROM2SHORT(TRUE, CRA_SELECTED));
    int n = 0;
    for (auto _ : state) {
        command(v.client, ADDR_CMD_BEGIN_EDIT);
        pmtest::typeText(++n % 2 ? "Renamed" : "Named again");
        const auto t0 = Clock::now();
        WinSendMsg(cnr, CM_CLOSEEDIT, nullptr, nullptr);
        pmtest::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.SetLabel("address book, " + std::to_string(rows) + " rows");
}

// Selects the row halfway up from the end of a table of `rows` rows.
void selectMiddle(HWND cnr, int rows)
{
    PRECORDCORE middle = lastRow(cnr);
    for (int i = 0; i < rows / 2; ++i)
        middle = static_cast<PRECORDCORE>(
            PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(middle), MPFROM2SHORT(CMA_PREV, CMA_ITEMORDER))));
    WinSendMsg(cnr, CM_SETRECORDEMPHASIS, MPFROMP(middle), MPFROM2SHORT(TRUE, CRA_SELECTED));
}

// Times the Undo (or the Redo) of the address book's last step, making it again (or taking it
// back) between the timed runs.
void timeUndoOrRedo(benchmark::State& state, HWND view, bool redo)
{
    for (auto _ : state) {
        const auto t0 = Clock::now();
        command(view, redo ? ADDR_CMD_REDO : ADDR_CMD_UNDO);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        command(view, redo ? ADDR_CMD_UNDO : ADDR_CMD_REDO);
    }
}

// Undo (0) or Redo (1) of a Delete of a row in the middle of an address book.
void BM_UndoRedoDelete(benchmark::State& state)
{
    ensureMainWindow();
    const int rows = static_cast<int>(state.range(0));
    const bool redo = state.range(1) != 0;
    BenchTableView v(KIND_ADDRESS_BOOK, content(KIND_ADDRESS_BOOK, rows), rows);
    v.open();
    HWND cnr = v.info.viewControl;
    selectMiddle(cnr, rows);
    command(v.client, ADDR_CMD_DELETE);
    timeUndoOrRedo(state, v.client, redo);
    state.SetLabel(std::string(redo ? "redo" : "undo") + " delete, address book, " + std::to_string(rows) + " rows");
}

// Undo (0) or Redo (1) of a sort of an address book by name.
void BM_UndoRedoSort(benchmark::State& state)
{
    ensureMainWindow();
    const int rows = static_cast<int>(state.range(0));
    const bool redo = state.range(1) != 0;
    BenchTableView v(KIND_ADDRESS_BOOK, content(KIND_ADDRESS_BOOK, rows), rows);
    v.open();
    command(v.client, ADDR_CMD_SORT);
    timeUndoOrRedo(state, v.client, redo);
    state.SetLabel(std::string(redo ? "redo" : "undo") + " sort, address book, " + std::to_string(rows) + " rows");
}

// A batch of 10,000 rows (an import) put into the middle of an address book of 100,000 (0),
// its Undo (1) and its Redo (2): one insertion or removal of the batch, not one per row.
void BM_ImportUndoRedo(benchmark::State& state)
{
    ensureMainWindow();
    const int rows = static_cast<int>(state.range(0));
    const int batch = static_cast<int>(state.range(1));
    const int what = static_cast<int>(state.range(2));
    BenchTableView v(KIND_ADDRESS_BOOK, content(KIND_ADDRESS_BOOK, rows), rows);
    v.open();
    HWND cnr = v.info.viewControl;
    selectMiddle(cnr, rows);
    const std::string bytes = content(KIND_ADDRESS_BOOK, batch);
    auto import = [&] {
        InsertListRows(v.client, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), static_cast<ULONG>(batch),
                       "import");
        pmtest::processEvents();
    };
    if (what != 0)
        import();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (what == 0)
            import();
        else
            command(v.client, what == 1 ? ADDR_CMD_UNDO : ADDR_CMD_REDO);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (what == 0)
            command(v.client, ADDR_CMD_UNDO);
        else
            command(v.client, what == 1 ? ADDR_CMD_REDO : ADDR_CMD_UNDO);
    }
    static const char* names[] = {"import", "undo import", "redo import"};
    state.SetLabel(std::string(names[what]) + " of " + std::to_string(batch) + " rows, address book, " +
                   std::to_string(rows) + " rows");
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int kind = 0; kind < 3; ++kind)
        for (int rows : {10000, 100000})
            b->Args({kind, rows});
}

// Add and Delete also at 100 rows: what is left at 100 is what the length of a table cannot explain.
void editSizes(benchmark::internal::Benchmark* b)
{
    for (int kind = 0; kind < 3; ++kind)
        for (int rows : {100, 10000, 100000})
            b->Args({kind, rows});
}

// Twenty of each, or PM_BENCH_TIMES (more, for a profile of the timed part alone).
const int kTimes = [] {
    const char* t = std::getenv("PM_BENCH_TIMES");
    return t && std::atoi(t) > 0 ? std::atoi(t) : 20;
}();

void sorts(benchmark::internal::Benchmark* b)
{
    for (int rows : {10000, 100000}) {
        b->Args({0, rows, ADDR_CMD_SORT});
        for (int cmd : {TODO_CMD_SORT_ENTRY, TODO_CMD_SORT_TARGET, TODO_CMD_SORT_DONE})
            b->Args({1, rows, cmd});
        for (int cmd : {LIST_CMD_SORT_1, LIST_CMD_SORT_2})
            b->Args({2, rows, cmd});
    }
}

}  // namespace

BENCHMARK(BM_Open)->Apply(sizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Store)->Apply(sizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Sort)->Apply(sorts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScrollFirstToLast)->Apply(sizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ToggleDoneAtEnd)->Arg(100)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AddAtEnd)->Apply(editSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kTimes);
BENCHMARK(BM_DeleteAtEnd)->Apply(editSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kTimes);
BENCHMARK(BM_EditAtEnd)->Arg(100)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UndoRedoDelete)->Args({100000, 0})->Args({100000, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UndoRedoSort)->Args({100000, 0})->Args({100000, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_ImportUndoRedo)
    ->Args({100000, 10000, 0})
    ->Args({100000, 10000, 1})
    ->Args({100000, 10000, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv)
{
    // "--make KIND ROWS" writes a document of one table (0 an address book, 1 a to-do list,
    // 2 a two-column list) under the root, and prints its path.
    if (argc == 4 && std::string(argv[1]) == "--make") {
        const ULONG kind = kindOf(std::atoi(argv[2]));
        const int rows = std::atoi(argv[3]);
        std::vector<unsigned char> b = BenchDocumentStart();
        BenchNodeRecord(b, 0, 258, 8 | 1 | 2, 0);
        BenchNodeRecord(b, 1, kind, 0, 1, content(kind, rows), static_cast<uint32_t>(rows));
        std::printf("%s\n", WriteBenchFile("bench-table-" + std::to_string(kind) + "-" + argv[3] + ".TSY", b).c_str());
        return 0;
    }
    return PmBenchmarkMain(argc, argv);
}
