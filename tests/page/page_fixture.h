// A page as the outline opens it: a main frame whose client holds the views, a node, and a
// page frame made inside that client with the page's resources, loaded by a posted
// UM_LOAD_VIEW. Modal parts are answered by a script that records what came up.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "page/page_window.h"
#include "page/search_dialog.h"
#include "platform/pmclip.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmmle.h"
#include "platform/pmstddlg.h"
#include "platform/pmtest.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "storage/document_state.h"
#include "storage/node.h"
#include "tests/view_host.h"

namespace pagetest {

struct Box {
    std::string title;
    std::string text;
    ULONG style;
    HWND owner;
};

class PageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WinRegisterClass(1, PAGE_CLASS, PageWindowProc, 0, 4);
    }

    void SetUp() override
    {
        pmtest::clearResponder();
        pmtest::resetAlarms();
        mainFrame = testsupport::MakeViewHost(800, 600);
        ASSERT_NE(mainFrame, NULLHANDLE);
        fileDialog = FILEDLG{};
        fileDialog.cbSize = sizeof(FILEDLG);
        fontDialog = FONTDLG{};
        fontDialog.cbSize = sizeof(FONTDLG);
        mainWindow.fileDialog = &fileDialog;
        mainWindow.fontDialog = &fontDialog;
        theDocument.documentModified = FALSE;
        answerWith(MBID_OK);
    }

    void TearDown() override
    {
        pmtest::clearResponder();
        WinDestroyWindow(mainFrame);
        pmtest::processEvents();
        for (NodeRecord* n : nodes) {
            if (n->info) {
                std::free(n->info->content);
                std::free(n->info);
            }
            std::free(n->core.pszTree);
            std::free(n);
        }
        nodes.clear();
        mainWindow.mainFrame = mainWindow.mainClient = NULLHANDLE;
        mainWindow.fileDialog = nullptr;
        mainWindow.fontDialog = nullptr;
        theDocument.documentModified = FALSE;
    }

    // A page node with this content, as a document would bring it.
    NodeRecord* makeNode(const std::string& content)
    {
        auto* node = static_cast<NodeRecord*>(std::calloc(1, sizeof(NodeRecord)));
        node->kind = KIND_PAGE;
        node->core.pszTree = strdup("Page one");
        node->info = static_cast<NodeInfo*>(std::calloc(1, sizeof(NodeInfo)));
        if (!content.empty()) {
            node->info->content = static_cast<BYTE*>(std::malloc(content.size()));
            std::memcpy(node->info->content, content.data(), content.size());
            node->info->contentSize = static_cast<ULONG>(content.size());
        }
        nodes.push_back(node);
        return node;
    }

    // Opens the node's view as the outline does; answers the page window (the client).
    HWND openPage(NodeRecord* node)
    {
        HWND client = testsupport::OpenView(node, PAGE_CLASS, PAGE_RESOURCE_ID);
        EXPECT_NE(client, NULLHANDLE);
        return client;
    }

    static HWND editorOf(NodeRecord* node) { return node->info->viewControl; }

    static std::string contentOf(NodeRecord* node) { return testsupport::ContentOf(node); }

    // The editor's text as bytes with LF line ends, read through its own messages.
    static std::string editorText(HWND editor)
    {
        WinSendMsg(editor, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS), nullptr);
        ULONG length = LONGFROMMR(WinSendMsg(editor, MLM_QUERYTEXTLENGTH, nullptr, nullptr));
        std::string out(length, '\0');
        if (length) {
            WinSendMsg(editor, MLM_SETIMPORTEXPORT, MPFROMP(out.data()), MPFROMLONG(length));
            IPT at = 0;
            ULONG want = length;
            WinSendMsg(editor, MLM_EXPORT, MPFROMP(&at), MPFROMP(&want));
            WinSendMsg(editor, MLM_SETIMPORTEXPORT, nullptr, nullptr);
            out.resize(want);
        }
        return out;
    }

    static bool changed(HWND editor) { return LONGFROMMR(WinSendMsg(editor, MLM_QUERYCHANGED, nullptr, nullptr)); }

    static void command(HWND page, USHORT cmd)
    {
        WinSendMsg(page, WM_COMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        pmtest::processEvents();
    }

    // Message boxes get this answer and are recorded; the standard dialogs go to `dialogs`.
    void answerWith(ULONG answer)
    {
        pmtest::setResponder([this, answer](pmtest::ModalEvent& e) -> ULONG {
            if (e.kind == pmtest::ModalEvent::Kind::MessageBox) {
                boxes.push_back(Box{e.title, e.text, e.style, e.owner});
                return answer;
            }
            if (e.kind == pmtest::ModalEvent::Kind::FileDialog) {
                auto* fd = static_cast<FILEDLG*>(e.record);
                fileDialogTitles.push_back(e.title);
                fileDialogInitial.push_back(fd->szFullFile);
                fileDialogFlags.push_back(fd->fl);
                if (chosenFile.empty())
                    return DID_CANCEL;
                std::strncpy(fd->szFullFile, chosenFile.c_str(), CCHMAXPATH - 1);
                if (chooseOnce)
                    chosenFile.clear();
                return DID_OK;
            }
            if (e.kind == pmtest::ModalEvent::Kind::FontDialog)
                return fontAnswer ? fontAnswer(*static_cast<FONTDLG*>(e.record)) : DID_CANCEL;
            return DID_CANCEL;
        });
    }

    HWND mainFrame = NULLHANDLE;
    FILEDLG fileDialog{};
    FONTDLG fontDialog{};
    std::vector<NodeRecord*> nodes;
    std::vector<Box> boxes;
    std::string chosenFile;  // empty: the file dialog is cancelled
    bool chooseOnce = false;  // the dialog is cancelled after its first answer
    std::vector<std::string> fileDialogTitles;
    std::vector<std::string> fileDialogInitial;
    std::vector<ULONG> fileDialogFlags;
    std::function<ULONG(FONTDLG&)> fontAnswer;
};

// Puts text on the clipboard as CF_TEXT (none: the clipboard emptied).
inline void putTextOnClipboard(const char* text)
{
    WinOpenClipbrd(1);
    WinEmptyClipbrd(1);
    if (text) {
        PVOID block = nullptr;
        DosAllocSharedMem(&block, nullptr, static_cast<ULONG>(std::strlen(text) + 1),
                          PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE);
        std::memcpy(block, text, std::strlen(text) + 1);
        WinSetClipbrdData(1, block, CF_TEXT, CFI_POINTER);
    }
    WinCloseClipbrd(1);
}

}  // namespace pagetest
