// The program's spine as a person uses it: start-up, the outline's commands, the document
// file, opening and closing, and the statistics window.
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "app/app_state.h"
#include "app/dialogs.h"
#include "document/document.h"
#include "platform/pmdos.h"
#include "program/program_windows.h"
#include "storage/tree_walk.h"
#include "tests/app/spine_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Drives the application with commands, keys and scripted dialog answers, then checks the node
// tree, the window texts and the bytes on disk. Document files are built by hand from header and
// plainRecord, whose numbers go through put32 low byte first, so the file layout is tested apart
// from the program's own writer. The main window's commands used here are 301 for New, 302 for
// Open, 303 for Save and 304 for Save as; in the outline 415 deletes and 416 opens a node. Tests
// that need posted messages to stay pending send directly instead of through the fixture's
// command, which serves the queue.
void put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// One node record without content, from the layout.
Bytes plainRecord(int32_t depth, uint32_t kind, uint32_t flags, const std::string& name)
{
    // The fixed part takes 48 bytes: 40 up to the stamps' end, 4 for the name length and 4 for the
    // content size. The name and its zero byte come on top, so "#0" gives 48 + 3 = 51 bytes, and
    // the name starts at offset 44.
    Bytes b;
    put32(b, static_cast<uint32_t>(depth));
    put32(b, kind);
    put32(b, flags);
    for (int i = 0; i < 7; ++i)
        put32(b, 0);  // reserved and the three stamps
    // The stored length counts the zero byte, so an empty name has length 1.
    put32(b, static_cast<uint32_t>(name.size() + 1));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    put32(b, 0);  // no content
    return b;
}

Bytes header()
{
    // Five letters and the number 101 make the first 9 bytes; zeros fill the rest up to 139, where
    // the root's record begins.
    Bytes b = {'P', 'M', 'T', 'S', 'Y'};
    put32(b, 101);
    b.resize(139, 0);
    return b;
}

TEST_F(SpineTest, StartsWithANewDocumentWhoseOutlineFillsTheClient)
{
    start();
    EXPECT_EQ(windowText(mainWindow.mainFrame), "PM Tessary - ?");
    ASSERT_NE(theDocument.rootNode, nullptr);
    EXPECT_EQ(theOutline.currentNode, theDocument.rootNode);
    EXPECT_EQ(theDocument.rootNode->kind, KIND_ROOT);
    EXPECT_STREQ(theDocument.rootNode->core.pszTree, "#0");
    EXPECT_EQ(theDocument.rootNode->flags, NF_SHOW_ICONS);
    // The root counts itself, so a document with nothing added has one entry.
    EXPECT_EQ(theDocument.rootNode->info->entries, 1u);
    EXPECT_FALSE(theDocument.documentModified);
    SWP client{}, outline{}, stats{};
    WinQueryWindowPos(mainWindow.mainClient, &client);
    WinQueryWindowPos(theOutline.outlineFrame, &outline);
    WinQueryWindowPos(app.statsDialog, &stats);
    EXPECT_EQ(outline.x, 0);
    EXPECT_EQ(outline.y, 0);
    EXPECT_EQ(outline.cx, client.cx);
    EXPECT_EQ(outline.cy, client.cy);
    // Presentation Manager measures from the lower left corner, so this position with y at 0 is
    // the lower right corner of the client. The window is placed there although it is still
    // hidden.
    EXPECT_EQ(stats.x, client.cx - stats.cx);
    EXPECT_EQ(stats.y, 0);
    EXPECT_FALSE(WinIsWindowVisible(app.statsDialog));
    EXPECT_NE(mainWindow.helpInstance, NULLHANDLE);
}

TEST_F(SpineTest, TwoArgumentsMakeANewDocumentABadOneToo)
{
    std::string bad = dir.file("bad.TSY");
    // Three bytes are fewer than the five letters every document starts with, so the file is
    // refused.
    testsupport::writeFile(bad, {'P', 'M', 'T'});
    for (std::vector<std::string> args : {std::vector<std::string>{bad, bad}, std::vector<std::string>{bad}}) {
        boxes.clear();
        start(args);
        EXPECT_EQ(windowText(mainWindow.mainFrame), "PM Tessary - ?");
        ASSERT_NE(theDocument.rootNode, nullptr);
        EXPECT_TRUE(theDocument.documentFileName.empty());
        // Only a single argument is tried as a file and gives one error box. With two arguments
        // the same bad file is not complained about, and both runs end in an untitled new
        // document.
        EXPECT_EQ(boxes.size(), args.size() == 1 ? 1u : 0u);
        // The application is stopped here because the loop starts it again. Resetting started
        // keeps TearDown from stopping it a second time; if an assertion above fails, started is
        // still true and TearDown does the stopping.
        theDocument.documentModified = FALSE;
        StopApplication();
        started = false;
    }
}

TEST_F(SpineTest, AddNamesNodesFromTheCounterAndCountsThemOnTheRoot)
{
    start();
    NodeRecord* page = add(KIND_PAGE);
    ASSERT_NE(page, nullptr);
    // The new root took "#0", so the counter stands at 1 for the first node added.
    EXPECT_STREQ(page->core.pszTree, "#1");
    EXPECT_TRUE(theDocument.documentModified);
    EXPECT_EQ(theOutline.currentNode, theDocument.rootNode);  // Add leaves the current node
    EXPECT_TRUE(theDocument.rootNode->core.flRecordAttr & CRA_EXPANDED);
    // Add puts nodes under the current node, so the page has to be selected before the book can
    // become its child.
    select(page);
    NodeRecord* book = add(KIND_BOOK);  // any kind under any kind
    EXPECT_EQ(ParentOf(book), page);
    // Root, page and book make three: the root counts the nodes at every depth, not just its own
    // children.
    EXPECT_EQ(theDocument.rootNode->info->entries, 3u);
    // A counter past ten million still names the node in full.
    theDocument.nodeCounter = 123456789;
    // The name uses the counter's value as it stands, so the number set above appears unchanged,
    // nine digits long.
    NodeRecord* big = add(KIND_LIST);
    EXPECT_STREQ(big->core.pszTree, "#123456789");
}

