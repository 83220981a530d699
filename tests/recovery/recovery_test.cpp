// Recovery copies, locks, changes on disk, backups and save leftovers, through the running
// program in the test process with the platform's test clock driving the timer's ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "document/document.h"
#include "lists/address_book.h"
#include "lists/todo_list.h"
#include "lists/two_column_list.h"
#include "platform/pmdos.h"
#include "platform/pmmle.h"
#include "platform/pmsys.h"
#include "recovery/recovery.h"
#include "recovery/recovery_files.h"
#include "recovery/recovery_writer.h"
#include "storage/document_format.h"
#include "tests/app/spine_fixture.h"
#include "tests/view_host.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A plain byte search, which finds text in a document because its content is stored there
// unencoded.
bool contains(const Bytes& bytes, const std::string& text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// access follows links, so a link whose target is gone counts as absent. Where a link itself
// matters, the test uses lstat.
bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The id of a process that has ended.
long deadPid()
{
    const pid_t child = fork();
    // The child leaves with _exit, so that it runs none of the test program's exit handlers and
    // flushes none of its buffers.
    if (child == 0)
        _exit(0);
    // Waiting removes the child from the process table. Without it the process would remain as a
    // zombie.
    waitpid(child, nullptr, 0);
    return child;
}

// Runs the program inside the test process with a fixed clock and a private state folder. Time
// moves only when a test calls setClock or tickAt, so what is due at which second does not depend
// on the machine's speed.
class Recovery : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        setClock(0);
        // Copies kept for later stay past a normal end: each test has a state folder of its own.
        runState = std::getenv("XDG_STATE_HOME");
        setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
    }
    void TearDown() override
    {
        // The program ends first, while the test's clock and state folder still apply; only then
        // are both given back.
        SpineTest::TearDown();
        PmTestSetClock(nullptr);
        setenv("XDG_STATE_HOME", runState.c_str(), 1);
    }
    // The state folder's setting from before the test, for TearDown to put back. It has to be set
    // on entry, because getenv's answer goes straight into a string.
    std::string runState;

    // The test clock at 2026-12-20 10:00:00 plus seconds (under a minute's worth each call).
    void setClock(int seconds)
    {
        // Splits the seconds into a time of day: 61 gives 10:01:01 and 3600 gives 11:00:00. The
        // date stays the same, so the sum must end before midnight, below 50400.
        DATETIME t{};
        t.year = 2026;
        t.month = 12;
        t.day = 20;
        t.hours = static_cast<UCHAR>(10 + seconds / 3600);
        t.minutes = static_cast<UCHAR>(seconds / 60 % 60);
        t.seconds = static_cast<UCHAR>(seconds % 60);
        PmTestSetClock(&t);
    }
    // One tick of the recovery timer at that moment, and the writer finished.
    void tickAt(int seconds)
    {
        setClock(seconds);
        // The message is sent, not posted, so the timer's handler has run when this returns. The
        // wait after it lets the writer thread finish, so a test may look at the files at once.
        WinSendMsg(mainWindow.mainClient, WM_TIMER, MPFROMLONG(RECOVERY_TIMER_ID), nullptr);
        RecoveryWait();
    }

    // The node has to be selected before the command, which opens the view of the selected one.
    // The answer is the view's frame; its client is found with FID_CLIENT.
    HWND openView(NodeRecord* node)
    {
        select(node);
        command(theOutline.outlineClient, 416);
        return node->info->viewWindow;
    }

    // A saved document with one page, and that page's editor open with the focus.
    HWND savedPageOpen(const std::string& path, NodeRecord** pageOut = nullptr)
    {
        NodeRecord* page = add(KIND_PAGE);
        // The name is queued before the command, because the command runs to its end, file dialog
        // included, before it returns.
        files.push_back(path);
        command(mainWindow.mainClient, 304);
        openView(page);
        // typeText goes to the window with the focus, so the editor gets it here and the tests can
        // type at once.
        WinSetFocus(HWND_DESKTOP, page->info->viewControl);
        if (pageOut)
            *pageOut = page;
        return page->info->viewControl;
    }

    // The copy's header and its document's bytes; false when there is none of ours.
    static bool readCopy(const std::string& path, RecoveryHeader* header, Bytes* document)
    {
        Bytes bytes = testsupport::readFile(path);
        size_t offset = 0;
        // The header ends where the document begins, and offset is that place. It is used only
        // after Ok; a missing file or a foreign one ends here.
        if (ReadRecoveryHeader(bytes.data(), bytes.size(), header, &offset) != RecoveryRead::Ok)
            return false;
        document->assign(bytes.begin() + static_cast<long>(offset), bytes.end());
        return true;
    }

    // A copy as a run that crashed would have left it: its pid, this machine, a document.
    std::string leaveCopy(long pid, const std::string& documentPath, const Bytes& document)
    {
        // Builds the file as the program would, with header and document in one piece. The pid
        // decides what the next start makes of it: that of an ended process makes it a crashed
        // run's copy, that of a running one makes it none of our business.
        RecoveryHeader h;
        h.pid = pid;
        h.host = PmHostName();
        h.path = documentPath;
        // The same minute stands in kOffer and in the discard question, so the three must change
        // together.
        h.time = "2026-12-20 09:58";
        // The identity is taken from the file as it is now, so the document must be on disk before
        // the copy is left. A later save compares with it to tell whether the file has changed
        // since.
        h.identity = PmQueryFileIdentity(documentPath.c_str());
        h.documentSize = document.size();
        std::vector<uint8_t> bytes;
        AppendRecoveryHeader(bytes, h);
        bytes.insert(bytes.end(), document.begin(), document.end());
        // No run of the program may have made this folder yet.
        PmMakeFolders(RecoveryFolder().c_str());
        const std::string path = RecoveryFolder() + "/" + RecoveryCopyName(h.host, pid);
        testsupport::writeFile(path, Bytes(bytes.begin(), bytes.end()));
        return path;
    }

    // A document whose page holds the text, saved by a program run of its own.
    Bytes documentWithPage(const std::string& path, const std::string& text)
    {
        // A complete run: start, add a page, save under path, stop. The bytes are thus what the
        // program writes, and path exists afterwards with no program holding it.
        start();
        NodeRecord* page = add(KIND_PAGE);
        setContent(page, text);
        files.push_back(path);
        command(mainWindow.mainClient, 304);
        // With nothing marked as changed, the end has no reason to ask about saving.
        theDocument.documentModified = FALSE;
        StopApplication();
        // Tells the fixture that no program is running, so that it does not stop one again. The
        // boxes are emptied too, so a test counts just the questions of its own run.
        started = false;
        boxes.clear();
        return testsupport::readFile(path);
    }

    // The text fits a document called notes.TSY and the time leaveCopy writes; a test that
    // compares with it needs both.
    static constexpr const char* kOffer =
        "PM Tessary was not closed properly. Recover the unsaved changes to notes.TSY from 2026-12-20 09:58?\n\n"
        "Yes opens them as the document. No discards them (you are asked to confirm). Cancel keeps them for later: "
        "you are asked again at the next start.";

    // The texts of the boxes so far, in the order they came, so that one comparison checks
    // wording, number and order.
    std::vector<std::string> questions() const
    {
        std::vector<std::string> out;
        for (const Box& b : boxes)
            out.push_back(b.text);
        return out;
    }
};

