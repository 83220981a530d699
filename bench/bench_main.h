// The main of every benchmark program: a Qt application on the offscreen platform (unless
// the environment chose another), the window system and the program's resources, then the
// benchmarks the command line selects.
#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

#include "platform/pmwin.h"
#include "resources/resources.h"

// windowSystem false: the benchmarks start the whole program themselves, which sets both up.
inline int PmBenchmarkMain(int argc, char** argv, bool windowSystem = true)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    if (windowSystem) {
        WinInitialize(0);
        RegisterProgramResources();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#define PM_BENCHMARK_MAIN()                \
    int main(int argc, char** argv)        \
    {                                      \
        return PmBenchmarkMain(argc, argv); \
    }