TEST_F(SpineTest, DeleteRemovesTheSubtreeCountsOneAndMarksModified)
{
    start();
    NodeRecord* chapter = add(KIND_CHAPTER);
    NodeRecord* book = add(KIND_BOOK);
    select(chapter);
    add(KIND_PAGE);
    add(KIND_PAGE);
    // Root, chapter, book and the chapter's two pages make five.
    EXPECT_EQ(theDocument.rootNode->info->entries, 5u);
    // Adding has already set the mark, so it is cleared here to show that Delete sets it by
    // itself.
    theDocument.documentModified = FALSE;
    select(chapter);
    command(theOutline.outlineClient, 415);
    EXPECT_EQ(FirstChild(theDocument.rootNode), book);
    // One Delete lowers the count by one however many nodes go with it. The chapter and its two
    // pages are gone, yet 5 becomes 4 and not 2.
    EXPECT_EQ(theDocument.rootNode->info->entries, 4u);
    EXPECT_TRUE(theDocument.documentModified);
    // The neighbour takes the selection and becomes current: the next sibling, else the
    // parent; Add then goes under it, never beside the root.
    EXPECT_EQ(theOutline.currentNode, book);
    // The book is current without having been selected by the test and has no sibling left, so
    // this second Delete has to fall back to the parent.
    command(theOutline.outlineClient, 415);
    EXPECT_EQ(theOutline.currentNode, theDocument.rootNode);
    EXPECT_TRUE(theDocument.rootNode->core.flRecordAttr & CRA_SELECTED);
    command(theOutline.outlineClient, KIND_PAGE);
    EXPECT_EQ(NextSibling(theDocument.rootNode), nullptr);
    EXPECT_NE(FirstChild(theDocument.rootNode), nullptr);
    // The root cannot be deleted.
    select(theDocument.rootNode);
    command(theOutline.outlineClient, 415);
    // Only the refused Delete sounds the alarm. SetUp resets the count, so the two successful ones
    // before it are shown to be silent as well.
    EXPECT_EQ(pmtest::alarmCount(), 1);
    EXPECT_NE(theDocument.rootNode, nullptr);
}

TEST_F(SpineTest, MenusFollowTheDocument)
{
    start();
    HWND outlineMenu = WinWindowFromID(theOutline.outlineFrame, FID_MENU);
    // The items are brought up to date when their menu is about to open. The test opens no menu,
    // so it sends this message itself each time before it looks at an item; without it the earlier
    // state would be read.
    WinSendMsg(theOutline.outlineClient, WM_INITMENU, MPFROMSHORT(410), MPFROMHWND(outlineMenu));
    auto disabled = [](HWND menu, USHORT id) {
        // TRUE has the menu look through its submenus too; the result holds just the disabled bit,
        // so anything but zero means greyed.
        return LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED))) != 0;
    };
    // Nothing but the root exists yet. Delete, 415, is greyed because the root cannot be deleted,
    // and 411 is greyed with it until a page is selected.
    EXPECT_TRUE(disabled(outlineMenu, 411));
    EXPECT_TRUE(disabled(outlineMenu, 415));
    EXPECT_FALSE(disabled(outlineMenu, 417));
    NodeRecord* page = add(KIND_PAGE);
    select(page);
    WinSendMsg(theOutline.outlineClient, WM_INITMENU, MPFROMSHORT(410), MPFROMHWND(outlineMenu));
    EXPECT_FALSE(disabled(outlineMenu, 411));

    char text[64];
    auto itemText = [&](HWND menu, USHORT id) {
        WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
        return std::string(text);
    };
    WinSendMsg(theOutline.outlineClient, WM_INITMENU, MPFROMSHORT(420), MPFROMHWND(outlineMenu));
    // The label names what the command would do next, so "Hide" means that the icons are showing
    // now.
    EXPECT_EQ(itemText(outlineMenu, 421), "Hide ~Icons ");
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'i');
    WinSendMsg(theOutline.outlineClient, WM_INITMENU, MPFROMSHORT(420), MPFROMHWND(outlineMenu));
    EXPECT_EQ(itemText(outlineMenu, 421), "Show ~Icons ");
    CNRINFO info{};
    WinSendMsg(theDocument.container, CM_QUERYCNRINFO, MPFROMP(&info), MPFROMLONG(sizeof info));
    EXPECT_EQ(info.flWindowAttr, CV_TREE | CV_TEXT | CA_TREELINE);

    HWND mainMenu = WinWindowFromID(mainWindow.mainFrame, FID_MENU);
    WinSendMsg(mainWindow.mainClient, WM_INITMENU, MPFROMSHORT(310), MPFROMHWND(mainMenu));
    EXPECT_EQ(itemText(mainMenu, 311), "Show ~Statistics ");
    // The label of 311 has to follow the window's visibility, so the menu is prepared once before
    // and once after the command.
    command(mainWindow.mainClient, 311);
    EXPECT_TRUE(WinIsWindowVisible(app.statsDialog));
    WinSendMsg(mainWindow.mainClient, WM_INITMENU, MPFROMSHORT(310), MPFROMHWND(mainMenu));
    EXPECT_EQ(itemText(mainMenu, 311), "Hide ~Statistics ");
}

TEST_F(SpineTest, AltLetterKeysAddNodesToTheCurrentOne)
{
    start();
    WinSetFocus(HWND_DESKTOP, theDocument.container);
    // Adding does not change the current node, so all seven land under the root in the order of
    // the keys. That lets the list of kinds below tie each letter to its kind: b gives 260, c
    // gives 261, and so on to l with 266.
    for (char key : {'b', 'c', 's', 'p', 'a', 't', 'l'})
        pmtest::pressKey(AF_CHAR | AF_ALT, static_cast<USHORT>(key));
    std::vector<ULONG> kinds;
    for (NodeRecord* c = FirstChild(theDocument.rootNode); c; c = NextSibling(c))
        kinds.push_back(c->kind);
    EXPECT_EQ(kinds, (std::vector<ULONG>{260, 261, 262, 263, 264, 265, 266}));
}

