// Export of a 100,000-node document as Markdown and HTML, against two floors measured in the
// same run: the document reader's walk over the records alone, and copying every name and
// content byte into one string (what any writer of the same bytes must do at least). And the
// command line's whole --export with -o: reading the file, exporting, the safe save.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "cli/command_line.h"
#include "export/document_export.h"
#include "tests/export/export_fixture.h"

namespace {

using namespace exportfixture;

// A root, books every tenth node holding the next nine (pages, chapters, sections and the
// three tables); a page's text is about 900 bytes of prose with characters Markdown would
// take for markup, one in five in code page 437; a table has five rows.
const Bytes& document(int nodes)
{
    // The last document built is kept, because the library may call a benchmark function several
    // times and building is slow. The reference returned is to this one object: a call with
    // another node count replaces the bytes behind it.
    static Bytes bytes;
    static int made = 0;
    if (made == nodes)
        return bytes;
    std::string prose;
    // The line has 58 bytes, so the loop stops after 16 copies, at 928 bytes.
    while (prose.size() < 880)
        prose += "Notes on *this* and that_one: 3 | 4 [see] <here> & there.\n";
    std::string legacy = prose;
    // A lone 0x82 is not valid UTF-8, so these pages cannot pass as UTF-8 text. The length stays
    // the same as that of the plain prose.
    for (size_t i = 0; i < legacy.size(); i += 37)
        legacy[i] = static_cast<char>(0x82);  // é in code page 437
    const CDATE day = Date(2024, 5, 17), none{};
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(nodes));
    entries.push_back({0, KIND_ROOT, "Home", {}});
    // Nine kinds are dealt out against books that come every ten nodes, so the kinds shift by one
    // place from book to book. The address book at node 3 is the second child of its book, the one
    // at node 12 the first child of the next.
    const ULONG kinds[] = {KIND_PAGE, KIND_CHAPTER, KIND_PAGE, KIND_ADDRESS_BOOK, KIND_PAGE, KIND_TODO_LIST,
                           KIND_SECTION, KIND_LIST, KIND_PAGE};
    for (int i = 1; i < nodes; ++i) {
        const std::string name = "node " + std::to_string(i);
        // Node 1 is a book, then 11, 21 and so on. Starting at 1 matters: nodes 2 to 10 are at
        // depth 2 and need a parent at depth 1 before them.
        if (i % 10 == 1) {
            entries.push_back({1, KIND_BOOK, name, {}});
            continue;
        }
        const ULONG kind = kinds[i % 9];
        Content c;
        switch (kind) {
        case KIND_ADDRESS_BOOK:
            for (int r = 0; r < 5; ++r)
                c.address({"Ann Lee " + std::to_string(r), "030", "555-0100", "12", "Main St 1\nBerlin", "likes tea"}, day);
            break;
        case KIND_TODO_LIST:
            // Odd rows are done and have a second date, even rows are open and have none, so both
            // forms of a task are exported.
            for (int r = 0; r < 5; ++r)
                c.task(day, r % 2 ? day : none, none, r % 2 != 0, "Task number " + std::to_string(r));
            break;
        case KIND_LIST:
            c.titles("Title", "Author");
            for (int r = 0; r < 5; ++r)
                c.item("Book " + std::to_string(r), "Someone", none);
            break;
        case KIND_PAGE:
            c = Text(i % 5 == 0 ? legacy : prose);
            break;
        default:
            break;
        }
        entries.push_back({2, kind, name, std::move(c)});
    }
    bytes = Document(entries);
    // The count is set last, so if building throws, the old bytes are not taken for the new size.
    made = nodes;
    return bytes;
}

// The header has to be read before the first record. The walk stops at any result other than
// NODE_RECORD_OK, so a damaged record ends it quietly, just as the end of the file does. The same
// NodeFields is filled again for each record, so a callback must copy what it wants to keep.
template <typename Each>
void walk(const Bytes& bytes, Each each)
{
    DocumentReader reader(bytes.data(), bytes.size());
    DocumentHeader header;
    reader.ReadHeader(header);
    NodeFields f;
    DocumentRecordPlace place;
    while (reader.Next(f, place) == NODE_RECORD_OK)
        each(f);
}

void perNode(benchmark::State& state, size_t outputBytes)
{
    // The inverted rate gives the time for one node in seconds: 100,000 nodes in a round of 20 ms
    // come to 0.0000002, which the console shows as 200n.
    state.counters["ns_per_node"] = benchmark::Counter(
        static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["output_MB"] = static_cast<double>(outputBytes) / 1e6;
}

void BM_ExportMarkdown(benchmark::State& state)
{
    const Bytes& bytes = document(static_cast<int>(state.range(0)));
    size_t size = 0;
    for (auto _ : state) {
        // The string starts empty in each round, so its growth is part of the measured time.
        // BM_FloorCopyBytes does the same, which keeps the comparison fair.
        std::string out;
        DocumentExport exporter(ExportFormat::Markdown, out);
        walk(bytes, [&](const NodeFields& f) { exporter.add(f, f.depth); });
        // This comes before the size is taken, so whatever it still writes is counted.
        exporter.finish();
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    perNode(state, size);
}

void BM_ExportHtml(benchmark::State& state)
{
    const Bytes& bytes = document(static_cast<int>(state.range(0)));
    size_t size = 0;
    for (auto _ : state) {
        std::string out;
        DocumentExport exporter(ExportFormat::Html, out);
        walk(bytes, [&](const NodeFields& f) { exporter.add(f, f.depth); });
        exporter.finish();
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    perNode(state, size);
}

void BM_FloorReadRecords(benchmark::State& state)
{
    const Bytes& bytes = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        size_t n = 0;
        walk(bytes, [&](const NodeFields&) { ++n; });
        // Without a use of the count, the compiler could drop the counting as work with no result.
        benchmark::DoNotOptimize(n);
    }
    perNode(state, 0);
}

void BM_FloorCopyBytes(benchmark::State& state)
{
    const Bytes& bytes = document(static_cast<int>(state.range(0)));
    size_t size = 0;
    for (auto _ : state) {
        std::string out;
        walk(bytes, [&](const NodeFields& f) {
            out.append(reinterpret_cast<const char*>(f.name), f.nameLength);
            out.append(reinterpret_cast<const char*>(f.content), f.contentSize);
        });
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    perNode(state, size);
}

void BM_CommandLineExport(benchmark::State& state)
{
    const Bytes& bytes = document(static_cast<int>(state.range(0)));
    const std::string in = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/bench-export.TSY";
    const std::string out = in + ".md";
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // The 6 passed below must match the number of entries here. The pointers into the two path
    // strings stay good because neither string changes during the loop.
    const char* argv[] = {"pmtessary", "--export", "markdown", in.c_str(), "-o", out.c_str()};
    for (auto _ : state) {
        CommandLineAnswer a = AnswerCommandLine(6, argv);
        if (a.exitCode != 0)
            state.SkipWithError(a.err.c_str());
    }
    perNode(state, 0);
    std::remove(in.c_str());
    std::remove(out.c_str());
}

// The five runs use the same node count, so the document is built once and shared by them. Another
// size among them would have it rebuilt at each change.
BENCHMARK(BM_ExportMarkdown)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportHtml)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorReadRecords)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorCopyBytes)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandLineExport)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

PM_BENCHMARK_MAIN()
