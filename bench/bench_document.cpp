// Opening and saving a large document through the running program, against reading and
// writing the same bytes with cat and cp in the same run; and the peak memory of an open.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_program.h"
#include "document/document.h"
#include "outline/outline_window.h"
#include "platform/pmtest.h"
#include "program/program_windows.h"
#include "storage/document_state.h"
#include "storage/node.h"

namespace {

std::string makeDocument(int nodes)
{
    return BenchBooksDocument(nodes, "bench-" + std::to_string(nodes) + ".TSY");
}

void open(const std::string& path)
{
    theDocument.documentModified = FALSE;
    QueryCloseDocument();
    OpenDocument(theOutline.outlineClient, path.c_str());
}

void BM_OpenDocument(benchmark::State& state)
{
    StartBenchProgram();
    std::string path = makeDocument(static_cast<int>(state.range(0)));
    for (auto _ : state)
        open(path);
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

// Closing a document frees its nodes and empties the outline, for New and Open.
void BM_CloseDocument(benchmark::State& state)
{
    StartBenchProgram();
    std::string path = makeDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        open(path);
        theDocument.documentModified = FALSE;
        state.ResumeTiming();
        QueryCloseDocument();
    }
}

void BM_SaveDocument(benchmark::State& state)
{
    StartBenchProgram();
    std::string path = makeDocument(static_cast<int>(state.range(0)));
    open(path);
    std::string out = path + ".saved";
    for (auto _ : state)
        SaveDocument(mainWindow.mainClient, out.c_str());
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

// The same bytes with the system's own tools, for the ratio.
void BM_CatFile(benchmark::State& state)
{
    std::string path = makeDocument(static_cast<int>(state.range(0)));
    std::string cmd = "cat '" + path + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(cmd.c_str()));
}

void BM_CopyFile(benchmark::State& state)
{
    std::string path = makeDocument(static_cast<int>(state.range(0)));
    std::string cmd = "cp '" + path + "' '" + path + ".copy'";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(cmd.c_str()));
}

BENCHMARK(BM_OpenDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatFile)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFile)->Arg(100000)->Unit(benchmark::kMillisecond);

long peakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    // Peak memory of one open of the large document, before anything else has run.
    // "--make" writes the large document; "--memory PATH" opens it in a fresh process.
    if (argc > 1 && std::string(argv[1]) == "--make") {
        std::printf("%s\n", makeDocument(100000).c_str());
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "--memory") {
        StartBenchProgram();
        long baseline = peakKilobytes();
        std::ifstream f(argv[2], std::ios::binary | std::ios::ate);
        long fileKb = static_cast<long>(f.tellg()) / 1024;
        open(argv[2]);
        long peak = peakKilobytes();
        std::printf("file %ld KiB; peak with the program started %ld KiB; peak after open %ld KiB; "
                    "growth %ld KiB = %.2f x the file\n",
                    fileKb, baseline, peak, peak - baseline,
                    static_cast<double>(peak - baseline) / static_cast<double>(fileKb));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
