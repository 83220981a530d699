// Spelling checked as the user types: a keystroke (a letter typed, then taken back with
// Backspace) in the middle of a 1 MB page, with checking off (0) and on (1); and loading a
// 20 MB page with checking off and on, which must cost about the same since the rest of
// the text is checked later in slices. A keystroke at the end of a table cell being typed
// in, off and on, in a cell of a usual length and in one at the editor's limit. Uses the
// installed en_US dictionary.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pmmle.h"
#include "platform/pmspell.h"
#include "platform/pmwin.h"
#include "platform/container/cell_spell.h"
#include "platform/window/window_impl.h"

namespace {

// Paragraphs of words, one in seven misspelled.
std::string sampleText(size_t size)
{
    std::string text;
    text.reserve(size + 128);
    for (int i = 0; text.size() < size; ++i)
        text += (i % 7 == 0) ? "The quick brown fox jumpd over the lazy dgo near the river bank.\n"
                             : "Plain words on a line of the page, written to be read by people.\n";
    text.resize(size);
    return text;
}

HWND loadField(const std::string& text)
{
    HWND mle = WinCreateWindow(HWND_DESKTOP, WC_MLE, "", MLS_VSCROLL | MLS_HSCROLL, 0, 0, 600, 400, NULLHANDLE,
                               HWND_TOP, 259, nullptr, nullptr);
    constexpr size_t kPiece = 64000;
    std::vector<char> buffer(kPiece);
    WinSendMsg(mle, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS), nullptr);
    WinSendMsg(mle, MLM_SETIMPORTEXPORT, buffer.data(), MPFROMLONG(kPiece));
    IPT ipt = 0;
    for (size_t total = 0; total < text.size();) {
        const size_t n = std::min(kPiece, text.size() - total);
        std::memcpy(buffer.data(), text.data() + total, n);
        const ULONG took = LONGFROMMR(WinSendMsg(mle, MLM_IMPORT, &ipt, MPFROMLONG(static_cast<ULONG>(n))));
        if (took == 0)
            break;
        total += took;
    }
    WinSendMsg(mle, MLM_SETIMPORTEXPORT, nullptr, nullptr);
    WinSendMsg(mle, MLM_QUERYSEL, MPFROMLONG(MLFQS_CURSORSEL), nullptr);
    return mle;
}

HSPELL useChecking(benchmark::State& state, bool on)
{
    if (!on)
        return nullptr;
    std::string why;
    HSPELL s = PmSpellOpen("en_US", nullptr, &why);
    if (!s)
        state.SkipWithError(why.c_str());
    PmSpellUseInEditors(s);
    return s;
}

void stopChecking(HSPELL s)
{
    PmSpellUseInEditors(nullptr);
    PmSpellClose(s);
}

void Keystroke(benchmark::State& state)
{
    HSPELL speller = useChecking(state, state.range(0) != 0);
    HWND mle = loadField(sampleText(1000000));
    auto* edit = dynamic_cast<QPlainTextEdit*>(pm::widgetOf(mle));
    // Let the slices check the whole text first, so that only the keystroke is timed.
    for (int i = 0; i < 2000; ++i)
        QApplication::processEvents();
    QTextCursor c(edit->document()->findBlockByNumber(edit->document()->blockCount() / 2));
    c.movePosition(QTextCursor::EndOfWord);
    edit->setTextCursor(c);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(edit, &press);
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(edit, &back);
    }
    WinDestroyWindow(mle);
    stopChecking(speller);
}

void Open(benchmark::State& state)
{
    HSPELL speller = useChecking(state, state.range(0) != 0);
    const std::string text = sampleText(20000000);
    for (auto _ : state) {
        HWND mle = loadField(text);
        state.PauseTiming();
        WinDestroyWindow(mle);
        state.ResumeTiming();
    }
    stopChecking(speller);
}

// The cell's editor as a table view opens it: a line editor that checks as it is typed in.
void CellKeystroke(benchmark::State& state)
{
    HSPELL speller = useChecking(state, state.range(0) != 0);
    QLineEdit line;
    line.setMaxLength(32767);
    line.setText(QString::fromStdString(sampleText(static_cast<size_t>(state.range(1)))).replace('\n', ' '));
    new pm::CellSpelling(&line);
    line.resize(400, 24);
    line.show();
    line.end(false);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&line, &press);
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(&line, &back);
    }
    stopChecking(speller);
}

BENCHMARK(Keystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(CellKeystroke)
    ->Args({0, 60})->Args({1, 60})->Args({0, 1000})->Args({1, 1000})->Args({0, 32000})->Args({1, 32000})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Open)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

PM_BENCHMARK_MAIN()
