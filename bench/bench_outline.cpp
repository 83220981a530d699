// What a person feels in the outline of a large document: each action is a keystroke sent to
// the running program's outline window, as the keyboard would deliver it, timed until the
// queue is idle and the view laid out again. Twenty of each; the median and the slowest are
// reported in milliseconds, at 10,000 and 100,000 nodes, in four shapes: a root of books of
// nine pages each ("books"), every page under the root ("flat"), a tree where every node has
// ten children ("tenary"), and a chain of books each inside the one before, 3,000 deep,
// every one open ("chain", at 500 and 3,000 nodes: its cost is in the depth).
// Name, Delete and Cut work on one node (a page just added under the root); Paste and Paste
// after put a one-node subtree in; Undo and Redo take back and bring back an Add; ExpandBig,
// CollapseBig and DeleteBig work on the node with the most children (the root of books: a
// tenth of the nodes; flat: all of them; ten-ary: one of the root's ten; chain: the root's
// one; DeleteBig takes the root's first child where that is the root).
// The view is drawn on the offscreen platform, into memory: Repaint is what drawing the
// whole outline costs, part of every figure whose action shows rows anew.
// And the open and the close of each document, which the keystrokes then work on.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_program.h"
#include "document/document.h"
#include "outline/outline_window.h"
#include "platform/container/container_widget.h"
#include "platform/pmtest.h"
#include "storage/document_state.h"
#include "storage/node.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kOpen = 1 | 2;  // has children, expanded

// Ten-ary in heap order (node i's children are 10i+1 .. 10i+10), written in pre-order; the
// root and its ten children are expanded, as a person who looked at the top would leave it.
void tenary(std::vector<unsigned char>& b, int i, int depth, int nodes)
{
    const bool inner = 10 * i + 1 < nodes;
    uint32_t flags = inner ? (depth < 2 ? kOpen : 1) : 0;
    if (depth == 0)
        flags |= 8;
    BenchNodeRecord(b, depth, depth == 0 ? 258 : (inner ? 260 : 263), flags, i);
    for (int c = 10 * i + 1; c <= 10 * i + 10 && c < nodes; ++c)
        tenary(b, c, depth + 1, nodes);
}

enum Shape { BOOKS, FLAT, TENARY, CHAIN };
const char* const kShapeNames[] = {"books", "flat", "tenary", "chain"};

std::string makeDocument(int nodes, Shape shape)
{
    std::vector<unsigned char> b = BenchDocumentStart();
    if (shape == TENARY) {
        tenary(b, 0, 0, nodes);
    } else if (shape == FLAT) {
        BenchNodeRecord(b, 0, 258, 8 | kOpen, 0);
        for (int i = 1; i < nodes; ++i)
            BenchNodeRecord(b, 1, 263, 0, i);
    } else if (shape == CHAIN) {
        BenchNodeRecord(b, 0, 258, 8 | kOpen, 0);
        for (int i = 1; i < nodes; ++i)
            BenchNodeRecord(b, i, 260, i + 1 < nodes ? kOpen : 0, i);
    } else {
        // The root open, its books closed.
        BenchNodeRecord(b, 0, 258, 8 | kOpen, 0);
        for (int i = 1; i < nodes; ++i) {
            const bool book = (i % 10) == 1;
            BenchNodeRecord(b, book ? 1 : 2, book ? 260 : 263, book ? 1 : 0, i);
        }
    }
    return WriteBenchFile(std::string("bench-outline-") + kShapeNames[shape] + "-" + std::to_string(nodes) + ".TSY", b);
}

pm::CnrTreeView* outlineView()
{
    pm::ContainerWidget* w = pm::ContainerWidget::find(theDocument.container);
    return w ? w->treeView() : nullptr;
}

// Until the queue is idle and the view has laid itself out (the layout Qt delays to the
// next turn of the loop is done here at the latest).
void settle()
{
    pmtest::processEvents();
    if (pm::CnrTreeView* v = outlineView()) {
        benchmark::DoNotOptimize(v->visualRect(v->currentIndex()));
        benchmark::DoNotOptimize(v->columnWidth(0));
    }
    pmtest::processEvents();
}

void openDocument(const std::string& path)
{
    theDocument.documentModified = FALSE;
    QueryCloseDocument();
    settle();
    OpenDocument(theOutline.outlineClient, path.c_str());
    settle();
    WinSetFocus(HWND_DESKTOP, theDocument.container);
    settle();
}