// Ctrl+X, Ctrl+C and Ctrl+V move subtrees as the menu's keys do; a name being typed keeps them.
TEST_F(SpineTest, DesktopClipboardKeysCutCopyAndPasteSubtrees)
{
    start();
    // The outline selects more than one: the one chosen is the only one selected.
    auto choose = [this](NodeRecord* node) {
        // The current node is valid here even after a cut, since the selection has then moved to a
        // neighbour. Without this step the earlier node would stay selected beside the new one.
        WinSendMsg(theDocument.container, CM_SETRECORDEMPHASIS, MPFROMP(&theOutline.currentNode->core),
                   MPFROM2SHORT(FALSE, CRA_SELECTED));
        select(node);
        // A failure here leaves only the lambda; the test itself goes on.
        ASSERT_EQ(theOutline.currentNode, node);
    };
    NodeRecord* book = add(KIND_BOOK);
    choose(book);
    // The page goes inside the book, so the copy below has to carry a child and its name, not just
    // one node.
    rename(add(KIND_PAGE), "Letters");
    choose(theDocument.rootNode);
    // The section is added after the book, so the root's children are book, then target. The
    // checks on the first child further down rely on that order.
    NodeRecord* target = add(KIND_SECTION);
    WinSetFocus(HWND_DESKTOP, theDocument.container);
    choose(book);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'c');
    choose(target);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'v');
    NodeRecord* pasted = FirstChild(target);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->kind, static_cast<ULONG>(KIND_BOOK));
    ASSERT_NE(FirstChild(pasted), nullptr);
    EXPECT_STREQ(FirstChild(pasted)->core.pszTree, "Letters");

    choose(book);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'x');
    // The book stood before the section, so the section moves up to first place once the book is
    // cut.
    EXPECT_EQ(FirstChild(theDocument.rootNode), target) << "cut";
    choose(theDocument.rootNode);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'v');
    // The paste goes in front of the section already there, so the first child tells whether
    // anything was pasted.
    EXPECT_EQ(FirstChild(theDocument.rootNode)->kind, static_cast<ULONG>(KIND_BOOK)) << "pasted back";

    // While a name is typed, Ctrl+C copies its text, not the entry.
    choose(target);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'n');
    ASSERT_TRUE(theOutline.outlineEditing);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'c');
    EXPECT_TRUE(theOutline.outlineEditing);
    pmtest::pressKey(AF_VIRTUALKEY, VK_ESC);
    pmtest::processEvents();
    choose(theDocument.rootNode);
    NodeRecord* was = FirstChild(theDocument.rootNode);
    // Pasting would put a subtree first under the root, as above. An unchanged first child shows
    // that copying the name's text took the place of the subtree cut earlier.
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'v');
    EXPECT_EQ(FirstChild(theDocument.rootNode), was) << "no subtree on the clipboard any more";
}

TEST_F(SpineTest, ANewDocumentIsSavedAsOneHundredNinetyBytes)
{
    start();
    std::string path = dir.file("new.TSY");
    files.push_back(path);
    command(mainWindow.mainClient, 303);  // no name yet: Save as
    ASSERT_EQ(dialogTitles, std::vector<std::string>{"Save as"});
    EXPECT_FALSE(theDocument.documentModified);
    EXPECT_EQ(theDocument.documentFileName, path);
    EXPECT_EQ(windowText(theOutline.outlineFrame), path);
    Bytes got = testsupport::readFile(path);
    // A header of 139 bytes and the root's record of 51 bytes: 40 fixed, 4 for the name length, 3
    // for "#0" with its zero, and 4 for a content size of 0.
    ASSERT_EQ(got.size(), 190u);
    Bytes expected = header();
    // Depth 0, kind 258 for the root, and flag value 8, which a new root carries because its icons
    // are shown.
    Bytes record = plainRecord(0, 258, 8, "#0");
    // The root's stamps are the moment of New: compare them from the file itself.
    std::copy(got.begin() + 139 + 16, got.begin() + 139 + 40, record.begin() + 16);
    // Only the letters and the version number are compared; the rest of the header is zero in the
    // expected bytes but holds real settings in the file.
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 9, got.begin()));
    EXPECT_TRUE(std::equal(record.begin(), record.end(), got.begin() + 139));
}

TEST_F(SpineTest, ARichDocumentSurvivesSaveAndOpen)
{
    start();
    NodeRecord* book = add(KIND_BOOK);
    select(book);
    NodeRecord* page = add(KIND_PAGE);
    add(KIND_TODO_LIST);
    select(theDocument.rootNode);
    NodeRecord* list = add(KIND_LIST);
    rename(book, "Recipes");
    // An empty name must come back as an empty string; it is stored as a lone zero byte.
    rename(page, "");
    // The lengths are given because the contents are bytes, not C strings. This one has 8 + 1 + 8
    // characters and a final byte above 127, 18 in all; the list's content below has zeros inside,
    // which a length taken by strlen would cut off.
    setContent(page, std::string("line one\nline two\xFB", 18));
    page->info->pointSize = 12;
    page->info->placement.cx = 100;
    page->info->spare = 77;
    setContent(list, std::string("a\0b\0", 4), 1);
    list->info->splitBar = 123;
    page->reserved = 5;
    // Dates are day, month, year and times are hours, minutes, seconds, hundredths: 3 January
    // 1993, 14:05:09.
    page->written = NodeStamp{{3, 1, 1993}, {14, 5, 9, 0}};
    // Collapsing the book makes its state differ from the root's, so the two checks on
    // CRA_EXPANDED after opening show that the state is kept for each node.
    WinSendMsg(theDocument.container, CM_COLLAPSETREE, MPFROMP(&book->core), nullptr);
    std::string path = dir.file("rich.TSY");
    files.push_back(path);
    command(mainWindow.mainClient, 304);
    // The save has to leave the document unmodified, or the Open below would ask its question
    // first and take a different path.
    ASSERT_FALSE(theDocument.documentModified);
    Bytes saved = testsupport::readFile(path);

    files.push_back(path);
    command(mainWindow.mainClient, 302);
    ASSERT_NE(theDocument.rootNode, nullptr);
    EXPECT_EQ(windowText(mainWindow.mainFrame), "PM Tessary - #0");
    EXPECT_EQ(theDocument.rootNode->info->entries, 5u);  // the nodes read
    NodeRecord* b = FirstChild(theDocument.rootNode);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->core.pszTree, "Recipes");
    EXPECT_FALSE(b->core.flRecordAttr & CRA_EXPANDED);
    EXPECT_TRUE(theDocument.rootNode->core.flRecordAttr & CRA_EXPANDED);
    NodeRecord* p = FirstChild(b);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->core.pszTree, "");
    ASSERT_EQ(p->info->contentSize, 18u);
    EXPECT_EQ(std::memcmp(p->info->content, "line one\nline two\xFB", 18), 0);
    EXPECT_EQ(p->info->pointSize, 12);
    EXPECT_EQ(p->info->spare, 77u);
    EXPECT_EQ(p->reserved, 5u);
    EXPECT_EQ(p->written.date.year, 1993);
    EXPECT_EQ(p->written.time.seconds, 9);
    EXPECT_EQ(NextSibling(p)->kind, KIND_TODO_LIST);
    NodeRecord* l = NextSibling(b);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->info->splitBar, 123);
    EXPECT_EQ(l->info->contentSize, 4u);
    // Saving the reopened document gives the same bytes but for the frame placements.
    std::string again = dir.file("again.TSY");
    ASSERT_TRUE(SaveDocument(mainWindow.mainClient, again.c_str()));
    Bytes resaved = testsupport::readFile(again);
    // Equal sizes are needed before the comparison, which runs to the end of the first file and
    // reads the second alongside it.
    ASSERT_EQ(resaved.size(), saved.size());
    EXPECT_TRUE(std::equal(saved.begin() + 81, saved.end(), resaved.begin() + 81));
}