// ---- The recovery copy ----

TEST_F(Recovery, ACopyFollowsThePauseInTypingChangesNothingAndGoesWithSave)
{
    start();
    const std::string path = dir.file("diary.TSY");
    NodeRecord* page = nullptr;
    HWND editor = savedPageOpen(path, &page);
    // The stamp and the window's placement are kept from before the first tick, to show later that
    // making a copy touched neither.
    const NodeStamp written = page->written;
    const SWP placement = page->info->placement;
    // A tick before the typing gives the timer a state without changes to start from.
    tickAt(0);
    pmtest::typeText("an afternoon of typing");
    tickAt(1);
    tickAt(2);
    EXPECT_FALSE(exists(RecoveryCopyPath())) << "no copy while the typing is fresh";
    // The test fixes the pause only roughly: no copy at second 2 and one by second 4.
    tickAt(4);
    RecoveryHeader header;
    Bytes document;
    ASSERT_TRUE(readCopy(RecoveryCopyPath(), &header, &document));
    EXPECT_EQ(header.path, PmAbsolutePath(path.c_str()));
    EXPECT_EQ(header.pid, PmProcessId());
    // The time is kept to the minute, so 10:00:04 reads as 10:00.
    EXPECT_EQ(header.time, "2026-12-20 10:00");
    // The copy notes which state of the file it belongs to; after a crash this tells whether
    // someone else has changed the file.
    EXPECT_TRUE(header.identity == PmQueryFileIdentity(path.c_str()));
    EXPECT_TRUE(contains(document, "an afternoon of typing"));
    // The document in the copy is one the reader takes whole.
    DocumentReader reader(document.data(), document.size());
    DocumentHeader dh;
    ASSERT_EQ(reader.ReadHeader(dh), HEADER_OK);
    NodeFields f;
    DocumentRecordPlace place;
    int records = 0;
    RecordStatus st;
    // The loop ends at the first answer that is not a whole record, and the status then tells a
    // clean end from damage. Two records are right: the root and its page.
    while ((st = reader.Next(f, place)) == NODE_RECORD_OK)
        ++records;
    EXPECT_EQ(st, NODE_RECORD_END);
    EXPECT_EQ(records, 2);

    // Nothing the user can see changed.
    EXPECT_FALSE(theDocument.documentModified);
    // The typing is in the copy but still not in the node, so it was asked of the view and not
    // stored.
    EXPECT_EQ(page->info->contentSize, 0u);
    EXPECT_EQ(std::memcmp(&page->written, &written, sizeof written), 0);
    EXPECT_EQ(std::memcmp(&page->info->placement, &placement, sizeof placement), 0);
    // The editor keeps its changed flag. Were it reset, the next save would take the editor for
    // unchanged and leave the typing out.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(editor, MLM_QUERYCHANGED, nullptr, nullptr)));
    EXPECT_TRUE(testsupport::readFile(path).size() < 300u) << "the document's file is untouched";

    command(mainWindow.mainClient, 303);
    // The copy is removed on the writer thread as well, so the check has to wait for it.
    RecoveryWait();
    EXPECT_FALSE(exists(RecoveryCopyPath())) << "a save takes the copy away";
    EXPECT_TRUE(contains(testsupport::readFile(path), "an afternoon of typing"));
}

TEST_F(Recovery, TypingThatGoesOnGetsACopyOnceAMinuteAndNothingUnchangedGetsOne)
{
    start();
    savedPageOpen(dir.file("long.TSY"));
    tickAt(0);
    // Typing comes before each tick, at seconds 1, 3 and so on up to 59, so no tick finds a pause.
    // Until then only the limit for steady typing could bring a copy, and it must not do so early.
    for (int s = 1; s < 60; s += 2) {
        pmtest::typeText("x");
        tickAt(s);
        ASSERT_FALSE(exists(RecoveryCopyPath())) << "at second " << s;
    }
    pmtest::typeText("x");
    // By second 61 more than a minute has gone by since the first change, and a copy is due
    // although a key was pressed just before.
    tickAt(61);
    EXPECT_TRUE(exists(RecoveryCopyPath()));

    // A document without changes never gets a copy, however much the cursor moves.
    command(mainWindow.mainClient, 303);
    RecoveryWait();
    ASSERT_FALSE(exists(RecoveryCopyPath()));
    tickAt(62);
    // A cursor key reaches the editor without changing its text. Second 70 is far beyond the pause
    // that was enough for a copy in the test above.
    pmtest::pressKey(AF_VIRTUALKEY, VK_UP);
    tickAt(63);
    tickAt(70);
    EXPECT_FALSE(exists(RecoveryCopyPath()));
}

TEST_F(Recovery, ClosingWithoutSavingAndANormalEndTakeTheCopyAway)
{
    start();
    savedPageOpen(dir.file("gone.TSY"));
    pmtest::typeText("to be dropped");
    // The first tick notices the typing and the second finds it resting for four seconds, which
    // makes the copy due.
    tickAt(1);
    tickAt(5);
    ASSERT_TRUE(exists(RecoveryCopyPath()));
    answers.push_back(MBID_NO);  // New: "Save changes ?" No
    command(mainWindow.mainClient, 301);
    RecoveryWait();
    EXPECT_FALSE(exists(RecoveryCopyPath()));

    // In the new document an added page alone, without typing, is change enough. The seconds go on
    // from the earlier ticks, so the clock does not run backwards.
    add(KIND_PAGE);
    tickAt(10);
    tickAt(14);
    ASSERT_TRUE(exists(RecoveryCopyPath()));
    // The path is taken while the program runs, for use after its end.
    const std::string copy = RecoveryCopyPath();
    theDocument.documentModified = FALSE;
    // No RecoveryWait follows: when StopApplication returns, the copy has to be gone already.
    StopApplication();
    started = false;
    EXPECT_FALSE(exists(copy));
}

// With no view open, the copy's document is the file a save writes, byte for byte: order,
// depths, children and expansion flags, over enough nodes that several threads encode it.
TEST_F(Recovery, TheCopysDocumentIsTheSavedFileOfALargeOutline)
{
    start();
    // Each book has three chapters of two pages, ten nodes in all, which makes 8500 below the
    // root.
    for (int b = 0; b < 850; ++b) {
        NodeRecord* book = CreateNode(theDocument.rootNode, KIND_BOOK, TRUE, TRUE);
        for (int c = 0; c < 3; ++c) {
            NodeRecord* chapter = CreateNode(book, KIND_CHAPTER, TRUE, TRUE);
            // Each page has a number of its own, so pages in the wrong order make the bytes
            // differ: book 1, chapter 2, page 1 is 1 * 6 + 2 * 2 + 1 = 11.
            for (int p = 0; p < 2; ++p)
                setContent(CreateNode(chapter, KIND_PAGE, TRUE, TRUE), "page " + std::to_string(b * 6 + c * 2 + p));
            // Only the middle chapter is collapsed, so neighbours differ in their expansion flag
            // and a flag written to the wrong node shows.
            if (c == 1)
                WinSendMsg(theDocument.container, CM_COLLAPSETREE, MPFROMP(&chapter->core), nullptr);
        }
    }
    CreateNode(nullptr, KIND_BOOK, TRUE, TRUE);  // a second top-level record
    theDocument.documentModified = TRUE;
    // Starts a copy at once, without ticks or a pause; RecoveryWait then makes sure that the file
    // is complete.
    RecoveryWriteNow();
    RecoveryWait();
    RecoveryHeader header;
    Bytes document;
    ASSERT_TRUE(readCopy(RecoveryCopyPath(), &header, &document));
    const std::string path = dir.file("large.TSY");
    ASSERT_EQ(SaveDocument(mainWindow.mainClient, path.c_str()), 1);
    const Bytes saved = testsupport::readFile(path);
    ASSERT_EQ(document.size(), saved.size());
    // The sizes are compared first, for a clear message. The bytes are compared inside
    // EXPECT_TRUE, which keeps a failure from printing both documents.
    EXPECT_TRUE(document == saved);
}