void select(NodeRecord* node)
{
    WinSendMsg(theDocument.container, CM_SETRECORDEMPHASIS, MPFROMP(&node->core),
               MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    theOutline.currentNode = node;
    settle();
}

NodeRecord* lastChild(NodeRecord* parent)
{
    return static_cast<NodeRecord*>(PVOIDFROMMR(WinSendMsg(
        theDocument.container, CM_QUERYRECORD, MPFROMP(&parent->core), MPFROM2SHORT(CMA_LASTCHILD, CMA_ITEMORDER))));
}

// A new page, last under the root and shown, made current: the one node that Name, Delete
// and Cut then work on.
void freshLeaf(NodeRecord* root)
{
    select(root);
    pmtest::pressKey(AF_CHAR | AF_ALT, 'p');
    select(lastChild(root));
}

NodeRecord* childWithMostChildren(NodeRecord* parent)
{
    NodeRecord* best = nullptr;
    size_t most = 0;
    for (NodeRecord* c = FirstChild(parent); c; c = NextSibling(c)) {
        size_t n = 0;
        for (NodeRecord* g = FirstChild(c); g; g = NextSibling(g))
            ++n;
        if (n > most) {
            most = n;
            best = c;
        }
    }
    return best;
}


// One keystroke, timed through to the settled view.
double key(USHORT fs, USHORT k)
{
    const auto start = Clock::now();
    pmtest::pressKey(fs, k);
    settle();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(benchmark::State& state, std::vector<double> ms)
{
    if (ms.empty()) {
        state.SkipWithError("nothing measured");
        return;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
    state.counters["rows"] = static_cast<double>(theDocument.rootNode ? theDocument.rootNode->info->entries : 0);
}

// Twenty of each, or PM_BENCH_TIMES (a shape whose actions take seconds, measured briefly).
const int kTimes = [] {
    const char* t = std::getenv("PM_BENCH_TIMES");
    return t && std::atoi(t) > 0 ? std::atoi(t) : 20;
}();

enum Action {
    ADD,
    NAME,
    DEL,
    CUT,
    PASTE,
    PASTE_AFTER,
    UNDO,
    REDO,
    EXPAND_ROOT,
    COLLAPSE_ROOT,
    EXPAND_BIG,
    COLLAPSE_BIG,
    DELETE_BIG,
    TO_LAST,
    REPAINT,
};

// Each action twenty times on a freshly opened document; what is set up between them is
// not timed.
std::vector<double> run(Action action, int nodes, Shape shape)
{
    StartBenchProgram();
    openDocument(makeDocument(nodes, shape));
    NodeRecord* root = theDocument.rootNode;
    std::vector<double> ms;
    // Books and flat: the root holds the most. Ten-ary: every inner node has ten, so one of
    // the root's ten, open with its own ten. Chain: the root's one child, holding the rest.
    NodeRecord* big = shape == TENARY ? childWithMostChildren(root) : shape == CHAIN ? FirstChild(root) : root;
    switch (action) {
    case ADD:
        select(root);
        for (int i = 0; i < kTimes; ++i)
            ms.push_back(key(AF_CHAR | AF_ALT, 'p'));
        break;
    case NAME:
        for (int i = 0; i < kTimes; ++i) {
            freshLeaf(root);
            pmtest::pressKey(AF_CHAR | AF_CONTROL, 'n');
            pmtest::typeText("A new name");
            ms.push_back(key(AF_VIRTUALKEY, VK_NEWLINE));
        }
        break;
    case DEL:
        for (int i = 0; i < kTimes; ++i) {
            freshLeaf(root);
            ms.push_back(key(AF_VIRTUALKEY, VK_DELETE));
        }
        break;
    case CUT:
        for (int i = 0; i < kTimes; ++i) {
            freshLeaf(root);
            ms.push_back(key(AF_VIRTUALKEY | AF_SHIFT, VK_DELETE));
        }
        break;
    case PASTE:
    case PASTE_AFTER: {
        // A one-node subtree on the clipboard: a new page cut.
        select(root);
        pmtest::pressKey(AF_CHAR | AF_ALT, 'p');
        select(lastChild(root));
        pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_DELETE);
        settle();
        select(action == PASTE ? root : FirstChild(root));
        for (int i = 0; i < kTimes; ++i) {
            if (action == PASTE)
                ms.push_back(key(AF_VIRTUALKEY | AF_SHIFT, VK_INSERT));
            else
                ms.push_back(key(AF_CHAR | AF_CONTROL, 'a'));
            select(action == PASTE ? root : FirstChild(root));
        }
        break;
    }
    case UNDO:
    case REDO:
        // Each an Add taken back; Redo brings it back. The other half is not timed.
        select(root);
        for (int i = 0; i < kTimes; ++i) {
            pmtest::pressKey(AF_CHAR | AF_ALT, 'p');
            settle();
            ms.push_back(key(AF_CHAR | AF_CONTROL, 'z'));
            const double redo = key(AF_CHAR | AF_CONTROL, 'y');
            if (action == REDO)
                ms.back() = redo;
            select(root);
        }
        break;
    case EXPAND_ROOT:
    case COLLAPSE_ROOT:
    case EXPAND_BIG:
    case COLLAPSE_BIG: {
        NodeRecord* target = action == EXPAND_ROOT || action == COLLAPSE_ROOT ? root : big;
        const bool expand = action == EXPAND_ROOT || action == EXPAND_BIG;
        select(target);
        for (int i = 0; i < kTimes; ++i) {
            // From the other state, untimed.
            WinSendMsg(theDocument.container, CM_EXPANDTREE, MPFROMP(&target->core), nullptr);
            if (expand)
                WinSendMsg(theDocument.container, CM_COLLAPSETREE, MPFROMP(&target->core), nullptr);
            settle();
            ms.push_back(key(AF_VIRTUALKEY, expand ? VK_RIGHT : VK_LEFT));
        }
        break;
    }
    case DELETE_BIG:
        // The node with the most children deleted with its subtree; Undo, not timed, brings it back.
        for (int i = 0; i < kTimes; ++i) {
            NodeRecord* target = shape == TENARY ? childWithMostChildren(root) : shape == CHAIN ? FirstChild(root) : root;
            if (target == root)
                target = FirstChild(root);
            select(target);
            ms.push_back(key(AF_VIRTUALKEY, VK_DELETE));
            key(AF_CHAR | AF_CONTROL, 'z');
        }
        break;
    case TO_LAST:
        for (int i = 0; i < kTimes; ++i) {
            select(root);
            ms.push_back(key(AF_VIRTUALKEY, VK_END));
        }
        break;
    case REPAINT:
        // No key: the whole outline drawn again, which every figure above includes for the
        // rows it shows anew, so that it can be told apart from the work of the action.
        for (int i = 0; i < kTimes; ++i) {
            const auto start = Clock::now();
            if (pm::CnrTreeView* v = outlineView())
                v->viewport()->update();
            settle();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        break;
    }
    return ms;
}

void outlineKey(benchmark::State& state, Action action, int nodes, Shape shape)
{
    std::vector<double> ms;
    for (auto _ : state)
        ms = run(action, nodes, shape);
    report(state, ms);
}

// Open (or close) twenty times; the other half is not timed.
void outlineOpenClose(benchmark::State& state, bool close, int nodes, Shape shape)
{
    StartBenchProgram();
    std::string path = makeDocument(nodes, shape);
    std::vector<double> ms;
    if (close) {
        // Each close is of this document: it is open before the first.
        theDocument.documentModified = FALSE;
        QueryCloseDocument();
        OpenDocument(theOutline.outlineClient, path.c_str());
        settle();
    }
    for (auto _ : state) {
        for (int i = 0; i < kTimes; ++i) {
            const auto t0 = Clock::now();
            theDocument.documentModified = FALSE;
            QueryCloseDocument();
            settle();
            const auto t1 = Clock::now();
            OpenDocument(theOutline.outlineClient, path.c_str());
            settle();
            ms.push_back(std::chrono::duration<double, std::milli>(close ? t1 - t0 : Clock::now() - t1).count());
        }
    }
    report(state, ms);
    std::sort(ms.begin(), ms.end());
    state.counters["ns_per_node"] = ms[ms.size() / 2] * 1e6 / nodes;
}

const char* const kActionNames[] = {"Add",        "Name",         "Delete",    "Cut",         "Paste",
                                    "PasteAfter", "Undo",         "Redo",      "ExpandRoot",  "CollapseRoot",
                                    "ExpandBig",  "CollapseBig",  "DeleteBig",    "CursorToLast", "Repaint"};

std::vector<int> sizesOf(Shape shape)
{
    return shape == CHAIN ? std::vector<int>{500, 3000} : std::vector<int>{10000, 100000};
}

void registerAll()
{
    for (int a = ADD; a <= REPAINT; ++a)
        for (Shape shape : {BOOKS, FLAT, TENARY, CHAIN})
            for (int nodes : sizesOf(shape)) {
                std::string name = std::string("BM_Outline/") + kActionNames[a] + "/" + kShapeNames[shape] + "/" +
                                   std::to_string(nodes);
                benchmark::RegisterBenchmark(name.c_str(), outlineKey, static_cast<Action>(a), nodes, shape)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
    for (bool close : {false, true})
        for (Shape shape : {BOOKS, FLAT, TENARY, CHAIN})
            for (int nodes : sizesOf(shape)) {
                std::string name = std::string(close ? "BM_OutlineClose/" : "BM_OutlineOpen/") + kShapeNames[shape] +
                                   "/" + std::to_string(nodes);
                benchmark::RegisterBenchmark(name.c_str(), outlineOpenClose, close, nodes, shape)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
}

}  // namespace

int main(int argc, char** argv)
{
    // "--make SHAPE NODES" writes one of the documents and prints its path.
    if (argc == 4 && std::string(argv[1]) == "--make") {
        for (Shape shape : {BOOKS, FLAT, TENARY, CHAIN})
            if (std::string(argv[2]) == kShapeNames[shape]) {
                std::printf("%s\n", makeDocument(std::atoi(argv[3]), shape).c_str());
                return 0;
            }
        return 2;
    }
    registerAll();
    return PmBenchmarkMain(argc, argv, false);
}