TEST_F(SpineTest, DamagedFilesKeepWhatWasReadAndForgetTheName)
{
    start();
    Bytes good = header();
    // The children flag lets the record after it be taken as a child; the depth alone does not
    // make this node a parent.
    Bytes root = plainRecord(0, 258, 8 | NF_HAS_CHILDREN, "root");
    Bytes child = plainRecord(1, 263, 0, "child");
    good.insert(good.end(), root.begin(), root.end());
    good.insert(good.end(), child.begin(), child.end());
    struct Case {
        const char* what;
        Bytes data;
        bool opens;
    };
    // The child's record ends with its 4-byte content size, so taking 3 bytes off leaves a number
    // that cannot be read in full.
    Bytes truncated(good.begin(), good.end() - 3);
    Bytes orphan = header();
    orphan.insert(orphan.end(), root.begin(), root.end());
    // Depth 3 right after a root at depth 0 has no node at depth 2 to hang from.
    Bytes deep = plainRecord(3, 263, 0, "lost");
    orphan.insert(orphan.end(), deep.begin(), deep.end());
    Bytes noZero = good;
    // The child begins at 139 plus the root's size, its name 44 bytes further on, and the zero
    // byte follows the five letters of "child".
    noZero[139 + root.size() + 44 + 5] = 'X';  // the child's name loses its zero byte
    // The refused cases stand first because they expect the title of the untouched new document; a
    // case that opens puts a document named "root" in its place.
    std::vector<Case> cases = {
        {"header only", header(), false},
        {"inside the header", Bytes(good.begin(), good.begin() + 60), false},
        {"wrong magic", Bytes{'P', 'M', 'T', 'S', 'y', 0, 0, 0, 0}, false},
        {"truncated record", truncated, true},
        {"depth without a parent", orphan, true},
        {"name without zero", noZero, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.file("damaged.TSY");
        testsupport::writeFile(path, c.data);
        boxes.clear();
        files.push_back(path);
        command(mainWindow.mainClient, 302);
        ASSERT_NE(theDocument.rootNode, nullptr);  // never without a document
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "PM Tessary ERROR");
        EXPECT_TRUE(theDocument.documentFileName.empty());
        if (c.opens) {
            EXPECT_STREQ(theDocument.rootNode->core.pszTree, "root");
            // What is in memory is less than what is on disk, so the document counts as modified.
            // With its file name forgotten, a plain Save cannot write the shortened document over
            // the damaged file.
            EXPECT_TRUE(theDocument.documentModified);
            // The broken node is dropped whole instead of being kept with the fields read so far.
            EXPECT_EQ(FirstChild(theDocument.rootNode), nullptr);
            EXPECT_EQ(boxes[0].text, "The file is damaged.\n" + path +
                                         "\nOnly its first part could be read; save the document under a new name.");
        } else {
            EXPECT_EQ(boxes[0].text, "Not a PM Tessary file.\n" + path);
            EXPECT_EQ(windowText(mainWindow.mainFrame), "PM Tessary - ?");
        }
        // The cases that open leave the mark set; cleared, the next Open brings no save question
        // and the count of one box holds.
        theDocument.documentModified = FALSE;
    }
}

