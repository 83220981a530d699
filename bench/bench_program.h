// For the benchmarks that run the whole program on a document file of their own making.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/application.h"
#include "lists/list_view.h"
#include "platform/pmtest.h"
#include "platform/pmwin.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "storage/node.h"

// The program, started once as from the command line with no document; its message boxes
// are answered with OK.
inline void StartBenchProgram()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    pmtest::setResponder([](pmtest::ModalEvent&) -> ULONG { return MBID_OK; });
    char name[] = "pmtessary";
    char* argv[] = {name};
    StartApplication(1, argv);
    pmtest::processEvents();
}

// For the benchmarks that open views without the whole program: a bare main window of the
// given size, made once. Answers false when it was there already; the caller registers its
// view classes when it answers true.
inline MRESULT BenchMainClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline bool MakeBenchMainWindow(LONG cx, LONG cy)
{
    if (mainWindow.mainClient)
        return false;
    mainWindow.hab = 1;
    WinRegisterClass(1, "BenchMain", BenchMainClientProc, 0, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    mainWindow.mainFrame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "BenchMain", "Main", 0, NULLHANDLE, 256, &mainWindow.mainClient);
    WinSetWindowPos(mainWindow.mainFrame, HWND_TOP, 0, 0, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    return true;
}

// Writes the bytes to a file of that name in the temporary folder; answers its path.
inline std::string WriteBenchFile(const std::string& name, const std::vector<unsigned char>& bytes)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp ? tmp : "/tmp") + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Numbers in the file are 32-bit little-endian.
inline void BenchPut32(std::vector<unsigned char>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A document file's header, ready for its node records.
inline std::vector<unsigned char> BenchDocumentStart()
{
    std::vector<unsigned char> b = {'P', 'M', 'T', 'S', 'Y'};
    BenchPut32(b, 101);
    b.resize(139, 0);
    return b;
}

// One node record named "node <i>", holding `text` as its content (none when empty) of
// `entries` entries (a table's rows).
inline void BenchNodeRecord(std::vector<unsigned char>& b, int32_t depth, uint32_t kind, uint32_t flags, int i,
                            const std::string& text = {}, uint32_t entries = 1)
{
    BenchPut32(b, static_cast<uint32_t>(depth));
    BenchPut32(b, kind);
    BenchPut32(b, flags);
    for (int k = 0; k < 7; ++k)
        BenchPut32(b, 0);
    std::string name = "node " + std::to_string(i);
    BenchPut32(b, static_cast<uint32_t>(name.size() + 1));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    BenchPut32(b, static_cast<uint32_t>(text.size()));
    if (!text.empty()) {
        BenchPut32(b, entries);
        b.insert(b.end(), text.begin(), text.end());
        b.insert(b.end(), 4 + 4 + 36 + 56 + 2 + 4, 0);
    }
}

// `size` bytes of letters in lines of 50.
inline std::string BenchText(std::size_t size)
{
    std::string text;
    for (std::size_t k = 0; k < size; ++k)
        text.push_back(static_cast<char>(k % 50 == 49 ? '\n' : 'a' + k % 26));
    return text;
}

// `nodes` nodes: a root, books of nine nodes of every kind, a third of the nodes with 880
// bytes of content (38.9 MB for 100,000 nodes); written as `name` in the temporary folder.
inline std::string BenchBooksDocument(int nodes, const std::string& name)
{
    std::vector<unsigned char> b = BenchDocumentStart();
    const uint32_t kinds[] = {260, 261, 263, 264, 265, 266, 262};
    const std::string text = BenchText(880);
    BenchNodeRecord(b, 0, 258, 8 | 1 | 2, 0);
    for (int i = 1; i < nodes; ++i) {
        // Every tenth node is a book at depth 1 holding the next nine at depth 2.
        bool book = (i % 10) == 1;
        BenchNodeRecord(b, book ? 1 : 2, book ? 260 : kinds[i % 7], book ? 1 : 0, i, i % 3 == 0 ? text : std::string());
    }
    return WriteBenchFile(name, b);
}

// A capitalised word of letters, min to max of them.
inline std::string BenchWord(std::mt19937& rng, std::size_t min, std::size_t max)
{
    std::string w;
    const std::size_t n = min + rng() % (max - min + 1);
    for (std::size_t i = 0; i < n; ++i)
        w += static_cast<char>((i == 0 ? 'A' : 'a') + rng() % 26);
    return w;
}

// A node of a table kind holding a copy of content, and its view in the bare main window
// (MakeBenchMainWindow, the kind's class registered).
struct BenchTableView {
    NodeRecord node{};
    NodeInfo info{};
    HWND client = NULLHANDLE;

    BenchTableView(ULONG kind, const std::string& bytes, int rows)
    {
        node.kind = kind;
        node.core.pszTree = const_cast<char*>("Table");
        node.info = &info;
        info.content = bytes.empty() ? nullptr : static_cast<BYTE*>(std::malloc(bytes.size()));
        if (info.content)
            std::memcpy(info.content, bytes.data(), bytes.size());
        info.contentSize = static_cast<ULONG>(bytes.size());
        info.entries = static_cast<ULONG>(rows);
    }
    ~BenchTableView()
    {
        close();
        std::free(info.content);
    }
    void open()
    {
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_NOBYTEALIGN |
                      FCF_ACCELTABLE;
        HWND frame = WinCreateStdWindow(mainWindow.mainClient, 0, &flags, ViewClassForKind(node.kind), "Table", 0,
                                        NULLHANDLE, node.kind, &client);
        info.viewWindow = frame;
        WinSetWindowPos(frame, HWND_TOP, 0, 0, 900, 700, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        WinSendMsg(frame, UM_LOAD_VIEW, MPFROMP(&node), nullptr);
        pmtest::processEvents();  // the deferred fit of the columns and the first paint
    }
    // Closes the view without a question and without storing it.
    void close()
    {
        if (!info.viewWindow)
            return;
        info.viewChanged = 0;
        WinSendMsg(client, WM_CLOSE, nullptr, nullptr);
        pmtest::processEvents();
    }
};
