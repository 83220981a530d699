// A page of 2 MB and of 20 MB: opening it (its text loaded into the view) and storing it back
// into the node, unedited and after one typed character. Each store also reports its time
// over a plain memory copy of the same size, measured in the same run. The time per byte
// must stay about the same at both sizes.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"
#include "bench/bench_program.h"

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "page/page_window.h"
#include "platform/pmmle.h"
#include "platform/pmtest.h"
#include "platform/pmwin.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "resources/resources.h"
#include "storage/node.h"

namespace {

using Clock = std::chrono::steady_clock;

// Page-like text: lines of words, one in nine with accented letters.
std::string sampleText(size_t size)
{
    std::string text;
    text.reserve(size + 64);
    for (int i = 0; text.size() < size; ++i)
        text += (i % 9 == 0) ? "r\xC3\xA9sum\xC3\xA9 of the d\xC3\xA9j\xC3\xA0 vu\n"
                             : "plain words on a line of the page, numbered " + std::to_string(i) + "\n";
    text.resize(size);
    return text;
}

void ensureMainWindow()
{
    if (!MakeBenchMainWindow(800, 600))
        return;
    WinRegisterClass(1, PAGE_CLASS, PageWindowProc, 0, 4);
}

struct Page {
    NodeRecord node{};
    NodeInfo info{};
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;

    explicit Page(const std::string& text)
    {
        node.kind = KIND_PAGE;
        node.info = &info;
        info.content = static_cast<BYTE*>(std::malloc(text.size()));
        std::memcpy(info.content, text.data(), text.size());
        info.contentSize = static_cast<ULONG>(text.size());
    }
    ~Page()
    {
        close();
        std::free(info.content);
    }
    void open()
    {
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_ACCELTABLE;
        frame = WinCreateStdWindow(mainWindow.mainClient, 0, &flags, PAGE_CLASS, "Page", 0, NULLHANDLE,
                                   PAGE_RESOURCE_ID, &client);
        info.viewWindow = frame;
        // Sent rather than posted, so that only the load is timed, not the queue.
        WinSendMsg(frame, UM_LOAD_VIEW, MPFROMP(&node), nullptr);
    }
    void close()
    {
        if (frame)
            WinDestroyWindow(frame);
        frame = client = NULLHANDLE;
        pmtest::processEvents();
    }
};

void Open(benchmark::State& state)
{
    ensureMainWindow();
    Page page(sampleText(static_cast<size_t>(state.range(0))));
    for (auto _ : state) {
        page.open();
        state.PauseTiming();
        page.close();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// A plain copy of n bytes, the best of a few, in seconds.
double memcpySeconds(size_t n)
{
    std::vector<char> from(n, 'x'), to(n);
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        auto t0 = Clock::now();
        std::memcpy(to.data(), from.data(), n);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

void storeLoop(benchmark::State& state, bool edit)
{
    ensureMainWindow();
    const size_t size = static_cast<size_t>(state.range(0));
    Page page(sampleText(size));
    page.open();
    const double copy = memcpySeconds(size);
    double stored = 0;
    for (auto _ : state) {
        if (edit) {
            state.PauseTiming();
            WinSendMsg(page.info.viewControl, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
            WinSetFocus(HWND_DESKTOP, page.info.viewControl);
            pmtest::typeText("x");
            if (!LONGFROMMR(WinSendMsg(page.info.viewControl, MLM_QUERYCHANGED, nullptr, nullptr)))
                state.SkipWithError("the typed character did not reach the page");
            state.ResumeTiming();
        }
        auto t0 = Clock::now();
        WinSendMsg(page.client, UM_STORE_VIEW, nullptr, nullptr);
        stored += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.counters["memcpy_ms"] = copy * 1000;
    state.counters["store_over_memcpy"] = stored / static_cast<double>(state.iterations()) / copy;
}

void Store(benchmark::State& state)
{
    storeLoop(state, false);
}

void StoreAfterEdit(benchmark::State& state)
{
    storeLoop(state, true);
}

BENCHMARK(Open)->Arg(2000000)->Arg(20000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Store)->Arg(2000000)->Arg(20000000)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreAfterEdit)->Arg(2000000)->Arg(20000000)->Unit(benchmark::kMillisecond);

}  // namespace

PM_BENCHMARK_MAIN()