// What a view answers for the copy is what its store would put into the node, and asking
// stores nothing.
TEST_F(Recovery, EveryViewAnswersWhatAStoreWouldKeep)
{
    // An add of 0 marks the page, which is filled by typing; the other views are filled by their
    // add command.
    struct Case {
        ULONG kind;
        USHORT add;
    };
    const Case cases[] = {{KIND_PAGE, 0}, {KIND_ADDRESS_BOOK, ADDR_CMD_ADD}, {KIND_TODO_LIST, TODO_CMD_ADD},
                          {KIND_LIST, LIST_CMD_ADD}};
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each round starts from the root, so that the new node does not land below the one
        // before.
        select(theDocument.rootNode);
        NodeRecord* node = add(c.kind);
        HWND frame = openView(node);
        ASSERT_NE(frame, NULLHANDLE);
        HWND view = WinWindowFromID(frame, FID_CLIENT);
        if (c.add) {
            // Two rows, so that the entry count and the joining of rows are checked beyond the
            // single case.
            command(view, c.add);
            command(view, c.add);
        } else {
            WinSetFocus(HWND_DESKTOP, node->info->viewControl);
            pmtest::typeText("page text\nsecond line");
        }
        // Everything a store might touch is noted before the view is asked, and compared right
        // after.
        const ULONG flags = node->info->infoFlags;
        const ULONG changed = node->info->viewChanged;
        const NodeStamp written = node->written;
        theDocument.documentModified = FALSE;
        ViewContent answer;
        ASSERT_TRUE(LONGFROMMR(WinSendMsg(view, UM_QUERY_VIEW_CONTENT, MPFROMP(&answer), nullptr)));
        EXPECT_FALSE(theDocument.documentModified);
        EXPECT_EQ(node->info->contentSize, 0u);
        EXPECT_EQ(node->info->infoFlags, flags);
        EXPECT_EQ(node->info->viewChanged, changed);
        EXPECT_EQ(std::memcmp(&node->written, &written, sizeof written), 0);
        // The store comes after the question on purpose: its result is the measure for the answer,
        // and run earlier it would have left the question no unstored changes.
        ASSERT_TRUE(LONGFROMMR(WinSendMsg(view, UM_STORE_VIEW, nullptr, nullptr)));
        EXPECT_EQ(std::string(answer.bytes.begin(), answer.bytes.end()), testsupport::ContentOf(node));
        EXPECT_EQ(answer.entries, node->info->entries);
        // Rules out that the two agree merely because both are empty.
        EXPECT_FALSE(answer.bytes.empty());
    }
}

// A cell, a column title or a name being typed in is in the copy as typed so far; the edit
// stays open with the typing and nothing is committed.
TEST_F(Recovery, WhatIsBeingTypedInPlaceIsInTheCopyAndStaysBeingTyped)
{
    // Describes where to type: a kind of 0 means the node's name in the outline, title means the
    // heading of a list's column, and otherwise it is a cell of the first row.
    struct Case {
        const char* typing;
        ULONG kind;  // 0: a name in the outline
        USHORT add;
        bool title;
    };
    const Case cases[] = {{"typed in a cell", KIND_ADDRESS_BOOK, ADDR_CMD_ADD, false},
                          {"typed in a title", KIND_LIST, 0, true},
                          {"typed as a name", 0, 0, false}};
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typing);
        select(theDocument.rootNode);
        NodeRecord* node = add(c.kind ? c.kind : KIND_PAGE);
        // The outline's container serves for the name; for a view it is replaced by the view's own
        // below.
        HWND cnr = theDocument.container;
        CNREDITDATA ed{};
        ed.cb = sizeof ed;
        ed.pRecord = &node->core;
        ed.id = 0;
        if (c.kind) {
            HWND view = WinWindowFromID(openView(node), FID_CLIENT);
            if (c.add)
                command(view, c.add);
            cnr = node->info->viewControl;
            // An edit that the add command may have opened is closed, so that the one opened below
            // is the only one.
            WinSendMsg(cnr, CM_CLOSEEDIT, nullptr, nullptr);
            // A null record together with a column addresses the column's title; with a record it
            // is that record's cell.
            ed.pRecord = c.title ? nullptr
                                 : static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(
                                       cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
            ed.pFieldInfo = static_cast<PFIELDINFO>(
                PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYDETAILFIELDINFO, nullptr, MPFROMSHORT(CMA_FIRST))));
            ed.id = CID_LEFTDVWND;
        }
        ed.hwndCnr = cnr;
        ASSERT_TRUE(LONGFROMMR(WinSendMsg(cnr, CM_OPENEDIT, MPFROMP(&ed), nullptr)));
        // The first query has no buffer and just finds out where the edited text is kept. That
        // pointer is used again below to see whether the stored text changed.
        CNREDITDATA where{};
        ASSERT_TRUE(LONGFROMMR(WinSendMsg(cnr, CM_QUERYEDITTEXT, MPFROMP(&where), nullptr)));
        ASSERT_NE(where.ppszText, nullptr);
        // The stored pointer may be null for a text never set, and counts as empty.
        const std::string before = *where.ppszText ? *where.ppszText : "";
        pmtest::typeText(c.typing);
        theDocument.documentModified = TRUE;  // a name alone is no change until it is committed

        RecoveryWriteNow();
        RecoveryWait();
        RecoveryHeader header;
        Bytes document;
        // The same copy file is written over in each round. The three typed texts differ, so a
        // copy left from the round before would not pass.
        ASSERT_TRUE(readCopy(RecoveryCopyPath(), &header, &document));
        EXPECT_TRUE(contains(document, c.typing));

        // This query hands over a buffer and gets the text as it stands in the open edit, while
        // ppszText still points at the stored one. The 64 bytes are ample for the texts above.
        char typed[64] = {};
        where.cbText = sizeof typed;
        ASSERT_TRUE(LONGFROMMR(WinSendMsg(cnr, CM_QUERYEDITTEXT, MPFROMP(&where), MPFROMP(typed))))
            << "the edit stays open";
        EXPECT_STREQ(typed, c.typing);
        EXPECT_EQ(std::string(*where.ppszText ? *where.ppszText : ""), before) << "nothing was committed";
        WinSendMsg(cnr, CM_CLOSEEDIT, nullptr, nullptr);
        // Closing the edit commits it. The typing arriving now shows that the copy left the edit
        // in working order.
        EXPECT_STREQ(*where.ppszText, c.typing);
    }
}