// A file that cannot be opened, or is no document, is refused before the present document
// is asked about or closed: it stays as it was, modified mark and name included.
TEST_F(SpineTest, ARefusedOpenKeepsThePresentDocument)
{
    start();
    const std::string mine = dir.file("mine.TSY");
    files.push_back(mine);
    // Saving first gives the document a name, and the page added afterwards sets the modified
    // mark. Both can then be seen to survive, and any Open that went ahead would have to ask about
    // the changes.
    command(mainWindow.mainClient, 304);
    NodeRecord* page = add(KIND_PAGE);
    ASSERT_TRUE(theDocument.documentModified);
    NodeRecord* root = theDocument.rootNode;
    const std::string text = dir.file("notes.txt");
    testsupport::writeFile(text, Bytes(815, 'x'));
    const std::string headerOnly = dir.file("empty.TSY");
    testsupport::writeFile(headerOnly, header());
    // A header and the first 19 bytes of a record: there is no root to open.
    const std::string rootCut = dir.file("cut.TSY");
    Bytes cut = header();
    cut.resize(cut.size() + 19, 0);
    testsupport::writeFile(rootCut, cut);
    struct Case {
        std::string path;
        std::string message;
    };
    // The first two cannot be read as files and show the system's reason; the other three can be
    // read, but hold no complete root record.
    const Case cases[] = {
        {dir.file("missing.TSY"), "Could not open file.\n" + dir.file("missing.TSY") + "\nNo such file or directory."},
        {dir.path(), "Could not open file.\n" + dir.path() + "\nIs a directory."},
        {text, "Not a PM Tessary file.\n" + text},
        {headerOnly, "Not a PM Tessary file.\n" + headerOnly},
        {rootCut, "Not a PM Tessary file.\n" + rootCut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        boxes.clear();
        files.push_back(c.path);
        command(mainWindow.mainClient, 302);
        ASSERT_EQ(boxes.size(), 1u) << "no save question before the refusal";
        EXPECT_EQ(boxes[0].title, "PM Tessary ERROR");
        EXPECT_EQ(boxes[0].text, c.message);
        // The same root and page by address: the document was never closed, not closed and read
        // again.
        EXPECT_EQ(theDocument.rootNode, root);
        EXPECT_EQ(FirstChild(theDocument.rootNode), page);
        EXPECT_TRUE(theDocument.documentModified);
        EXPECT_EQ(theDocument.documentFileName, mine);
    }
}

// Save as gives a typed name without an extension the document's, offers documents and all
// files, and replaces another existing file only after Yes; No goes back to the dialog.
TEST_F(SpineTest, SaveAsAddsTheExtensionAndAsksBeforeReplacingAnotherFile)
{
    start();
    // The program uses one file dialog record again and again, so the types it offered can still
    // be read here after the dialog has closed.
    FILEDLG* fd = mainWindow.fileDialog;
    files.push_back(dir.file("home"));
    command(mainWindow.mainClient, 304);
    EXPECT_EQ(theDocument.documentFileName, dir.file("home.TSY"));
    // The size also shows that the file was written under the name with the extension, not just
    // that the name was remembered.
    EXPECT_EQ(testsupport::readFile(dir.file("home.TSY")).size(), 190u);
    ASSERT_NE(fd->papszITypeList, nullptr);
    EXPECT_STREQ(fd->papszITypeList[0], "PM Tessary documents (*.TSY)");
    EXPECT_TRUE(boxes.empty()) << "a new file is not asked about";

    files.push_back(dir.file("home.TSY"));  // its own file: no question
    command(mainWindow.mainClient, 304);
    EXPECT_TRUE(boxes.empty());

    const std::string other = dir.file("big.txt");
    const Bytes old(815 * 1024, 'x');
    testsupport::writeFile(other, old);
    add(KIND_PAGE);
    // One answer and one file are queued. No brings the dialog up again, the file queue is empty
    // by then, and the fixture cancels, which is why "Save as" is listed twice below.
    answers.push_back(MBID_NO);
    files.push_back(other);  // then the dialog is cancelled
    dialogTitles.clear();
    command(mainWindow.mainClient, 304);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "PM Tessary");
    EXPECT_EQ(boxes[0].text, "big.txt already exists. Replace it?");
    // The second button is the default, so pressing Enter without reading means No and the file
    // stays.
    EXPECT_EQ(boxes[0].style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(dialogTitles, (std::vector<std::string>{"Save as", "Save as"}));
    // Compared byte for byte, because the file must not be touched before the answer is Yes.
    EXPECT_EQ(testsupport::readFile(other), old);
    EXPECT_TRUE(theDocument.documentModified);
    EXPECT_EQ(theDocument.documentFileName, dir.file("home.TSY"));

    answers.push_back(MBID_YES);
    files.push_back(other);
    command(mainWindow.mainClient, 304);
    // The new document's 190 bytes and one page: "#1" is as long as "#0", so its record takes 51
    // bytes as well.
    EXPECT_EQ(testsupport::readFile(other).size(), 190u + 51u);
    EXPECT_EQ(theDocument.documentFileName, other);
    EXPECT_FALSE(theDocument.documentModified);
}

TEST_F(SpineTest, TheSaveQuestionNeverLosesTheDocument)
{
    start();
    add(KIND_PAGE);
    ASSERT_TRUE(theDocument.documentModified);
    NodeRecord* root = theDocument.rootNode;
    // Cancel: nothing changes. Yes with a cancelled Save as: nothing changes either.
    for (ULONG answer : {MBID_CANCEL, MBID_YES}) {
        answers.push_back(answer);
        command(mainWindow.mainClient, 301);
        EXPECT_EQ(theDocument.rootNode, root);
        EXPECT_TRUE(theDocument.documentModified);
        EXPECT_EQ(boxes.back().text, "This tessary has been modified. Save changes ?");
    }
    // Yes and a failing save: the file cannot be written, the document stays.
    answers.push_back(MBID_YES);
    // The directories do not exist, so the name can be chosen but the file cannot be created.
    files.push_back(dir.file("no/such/dir/x.TSY"));
    command(mainWindow.mainClient, 301);
    EXPECT_EQ(theDocument.rootNode, root);
    EXPECT_TRUE(theDocument.documentModified);
    // No discards it (the new root may sit where the old one was: its page tells them apart).
    answers.push_back(MBID_NO);
    command(mainWindow.mainClient, 301);
    // A new document has nothing under its root, while the old one had a page.
    EXPECT_EQ(FirstChild(theDocument.rootNode), nullptr);
    EXPECT_FALSE(theDocument.documentModified);
}

TEST_F(SpineTest, OpenOpensTheChosenFileEvenWhenYesSavedUnderAnotherName)
{
    start();
    std::string first = dir.file("first.TSY");
    ASSERT_TRUE(SaveDocument(mainWindow.mainClient, first.c_str()));
    // Without a name, Yes has to go through Save as, which brings up a second file dialog within
    // the same Open.
    theDocument.documentFileName.clear();
    add(KIND_BOOK);
    std::string saved = dir.file("saved.TSY");
    // The order matters: Open asks for its file before the save question comes up, so the first
    // name goes to Open and the second to Save as.
    files = {first, saved};  // Open chooses first; Yes saves the present document as saved
    answers.push_back(MBID_YES);
    command(mainWindow.mainClient, 302);
    EXPECT_EQ(theDocument.documentFileName, first);
    // The first file was saved before the book was added, so an empty root shows that it was
    // opened and not the one just saved, which holds the book's 51 bytes as well.
    EXPECT_EQ(FirstChild(theDocument.rootNode), nullptr);
    EXPECT_EQ(testsupport::readFile(saved).size(), 190u + 51u);
}

TEST_F(SpineTest, AFailedWriteKeepsTheOldFileAndTheModifiedMark)
{
    start();
    std::string path = dir.file("keep.TSY");
    ASSERT_TRUE(SaveDocument(mainWindow.mainClient, path.c_str()));
    Bytes before = testsupport::readFile(path);
    theDocument.documentModified = TRUE;
    add(KIND_PAGE);
    // A directory where the file's neighbour would go makes the write fail.
    chmod(dir.path().c_str(), 0500);
    bool root = geteuid() == 0;
    if (!root) {
        command(mainWindow.mainClient, 303);
        EXPECT_TRUE(theDocument.documentModified);
        EXPECT_EQ(testsupport::readFile(path), before);
        EXPECT_EQ(boxes.back().title, "PM Tessary ERROR");
    }
    // Write permission is given back whichever branch ran, so that the directory can be changed
    // again.
    chmod(dir.path().c_str(), 0700);
    // As root every directory is writable: use a device that is always full.
    std::string full = "/dev/full";
    // Unless the user is root, the failed save above has left a box behind; the count of one below
    // needs an empty list.
    boxes.clear();
    EXPECT_EQ(SaveDocument(mainWindow.mainClient, full.c_str()), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not write file.\n/dev/full\nPermission denied.\nThe document was not saved.");
    // The mark set by adding the page must still be there: a save that failed may not make the
    // document look saved.
    EXPECT_TRUE(theDocument.documentModified);
}

TEST_F(SpineTest, StatisticsShowTheNodeInTheirFormats)
{
    struct Case {
        CDATE date;
        CTIME time;
        const char* text;
    };
    // Year first, then month and day, each part padded to two digits, so 3 January becomes 01/03.
    // A stamp of zeros means that it never happened and gives an empty text, not a row of zeros.
    for (const Case& c : {Case{{3, 1, 1993}, {14, 5, 9, 0}, "1993/01/03  14:05:09"},
                          Case{{14, 7, 2000}, {9, 30, 0, 0}, "2000/07/14  09:30:00"},
                          Case{{20, 12, 2026}, {11, 5, 0, 0}, "2026/12/20  11:05:00"},
                          Case{{0, 0, 0}, {0, 0, 0, 0}, ""}})
        EXPECT_EQ(StampText(c.date, c.time), c.text);

    start();
    // Hyphens stand in the fields until a node has been shown.
    EXPECT_EQ(windowText(WinWindowFromID(app.statsDialog, 1006)), "--------------------");
    NodeRecord* page = add(KIND_PAGE);
    // The content is set before the page is selected, since setting it this way does not refresh
    // the window.
    setContent(page, "hello", 1);
    select(page);
    EXPECT_EQ(windowText(WinWindowFromID(app.statsDialog, 1007)), "5");
    EXPECT_EQ(windowText(WinWindowFromID(app.statsDialog, 1006)), "1");
    select(theDocument.rootNode);
    // Field 1006 shows the entries of the selected node. For the root that is the document's
    // count, here root and page.
    EXPECT_EQ(windowText(WinWindowFromID(app.statsDialog, 1006)), "2");
    EXPECT_EQ(windowText(WinWindowFromID(app.statsDialog, 1004)), "");
    // A node removed before its posted statistics arrive is not read.
    WinSetWindowText(WinWindowFromID(app.statsDialog, 1006), "before");
    // Posted, so it waits while the next line destroys the page. The message then carries the
    // address of a node that no longer exists, and the window has to notice that without reading
    // through it.
    WinPostMsg(app.statsDialog, UM_SHOW_STATS, MPFROMP(page), nullptr);
    WalkTree(page, -1, WALK_DESTROY, nullptr);
    pmtest::processEvents();
    EXPECT_EQ(windowText(WinWindowFromID(app.statsDialog, 1006)), "before");
}

// The window follows the node it shows: opened, stored and renamed, it shows the node's
// present figures; deleted, the hyphens.
TEST_F(SpineTest, StatisticsFollowTheirNode)
{
    start();
    NodeRecord* page = add(KIND_PAGE);
    select(page);
    auto field = [](ULONG id) { return windowText(WinWindowFromID(app.statsDialog, id)); };
    // The page has never been opened, so its accessed time is empty and any text that appears
    // later comes from the step just tested.
    ASSERT_EQ(field(1003), "");
    DATETIME clock{};
    // The minute changes before each step, 1 for opening, 2 for saving and 3 for renaming, so a
    // time on show tells which step stamped it.
    clock.day = 20, clock.month = 12, clock.year = 2026, clock.hours = 10, clock.minutes = 1, clock.seconds = 2;
    PmTestSetClock(&clock);
    command(theOutline.outlineClient, 416);  // opened: accessed now
    EXPECT_EQ(field(1003), "2026/12/20  10:01:02");
    HWND view = page->info->viewWindow;
    // The handles used below exist only once the page's view is open.
    ASSERT_NE(view, NULLHANDLE);
    WinSetFocus(HWND_DESKTOP, page->info->viewControl);
    pmtest::typeText("four");
    clock.minutes = 2;
    PmTestSetClock(&clock);
    // The figures have to change with the node still selected; no new selection refreshes them.
    command(view, 503);  // the page's Save stores into the node: written now, 4 bytes
    pmtest::processEvents();
    EXPECT_EQ(field(1007), "4");
    EXPECT_EQ(field(1004), "2026/12/20  10:02:02");
    clock.minutes = 3;
    PmTestSetClock(&clock);
    WinSetFocus(HWND_DESKTOP, theDocument.container);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'n');
    pmtest::typeText("x");
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
    // Puts the real clock back; a fixed time left in place would reach the tests that follow.
    PmTestSetClock(nullptr);
    EXPECT_EQ(field(1004), "2026/12/20  10:03:02") << "renamed: written now";
    // Deleted: its figures go at once; then the node that took the selection is shown.
    select(page);
    // Sent directly instead of through command, which would serve the queue. The root's figures
    // arrive as a posted message, so the hyphens can be seen only until the queue runs.
    WinSendMsg(theOutline.outlineClient, WM_COMMAND, MPFROMSHORT(415), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    for (ULONG id : {1003u, 1004u, 1005u, 1006u, 1007u})
        EXPECT_EQ(field(id), "--------------------") << id;
    pmtest::processEvents();
    EXPECT_EQ(theOutline.currentNode, theDocument.rootNode);
    // With the page gone the count is back at one, the root alone.
    EXPECT_EQ(field(1006), "1");
}

// Nodes read one after another go in as runs of siblings: each still lands under the parent
// its depth gives, after its siblings, also when that parent is not the node just before it
// and when a run is longer than one insertion takes.
TEST_F(SpineTest, NodesReadGoUnderTheParentsTheirDepthsGive)
{
    start();
    const uint32_t HC = NF_HAS_CHILDREN;
    struct Row {
        int32_t depth;
        uint32_t flags;
        const char* name;
    };
    // The depth picks the level and the children flag picks the parent on it. Neither b nor e has
    // the flag, so c and the later run of f all belong to a, the last node at depth 1 that may
    // have children.
    std::vector<Row> rows = {{0, 8 | HC, "root"}, {1, HC, "a"}, {1, 0, "b"},
                             // b has no children: c goes under a, after a's run of siblings
                             {2, HC, "c"}, {3, 0, "d"}, {1, 0, "e"}};
    for (int i = 0; i < 5000; ++i)
        rows.push_back({2, 0, "f"});  // under a again, in more than one run
    rows.push_back({1, 0, "g"});
    Bytes file = header();
    for (const Row& r : rows) {
        Bytes n = plainRecord(r.depth, 263, r.flags, r.name);
        file.insert(file.end(), n.begin(), n.end());
    }
    // The present document is closed first because the bytes are opened directly, without the Open
    // command that would otherwise see to it.
    ASSERT_TRUE(QueryCloseDocument());
    ASSERT_TRUE(OpenDocumentBytes(theOutline.outlineClient, "", "test", file.data(), file.size()));
    // Written in the order of the outline, depth before name. All of a's subtree, with the 5000
    // nodes read after e, comes before b, so the order differs from that in the file.
    std::string expected = "0root 1a 2c 3d";
    for (int i = 0; i < 5000; ++i)
        expected += " 2f";
    expected += " 1b 1e 1g";
    std::vector<CNRTREEENTRY> outline;
    ASSERT_TRUE(ListOutline(outline));
    std::string shown;
    for (const CNRTREEENTRY& e : outline)
        shown += (shown.empty() ? "" : " ") + std::to_string(e.depth) + e.record->pszTree;
    EXPECT_EQ(shown, expected);
    // All 5007 rows are counted: six at the start, 5000 named f, and g.
    EXPECT_EQ(theDocument.rootNode->info->entries, rows.size());
}

TEST_F(SpineTest, WideAndDeepDocumentsSaveOpenAndClose)
{
    start();
    struct Shape {
        const char* what;
        int count;
        bool deep;
    };
    // A million nodes on one level shows up any search through the siblings for each insertion. A
    // chain 100000 deep shows up work that calls itself once per level, which could run out of
    // stack.
    for (const Shape& s : {Shape{"siblings", 1000000, false}, Shape{"chain", 100000, true}}) {
        SCOPED_TRACE(s.what);
        Bytes file = header();
        Bytes r = plainRecord(0, 258, 8 | NF_HAS_CHILDREN, "r");
        file.insert(file.end(), r.begin(), r.end());
        for (int i = 0; i < s.count; ++i) {
            // In the chain node i has depth i + 1 and may have children, so each hangs from the
            // one before. Among the siblings all have depth 1 and no flag.
            Bytes n = plainRecord(s.deep ? i + 1 : 1, 263, s.deep ? NF_HAS_CHILDREN : 0, "n");
            file.insert(file.end(), n.begin(), n.end());
        }
        std::string path = dir.file("big.TSY");
        testsupport::writeFile(path, file);
        files.push_back(path);
        command(mainWindow.mainClient, 302);
        ASSERT_NE(theDocument.rootNode, nullptr);
        // The root comes on top of the nodes made in the loop.
        EXPECT_EQ(theDocument.rootNode->info->entries, static_cast<ULONG>(s.count + 1));
        std::string out = dir.file("big2.TSY");
        ASSERT_TRUE(SaveDocument(mainWindow.mainClient, out.c_str()));
        EXPECT_EQ(testsupport::readFile(out).size(), file.size());
        // Closing such a tree is part of the test, since freeing it has to cope with the same
        // width and depth.
        ASSERT_TRUE(QueryCloseDocument());
        EXPECT_EQ(theDocument.rootNode, nullptr);
        // Closing leaves no document at all, so a new one is made for the next round and for the
        // end of the test.
        command(mainWindow.mainClient, 301);
    }
}

}  // namespace

namespace {

TEST_F(SpineTest, NamingInPlaceRenamesStampsAndRetitles)
{
    start();
    // This structure begins with the time and then has day, month and year, so it reads 14:05:09
    // on 3 January 1993.
    DATETIME fixed{14, 5, 9, 0, 3, 1, 1993, 0, 0};
    PmTestSetClock(&fixed);
    theDocument.documentModified = FALSE;
    WinSetFocus(HWND_DESKTOP, theDocument.container);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'n');
    EXPECT_TRUE(theOutline.outlineEditing);
    // The typed text replaces the old name as a whole: the result is "Haushalt", with nothing left
    // of "#0".
    pmtest::typeText("Haushalt");
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);  // commits; opens nothing
    PmTestSetClock(nullptr);
    EXPECT_FALSE(theOutline.outlineEditing);
    EXPECT_STREQ(theDocument.rootNode->core.pszTree, "Haushalt");
    EXPECT_TRUE(theDocument.documentModified);
    EXPECT_EQ(theDocument.rootNode->written.date.year, 1993);
    EXPECT_EQ(theDocument.rootNode->written.time.seconds, 9);
    // The title carries the root's name, so renaming the root has to change the main window too.
    EXPECT_EQ(windowText(mainWindow.mainFrame), "PM Tessary - Haushalt");
}

