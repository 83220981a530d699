// A running program in the test process: start-up as from the command line, the queue
// served, and answers for every message box and file dialog that comes up.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/application.h"
#include "outline/outline_window.h"
#include "platform/pmcnr.h"
#include "platform/pmstddlg.h"
#include "platform/pmtest.h"
#include "storage/document_state.h"
#include "storage/node.h"
#include "storage/node_bytes.h"
#include "tests/test_support.h"

// Runs the application inside the test process and plays the person at its dialogs. SetUp installs
// a responder that records message boxes and file dialog titles and answers them from two queues,
// start launches the application, and command, add and select drive it with window messages,
// serving the queue after each. A test must fill answers and files before the command that brings
// the boxes up, since modal events are answered while the command runs. TearDown stops an
// application still marked as started and removes the responder.
class SpineTest : public ::testing::Test {
protected:
    struct Box {
        std::string title;
        std::string text;
        ULONG style;
    };

    void SetUp() override
    {
        pmtest::resetAlarms();
        pmtest::setResponder([this](pmtest::ModalEvent& e) -> ULONG {
            if (e.kind == pmtest::ModalEvent::Kind::MessageBox) {
                boxes.push_back({e.title, e.text, e.style});
                // With no scripted answer a plain OK box gets OK and a box with a choice gets
                // Cancel, so an unexpected question is declined and still shows up in boxes.
                if (answers.empty())
                    return (e.style & 0x0F) == MB_OK ? MBID_OK : MBID_CANCEL;
                ULONG a = answers.front();
                answers.pop_front();
                return a;
            }
            if (e.kind == pmtest::ModalEvent::Kind::FileDialog) {
                auto* fd = static_cast<FILEDLG*>(e.record);
                dialogTitles.push_back(fd->pszTitle ? fd->pszTitle : "");
                // An empty queue cancels the dialog, which is how a test ends a Save as that comes
                // back for another name.
                if (files.empty())
                    return (fd->lReturn = DID_CANCEL);
                std::string f = files.front();
                files.pop_front();
                snprintf(fd->szFullFile, sizeof fd->szFullFile, "%s", f.c_str());
                return (fd->lReturn = DID_OK);
            }
            if (e.kind == pmtest::ModalEvent::Kind::Dialog) {
                WinSendMsg(e.hwnd, WM_COMMAND, MPFROMSHORT(997), nullptr);
                return 0;
            }
            return DID_CANCEL;
        });
    }

    void TearDown() override
    {
        // A test that stops the application itself must reset started, or it would be stopped
        // twice. The modified mark is cleared first, so shutdown begins with an unmodified
        // document.
        if (started) {
            theDocument.documentModified = FALSE;
            StopApplication();
        }
        pmtest::processEvents();
        // Removed last, because events served just before may still need answers; the responder
        // holds this fixture's address and must not outlive it.
        pmtest::clearResponder();
    }

    void start(std::vector<std::string> args = {})
    {
        std::vector<std::string> argvStore = {"pmtessary"};
        argvStore.insert(argvStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of argvStore, so that vector must be complete before
        // this loop.
        for (auto& a : argvStore)
            argv.push_back(a.data());
        // A failed assertion leaves only this helper; started then stays false.
        ASSERT_TRUE(StartApplication(static_cast<int>(argv.size()), argv.data()));
        started = true;
        pmtest::processEvents();
    }

    MRESULT command(HWND window, USHORT id)
    {
        MRESULT r = WinSendMsg(window, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        pmtest::processEvents();
        return r;
    }

    NodeRecord* add(ULONG kind)
    {
        // The node kind doubles as the menu command that adds it. New nodes go last under the
        // current node, so the last child is the one just made.
        command(theOutline.outlineClient, static_cast<USHORT>(kind));
        NodeRecord* parent = theOutline.currentNode;
        NodeRecord* last = nullptr;
        for (NodeRecord* c = FirstChild(parent); c; c = NextSibling(c))
            last = c;
        return last;
    }

    void select(NodeRecord* node)
    {
        // This adds to the selection and does not clear other selected records.
        WinSendMsg(theDocument.container, CM_SETRECORDEMPHASIS, MPFROMP(&node->core), MPFROM2SHORT(TRUE, CRA_SELECTED));
        pmtest::processEvents();
    }

    static void setContent(NodeRecord* node, const std::string& bytes, ULONG entries = 1)
    {
        // Replaces the bytes behind the program's back: no modified mark, stamp or statistics
        // update follows from here.
        FreeNodeBytes(node->info->content);
        node->info->content = static_cast<BYTE*>(malloc(bytes.size()));
        memcpy(node->info->content, bytes.data(), bytes.size());
        node->info->contentSize = static_cast<ULONG>(bytes.size());
        node->info->entries = entries;
    }

    static void rename(NodeRecord* node, const char* name) { SetNodeNameBytes(node, name, strlen(name)); }

    static std::string windowText(HWND hwnd)
    {
        char buf[4096];
        WinQueryWindowText(hwnd, sizeof buf, buf);
        return buf;
    }

    bool started = false;
    std::vector<Box> boxes;
    std::deque<ULONG> answers;
    std::deque<std::string> files;
    std::vector<std::string> dialogTitles;
    testsupport::TempDir dir;
};