TEST_F(Recovery, ACopyThatCannotBeWrittenIsToldOnceAndTheDocumentGoesOn)
{
    // The state folder's place is taken by a file: no copy can be written there.
    const std::string blocked = dir.file("blocked");
    testsupport::writeFile(blocked, Bytes{'x'});
    const std::string saved = std::getenv("XDG_STATE_HOME");
    setenv("XDG_STATE_HOME", blocked.c_str(), 1);
    start();
    NodeRecord* page = add(KIND_PAGE);
    // Three attempts fail in the same way, and one box in all is expected. No tick and no wait is
    // needed here, as this failure shows before RecoveryWriteNow returns.
    for (int round = 0; round < 3; ++round) {
        setContent(page, "round " + std::to_string(round));
        theDocument.documentModified = TRUE;
        RecoveryWriteNow();
    }
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    // Only the first line is compared; what follows it may give details that depend on the system.
    EXPECT_EQ(boxes[0].text.substr(0, boxes[0].text.find('\n')), "Recovery copies of the document cannot be written.");
    EXPECT_TRUE(theDocument.documentModified);
    EXPECT_EQ(testsupport::ContentOf(page), "round 2");
}

// The writer thread's failure and a backup's are each told once, and the save goes on.
TEST_F(Recovery, AFailedCopyOnTheWriterThreadAndAFailedBackupAreToldOnceEach)
{
    start();
    // A folder where the copy should go: the rename over it fails on the writer thread.
    ASSERT_EQ(PmMakeFolders(RecoveryCopyPath().c_str()), NO_ERROR);
    const std::string path = dir.file("kept.TSY");
    NodeRecord* page = add(KIND_PAGE);
    files.push_back(path);
    command(mainWindow.mainClient, 304);
    // A file where the document's backup folder should go.
    const std::string backups = BackupFolderOf(PmAbsolutePath(path.c_str()));
    // The folders above the backup folder are made, and a plain file then takes its own place, so
    // it can be neither created nor written into.
    PmMakeFolders(backups.substr(0, backups.find_last_of('/')).c_str());
    testsupport::writeFile(backups, Bytes{'x'});
    // Each round makes both failures happen: the copy fails on the writer thread, and the save
    // finds no place for its backup.
    for (int round = 0; round < 3; ++round) {
        setContent(page, "round " + std::to_string(round));
        theDocument.documentModified = TRUE;
        RecoveryWriteNow();
        tickAt(round * 10);  // the failure is told on the next tick
        command(mainWindow.mainClient, 303);
    }
    std::vector<std::string> firstLines;
    for (const Box& b : boxes)
        firstLines.push_back(b.text.substr(0, b.text.find('\n')));
    // Sorted, because the order in which the two messages come is not what is tested.
    std::sort(firstLines.begin(), firstLines.end());
    EXPECT_EQ(firstLines, (std::vector<std::string>{"Recovery copies of the document cannot be written.",
                                                    "The previous version of the document cannot be kept as a backup."}));
    EXPECT_FALSE(theDocument.documentModified);
    // The last save reached the file although its backup failed each time.
    EXPECT_TRUE(contains(testsupport::readFile(path), "round 2"));
    rmdir(RecoveryCopyPath().c_str());
}

// ---- Start-up: what a crashed run left ----

TEST_F(Recovery, ACrashedRunsCopyIsOfferedAndYesOpensItModifiedUnderItsName)
{
    const std::string path = dir.file("notes.TSY");
    // The crashed run's document is made under another name, so that the file at path keeps its
    // older text and the two can be told apart.
    const Bytes document = documentWithPage(dir.file("as it stood.TSY"), "typed before the crash");
    const Bytes original = documentWithPage(path, "saved long ago");
    const std::string copy = leaveCopy(deadPid(), path, document);
    // Queued before the start, because the question comes while the program is starting.
    answers.push_back(MBID_YES);
    start();
    ASSERT_EQ(questions(), std::vector<std::string>{kOffer});
    EXPECT_EQ(theDocument.documentFileName, path);
    EXPECT_TRUE(theDocument.documentModified);
    NodeRecord* page = FirstChild(theDocument.rootNode);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(testsupport::ContentOf(page), "typed before the crash");
    // The program writes its own copy and takes the old one away through the writer thread, so
    // both checks have to wait.
    RecoveryWait();
    EXPECT_FALSE(exists(copy)) << "the crashed run's copy is this run's now";
    EXPECT_TRUE(exists(RecoveryCopyPath()));
    EXPECT_EQ(testsupport::readFile(path), original) << "nothing is saved unasked";

    // The next Save goes to the original, and the copy goes.
    command(mainWindow.mainClient, 303);
    // One box means just the offer. The save compared the file with the identity in the crashed
    // run's copy and found it unchanged, so it did not ask.
    EXPECT_EQ(boxes.size(), 1u) << "the file did not change since the crashed run saved it";
    EXPECT_TRUE(contains(testsupport::readFile(path), "typed before the crash"));
    RecoveryWait();
    EXPECT_FALSE(exists(RecoveryCopyPath()));
}

// Recover, keep for later (Cancel) or discard (No, and Yes to the confirmation).
TEST_F(Recovery, EachAnswerToTheOfferKeepsOrDiscardsTheCopyAsItSays)
{
    const std::string confirm =
        "Discard the unsaved changes to notes.TSY from 2026-12-20 09:58? They cannot be recovered afterwards.";
    // Each case lists the answers in the order they are used, the questions they should bring, and
    // whether the copy is still there at the end. In the last case, No to the confirmation leads
    // back to the offer.
    struct Case {
        const char* what;
        std::vector<ULONG> answers;
        std::vector<std::string> asked;
        bool kept;
    };
    const Case cases[] = {
        {"keep for later", {MBID_CANCEL}, {kOffer}, true},
        {"discard", {MBID_NO, MBID_YES}, {kOffer, confirm}, false},
        {"discard, then not", {MBID_NO, MBID_NO, MBID_CANCEL}, {kOffer, confirm, kOffer}, true},
    };
    const std::string path = dir.file("notes.TSY");
    const Bytes document = documentWithPage(path, "maybe later");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string copy = leaveCopy(deadPid(), path, document);
        // The parent process is running as long as the test does, so this copy belongs to a live
        // run and must be left alone.
        const std::string live = leaveCopy(static_cast<long>(getppid()), path, document);
        answers.assign(c.answers.begin(), c.answers.end());
        start();
        EXPECT_EQ(questions(), c.asked) << "the copy of a run that still runs is not offered";
        // Keeping or discarding opens nothing: the program starts with an empty, unchanged
        // document.
        EXPECT_TRUE(theDocument.documentFileName.empty());
        EXPECT_FALSE(theDocument.documentModified);
        StopApplication();
        started = false;
        // The copy carries another run's pid, so a normal end, which takes away the run's own
        // copy, must not take this one.
        EXPECT_EQ(exists(copy), c.kept) << "after a normal end";
        EXPECT_TRUE(exists(live));
        boxes.clear();
        if (c.kept) {
            start();
            EXPECT_EQ(questions(), std::vector<std::string>{kOffer}) << "asked again at the next start";
            StopApplication();
            started = false;
            boxes.clear();
            // Removed by the test, so that the next case does not meet two copies of crashed runs.
            PmRemoveFile(copy.c_str());
        }
        PmRemoveFile(live.c_str());
    }
}