// Tab ends the naming with what was typed; an input method's events without text change
// no name.
TEST_F(SpineTest, TabAndInputMethodEventsInTheNameEditor)
{
    start();
    theDocument.documentModified = FALSE;
    WinSetFocus(HWND_DESKTOP, theDocument.container);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'n');
    ASSERT_TRUE(theOutline.outlineEditing);
    // End removes the selection from the old name without changing it, so a key wrongly inserted
    // by the events below would be added to the name.
    pmtest::pressKey(AF_VIRTUALKEY, VK_END);
    pmtest::inputMethod("", "");
    pmtest::inputMethod("ka", "");
    pmtest::inputMethod("", "");
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
    EXPECT_FALSE(theOutline.outlineEditing);
    // Ending the naming with an unchanged name is no change to the document, so the mark stays
    // off.
    EXPECT_FALSE(theDocument.documentModified);

    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'n');
    pmtest::typeText("Haushalt");
    // Tab keeps the name as Enter does, and must not hand the keyboard to another window as it
    // would between ordinary controls.
    pmtest::pressKey(AF_VIRTUALKEY, VK_TAB);
    EXPECT_FALSE(theOutline.outlineEditing);
    EXPECT_STREQ(theDocument.rootNode->core.pszTree, "Haushalt");
    EXPECT_TRUE(theDocument.documentModified);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), theDocument.container) << "the outline keeps the keyboard";
}

