// PDFs through the command line's --export pdf: a document of books of pages with 300 bytes
// of text each (1,000 and 10,000 nodes: the cost per node should stay flat), and one address
// book of 100,000 rows. peak_MiB is the process's peak resident size after the run; run one
// benchmark per process (--benchmark_filter) to read it for that size alone.
#include <QDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "cli/command_line.h"
#include "tests/export/export_fixture.h"

namespace {

using namespace exportfixture;

std::string writeBytes(const Bytes& bytes, const char* name)
{
    const std::string path = QDir::temp().filePath(QStringLiteral("pm_bench_print_") + name).toStdString();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

Bytes books(int nodes)
{
    std::string text;
    while (text.size() < 300)
        text += "A line of a page, some words long. ";
    text.resize(300);
    std::vector<Entry> entries{{0, KIND_ROOT, "Home", {}}};
    for (int i = 1; i < nodes; ++i)
        entries.push_back(i % 20 == 1 ? Entry{1, KIND_BOOK, "Book " + std::to_string(i), {}}
                                      : Entry{2, KIND_PAGE, "Page " + std::to_string(i), Text(text)});
    return Document(entries);
}

Bytes addressBook(int rows)
{
    Content c;
    for (int r = 0; r < rows; ++r)
        c.address({"Person " + std::to_string(r), "030", "555-0100", "12", "Main St 1", "likes tea"}, Date(2024, 5, 17));
    return Document({{0, KIND_ROOT, "Home", {}}, {1, KIND_ADDRESS_BOOK, "People", c}});
}

void exportPdf(benchmark::State& state, const std::string& doc, double units)
{
    const std::string out = doc + ".pdf";
    for (auto _ : state) {
        const char* argv[] = {"pmtessary", "--export", "pdf", doc.c_str(), "-o", out.c_str()};
        const CommandLineAnswer a = AnswerCommandLine(6, argv);
        if (a.exitCode != 0)
            state.SkipWithError(a.err.c_str());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // Seconds per node or row.
    state.counters["per_unit"] =
        benchmark::Counter(units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PdfOfBooks(benchmark::State& state)
{
    const int nodes = static_cast<int>(state.range(0));
    exportPdf(state, writeBytes(books(nodes), ("books" + std::to_string(nodes) + ".tsy").c_str()), nodes);
}
BENCHMARK(BM_PdfOfBooks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PdfOfAddressBook(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    exportPdf(state, writeBytes(addressBook(rows), "people.tsy"), rows);
}
BENCHMARK(BM_PdfOfAddressBook)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

PM_BENCHMARK_MAIN();