// The views open at the crash come back open, the changed ones where they were, as when the
// document is opened after a save.
TEST_F(Recovery, TheViewsOpenAtTheCrashAreOpenAfterRecovery)
{
    const ULONG kinds[] = {KIND_PAGE, KIND_ADDRESS_BOOK, KIND_TODO_LIST, KIND_LIST};
    const std::string path = dir.file("open views.TSY");
    start();
    // This page has its text stored before the save and is not typed in later. It stands for a
    // view that is open without changes.
    NodeRecord* stored = add(KIND_PAGE);
    setContent(stored, "stored, not changed since");
    for (ULONG kind : kinds) {
        select(theDocument.rootNode);
        add(kind);
    }
    files.push_back(path);
    command(mainWindow.mainClient, 304);
    std::vector<SWP> placed;
    for (NodeRecord* n = FirstChild(theDocument.rootNode); n; n = NextSibling(n)) {
        HWND frame = openView(n);
        ASSERT_NE(frame, NULLHANDLE);
        // Each window gets its own place, 20, 30, 40 and so on from the left, so that views mixed
        // up with one another are noticed.
        WinSetWindowPos(frame, HWND_TOP, 20 + 10 * static_cast<LONG>(placed.size()), 30, 300, 200,
                        SWP_MOVE | SWP_SIZE);
        SWP swp{};
        // The position is read back instead of assumed, as the window may have adjusted what was
        // asked for.
        WinQueryWindowPos(frame, &swp);
        placed.push_back(swp);
        if (n != stored) {
            WinSetFocus(HWND_DESKTOP, n->info->viewControl);
            HWND view = WinWindowFromID(frame, FID_CLIENT);
            const USHORT adds[] = {0, ADDR_CMD_ADD, TODO_CMD_ADD, LIST_CMD_ADD};
            // The table is indexed by the kind's distance from KIND_PAGE, so it relies on the four
            // kinds being numbered one after another in this order. The 0 for the page means
            // typing instead of adding.
            const USHORT addCommand = adds[n->kind - KIND_PAGE];
            if (addCommand)
                command(view, addCommand);
            else
                pmtest::typeText("typed before the crash");
        }
    }
    RecoveryWriteNow();
    RecoveryWait();
    RecoveryHeader header;
    Bytes document;
    ASSERT_TRUE(readCopy(RecoveryCopyPath(), &header, &document));
    // This run ends normally and takes its copy away. The document's bytes were read before that,
    // and are left below under the pid of an ended process, as a crash would have done.
    theDocument.documentModified = FALSE;
    StopApplication();
    started = false;

    leaveCopy(deadPid(), path, document);
    answers.push_back(MBID_YES);
    start();
    ASSERT_EQ(boxes.size(), 1u);
    size_t i = 0;
    // The children come in the same order as when their places were noted, so i pairs each with
    // its own.
    for (NodeRecord* n = FirstChild(theDocument.rootNode); n; n = NextSibling(n), ++i) {
        SCOPED_TRACE(n->kind);
        ASSERT_NE(n->info->viewWindow, NULLHANDLE) << "the view is open again";
        ASSERT_LT(i, placed.size());
        EXPECT_TRUE(WinIsWindowVisible(n->info->viewWindow));
        if (i == 0)
            continue;  // a view without changes keeps the place its node has, as a save keeps it
        SWP swp{};
        WinQueryWindowPos(n->info->viewWindow, &swp);
        EXPECT_EQ(swp.x, placed[i].x) << "where the changed view was";
        EXPECT_EQ(swp.cx, placed[i].cx);
    }
    // As many nodes as before: a recovery that lost one would otherwise pass unnoticed.
    EXPECT_EQ(i, placed.size());
}

TEST_F(Recovery, ADamagedCopyIsOfferedWithWhatItHolds)
{
    const std::string path = dir.file("torn.TSY");
    const Bytes document = documentWithPage(path, "the first part survives");
    // A second node after the page, cut through: the page is whole, the rest is not.
    Bytes longer = document;
    const Bytes tail = {1, 0, 0, 0, 7, 1, 0, 0};
    longer.insert(longer.end(), tail.begin(), tail.end());
    // The header gets the size of the longer data, so it is in order itself and the damage lies in
    // the document alone.
    leaveCopy(deadPid(), path, longer);
    answers.push_back(MBID_YES);
    start();
    // The offer comes first and the message about the damage after Yes, when the document is read.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.substr(0, boxes[1].text.find('\n')), "The file is damaged.");
    EXPECT_TRUE(theDocument.documentModified);
    EXPECT_TRUE(theDocument.documentFileName.empty()) << "a damaged document is saved under a new name";
    NodeRecord* page = FirstChild(theDocument.rootNode);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(testsupport::ContentOf(page), "the first part survives");
}

// ---- One writer per document ----

TEST_F(Recovery, ADocumentOpenInAnotherRunningCopyAsksAndNoKeepsThePresentOne)
{
    const std::string path = dir.file("shared.TSY");
    documentWithPage(path, "shared text");
    const std::string lock = LockPathOf(path);
    // The parent's pid on this machine makes the lock that of a running program.
    const std::string theirs = LockText({"ann", PmHostName(), static_cast<long>(getppid()), "2026-12-20 08:15"});
    testsupport::writeFile(lock, Bytes(theirs.begin(), theirs.end()));
    start();
    files.push_back(path);
    answers.push_back(MBID_NO);
    command(mainWindow.mainClient, 302);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "shared.TSY is open in another PM Tessary (ann on " + PmHostName() +
                                 ", since 2026-12-20 08:15). Open it anyway?");
    // The second button is the default, so a hasty Return does not open the document twice.
    EXPECT_TRUE(boxes[0].style & MB_DEFBUTTON2);
    EXPECT_TRUE(theDocument.documentFileName.empty()) << "No leaves the present document";

    // The same open again, this time with Yes: the lock warns but does not forbid.
    files.push_back(path);
    answers.push_back(MBID_YES);
    command(mainWindow.mainClient, 302);
    EXPECT_EQ(theDocument.documentFileName, path);
    // A new document closes this one, which is when the program gives up a lock of its own. The
    // lock must be the other's to the byte.
    command(mainWindow.mainClient, 301);
    const Bytes after = testsupport::readFile(lock);
    EXPECT_EQ(std::string(after.begin(), after.end()), theirs) << "their lock is theirs to remove";
}