TEST_F(SpineTest, TheOutlineFontComesFromTheFontDialogAndIsKept)
{
    start();
    theDocument.documentModified = FALSE;
    std::string shownFace;
    SHORT shownTenths = 0;
    // The dialog record is shared and keeps the size of its last use. Both size fields get 6
    // points here, so that leftover would be noticed if the outline's own size were not put in
    // before the dialog opens.
    mainWindow.fontDialog->sNominalPointSize = 60;  // the last use's size is not the outline's
    mainWindow.fontDialog->fxPointSize = MAKEFIXED(6, 0);
    // Takes the place of the fixture's responder for the rest of this test, so the queues for
    // answers and files have no effect from here on.
    pmtest::setResponder([&](pmtest::ModalEvent& e) -> ULONG {
        if (e.kind != pmtest::ModalEvent::Kind::FontDialog)
            return MBID_OK;
        auto* fd = static_cast<FONTDLG*>(e.record);
        shownFace = fd->fAttrs.szFacename;
        shownTenths = fd->sNominalPointSize;
        // Clearing the attributes leaves only the face name and the record length, so nothing of
        // the old font can come back with the choice.
        std::memset(&fd->fAttrs, 0, sizeof fd->fAttrs);
        fd->fAttrs.usRecordLength = sizeof(FATTRS);
        std::strcpy(fd->fAttrs.szFacename, "Tms Rmn");
        fd->sNominalPointSize = 140;
        return (fd->lReturn = DID_OK);
    });
    const std::string rootFace = theDocument.rootNode->info->font.szFacename;
    const SHORT rootPoints = theDocument.rootNode->info->pointSize;
    command(theOutline.outlineClient, 422);
    EXPECT_EQ(shownFace, rootFace) << "the dialog starts from the outline's font";
    // The dialog counts in tenths of a point and the node in whole points, so the 140 chosen above
    // is stored as 14.
    EXPECT_EQ(shownTenths, rootPoints * 10);
    EXPECT_STREQ(theDocument.rootNode->info->font.szFacename, "Tms Rmn");
    EXPECT_EQ(theDocument.rootNode->info->pointSize, 14);
    char pp[64] = {};
    WinQueryPresParam(theDocument.container, PP_FONTNAMESIZE, 0, nullptr, sizeof pp, pp, 0);
    EXPECT_STREQ(pp, "14.Tms Rmn");
    // Choosing a font for the outline alone does not mark the document as modified.
    EXPECT_FALSE(theDocument.documentModified);
    // Saved in the header and applied again on opening.
    std::string path = dir.file("font.TSY");
    ASSERT_TRUE(SaveDocument(mainWindow.mainClient, path.c_str()));
    // Another font is put on the container in between, so the last check can succeed only if
    // opening applies the one from the file.
    WinSetPresParam(theDocument.container, PP_FONTNAMESIZE, 8, const_cast<char*>("9.Helv"));
    ASSERT_TRUE(QueryCloseDocument());
    ASSERT_TRUE(OpenDocument(theOutline.outlineClient, path.c_str()));
    WinQueryPresParam(theDocument.container, PP_FONTNAMESIZE, 0, nullptr, sizeof pp, pp, 0);
    EXPECT_STREQ(pp, "14.Tms Rmn");
}

