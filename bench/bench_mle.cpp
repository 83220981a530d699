// Moving text into and out of the multi-line entry field in 64,000-byte pieces, as a page
// loads and stores it, at 150,000 bytes and at 20,000,000 bytes, without and with stand-ins. The cost per byte must stay
// about the same at both sizes, or some step has turned quadratic.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pmmle.h"
#include "platform/pmwin.h"
#include "platform/window/window_impl.h"

namespace {

constexpr size_t kPiece = 64000;

// Page-like text: lines of words, one in nine with accented letters and a euro sign.
std::string sampleText(size_t size)
{
    std::string text;
    text.reserve(size + 64);
    for (int i = 0; text.size() < size; ++i)
        text += (i % 9 == 0) ? "r\xC3\xA9sum\xC3\xA9 of the d\xC3\xA9j\xC3\xA0 vu, 5 \xE2\x82\xAC\n"
                             : "plain words on a line of the page, numbered " + std::to_string(i) + "\n";
    text.resize(size);
    return text;
}

// The same with stand-ins: a lone CR on every line, and every ninth line with a stray
// Latin-1 byte among its UTF-8 characters.
std::string sampleWithStandIns(size_t size)
{
    std::string text;
    text.reserve(size + 64);
    for (int i = 0; text.size() < size; ++i)
        text += (i % 9 == 0) ? "r\xC3\xA9sum\xC3\xA9 of the d\xC3\xA9j\xC3\xA0 vu, 5 \xE2\x82\xAC, caf\xE9\r\n"
                             : "plain words on a line of the page, numbered " + std::to_string(i) + "\r\n";
    text.resize(size);
    return text;
}

HWND makeField()
{
    return WinCreateWindow(HWND_DESKTOP, WC_MLE, "", MLS_VSCROLL | MLS_HSCROLL, 0, 0, 600, 400, NULLHANDLE,
                           HWND_TOP, 259, nullptr, nullptr);
}

size_t importAll(HWND mle, const std::string& text, ULONG format)
{
    std::vector<char> buffer(kPiece);
    WinSendMsg(mle, MLM_FORMAT, MPFROMLONG(format), nullptr);
    WinSendMsg(mle, MLM_SETIMPORTEXPORT, buffer.data(), MPFROMLONG(kPiece));
    IPT ipt = 0;
    size_t total = 0;
    while (total < text.size()) {
        size_t n = std::min(kPiece, text.size() - total);
        std::memcpy(buffer.data(), text.data() + total, n);
        ULONG took = LONGFROMMR(WinSendMsg(mle, MLM_IMPORT, &ipt, MPFROMLONG(static_cast<ULONG>(n))));
        if (took == 0)
            break;
        total += took;
    }
    // The text is in the editor once the field answers about it.
    WinSendMsg(mle, MLM_QUERYSEL, MPFROMLONG(MLFQS_CURSORSEL), nullptr);
    return total;
}

size_t exportAll(HWND mle, ULONG format, std::vector<char>& buffer)
{
    WinSendMsg(mle, MLM_FORMAT, MPFROMLONG(format), nullptr);
    ULONG length = LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, nullptr, nullptr));
    ULONG s = LONGFROMMR(WinSendMsg(mle, MLM_QUERYFORMATTEXTLENGTH, nullptr, MPFROMLONG(length)));
    WinSendMsg(mle, MLM_SETIMPORTEXPORT, buffer.data(), MPFROMLONG(kPiece));
    IPT ipt = 0;
    size_t total = 0;
    while (total < s) {
        ULONG count = static_cast<ULONG>(std::min<size_t>(kPiece, s - total));
        ULONG n = LONGFROMMR(WinSendMsg(mle, MLM_EXPORT, &ipt, &count));
        if (n == 0)
            break;
        benchmark::DoNotOptimize(buffer.data());
        total += n;
    }
    return total;
}

// Each import into a fresh field, the field's making and destroying left out.
void timeImport(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        state.PauseTiming();
        HWND mle = makeField();
        state.ResumeTiming();
        benchmark::DoNotOptimize(importAll(mle, text, MLFIE_NOTRANS));
        state.PauseTiming();
        WinDestroyWindow(mle);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// After an edit the text is encoded once, then served in pieces.
void timeExportAfterEdit(benchmark::State& state, const std::string& text)
{
    HWND mle = makeField();
    importAll(mle, text, MLFIE_NOTRANS);
    auto* editor = dynamic_cast<QPlainTextEdit*>(pm::widgetOf(mle));
    std::vector<char> buffer(kPiece);
    for (auto _ : state) {
        state.PauseTiming();
        editor->insertPlainText(QStringLiteral("x"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(exportAll(mle, MLFIE_CFTEXT, buffer));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    WinDestroyWindow(mle);
}

void Import(benchmark::State& state)
{
    timeImport(state, sampleText(static_cast<size_t>(state.range(0))));
}

void Export(benchmark::State& state)
{
    const std::string text = sampleText(static_cast<size_t>(state.range(0)));
    HWND mle = makeField();
    importAll(mle, text, MLFIE_NOTRANS);
    std::vector<char> buffer(kPiece);
    for (auto _ : state)
        benchmark::DoNotOptimize(exportAll(mle, MLFIE_CFTEXT, buffer));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    WinDestroyWindow(mle);
}

void ExportAfterEdit(benchmark::State& state)
{
    timeExportAfterEdit(state, sampleText(static_cast<size_t>(state.range(0))));
}

// Text with stand-ins goes into the editor in runs and is encoded back fragment by fragment.
void ImportWithStandIns(benchmark::State& state)
{
    timeImport(state, sampleWithStandIns(static_cast<size_t>(state.range(0))));
}

void ExportWithStandInsAfterEdit(benchmark::State& state)
{
    timeExportAfterEdit(state, sampleWithStandIns(static_cast<size_t>(state.range(0))));
}

BENCHMARK(Import)->Arg(150000)->Arg(20000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Export)->Arg(150000)->Arg(20000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportAfterEdit)->Arg(150000)->Arg(20000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportWithStandIns)->Arg(150000)->Arg(20000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportWithStandInsAfterEdit)->Arg(150000)->Arg(20000000)->Unit(benchmark::kMillisecond);

}  // namespace

PM_BENCHMARK_MAIN()
