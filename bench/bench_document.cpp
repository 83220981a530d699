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

#include "app/app_state.h"
#include "bench/bench_program.h"
#include "outline/node.h"
#include "platform/pmtest.h"
#include "storage/document.h"

namespace {

void put32(std::vector<unsigned char>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A document of `nodes` nodes: a root, books of chapters of pages and lists, a third of the
// nodes with content, about 30 MB for 100,000 nodes.
std::string makeDocument(int nodes)
{
    std::vector<unsigned char> b = {'P', 'M', 'T', 'S', 'Y'};
    put32(b, 101);
    b.resize(139, 0);
    const ULONG kinds[] = {260, 261, 263, 264, 265, 266, 262};
    auto record = [&](int32_t depth, uint32_t kind, uint32_t flags, int i, bool content) {
        put32(b, static_cast<uint32_t>(depth));
        put32(b, kind);
        put32(b, flags);
        for (int k = 0; k < 7; ++k)
            put32(b, 0);
        std::string name = "node " + std::to_string(i);
        put32(b, static_cast<uint32_t>(name.size() + 1));
        b.insert(b.end(), name.begin(), name.end());
        b.push_back(0);
        uint32_t size = content ? 880 : 0;
        put32(b, size);
        if (content) {
            put32(b, 1);
            for (uint32_t k = 0; k < size; ++k)
                b.push_back(static_cast<unsigned char>(k % 50 == 49 ? '\n' : 'a' + k % 26));
            for (int k = 0; k < 4 + 4 + 36 + 56 + 2 + 4; ++k)
                b.push_back(0);
        }
    };
    record(0, 258, 8 | 1 | 2, 0, false);
    for (int i = 1; i < nodes; ++i) {
        // Every tenth node is a book at depth 1 holding the next nine at depth 2.
        bool book = (i % 10) == 1;
        record(book ? 1 : 2, book ? 260 : kinds[i % 7], book ? 1 : 0, i, (i % 3) == 0);
    }
    return WriteBenchFile("bench-" + std::to_string(nodes) + ".TSY", b);
}

void open(const std::string& path)
{
    app.documentModified = FALSE;
    QueryCloseDocument();
    OpenDocument(app.outlineClient, path.c_str());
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
        app.documentModified = FALSE;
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
        SaveDocument(app.mainClient, out.c_str());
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
