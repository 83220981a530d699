// A table view as the outline opens it: a main frame whose client holds the views, a node
// with content built byte by byte, and the view's frame made inside that client with the
// kind's resources, loaded by a posted UM_LOAD_VIEW. Modal parts are answered by a script
// that records what came up.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lists/address_book.h"
#include "lists/edit_date_dialog.h"
#include "lists/todo_list.h"
#include "lists/two_column_list.h"
#include "platform/pmclip.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmstddlg.h"
#include "platform/pmtest.h"
#include "program/clipboard_formats.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "storage/document_state.h"
#include "storage/node.h"
#include "tests/view_host.h"

namespace listtest {

// Bytes written as a person reads them: strings with their zero bytes, dates day, month, year.
inline std::string str(const std::string& s)
{
    // The count form is needed: appending the literal "\0" would add nothing, since it reads as an
    // empty C string. An empty text becomes one zero byte.
    return s + std::string(1, '\0');
}

inline std::string date(int day, int month, int year)
{
    // The year goes low byte first: 1993 is 0x07C9, so 15 March 1993 is the bytes 15, 3, 0xC9,
    // 0x07. date(0, 0, 0) gives four zero bytes.
    return std::string{static_cast<char>(day), static_cast<char>(month), static_cast<char>(year & 0xFF),
                       static_cast<char>(year >> 8)};
}

inline std::string u32(uint32_t v)
{
    // Low byte first whatever the host's byte order: 1 becomes 1, 0, 0, 0.
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

inline std::string addressRow(const std::vector<std::string>& texts, const std::string& when)
{
    // Nothing checks the number of texts. The callers pass six, and empty columns must be passed
    // as "" so that their zero bytes keep the later columns in place.
    std::string row;
    for (const std::string& t : texts)
        row += str(t);
    return row + when;
}

inline std::string todoRow(const std::string& entry, const std::string& done, const std::string& target,
                           uint32_t mark, const std::string& task)
{
    // The three dates arrive already encoded by date(), so the task text starts at byte 16: three
    // times four bytes of dates, then four of mark.
    return entry + done + target + u32(mark) + str(task);
}

inline std::string listRow(const std::string& a, const std::string& b, const std::string& when)
{
    return str(a) + str(b) + when;
}

    // The rows in display order.
inline std::vector<PRECORDCORE> rows(HWND cnr)
{
    // A snapshot of record pointers, empty for an empty container. It must be taken again after
    // rows are added, removed or sorted, as positions in it do not follow the container.
    std::vector<PRECORDCORE> out;
    for (auto* r = static_cast<PRECORDCORE>(
             PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
         r; r = static_cast<PRECORDCORE>(
                PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)))))
        out.push_back(r);
    return out;
}

inline void select(HWND cnr, PRECORDCORE row)
{
    WinSendMsg(cnr, CM_SETRECORDEMPHASIS, MPFROMP(row), MPFROM2SHORT(TRUE, CRA_SELECTED));
}

inline PFIELDINFO column(HWND cnr, int index)
{
    // Index 0 is the first column. The walk stops at the end of the chain, so an index past the
    // last column gives null.
    auto f = static_cast<PFIELDINFO>(PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYDETAILFIELDINFO, nullptr, MPFROMSHORT(CMA_FIRST))));
    for (int i = 0; i < index && f; ++i)
        f = static_cast<PFIELDINFO>(PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYDETAILFIELDINFO, MPFROMP(f), MPFROMSHORT(CMA_NEXT))));
    return f;
}

inline CNRINFO cnrInfo(HWND cnr)
{
    // The strings this structure points to are not copied, so they are to be read while the view
    // is open.
    CNRINFO ci{};
    WinSendMsg(cnr, CM_QUERYCNRINFO, MPFROMP(&ci), MPFROMLONG(sizeof ci));
    return ci;
}

inline std::string kAnnRow()
{
    // 24 bytes: 4 for "Ann", 4 for "212", 9 for "555-0100", one for each of the three empty texts,
    // and 4 for the date.
    return addressRow({"Ann", "212", "555-0100", "", "", ""}, date(15, 3, 1993));
}

// One message box as it came up. The texts are copied, so a test can read them after the box has
// gone.
struct Box {
    std::string title;
    std::string text;
    ULONG style;
};

class ListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The last argument reserves four bytes of window data per view. This runs once for each
        // suite built on the fixture, so the same classes are registered repeatedly in one program
        // run.
        WinRegisterClass(1, ADDRESS_CLASS, AddressBookWindowProc, 0, 4);
        WinRegisterClass(1, TODO_CLASS, TodoListWindowProc, 0, 4);
        WinRegisterClass(1, LIST_CLASS, TwoColumnListWindowProc, 0, 4);
    }

    void SetUp() override
    {
        // Goes first, so that nothing below can reach a script left by an earlier test; such a
        // script captures a fixture that no longer exists.
        pmtest::clearResponder();
        pmtest::resetAlarms();
        mainFrame = testsupport::MakeViewHost(900, 700);
        // A fatal failure here makes the test framework skip the test body, but TearDown still
        // runs.
        ASSERT_NE(mainFrame, NULLHANDLE);
        fontDialog = FONTDLG{};
        fontDialog.cbSize = sizeof(FONTDLG);
        // The program's global now points into this fixture, which is why TearDown sets it back to
        // null.
        mainWindow.fontDialog = &fontDialog;
        theDocument.documentModified = FALSE;
        HATOMTBL atoms = WinQuerySystemAtomTable();
        // Adding a name that is already in the table gives the same atom again, so the formats
        // keep their values from test to test.
        clipboardFormats.atomAddr = WinAddAtom(atoms, "Ordavo ! Addr");
        clipboardFormats.atomToDo = WinAddAtom(atoms, "Ordavo ! ToDo");
        clipboardFormats.atomLst2 = WinAddAtom(atoms, "Ordavo ! Lst2");
        // The same day as the date in kAnnRow(). A test that has to see a new date stamp moves the
        // clock first.
        setClock(15, 3, 1993);
        answerBoxesWith(MBID_OK);
    }

    void TearDown() override
    {
        pmtest::clearResponder();
        PmTestSetClock(nullptr);
        // The order matters: the views use the nodes, so the windows go first, then the messages
        // still queued are run, and the nodes are checked and freed after that.
        WinDestroyWindow(mainFrame);
        pmtest::processEvents();
        for (NodeRecord* n : nodes) {
            EXPECT_EQ(n->info->viewWindow, NULLHANDLE) << "the view told its node it went";
            EXPECT_EQ(n->info->dateEdit, nullptr);
            // Frees whatever block the node holds now, which may differ from the one makeNode gave
            // it, so any replacement must come from malloc. A null content is fine for free.
            std::free(n->info->content);
            std::free(n->info);
            std::free(n->core.pszTree);
            std::free(n);
        }
        nodes.clear();
        mainWindow.mainFrame = mainWindow.mainClient = NULLHANDLE;
        mainWindow.fontDialog = nullptr;
        theDocument.documentModified = FALSE;
    }

    void setClock(int day, int month, int year)
    {
        // Fields not set here stay zero, so the time is 10:00:00 exactly.
        DATETIME clock{};
        clock.day = static_cast<UCHAR>(day);
        clock.month = static_cast<UCHAR>(month);
        clock.year = static_cast<USHORT>(year);
        clock.hours = 10;
        PmTestSetClock(&clock);
    }

    NodeRecord* makeNode(ULONG kind, const std::string& content, ULONG entries)
    {
        // Zeroed memory leaves the unset fields of the node null or zero, as for a node whose view
        // has not been opened. TearDown frees it, so a test must not.
        auto* node = static_cast<NodeRecord*>(std::calloc(1, sizeof(NodeRecord)));
        node->kind = kind;
        node->core.pszTree = strdup("Entries");
        node->info = static_cast<NodeInfo*>(std::calloc(1, sizeof(NodeInfo)));
        // Empty content leaves a null pointer and size 0 rather than an allocated block of no
        // bytes.
        if (!content.empty()) {
            node->info->content = static_cast<BYTE*>(std::malloc(content.size()));
            std::memcpy(node->info->content, content.data(), content.size());
            node->info->contentSize = static_cast<ULONG>(content.size());
        }
        // Taken as given and not checked against the bytes, so a test can pair a count with
        // damaged content.
        node->info->entries = entries;
        nodes.push_back(node);
        return node;
    }

    // Opens the node's view as the outline does; answers the view window (the client).
    HWND open(NodeRecord* node)
    {
        HWND client = testsupport::OpenView(node, ViewClassForKind(node->kind), node->kind);
        // A non-fatal check, because the fatal ones can't be used in a function that returns a
        // value. After a failure the caller goes on with a null handle.
        EXPECT_NE(client, NULLHANDLE);
        return client;
    }

    // Read from the node at each call, so it gives the new container after a view is closed and
    // opened again.
    static HWND cnrOf(NodeRecord* node) { return node->info->viewControl; }

    static std::string contentOf(NodeRecord* node) { return testsupport::ContentOf(node); }

    static void command(HWND view, USHORT cmd)
    {
        // The command itself is sent and has run on return; the event pass then lets through what
        // it posted.
        WinSendMsg(view, WM_COMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        pmtest::processEvents();
    }

    // contentOf() shows the rows on screen only after this has written them to the node.
    static void store(HWND view) { WinSendMsg(view, UM_STORE_VIEW, nullptr, nullptr); }

    // Types into the open in-place editor and presses Enter.
    static void typeAndCommit(const char* text)
    {
        // Needs an editor that is already open, since the keys go to whatever has the focus.
        pmtest::typeText(text);
        pmtest::pressKey(AF_VIRTUALKEY, VK_ENTER);
        pmtest::processEvents();
    }

    static ATOM formatOf(ULONG kind)
    {
        return kind == KIND_ADDRESS_BOOK ? clipboardFormats.atomAddr
               : kind == KIND_TODO_LIST  ? clipboardFormats.atomToDo
                                         : clipboardFormats.atomLst2;
    }

    static std::string clipboardRow(ULONG kind)
    {
        // The result is empty both when the clipboard can't be opened and when it holds nothing in
        // this format.
        std::string out;
        if (!WinOpenClipbrd(1))
            return out;
        const auto* data = static_cast<const char*>(WinQueryClipbrdData(1, formatOf(kind)));
        const ULONG size = PmQueryClipbrdDataSize(1, formatOf(kind));
        // Copied before the clipboard closes, as the block belongs to the clipboard and may not be
        // used after that.
        if (data)
            out.assign(data, size);
        WinCloseClipbrd(1);
        return out;
    }

    // Puts a block of the kind's format on the clipboard, as another program might.
    static void putClipboardRow(ULONG kind, const std::string& bytes)
    {
        PVOID shared = nullptr;
        // Clipboard memory has to be giveable shared memory. Once set, the block belongs to the
        // system, so it is not freed here.
        ASSERT_EQ(DosAllocSharedMem(&shared, nullptr, static_cast<ULONG>(bytes.size()),
                                    PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE),
                  NO_ERROR);
        std::memcpy(shared, bytes.data(), bytes.size());
        ASSERT_TRUE(WinOpenClipbrd(1));
        // Also drops the other formats, so a paste finds just this block.
        WinEmptyClipbrd(1);
        WinSetClipbrdData(1, shared, formatOf(kind), CFI_POINTER);
        WinCloseClipbrd(1);
    }

    void answerBoxesWith(ULONG answer)
    {
        // The answer is fixed when this is called, but dialogAnswer and fontAnswer are looked up
        // as each event comes, so a test may set them later. Message boxes are recorded; dialogs
        // and font dialogs are not.
        pmtest::setResponder([this, answer](pmtest::ModalEvent& e) -> ULONG {
            if (e.kind == pmtest::ModalEvent::Kind::MessageBox) {
                boxes.push_back(Box{e.title, e.text, e.style});
                return answer;
            }
            if (e.kind == pmtest::ModalEvent::Kind::Dialog && dialogAnswer)
                return dialogAnswer(e);
            if (e.kind == pmtest::ModalEvent::Kind::FontDialog)
                return fontAnswer ? fontAnswer(*static_cast<FONTDLG*>(e.record)) : DID_CANCEL;
            // A modal part without a script is cancelled, so that a test doesn't wait for a
            // person.
            return DID_CANCEL;
        });
    }

    HWND mainFrame = NULLHANDLE;
    FONTDLG fontDialog{};
    // Owned by the fixture from makeNode() until TearDown.
    std::vector<NodeRecord*> nodes;
    std::vector<Box> boxes;
    std::function<ULONG(pmtest::ModalEvent&)> dialogAnswer;
    std::function<ULONG(FONTDLG&)> fontAnswer;
};

}  // namespace listtest