TEST_F(Recovery, ALockOfACopyThatEndedIsTakenOverAndGoesWithTheDocument)
{
    const std::string path = dir.file("stale.TSY");
    documentWithPage(path, "text");
    const std::string lock = LockPathOf(path);
    // The lock names this machine, where the pid can be checked and is found to have ended; that
    // is what allows taking over without a question.
    const std::string stale = LockText({"ann", PmHostName(), deadPid(), "2026-12-19 17:00"});
    testsupport::writeFile(lock, Bytes(stale.begin(), stale.end()));
    start({path});
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(theDocument.documentFileName, path);
    Bytes bytes = testsupport::readFile(lock);
    LockInfo info;
    // The lock now has this run's pid and the time of the test clock, so other copies see it as
    // held by a running program.
    ASSERT_TRUE(ReadLockText(bytes.data(), bytes.size(), &info));
    EXPECT_EQ(info.pid, PmProcessId());
    EXPECT_EQ(info.time, "2026-12-20 10:00");
    command(mainWindow.mainClient, 301);
    EXPECT_FALSE(exists(lock));
}

// A copy of the program killed by a signal stays a process until its parent waits for it:
// its copy and its lock are left by a run that has ended all the same.
TEST(RecoveryProcess, AnEndedProcessNotYetWaitedForIsNotRunning)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child sleeps until the signal comes; the _exit behind it keeps it from ever running
        // on into the tests.
        pause();
        _exit(0);
    }
    EXPECT_TRUE(PmProcessRunning(child));
    kill(child, SIGKILL);
    siginfo_t info{};
    // waitid blocks until the child has ended, and WNOWAIT leaves it unreaped. In this state the
    // pid still exists and a signal 0 to it would succeed, so asking whether the pid exists is not
    // enough.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);  // ended, not reaped
    EXPECT_FALSE(PmProcessRunning(child));
    // Now the child is reaped and its pid is gone, the ordinary case of an ended process.
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(PmProcessRunning(child));
}

TEST(RecoveryLock, OfCopiesStartedAtTheSameMomentExactlyOneGetsTheLock)
{
    testsupport::TempDir dir;
    const std::string lock = dir.file(".same.TSY.lock");
    // A race may go well by chance, so it is run twenty times.
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> winners{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> racers;
        for (int i = 0; i < 6; ++i)
            racers.emplace_back([&, i] {
                // The threads wait here until all six exist, so that their attempts fall as close
                // together as possible.
                while (!go)
                    std::this_thread::yield();
                const std::string text = "racer " + std::to_string(i);
                if (PmCreateExclusiveFile(lock.c_str(), text.data(), text.size()) == NO_ERROR)
                    ++winners;
            });
        go = true;
        for (std::thread& t : racers)
            t.join();
        ASSERT_EQ(winners, 1) << "round " << round;
        const Bytes held = testsupport::readFile(lock);
        EXPECT_EQ(std::string(held.begin(), held.begin() + 6), "racer ") << "the lock is whole when it appears";
        // Without this the next round would begin with the lock taken, and nobody could win.
        PmRemoveFile(lock.c_str());
    }
}

// ---- A change behind the program's back ----

TEST_F(Recovery, SaveAsksWhenTheFileChangedOnDiskAndNoKeepsTheirVersion)
{
    start();
    const std::string path = dir.file("synced.TSY");
    NodeRecord* page = add(KIND_PAGE);
    files.push_back(path);
    command(mainWindow.mainClient, 304);
    setContent(page, "ours");
    theDocument.documentModified = TRUE;
    command(mainWindow.mainClient, 303);
    EXPECT_TRUE(boxes.empty()) << "our own save is no change behind our back";

    Bytes theirs = testsupport::readFile(path);
    // One byte more makes the file differ in size as well as in content, so the change does not
    // rest on the file system's clock alone.
    theirs.push_back(0);  // a sync tool's version
    testsupport::writeFile(path, theirs);
    setContent(page, "ours again");
    theDocument.documentModified = TRUE;
    // After No the document must stay modified, or the next save would have nothing to write and
    // the typing could be lost.
    answers.push_back(MBID_NO);
    command(mainWindow.mainClient, 303);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "synced.TSY was changed on disk since it was opened. Save over it?");
    EXPECT_TRUE(boxes[0].style & MB_DEFBUTTON2);
    EXPECT_TRUE(theDocument.documentModified);
    EXPECT_EQ(testsupport::readFile(path), theirs);

    // The file is still the other version, so the same question comes again, and Yes writes over
    // it.
    answers.push_back(MBID_YES);
    command(mainWindow.mainClient, 303);
    EXPECT_FALSE(theDocument.documentModified);
    EXPECT_TRUE(contains(testsupport::readFile(path), "ours again"));

    // Save as keeps both: theirs where it was, ours under the new name.
    theirs = testsupport::readFile(path);
    theirs.push_back(1);
    testsupport::writeFile(path, theirs);
    setContent(page, "ours, third");
    theDocument.documentModified = TRUE;
    // The third answer leads to the file dialog, which takes the name queued below.
    answers.push_back(MBID_SAVE_AS);
    const std::string mine = dir.file("mine.TSY");
    files.push_back(mine);
    command(mainWindow.mainClient, 303);
    // Two questions from before and this one: saving under the new name asked nothing more.
    ASSERT_EQ(boxes.size(), 3u) << "no replace question for a new name";
    EXPECT_EQ(boxes[2].text, boxes[0].text);
    EXPECT_EQ(testsupport::readFile(path), theirs);
    EXPECT_TRUE(contains(testsupport::readFile(mine), "ours, third"));
    EXPECT_EQ(theDocument.documentFileName, mine);
    EXPECT_FALSE(theDocument.documentModified);
}

// ---- Backups and leftovers ----

