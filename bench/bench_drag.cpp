// Dragging a large subtree in a large outline, against pasting it: a document of 100,001
// nodes, the root holding ten closed books of 9,999 pages each (10,000 nodes a book). The
// first book is dragged with the mouse and dropped between the second and the third, as a
// move (no key) and as a copy (Ctrl); and the same book copied with Ctrl+Insert and pasted
// with Shift+Insert as the root's first child, or with Ctrl+A after the second book (where
// the drop puts it). Each is timed from the drop (or the key) until the
// queue is idle and the view laid out again; starting the drag (the press and the move
// that make the subtree block) is timed on its own. Twenty of each, each taken back with
// Undo untimed; the median and the slowest in milliseconds.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_program.h"
#include "document/document.h"
#include "outline/outline_window.h"
#include "platform/container/container_widget.h"
#include "platform/pmtest.h"
#include "platform/system/drag_impl.h"
#include "storage/document_state.h"
#include "storage/node.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBooks = 10;
constexpr int kPagesPerBook = 9999;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string makeDocument()
{
    std::vector<unsigned char> b = BenchDocumentStart();
    BenchNodeRecord(b, 0, 258, 8 | 1 | 2, 0);  // the root, open, icons shown
    int id = 1;
    for (int book = 0; book < kBooks; ++book) {
        BenchNodeRecord(b, 1, 260, 1, id++);  // closed, with children
        for (int page = 0; page < kPagesPerBook; ++page)
            BenchNodeRecord(b, 2, 263, 0, id++);
    }
    return WriteBenchFile("bench-drag-books-100001.TSY", b);
}

pm::CnrTreeView* view()
{
    pm::ContainerWidget* w = pm::ContainerWidget::find(theDocument.container);
    return w ? w->treeView() : nullptr;
}

void settle()
{
    pmtest::processEvents();
    if (pm::CnrTreeView* v = view())
        benchmark::DoNotOptimize(v->visualRect(v->currentIndex()));
    pmtest::processEvents();
}

NodeRecord* nthChild(NodeRecord* parent, int n)
{
    NodeRecord* c = FirstChild(parent);
    while (c && n-- > 0)
        c = NextSibling(c);
    return c;
}

QPoint rowPoint(NodeRecord* node, double fraction)
{
    pm::ContainerWidget* w = pm::ContainerWidget::find(theDocument.container);
    const QRect r = view()->visualRect(w->model()->indexOf(pm::RecordStore::nodeOf(&node->core)));
    return QPoint(r.left() + 8, r.top() + static_cast<int>(fraction * r.height()));
}

struct Timing {
    double start = 0;
    double drop = 0;
};

// Drags the root's first book to the upper edge of the third and lets go there.
Timing dragFirstBook(Qt::KeyboardModifiers keys)
{
    NodeRecord* root = theDocument.rootNode;
    QWidget* vp = view()->viewport();
    const QPoint from = rowPoint(nthChild(root, 0), 0.5);
    const QPoint to = rowPoint(nthChild(root, 2), 0.1);
    Timing t;
    Clock::time_point pressed;
    pm::setDragLoop([&](QMimeData* data, Qt::DropActions allowed) {
        t.start = msSince(pressed);
        QDragEnterEvent enter(to, allowed, data, Qt::LeftButton, keys);
        QApplication::sendEvent(vp, &enter);
        QDragMoveEvent move(to, allowed, data, Qt::LeftButton, keys);
        QApplication::sendEvent(vp, &move);
        const auto dropped = Clock::now();
        QDropEvent drop(QPointF(to), allowed, data, Qt::LeftButton, keys);
        QApplication::sendEvent(vp, &drop);
        settle();
        t.drop = msSince(dropped);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    });
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)), button, held, keys);
        QApplication::sendEvent(vp, &e);
    };
    pressed = Clock::now();
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPoint(0, QApplication::startDragDistance() + 2), Qt::NoButton, Qt::LeftButton);
    pm::setDragLoop(nullptr);
    settle();
    return t;
}

const int kTimes = [] {
    const char* t = std::getenv("PM_BENCH_TIMES");
    return t && std::atoi(t) > 0 ? std::atoi(t) : 20;
}();

enum Action { DROP_MOVE, DROP_COPY, PASTE, PASTE_AFTER };
const char* const kActionNames[] = {"DropMove", "DropCopy", "Paste", "PasteAfter"};

void report(benchmark::State& state, std::vector<double> ms, const char* name = "median_ms")
{
    if (ms.empty()) {
        state.SkipWithError("nothing measured");
        return;
    }
    std::sort(ms.begin(), ms.end());
    state.counters[name] = ms[ms.size() / 2];
    if (name == std::string("median_ms"))
        state.counters["max_ms"] = ms.back();
}

void outlineDrag(benchmark::State& state, Action action)
{
    StartBenchProgram();
    theDocument.documentModified = FALSE;
    QueryCloseDocument();
    OpenDocument(theOutline.outlineClient, makeDocument().c_str());
    settle();
    WinSetFocus(HWND_DESKTOP, theDocument.container);
    settle();
    NodeRecord* root = theDocument.rootNode;
    std::vector<double> ms;
    std::vector<double> starts;
    for (auto _ : state) {
        for (int i = 0; i < kTimes; ++i) {
            if (action == PASTE || action == PASTE_AFTER) {
                auto select = [](NodeRecord* node) {
                    WinSendMsg(theDocument.container, CM_SETRECORDEMPHASIS, MPFROMP(&node->core),
                               MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
                    settle();
                };
                select(nthChild(root, 0));
                pmtest::pressKey(AF_VIRTUALKEY | AF_CONTROL, VK_INSERT);
                select(action == PASTE ? root : nthChild(root, 1));
                const auto start = Clock::now();
                if (action == PASTE)
                    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_INSERT);
                else
                    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'a');
                settle();
                ms.push_back(msSince(start));
            } else {
                const Timing t = dragFirstBook(action == DROP_COPY ? Qt::ControlModifier : Qt::NoModifier);
                ms.push_back(t.drop);
                starts.push_back(t.start);
            }
            pmtest::pressKey(AF_CHAR | AF_CONTROL, 'z');
            settle();
        }
    }
    report(state, ms);
    if (!starts.empty())
        report(state, starts, "drag_start_median_ms");
    state.counters["nodes_moved"] = 1 + kPagesPerBook;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int a = DROP_MOVE; a <= PASTE_AFTER; ++a)
        benchmark::RegisterBenchmark((std::string("BM_OutlineDrag/") + kActionNames[a] + "/100001").c_str(),
                                     outlineDrag, static_cast<Action>(a))
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return PmBenchmarkMain(argc, argv, false);
}
