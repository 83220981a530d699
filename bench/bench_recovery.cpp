// A recovery copy of a large document: the time the UI thread spends on it (the snapshot of
// the document as it stands, handed to the writer thread) and the whole time until the copy
// is on the disk, against a save of the same document in the same run.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_program.h"
#include "document/document.h"
#include "outline/outline_window.h"
#include "program/program_windows.h"
#include "recovery/recovery.h"
#include "storage/document_state.h"
#include "storage/node.h"

namespace {

std::string makeDocument(int nodes)
{
    return BenchBooksDocument(nodes, "bench-recovery-" + std::to_string(nodes) + ".TSY");
}

void openChanged(int nodes)
{
    StartBenchProgram();
    static int opened = 0;
    if (opened != nodes) {
        theDocument.documentModified = FALSE;
        QueryCloseDocument();
        OpenDocument(theOutline.outlineClient, makeDocument(nodes).c_str());
        opened = nodes;
    }
    theDocument.documentModified = TRUE;  // a change not yet saved: the copy is due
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
        SaveDocument(mainWindow.mainClient, out.c_str());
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
    theDocument.documentModified = FALSE;
    StopApplication();
    return 0;
}
