// The page view as a person uses it: the text comes from the node and goes back at a store,
// text files come in and go out, the Edit menu follows the selection and the clipboard, and
// closing asks about changes.
#include "tests/page/page_fixture.h"

#include "platform/pmwin.h"
#include "tests/platform/dos_test_support.h"
#include "tests/test_support.h"

namespace {

using pagetest::PageTest;
using pagetest::putTextOnClipboard;

// Builds exactly total bytes of text for the tests that count pieces. The lines carry their
// numbers, so a piece lost, doubled or out of place shows up when the texts are compared.
std::string repeatLines(size_t total)
{
    std::string s;
    s.reserve(total);
    for (size_t i = 0; s.size() < total; ++i) {
        s += "line " + std::to_string(i) + " of the page";
        s += '\n';
    }
    // The loop stops only once the size is reached or passed, so the overshoot is cut off here;
    // the last line may therefore end midway and without a line feed.
    s.resize(total);
    return s;
}

std::string bytesOf(const std::vector<unsigned char>& v)
{
    // Built from a range, so zero bytes and bytes above 127 are kept and the comparison covers the
    // file's full length.
    return std::string(v.begin(), v.end());
}

// ---- Load and store ----

struct RoundTrip {
    // Becomes the suffix of the test's name, so it must be unique in the list and made of letters,
    // digits or underscores only.
    const char* name;
    std::string content;
};

// The fixture and the parameter interface are joined by inheritance, so a TEST_P body can use
// makeNode, openPage and boxes next to GetParam. SetUp and TearDown run afresh for each parameter.
class PageRoundTrip : public PageTest, public ::testing::WithParamInterface<RoundTrip> {};

// Sends one text from the node into the editor and back by a store without editing it, then checks
// the bytes and what else a store writes: the counters, the date and the window's placement.
TEST_P(PageRoundTrip, LoadsTheNodesTextAndStoresTheSameBytes)
{
    const std::string content = GetParam().content;
    NodeRecord* node = makeNode(content);
    HWND page = openPage(node);
    NodeInfo* info = node->info;
    ASSERT_NE(editorOf(node), NULLHANDLE);
    EXPECT_EQ(WinQueryWindowUShort(editorOf(node), QWS_ID), PAGE_EDITOR_ID);
    EXPECT_EQ(editorText(editorOf(node)), content);
    EXPECT_FALSE(changed(editorOf(node))) << "a load is no change";
    EXPECT_TRUE(info->infoFlags & IF_VIEW_OPEN);
    // The load makes the search state and ties it to this page window; the text to find stays null
    // until there has been a search.
    ASSERT_NE(info->searchState, nullptr);
    EXPECT_EQ(info->searchState->pageWindow, page);
    EXPECT_EQ(info->searchState->findText, nullptr);
    EXPECT_FALSE(theDocument.documentModified);

    // A fixed clock is set around the one store, so the date and time found in node->written can
    // be told from those of the test run.
    DATETIME clock{};
    clock.day = 3, clock.month = 4, clock.year = 1994, clock.hours = 13, clock.minutes = 14, clock.seconds = 15;
    PmTestSetClock(&clock);
    command(page, PAGE_CMD_SAVE);
    PmTestSetClock(nullptr);

    EXPECT_EQ(contentOf(node), content);
    EXPECT_EQ(info->contentSize, content.size());
    // An empty page is stored as no block at all, which is also how makeNode builds an empty node:
    // null content with a size of 0.
    if (content.empty())
        EXPECT_EQ(info->content, nullptr);
    // makeNode zeroes the record, so a 1 here means that the single store was counted once.
    EXPECT_EQ(info->entries, 1u);
    EXPECT_EQ(info->viewChanged, 1u);
    EXPECT_TRUE(theDocument.documentModified) << "a store always marks the document";
    EXPECT_EQ(node->written.date.year, 1994);
    EXPECT_EQ(node->written.date.day, 3);
    EXPECT_EQ(node->written.time.seconds, 15);
    // A store also notes the frame's current size in the node, even though nobody has moved or
    // sized the window.
    SWP frame{};
    WinQueryWindowPos(info->viewWindow, &frame);
    EXPECT_EQ(info->placement.cx, frame.cx);
    EXPECT_EQ(info->placement.cy, frame.cy);
    EXPECT_FALSE(changed(editorOf(node)));
}

// The texts cover what a conversion could spoil: bytes that are not UTF-8, control bytes, and a
// carriage return without a line feed, which must stay as it is. The 150,000 bytes of the last one
// do not fit in a single piece of 64,000.
INSTANTIATE_TEST_SUITE_P(
    Texts, PageRoundTrip,
    ::testing::Values(RoundTrip{"Empty", ""}, RoundTrip{"MultiLine", "first line\nsecond line\n\n\tindented\nlast"},
                      RoundTrip{"Utf8", "caf\xC3\xA9 \xE2\x9C\x93\n"},
                      // Code page 437 text with a check mark (251), box lines and control bytes.
                      RoundTrip{"NotUtf8", "caf\x82 \xFB done\n\xC9\xCD\xBB\n\x01\x1B\x7F\xFF\r end"},
                      RoundTrip{"LoneCarriageReturns", "a\rb\r\rc\n"},
                      RoundTrip{"LargerThanOnePiece", repeatLines(150000)}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// A stand-in editor that records the pieces it is given and asked for.
struct PieceLog {
    std::string text;
    std::vector<ULONG> imports;
    std::vector<ULONG> exports;
    // Borrowed from the page: the last address given with MLM_SETIMPORTEXPORT, used by the imports
    // and exports that follow.
    void* buffer = nullptr;
    ULONG bufferSize = 0;
    bool changed = false;
};
// Global because a window procedure gets no argument through which the test could hand it the log.
// The test that uses it must reset it first.
PieceLog g_pieces;

// Takes the place of the real editor class and answers just enough of its messages for a page to
// load and store. There is one log for the whole class, so only one such editor may be open at a
// time.
MRESULT RecordingEditorProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    PieceLog& p = g_pieces;
    switch (msg) {
    case MLM_SETIMPORTEXPORT:
        p.buffer = mp1;
        p.bufferSize = LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    case MLM_IMPORT: {
        // Takes no more than the transfer buffer holds, even if more is asked. The text goes to
        // the end of the log whatever the offset says, which fits a load that brings its pieces in
        // order.
        ULONG n = std::min(LONGFROMMP(mp2), p.bufferSize);
        p.imports.push_back(n);
        p.text.append(static_cast<const char*>(p.buffer), n);
        *static_cast<IPT*>(mp1) += static_cast<IPT>(n);
        p.changed = true;
        return MRFROMLONG(n);
    }
    case MLM_EXPORT: {
        IPT* at = static_cast<IPT*>(mp1);
        ULONG* want = static_cast<ULONG*>(mp2);
        // The smallest of three amounts wins: what is asked, what the buffer holds and what is
        // left. With 150,000 bytes of text and an offset of 128,000, 22,000 are left, so the third
        // export is that short. The offset and the count are then written back to the caller.
        size_t n = std::min<size_t>({*want, p.bufferSize, p.text.size() - static_cast<size_t>(*at)});
        std::memcpy(p.buffer, p.text.data() + *at, n);
        p.exports.push_back(static_cast<ULONG>(n));
        *at += static_cast<IPT>(n);
        *want = static_cast<ULONG>(n);
        return MRFROMLONG(static_cast<ULONG>(n));
    }
    case MLM_QUERYTEXTLENGTH:
        return MRFROMLONG(static_cast<ULONG>(p.text.size()));
    case MLM_QUERYFORMATTEXTLENGTH:
        // Counts from the offset in mp1 to the end of the text and pays no heed to the length
        // asked for in mp2.
        return MRFROMLONG(static_cast<ULONG>(p.text.size()) - LONGFROMMP(mp1));
    case MLM_SETCHANGED:
        p.changed = LONGFROMMP(mp1) != 0;
        return MRFROMLONG(TRUE);
    case MLM_QUERYCHANGED:
        return MRFROMLONG(p.changed);
    // Accepted without effect, so the page sees success while the log keeps the bytes just as they
    // arrive.
    case MLM_FORMAT:
    case MLM_SETFONT:
    case MLM_SETTEXTLIMIT:
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

TEST_F(PageTest, TextMovesInPiecesOfAtMost64000Bytes)
{
    g_pieces = PieceLog{};
    // Must come before openPage, because the page's editor is created from whatever procedure the
    // class has at that moment.
    WinRegisterClass(1, WC_MLE, RecordingEditorProc, 0, 4);
    // Puts the real editor class back when the test returns, by whatever path; otherwise later
    // tests in the same process would open pages with the recording editor.
    struct Restore {
        ~Restore() { pm::registerMleClass(); }
    } restore;

    const std::string content = repeatLines(150000);
    NodeRecord* node = makeNode(content);
    HWND page = openPage(node);
    // 150,000 bytes make two full pieces of 64,000 and a rest of 22,000. The sizes are checked in
    // order, so a different split fails even when the text is right.
    EXPECT_EQ(g_pieces.imports, (std::vector<ULONG>{64000, 64000, 22000}));
    EXPECT_EQ(g_pieces.text, content);
    command(page, PAGE_CMD_SAVE);
    EXPECT_EQ(g_pieces.exports, (std::vector<ULONG>{64000, 64000, 22000}));
    EXPECT_EQ(contentOf(node), content);
    // Closes the page while the recording procedure is still registered, ahead of the restore at
    // the end of the scope.
    WinDestroyWindow(node->info->viewWindow);
}

TEST_F(PageTest, TypingChangesThePageButNotTheDocumentUntilAStore)
{
    NodeRecord* node = makeNode("old");
    HWND page = openPage(node);
    WinSetFocus(HWND_DESKTOP, editorOf(node));
    pmtest::typeText("New ");
    EXPECT_TRUE(changed(editorOf(node)));
    EXPECT_FALSE(theDocument.documentModified) << "typing alone does not mark the document";
    EXPECT_EQ(contentOf(node), "old");
    // Stores by the key instead of the menu command, so the frame's accelerator table is tested on
    // the way. The text typed went in front of "old" because the cursor stands at the start after
    // a load.
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 's');
    EXPECT_EQ(contentOf(node), "New old");
    EXPECT_TRUE(theDocument.documentModified);
    EXPECT_FALSE(changed(editorOf(node)));
    (void)page;
}

// An input method sends events that change no text (some send an empty one for every key,
// Ctrl+F included): only a change of the text is an edit.
TEST_F(PageTest, InputMethodEventsChangeThePageOnlyWithTheirText)
{
    NodeRecord* node = makeNode("old");
    HWND page = openPage(node);
    HWND editor = editorOf(node);
    WinSetFocus(HWND_DESKTOP, editor);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'f');
    pmtest::processEvents();
    // Ctrl+F has moved the focus to the search dialog, so the editor must get it back before the
    // input method events are sent.
    WinSetFocus(HWND_DESKTOP, editor);
    pmtest::inputMethod("", "");
    // The first string is the text still being composed, the second the text committed. A
    // composition that is begun and given up must leave the changed flag clear.
    pmtest::inputMethod("ni", "");  // composing
    pmtest::inputMethod("", "");    // given up
    EXPECT_FALSE(changed(editor));
    EXPECT_EQ(editorText(editor), "old");

    pmtest::inputMethod("", "\xe4\xbd\xa0");  // 你 committed at the cursor
    EXPECT_TRUE(changed(editor));
    EXPECT_EQ(editorText(editor), "\xe4\xbd\xa0old");

    // A composition started over a selection replaces it: that is an edit.
    WinSendMsg(editor, MLM_SETCHANGED, MPFROMLONG(FALSE), nullptr);
    // Positions count characters, not bytes: 0 to 1 selects the whole committed character,
    // although it takes three bytes in UTF-8.
    WinSendMsg(editor, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(1));
    pmtest::inputMethod("k", "");
    EXPECT_TRUE(changed(editor));
    // The selected character is gone, and the "k" is still being composed, so it is not yet part
    // of the text. The removal alone makes this an edit.
    EXPECT_EQ(editorText(editor), "old");
    EXPECT_FALSE(theDocument.documentModified);
    (void)page;
}

// Builds the page's frame by hand and never posts UM_LOAD_VIEW, so the window has no node behind
// it. Sizing, storing, finding and menu commands must all cope with the null user pointer.
TEST_F(PageTest, MessagesBeforeTheLoadDoNothing)
{
    ULONG flags = FCF_TITLEBAR | FCF_MENU | FCF_ACCELTABLE;
    HWND page = NULLHANDLE;
    HWND frame =
        WinCreateStdWindow(mainWindow.mainClient, 0, &flags, PAGE_CLASS, "x", 0, NULLHANDLE, PAGE_RESOURCE_ID, &page);
    ASSERT_NE(page, NULLHANDLE);
    EXPECT_EQ(WinQueryWindowPtr(page, QWL_USER), nullptr);
    WinSetWindowPos(frame, HWND_TOP, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(page, UM_STORE_VIEW, nullptr, nullptr)));
    // Only queued here; it is handled when command runs the event loop, so the page gets it while
    // still unloaded.
    WinPostMsg(page, UM_FIND, nullptr, nullptr);
    command(page, PAGE_CMD_FIND_NEXT);
    pmtest::processEvents();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(theDocument.documentModified);
    // The editor is made by the load and not with the window, so there is none yet.
    EXPECT_EQ(WinWindowFromID(page, PAGE_EDITOR_ID), NULLHANDLE);
    WinDestroyWindow(frame);
}

TEST_F(PageTest, TheEditorFillsThePageWhenItIsSized)
{
    NodeRecord* node = makeNode("text");
    HWND page = openPage(node);
    WinSetWindowPos(node->info->viewWindow, HWND_TOP, 20, 30, 420, 310, SWP_MOVE | SWP_SIZE);
    SWP client{}, editor{};
    // The editor is measured against the client window and not the frame, since the frame also
    // holds the title bar and the menu.
    WinQueryWindowPos(page, &client);
    WinQueryWindowPos(editorOf(node), &editor);
    EXPECT_EQ(editor.x, 0);
    EXPECT_EQ(editor.y, 0);
    EXPECT_EQ(editor.cx, client.cx);
    EXPECT_EQ(editor.cy, client.cy);
    // Without this, the comparisons above would also pass if both windows had shrunk to nothing.
    EXPECT_GT(editor.cx, 0);
}

// ---- Closing ----

struct CloseCase {
    const char* name;
    ULONG answer;
    const char* contentAfter;
};

class PageClose : public PageTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(PageClose, AChangedPageAsksWhetherToStore)
{
    // Replaces the answer MBID_OK that SetUp installs; it has to be in place before the close
    // brings up the question.
    answerWith(GetParam().answer);
    NodeRecord* node = makeNode("earlier");
    HWND page = openPage(node);
    HWND frame = node->info->viewWindow;
    WinSetFocus(HWND_DESKTOP, editorOf(node));
    pmtest::typeText("typed ");
    WinSendMsg(frame, WM_CLOSE, nullptr, nullptr);  // as the frame's Close does
    pmtest::processEvents();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "PM Tessary");
    EXPECT_EQ(boxes[0].text, "This entry has been modified. Save changes ?");
    // There is no Cancel among the buttons, so either answer ends with the page closed; the answer
    // only decides whether the typing is stored first.
    EXPECT_EQ(boxes[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(boxes[0].owner, page);
    EXPECT_EQ(contentOf(node), GetParam().contentAfter);
    EXPECT_FALSE(WinIsWindow(mainWindow.hab, frame));
    EXPECT_FALSE(WinIsWindow(mainWindow.hab, page));
    // The node outlives its window, so the handle, the open flag and the search state must all be
    // cleared; a stale handle would point at a window that is gone.
    EXPECT_EQ(node->info->viewWindow, NULLHANDLE);
    EXPECT_FALSE(node->info->infoFlags & IF_VIEW_OPEN);
    EXPECT_EQ(node->info->searchState, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, PageClose,
                         ::testing::Values(CloseCase{"Yes", MBID_YES, "typed earlier"},
                                           CloseCase{"No", MBID_NO, "earlier"}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(PageTest, AnUnchangedPageClosesWithoutAQuestion)
{
    NodeRecord* node = makeNode("same");
    openPage(node);
    HWND frame = node->info->viewWindow;
    WinSendMsg(frame, WM_CLOSE, nullptr, nullptr);
    pmtest::processEvents();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(WinIsWindow(mainWindow.hab, frame));
    EXPECT_EQ(contentOf(node), "same");
    EXPECT_FALSE(theDocument.documentModified);
}

TEST_F(PageTest, DestroyedByStorageItAsksNothingAndStoresNothing)
{
    NodeRecord* node = makeNode("kept");
    openPage(node);
    HWND frame = node->info->viewWindow;
    WinSetFocus(HWND_DESKTOP, editorOf(node));
    pmtest::typeText("lost ");
    // Destroying the frame sends no WM_CLOSE, and the question hangs on that message. The typing
    // is dropped although the editor is marked as changed.
    WinDestroyWindow(frame);
    pmtest::processEvents();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(contentOf(node), "kept");
    EXPECT_EQ(node->info->searchState, nullptr) << "the request goes with the window";
    EXPECT_EQ(node->info->viewWindow, NULLHANDLE);
}

// ---- Import ----

TEST_F(PageTest, ImportInsertsTheFileAtTheCursorWithLineBreaks)
{
    testsupport::TempDir dir;
    chosenFile = dir.file("in.txt");
    testsupport::writeFile(chosenFile, {'o', 'n', 'e', '\r', '\n', 't', 'w', 'o', '\r', '\n'});
    NodeRecord* node = makeNode("AB");
    HWND page = openPage(node);
    // Puts the cursor between A and B with nothing selected, so the file's text must land there:
    // "A", then "one\ntwo\n", then "B".
    WinSendMsg(editorOf(node), MLM_SETSEL, MPFROMLONG(1), MPFROMLONG(1));
    command(page, PAGE_CMD_IMPORT);

    EXPECT_EQ(fileDialogTitles, std::vector<std::string>{"Import"});
    EXPECT_EQ(fileDialogInitial, std::vector<std::string>{"*.*"});
    EXPECT_EQ(fileDialogFlags, std::vector<ULONG>{FDS_OPEN_DIALOG | FDS_CENTER});
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(editorText(editorOf(node)), "Aone\ntwo\nB");
    EXPECT_TRUE(changed(editorOf(node)));
    // Unlike typing, an import counts as a change and marks the document at once, before any
    // store.
    EXPECT_EQ(node->info->viewChanged, 1u);
    EXPECT_TRUE(theDocument.documentModified);
    EXPECT_EQ(contentOf(node), "AB") << "the node changes at the next store";
    command(page, PAGE_CMD_SAVE);
    EXPECT_EQ(contentOf(node), "Aone\ntwo\nB");
}

TEST_F(PageTest, ImportJoinsLineEndsSplitBetweenReads)
{
    testsupport::TempDir dir;
    chosenFile = dir.file("long.txt");
    // Line ends fall at every offset, pieces of 1,024 bytes split some CR LF pairs.
    std::string file, expected;
    for (int i = 0; file.size() < 5000; ++i) {
        // The lengths run from 0 to 36 and then start again, so empty lines occur too, and the
        // letter changes from line to line.
        std::string line(static_cast<size_t>(i % 37), static_cast<char>('a' + i % 26));
        file += line + "\r\n";
        expected += line + "\n";
    }
    testsupport::writeFile(chosenFile, std::vector<unsigned char>(file.begin(), file.end()));
    NodeRecord* node = makeNode("");
    HWND page = openPage(node);
    command(page, PAGE_CMD_IMPORT);
    command(page, PAGE_CMD_SAVE);
    EXPECT_EQ(contentOf(node), expected);
}

// Each page starts with text in one encoding and imports a file in the same or another one. The
// stored bytes must be the file's followed by the page's, with nothing recoded and only CR LF
// turned into a line feed.
TEST_F(PageTest, ImportKeepsThePageOneTextAndExportGivesTheFileBack)
{
    struct Case {
        const char* name;
        std::string page;
        std::string file;
        std::string stored;  // the file goes in at the cursor, at the start
    };
    // Valid UTF-8 up to its last byte: the final E9 begins a sequence that never comes, so the
    // text as a whole is not UTF-8.
    const std::string naive = "na\xC3\xAFve \xE2\x80\x9Cq\xE2\x80\x9D caf\xE9";
    const std::vector<Case> cases = {
        {"UTF-8 with a stray byte", "notes\n", naive, naive + "notes\n"},
        {"code page 437 into ASCII", "abc\n", "caf\x82\r\n", "caf\x82\nabc\n"},
        {"control bytes into code page 437", "caf\x82 \x84 \x94", "\x1B x\ry", "\x1B x\rycaf\x82 \x84 \x94"},
        {"code page 437 into nothing", "", "\xC9\xCD\xBB caf\x82\r\n", "\xC9\xCD\xBB caf\x82\n"},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chosenFile = dir.file("in.txt");
        testsupport::writeFile(chosenFile, std::vector<unsigned char>(c.file.begin(), c.file.end()));
        NodeRecord* node = makeNode(c.page);
        HWND page = openPage(node);
        command(page, PAGE_CMD_IMPORT);
        command(page, PAGE_CMD_SAVE);
        EXPECT_EQ(contentOf(node), c.stored);
        // Only a page that was empty holds the file's text and nothing else, so only there can the
        // export be compared with the file. The line feed in the page must go out as CR LF again.
        if (c.page.empty()) {
            chosenFile = dir.file("out.txt");
            command(page, PAGE_CMD_EXPORT);
            EXPECT_EQ(bytesOf(testsupport::readFile(chosenFile)), c.file);
        }
        EXPECT_TRUE(boxes.empty());
        // The store has cleared the changed flag, so the page closes without a question that would
        // show up in boxes in the next round.
        WinSendMsg(page, WM_CLOSE, nullptr, nullptr);
    }
}

struct ImportRefusal {
    const char* name;
    // When false, the path is chosen in the dialog but no file lies there, so opening it fails.
    bool createFile;
    std::vector<unsigned char> bytes;
    const char* message;
    // Brings its own leading line break, or is empty when the system has no reason to give, so the
    // test can simply append it to the path.
    const char* reason;  // the line after the path
};

class PageImportRefused : public PageTest, public ::testing::WithParamInterface<ImportRefusal> {};

TEST_P(PageImportRefused, LeavesThePageAsItWas)
{
    testsupport::TempDir dir;
    chosenFile = dir.file("in.bin");
    if (GetParam().createFile)
        testsupport::writeFile(chosenFile, GetParam().bytes);
    NodeRecord* node = makeNode("page text\n");
    HWND page = openPage(node);
    command(page, PAGE_CMD_IMPORT);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "PM Tessary ERROR");
    // The first line says what failed, the next ones name the file and the system's reason.
    EXPECT_EQ(boxes[0].text, GetParam().message + ("\n" + chosenFile) + GetParam().reason);
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[0].owner, page);
    // Matters most for the late zero byte, where 2,500 good bytes come first: none of them may be
    // left in the editor.
    EXPECT_EQ(editorText(editorOf(node)), "page text\n");
    EXPECT_FALSE(changed(editorOf(node)));
    EXPECT_FALSE(theDocument.documentModified);
    EXPECT_EQ(node->info->viewChanged, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PageImportRefused,
    ::testing::Values(ImportRefusal{"Missing", false, {}, "Could not open file.", "\nNo such file or directory."},
                      // A zero byte anywhere, even after a first piece of good text.
                      ImportRefusal{"ZeroByte", true, {'a', 'b', 0, 'c'}, "in.bin holds zero bytes: not a text file.", ""},
                      ImportRefusal{"ZeroByteLate", true,
                                    [] {
                                        std::vector<unsigned char> v(3000, 'x');
                                        v[2500] = 0;
                                        return v;
                                    }(),
                                    "in.bin holds zero bytes: not a text file.", ""}),
    [](const ::testing::TestParamInfo<ImportRefusal>& info) { return std::string(info.param.name); });

TEST_F(PageTest, ACancelledImportChangesNothing)
{
    NodeRecord* node = makeNode("x");
    HWND page = openPage(node);
    // chosenFile is still empty, which makes the fixture's responder answer the file dialog with
    // DID_CANCEL.
    command(page, PAGE_CMD_IMPORT);
    EXPECT_EQ(fileDialogTitles.size(), 1u);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(changed(editorOf(node)));
    EXPECT_FALSE(theDocument.documentModified);
}

// ---- Export ----

TEST_F(PageTest, ExportWritesCarriageReturnAndLineFeedAtEveryLineEnd)
{
    testsupport::TempDir dir;
    chosenFile = dir.file("out.txt");
    testsupport::writeFile(chosenFile, {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e', ' ', 'b', 'y', 't', 'e', 's'});
    const std::string content = "one\ntwo\n\n\xFB\x82 three";
    NodeRecord* node = makeNode(content);
    HWND page = openPage(node);
    // The file exists already, so the export asks before replacing it; the MBID_OK from SetUp
    // would not be a Yes.
    answerWith(MBID_YES);
    command(page, PAGE_CMD_EXPORT);
    EXPECT_EQ(fileDialogTitles, std::vector<std::string>{"Export"});
    EXPECT_EQ(fileDialogInitial, std::vector<std::string>{"Page one.txt"}) << "the entry's name";
    EXPECT_EQ(fileDialogFlags, std::vector<ULONG>{FDS_OPEN_DIALOG | FDS_CENTER});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "out.txt already exists. Replace it?");
    // Each line feed becomes CR LF, the one of the empty line included, while the last line, which
    // has no line end, gets none. The bytes that are not UTF-8 pass unchanged.
    EXPECT_EQ(bytesOf(testsupport::readFile(chosenFile)), std::string("one\r\ntwo\r\n\r\n\xFB\x82 three"));
    EXPECT_EQ(contentOf(node), content);
    EXPECT_FALSE(theDocument.documentModified) << "export changes nothing";
    EXPECT_EQ(node->info->viewChanged, 0u);
}

TEST_F(PageTest, ExportOfALargePageWritesEveryPiece)
{
    testsupport::TempDir dir;
    chosenFile = dir.file("big.txt");
    const std::string content = repeatLines(150000);
    std::string expected;
    // The expected file is worked out byte by byte, apart from any pieces, so a line end lost or
    // doubled where two pieces meet would show.
    for (char c : content)
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    NodeRecord* node = makeNode(content);
    HWND page = openPage(node);
    command(page, PAGE_CMD_EXPORT);
    EXPECT_EQ(bytesOf(testsupport::readFile(chosenFile)), expected);
}

TEST_F(PageTest, AFailedExportWriteIsReportedAndTheOldFileStaysWhole)
{
    testsupport::TempDir dir;
    chosenFile = dir.file("out.txt");
    const std::vector<unsigned char> old{'k', 'e', 'e', 'p', '\r', '\n'};
    testsupport::writeFile(chosenFile, old);
    NodeRecord* node = makeNode(repeatLines(100000));
    HWND page = openPage(node);
    answerWith(MBID_YES);
    {
        // The page's 100,000 bytes are far over the limit, so the write must break off partway.
        // The inner scope lifts the limit again before the results are read.
        dostest::FileSizeLimit limit(8192);
        command(page, PAGE_CMD_EXPORT);
    }
    ASSERT_EQ(boxes.size(), 2u);  // the replace question, then the failure
    EXPECT_EQ(boxes[1].title, "PM Tessary ERROR");
    EXPECT_EQ(boxes[1].text, "Could not write file.\n" + chosenFile + "\nFile too large.");  // the size limit's own reason
    EXPECT_EQ(boxes[1].style, MB_OK | MB_ICONEXCLAMATION);
    // The old bytes are still complete after the broken write, so an export must not write over
    // the file before the new text is whole.
    EXPECT_EQ(testsupport::readFile(chosenFile), old);
}

// The exported text never replaces a file (the document's own included) unasked: No, or
// Escape, which answers No, goes back to the file dialog.
TEST_F(PageTest, ExportOverAnExistingFileAsksAndNoGoesBackToTheDialog)
{
    testsupport::TempDir dir;
    chosenFile = dir.file("home.TSY");
    const std::vector<unsigned char> old{'P', 'M', 'T', 'S', 'Y'};
    testsupport::writeFile(chosenFile, old);
    // Copied because the responder clears chosenFile after its first answer.
    const std::string path = chosenFile;
    // Ends the exchange: No brings the dialog up again, and with chosenFile now empty the second
    // dialog is cancelled. Without this the same file would be chosen and refused forever.
    chooseOnce = true;
    NodeRecord* node = makeNode("text");
    HWND page = openPage(node);
    answerWith(MBID_NO);
    command(page, PAGE_CMD_EXPORT);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "PM Tessary");
    EXPECT_EQ(boxes[0].text, "home.TSY already exists. Replace it?");
    // The second button, No, is the default, so pressing Enter without reading does not replace
    // the file.
    EXPECT_EQ(boxes[0].style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(fileDialogTitles.size(), 2u) << "No goes back to the dialog";
    EXPECT_EQ(fileDialogInitial.back(), path) << "with the name chosen";
    EXPECT_EQ(testsupport::readFile(path), old);
}

TEST_F(PageTest, ExportToAPlaceThatCannotHoldAFileSaysSo)
{
    testsupport::TempDir dir;
    chosenFile = dir.file("no such folder/out.txt");
    NodeRecord* node = makeNode("text");
    HWND page = openPage(node);
    command(page, PAGE_CMD_EXPORT);
    // One box only: no file is there to replace, so the failure comes without a question before
    // it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "PM Tessary ERROR");
    EXPECT_EQ(boxes[0].text, "Could not write file.\n" + chosenFile + "\nNo such file or directory.");
}

// ---- Edit menu and clipboard ----

std::string clipboardText()
{
    WinOpenClipbrd(1);
    const char* data = static_cast<const char*>(WinQueryClipbrdData(1, CF_TEXT));
    // Copied while the clipboard is still open, since the block belongs to the clipboard. No text
    // at all and an empty text both give an empty string.
    std::string s = data ? data : "";
    WinCloseClipbrd(1);
    return s;
}

// Reads the item as it stands and does not refresh it, so the caller must send WM_INITMENU first
// to see the current state. The menu belongs to the frame, which is the page's parent.
bool disabled(HWND page, USHORT id)
{
    HWND menu = WinWindowFromID(WinQueryWindow(page, QW_PARENT), FID_MENU);
    return LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED))) != 0;
}

TEST_F(PageTest, EditMenuFollowsSelectionClipboardAndSearch)
{
    NodeRecord* node = makeNode("Hello world");
    HWND page = openPage(node);
    // With the clipboard emptied, no selection and no text to find, each item in the list below
    // has its reason to be disabled.
    putTextOnClipboard(nullptr);
    WinSendMsg(page, WM_INITMENU, MPFROMSHORT(PAGE_CMD_EDIT), nullptr);
    for (USHORT id : {PAGE_CMD_CUT, PAGE_CMD_COPY, PAGE_CMD_CLEAR, PAGE_CMD_PASTE, PAGE_CMD_FIND_NEXT})
        EXPECT_TRUE(disabled(page, id)) << id;
    EXPECT_FALSE(disabled(page, PAGE_CMD_FIND));

    putTextOnClipboard("clip");
    WinSendMsg(editorOf(node), MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(5));
    // Set directly, in place of a search through the dialog: Find next needs only a text to look
    // for.
    node->info->searchState->findText = strdup("o");
    WinSendMsg(page, WM_INITMENU, MPFROMSHORT(PAGE_CMD_EDIT), nullptr);
    for (USHORT id : {PAGE_CMD_CUT, PAGE_CMD_COPY, PAGE_CMD_CLEAR, PAGE_CMD_PASTE, PAGE_CMD_FIND_NEXT, PAGE_CMD_FIND})
        EXPECT_FALSE(disabled(page, id)) << id;

    // The File menu is left alone.
    WinSendMsg(page, WM_INITMENU, MPFROMSHORT(PAGE_CMD_FILE), nullptr);
    EXPECT_FALSE(disabled(page, PAGE_CMD_CUT));
}

TEST_F(PageTest, CutCopyPasteAndClearGoThroughTheTextClipboard)
{
    NodeRecord* node = makeNode("Hello world");
    HWND page = openPage(node);
    HWND editor = editorOf(node);
    WinSendMsg(editor, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(5));
    command(page, PAGE_CMD_COPY);
    EXPECT_EQ(clipboardText(), "Hello");
    // Takes the rest of "Hello world", so the cut replaces "Hello" on the clipboard with " world".
    // Pasting that at the start gives " worldHello", and clearing its first six characters leaves
    // "Hello".
    WinSendMsg(editor, MLM_SETSEL, MPFROMLONG(5), MPFROMLONG(11));
    command(page, PAGE_CMD_CUT);
    EXPECT_EQ(clipboardText(), " world");
    EXPECT_EQ(editorText(editor), "Hello");
    WinSendMsg(editor, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    command(page, PAGE_CMD_PASTE);
    EXPECT_EQ(editorText(editor), " worldHello");
    WinSendMsg(editor, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(6));
    command(page, PAGE_CMD_CLEAR);
    EXPECT_EQ(editorText(editor), "Hello");
    EXPECT_TRUE(changed(editor));
    EXPECT_FALSE(theDocument.documentModified);
}

// ---- Font ----

TEST_F(PageTest, TheChosenFontBecomesThePagesFont)
{
    NodeRecord* node = makeNode("text");
    // The face and the size are set before the page opens, so they are the node's own and not the
    // result of a choice in the dialog.
    std::strcpy(node->info->font.szFacename, "Helv");
    node->info->pointSize = 10;
    HWND page = openPage(node);
    std::string shownFace;
    // The dialog record is shared through mainWindow and keeps the values of its last use. Sizes
    // here are in tenths of a point: 140 is 14 points, while this page's 10 points must show as
    // 100.
    fontDialog.sNominalPointSize = 140;  // the last use's size is not the page's
    fontDialog.fxPointSize = MAKEFIXED(14, 0);
    fontAnswer = [&](FONTDLG& fd) -> ULONG {
        shownFace = fd.fAttrs.szFacename;
        EXPECT_EQ(fd.sNominalPointSize, 100) << "the dialog starts in the page's size";
        EXPECT_EQ(FIXEDINT(fd.fxPointSize), 10);
        EXPECT_NE(fd.hpsScreen, NULLHANDLE);
        std::memset(&fd.fAttrs, 0, sizeof fd.fAttrs);
        fd.fAttrs.usRecordLength = sizeof(FATTRS);
        std::strcpy(fd.fAttrs.szFacename, "Courier");
        fd.fAttrs.lMaxBaselineExt = 20;
        // 12.5 points in tenths; the node holds whole points, so the half is dropped and 12 is
        // stored.
        fd.sNominalPointSize = 125;
        return DID_OK;
    };
    command(page, PAGE_CMD_FONT);
    EXPECT_EQ(shownFace, "Helv") << "the dialog starts from the page's font";
    EXPECT_STREQ(node->info->font.szFacename, "Courier");
    EXPECT_EQ(node->info->pointSize, 12);
    EXPECT_FALSE(theDocument.documentModified) << "a font marks nothing";

    fontAnswer = [](FONTDLG& fd) -> ULONG {
        // The dialog writes into the shared record even though it is then cancelled, so the page
        // must take the font over only on DID_OK.
        std::strcpy(fd.fAttrs.szFacename, "Tms Rmn");
        return DID_CANCEL;
    };
    command(page, PAGE_CMD_FONT);
    EXPECT_STREQ(node->info->font.szFacename, "Courier");
}

}  // namespace