TEST_F(Recovery, EachSaveKeepsTheVersionItReplacesTheLastFive)
{
    start();
    const std::string path = dir.file("versions.TSY");
    NodeRecord* page = add(KIND_PAGE);
    std::vector<Bytes> versions;
    for (int i = 0; i < 8; ++i) {
        setContent(page, "version " + std::to_string(i));
        theDocument.documentModified = TRUE;
        if (i == 0)
            files.push_back(path);
        // The first save needs a name and takes the queued one; the seven after it go to the same
        // file, and each replaces a version.
        command(mainWindow.mainClient, i == 0 ? 304 : 303);
        versions.push_back(testsupport::readFile(path));
        // Apart by more than the file system's clock tick, as saves by a person are.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(boxes.empty());
    const std::string folder = BackupFolderOf(PmAbsolutePath(path.c_str()));
    // Ordered by time of change, with the name to decide between equal times, since the listing's
    // order is not to be relied on.
    std::vector<std::pair<int64_t, std::string>> byAge;
    for (const std::string& n : PmListFolder(folder.c_str()))
        byAge.emplace_back(PmQueryFileIdentity((folder + "/" + n).c_str()).modifiedNs, n);
    std::sort(byAge.begin(), byAge.end());
    std::vector<std::string> names;
    for (const auto& [age, n] : byAge)
        names.push_back(n);
    ASSERT_EQ(names.size(), static_cast<size_t>(BACKUPS_KEPT));
    // The newest backup is the version before the last save; the oldest kept is five back.
    for (int i = 0; i < BACKUPS_KEPT; ++i) {
        // Save i keeps version i - 1, so eight saves back up versions 0 to 6. With five kept, the
        // oldest is 8 - 1 - 5 + 0 = 2 and the newest is 6.
        EXPECT_EQ(testsupport::readFile(folder + "/" + names[static_cast<size_t>(i)]),
                  versions[static_cast<size_t>(8 - 1 - BACKUPS_KEPT + i)])
            << names[static_cast<size_t>(i)];
        EXPECT_EQ(names[static_cast<size_t>(i)].rfind("versions ", 0), 0u);
    }
}

TEST_F(Recovery, OpenRemovesTheLeftoversOfKilledSavesAndNothingElse)
{
    const std::string path = dir.file("doc.TSY");
    documentWithPage(path, "whole");
    // A save killed midway, in a process of its own.
    const pid_t child = fork();
    if (child == 0) {
        APIRET rc = NO_ERROR;
        // The safe file is created and partly written, then the process ends without completing
        // it. This leaves the hidden file a killed save would leave.
        PmSafeFile* f = PmSafeCreate(path.c_str(), &rc);
        PmSafeWrite(f, "half a document", 15);
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    std::vector<std::string> killed;
    for (const std::string& n : PmListFolder(dir.path().c_str()))
        if (n.rfind(".doc.TSY.pmsave-", 0) == 0)
            killed.push_back(dir.file(n));
    ASSERT_EQ(killed.size(), 1u) << "the killed save left its file";

    // Three files that must stay: one with the same name pattern that is still in use, a hidden
    // file of the user's, and a leftover of another document.
    const std::string held = dir.file(".doc.TSY.pmsave-Held01");
    const std::string userFile = dir.file(".doc.TSY.backup");
    const std::string otherDoc = dir.file(".other.TSY.pmsave-Abc123");
    for (const std::string& f : {held, userFile, otherDoc})
        testsupport::writeFile(f, Bytes{'k'});
    const int holder = ::open(held.c_str(), O_RDONLY);
    // flock belongs to the open file and not to the process, so the program, though it runs in
    // this same process, finds the file taken.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);  // a save still running

    start();
    files.push_back(path);
    command(mainWindow.mainClient, 302);
    EXPECT_EQ(theDocument.documentFileName, path);
    EXPECT_FALSE(exists(killed[0]));
    EXPECT_TRUE(exists(held));
    EXPECT_TRUE(exists(userFile));
    EXPECT_TRUE(exists(otherDoc));
    ::close(holder);
    // Closing the descriptor gave the lock up, which makes the file a leftover like the first.
    command(mainWindow.mainClient, 303);
    EXPECT_FALSE(exists(held)) << "once nobody holds it, the next save takes it away";
}

}  // namespace

namespace {

// Ends a read that hangs on a pipe: after a while it opens the pipe's writing end, which
// succeeds only while something has the pipe open to read, and tells whether it had to.
class PipeWatch {
public:
    explicit PipeWatch(const std::string& pipe)
        : thread_([this, pipe] {
              // Waits up to three seconds for Finish. If that comes in time, the pipe is not
              // touched at all.
              std::unique_lock<std::mutex> lock(mutex_);
              if (done_wait_.wait_for(lock, std::chrono::seconds(3), [this] { return done_; }))
                  return;
              // With O_NONBLOCK this open fails at once when nobody reads the pipe. When it
              // succeeds, a reader was waiting; opening and closing this end lets it go on to an
              // end of file, so the test fails instead of hanging.
              const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0) {
                  blocked_ = true;
                  ::close(fd);
              }
          })
    {
    }
    // True when a read waited on the pipe until the watch ended it.
    bool Finish()
    {
        {
            // The flag is set under the mutex so that the thread cannot miss the change between
            // testing it and going to sleep.
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_wait_.notify_all();
        // Finish may run twice, once from the test and once from the destructor; the second time
        // there is no thread left to join, and the answer is the same.
        if (thread_.joinable())
            thread_.join();
        return blocked_;
    }
    // Joins also when a test leaves early; destroying a thread that is still joinable would end
    // the whole process.
    ~PipeWatch() { Finish(); }

private:
    std::mutex mutex_;
    std::condition_variable done_wait_;
    bool done_ = false;
    std::atomic<bool> blocked_{false};
    // Declared last because members are built in this order: the thread uses the mutex, the
    // condition and both flags as soon as it starts.
    std::thread thread_;
};

// A pipe, or a link to one, where the program keeps its lock or its recovery copies: never
// read through, never removed, and the lock counts as another copy's.
TEST_F(Recovery, APipePlantedAsLockOrCopyHoldsNothingUpAndStays)
{
    const std::string path = dir.file("planted.TSY");
    documentWithPage(path, "text");
    const std::string pipe = dir.file("a pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The name is that of a crashed run on this machine, so a regular file here would be looked
    // into and offered. It is built once, so both copy cases plant at the same path.
    const std::string copy = RecoveryFolder() + "/" + RecoveryCopyName(PmHostName(), deadPid());
    struct Case {
        const char* what;
        std::string planted;
        bool link;
    };
    const Case cases[] = {{"pipe as lock", LockPathOf(path), false},
                          {"link to a pipe as lock", LockPathOf(path), true},
                          {"pipe as recovery copy", copy, false},
                          {"link to a pipe as recovery copy", copy, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder must exist before anything can be planted in it.
        PmMakeFolders(RecoveryFolder().c_str());
        ASSERT_EQ(c.link ? symlink(pipe.c_str(), c.planted.c_str()) : mkfifo(c.planted.c_str(), 0600), 0);
        const bool asLock = c.planted == LockPathOf(path);
        if (asLock)
            answers.push_back(MBID_YES);
        {
            // Watches the pipe that a read would end up on: for a link that is its target. It is
            // running before the program starts, so a blocked start is released.
            PipeWatch watch(c.link ? pipe : c.planted);
            start({path});
            EXPECT_FALSE(watch.Finish()) << "a read waited on the pipe";
        }
        if (asLock) {
            // The lock is not read, so user, machine and time are unknown, and the question says
            // so.
            EXPECT_EQ(questions(), std::vector<std::string>{"planted.TSY is open in another PM Tessary (another user on "
                                                            "an unknown machine, since an unknown time). Open it anyway?"});
        } else {
            // A planted copy is passed over in silence, with no offer and no message.
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(theDocument.documentFileName, path) << "the document opens";
        StopApplication();
        started = false;
        boxes.clear();
        struct stat st {};
        // lstat looks at the planted thing itself; stat would follow the link and tell of the pipe
        // behind it.
        EXPECT_EQ(lstat(c.planted.c_str(), &st), 0) << "what is not ours stays";
        EXPECT_EQ(c.link ? S_ISLNK(st.st_mode) : S_ISFIFO(st.st_mode), true);
        // The next case plants at the same path, and both mkfifo and symlink fail when something
        // is already there.
        PmRemoveFile(c.planted.c_str());
    }
}

// A document and a link to it are one file with one lock, beside the file.
TEST_F(Recovery, ADocumentOpenedThroughALinkHasTheLockOfItsFile)
{
    const std::string path = dir.file("real.TSY");
    documentWithPage(path, "text");
    const std::string link = dir.file("link.TSY");
    // The target is a bare name, resolved from the link's own folder, so the program has to follow
    // it relative to that folder.
    ASSERT_EQ(symlink("real.TSY", link.c_str()), 0);

    start({link});
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(exists(LockPathOf(path)));
    // LockPathOf takes a path as it is given, so the two names give two paths. The program has to
    // resolve the link first for the lock to be beside the real file.
    EXPECT_FALSE(exists(LockPathOf(link)));
    command(mainWindow.mainClient, 301);
    EXPECT_FALSE(exists(LockPathOf(path))) << "closing gives the lock up";

    // Another running copy opened the file by its own name: the link's open asks.
    const std::string theirs = LockText({"ann", PmHostName(), static_cast<long>(getppid()), "2026-12-20 08:15"});
    testsupport::writeFile(LockPathOf(path), Bytes(theirs.begin(), theirs.end()));
    files.push_back(link);
    answers.push_back(MBID_NO);
    command(mainWindow.mainClient, 302);
    ASSERT_EQ(boxes.size(), 1u);
    // The question names the document as it was opened, by the link, though the lock belongs to
    // the file behind it.
    EXPECT_EQ(boxes[0].text.rfind("link.TSY is open in another PM Tessary (ann on ", 0), 0u);
    EXPECT_TRUE(theDocument.documentFileName.empty());
}

// Copies whose write was killed leave their hidden files: those of runs of this machine
// that have ended go at the start, the others stay.
TEST_F(Recovery, TheStartRemovesTheKilledCopyWritesOfEndedRuns)
{
    PmMakeFolders(RecoveryFolder().c_str());
    const std::string host = PmHostName();
    auto temp = [&](const std::string& copyName, const char* tail) {
        // The pattern of a safe write's hidden file: a dot, the final name, then .pmsave- and a
        // tail. The copy's name inside it holds the machine and pid that decide what happens to
        // it.
        const std::string p = RecoveryFolder() + "/." + copyName + ".pmsave-" + tail;
        testsupport::writeFile(p, Bytes(100000, 'x'));
        return p;
    };
    const std::string ended = temp(RecoveryCopyName(host, deadPid()), "Abc123");
    // deadPid makes a new process each time, so this is a leftover of a second run.
    const std::string ended2 = temp(RecoveryCopyName(host, deadPid()), "Def456");
    const std::string running = temp(RecoveryCopyName(host, static_cast<long>(getppid())), "Ghi789");
    // On another machine the pid says nothing here, ended or not, so this file stays.
    const std::string elsewhere = temp(RecoveryCopyName(host + "x", deadPid()), "Jkl012");
    const std::string userFile = RecoveryFolder() + "/.notes";
    testsupport::writeFile(userFile, Bytes{'k'});
    start();
    EXPECT_FALSE(exists(ended));
    EXPECT_FALSE(exists(ended2));
    EXPECT_TRUE(exists(running));
    EXPECT_TRUE(exists(elsewhere));
    EXPECT_TRUE(exists(userFile));
}

// A recovery copy that cannot be removed is no copy that could not be written.
TEST(RecoveryWriterFailures, OnlyAFailedWriteIsTold)
{
    testsupport::TempDir dir;
    const std::string folder = dir.file("a folder");
    // The folder has something in it, so it cannot be removed as a file or as an empty folder.
    PmMakeFolders((folder + "/inside").c_str());
    struct Case {
        const char* what;
        bool remove;
        std::string path;
        bool told;
    };
    const Case cases[] = {{"removal of a folder", true, folder, false},
                          {"removal of nothing", true, dir.file("none"), false},
                          {"write into a missing folder", false, dir.file("missing/copy"), true},
                          {"write", false, dir.file("copy"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a writer of its own, so a failure of one case cannot be taken for the next
        // one's.
        RecoveryWriter writer;
        if (c.remove)
            writer.Remove(c.path);
        else
            writer.Write(c.path, {{'a', 'b'}});
        // The work is done on the writer's thread; asking for a failure before it is finished
        // could miss it.
        writer.Wait();
        EXPECT_EQ(writer.TakeFailure() != NO_ERROR, c.told);
    }
}

// Copies that take over the same stale lock at once, one of them slow between reading the
// lock and taking it: exactly one holds it, and the others are asked about the holder.
TEST(RecoveryLock, OfCopiesTakingOverAStaleLockExactlyOneGetsIt)
{
    testsupport::TempDir dir;
    const std::string lock = dir.file(".stale.TSY.lock");
    constexpr int kCopies = 3;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::string stale = LockText({"ann", PmHostName(), deadPid(), "2026-12-19 17:00"});
        testsupport::writeFile(lock, Bytes(stale.begin(), stale.end()));
        int results[2];
        int release[2];
        // Two pipes tie the processes together: the children send their answers through results,
        // and they stay alive until release is closed.
        ASSERT_EQ(pipe(results), 0);
        ASSERT_EQ(pipe(release), 0);
        std::vector<pid_t> copies;
        for (int i = 0; i < kCopies; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                ::close(results[0]);
                ::close(release[1]);
                LockInfo holder;
                APIRET reason = NO_ERROR;
                // Sleeps a fifth of a second between reading the stale lock and taking it, long
                // enough for the others to have taken it over meanwhile.
                auto slow = [] { usleep(200000); };
                // The slow part goes round: in round 4 it is copy 4 % 3 = 1. The plus turns the
                // lambda into a function pointer, so that both arms of the choice have one type.
                const LockResult r = TakeLockFile(lock, {"bob", PmHostName(), static_cast<long>(getpid()), "now"},
                                                  &holder, &reason, i == round % kCopies ? +slow : nullptr);
                const char answer = r == LockResult::Taken ? 'T' : r == LockResult::Held ? 'H' : 'N';
                (void)!write(results[1], &answer, 1);
                char byte;
                (void)!read(release[0], &byte, 1);  // alive until every copy has answered
                // _exit keeps the child from running the rest of the test, or its exit handlers, a
                // second time.
                _exit(0);
            }
            copies.push_back(child);
        }
        ::close(results[1]);
        ::close(release[0]);
        std::string answers;
        char c;
        // Ends after three answers, or earlier if all children are gone: the parent has closed its
        // own writing end, so read then reports the end of the pipe.
        while (answers.size() < kCopies && read(results[0], &c, 1) == 1)
            answers += c;
        // Read while the children are still waiting. If a holder had ended by now, its lock would
        // count as stale again and a slow copy could rightly take it.
        Bytes held = testsupport::readFile(lock);
        ::close(release[1]);
        ::close(results[0]);
        for (pid_t child : copies)
            waitpid(child, nullptr, 0);
        // The answers arrive in any order; sorted, one Taken and two Held read HHT.
        std::sort(answers.begin(), answers.end());
        EXPECT_EQ(answers, "HHT");
        LockInfo info;
        ASSERT_TRUE(ReadLockText(held.data(), held.size(), &info));
        // The lock names one of the three children, so the stale owner's entry was really
        // replaced.
        EXPECT_NE(std::find(copies.begin(), copies.end(), static_cast<pid_t>(info.pid)), copies.end());
    }
}

}  // namespace
