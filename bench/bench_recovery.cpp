// A recovery copy of a large document: the time the UI thread spends on it (the snapshot of
// the document as it stands, handed to the writer thread) and the whole time until the copy
// is on the disk, against a save of the same document in the same run.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "bench/bench_program.h"
#include "outline/node.h"
#include "recovery/recovery.h"
#include "storage/document.h"

namespace {

void put32(std::vector<unsigned char>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// As the document benchmark's: books of chapters of pages and lists, a third of the nodes
// with 880 bytes of content, 38.9 MB for 100,000 nodes.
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
        bool book = (i % 10) == 1;
        record(book ? 1 : 2, book ? 260 : kinds[i % 7], book ? 1 : 0, i, (i % 3) == 0);
    }
    return WriteBenchFile("bench-recovery-" + std::to_string(nodes) + ".TSY", b);
}

void openChanged(int nodes)
{
    StartBenchProgram();
    static int opened = 0;
    if (opened != nodes) {
        app.documentModified = FALSE;
        QueryCloseDocument();
        OpenDocument(app.outlineClient, makeDocument(nodes).c_str());
        opened = nodes;
    }
    app.documentModified = TRUE;  // a change not yet saved: the copy is due
}

// The UI thread's share: the snapshot and the hand-over; the writing is waited for outside
// the timing.
void BM_RecoveryCopyUiThread(benchmark::State& state)
{
    openChanged(static_cast<int>(state.range(0)));
    RecoveryWriteNow();
    RecoveryWait();
    for (auto _ : state) {
        RecoveryWriteNow();
        state.PauseTiming();
        RecoveryWait();
        state.ResumeTiming();
    }
}

// Until the copy is on the disk (written, flushed and renamed by the writer thread).
void BM_RecoveryCopyTotal(benchmark::State& state)
{
    openChanged(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RecoveryWriteNow();
        RecoveryWait();
    }
}

// A save of the same document, all on the UI thread, for the ratio.
void BM_SaveSameDocument(benchmark::State& state)
{
    openChanged(static_cast<int>(state.range(0)));
    const std::string out = makeDocument(static_cast<int>(state.range(0))) + ".saved";
    for (auto _ : state)
        SaveDocument(app.mainClient, out.c_str());
}

BENCHMARK(BM_RecoveryCopyUiThread)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecoveryCopyTotal)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSameDocument)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The copies go to the temporary folder, never the user's state.
    const char* tmp = std::getenv("TMPDIR");
    const std::string state = std::string(tmp ? tmp : "/tmp") + "/bench-recovery-state";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    QApplication qtApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app.documentModified = FALSE;
    StopApplication();
    return 0;
}