TEST_F(SpineTest, ThePopUpMenuActsOnTheNodeUnderThePointer)
{
    start();
    NodeRecord* page = add(KIND_PAGE);
    ASSERT_EQ(theOutline.currentNode, theDocument.rootNode);
    // A null record means that the pointer is over no node.
    WinSendMsg(theOutline.outlineClient, WM_CONTROL, MPFROM2SHORT(259, CN_CONTEXTMENU), nullptr);
    EXPECT_FALSE(pmtest::choosePopupItem(415));  // over empty space: no menu
    WinSendMsg(theOutline.outlineClient, WM_CONTROL, MPFROM2SHORT(259, CN_CONTEXTMENU), MPFROMP(&page->core));
    // The right click alone makes the page current and selected, although the root was current
    // before. The menu's commands act on the current node, so without this Delete would be aimed
    // at the root.
    EXPECT_EQ(theOutline.currentNode, page);
    EXPECT_TRUE(page->core.flRecordAttr & CRA_SELECTED);
    EXPECT_TRUE(pmtest::choosePopupItem(415));  // Delete, from the pop-up's Edit
    EXPECT_EQ(FirstChild(theDocument.rootNode), nullptr);
}

}  // namespace

namespace {

TEST_F(SpineTest, EnterThenDeleteOpensNoViewForTheDeletedNode)
{
    start();
    NodeRecord* page = add(KIND_PAGE);
    select(page);
    WinSetFocus(HWND_DESKTOP, theDocument.container);
    // Enter posts the opening; the Delete sent before the queue runs removes the node.
    WinSendMsg(theOutline.outlineClient, WM_COMMAND, MPFROMSHORT(416), nullptr);
    WinSendMsg(theOutline.outlineClient, WM_COMMAND, MPFROMSHORT(415), nullptr);
    pmtest::processEvents();
    EXPECT_EQ(FirstChild(theDocument.rootNode), nullptr);
    // No frame but the outline and the statistics window stands in the main client.
    int frames = 0;
    // Counts the windows standing directly in the main client, from the top one down; a view
    // opened for the deleted page would make a third.
    for (HWND h = WinQueryWindow(mainWindow.mainClient, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        ++frames;
    EXPECT_EQ(frames, 2);
}

}  // namespace
