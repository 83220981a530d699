// Pages inside the running program: opened from the outline, their text saved with the
// document and brought back with their windows, and closed with their nodes.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "page/page_window.h"
#include "platform/pmdlg.h"
#include "platform/pmmle.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "tests/app/spine_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

class PageInProgram : public SpineTest {
protected:
    // Detail on the node, as the outline's menu gives it.
    HWND openView(NodeRecord* node)
    {
        select(node);
        command(theOutline.outlineClient, 416);
        return node->info->viewWindow;
    }

    static bool contains(const Bytes& bytes, const std::string& text)
    {
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    }
};

// An opened document's names and contents lie in blocks it owns: renaming a node, storing
// an edited page, deleting and undoing, saving and closing must keep every new byte and
// free none of the old pieces on their own.
TEST_F(PageInProgram, NodesReadFromAFileAreRenamedEditedDeletedAndUndone)
{
    start();
    NodeRecord* page = add(KIND_PAGE);
    rename(page, "read");
    setContent(page, "from the file", 1);
    rename(add(KIND_PAGE), "second");
    const std::string path = dir.file("read.TSY");
    ASSERT_TRUE(SaveDocument(mainWindow.mainClient, path.c_str()));
    theDocument.documentModified = FALSE;
    ASSERT_TRUE(QueryCloseDocument());
    ASSERT_TRUE(OpenDocument(theOutline.outlineClient, path.c_str()));
    page = FirstChild(theDocument.rootNode);
    ASSERT_NE(page, nullptr);
    NodeRecord* second = NextSibling(page);
    ASSERT_NE(second, nullptr);

    // Renamed in the outline: the container asks for room, then writes the name into it.
    CNREDITDATA ed{};
    ed.cb = sizeof ed;
    ed.hwndCnr = theDocument.container;
    ed.pRecord = &page->core;
    ed.cbText = 8;
    WinSendMsg(theOutline.outlineClient, WM_CONTROL, MPFROM2SHORT(259, CN_REALLOCPSZ), MPFROMP(&ed));
    std::strcpy(page->core.pszTree, "renamed");
    WinSendMsg(theOutline.outlineClient, WM_CONTROL, MPFROM2SHORT(259, CN_ENDEDIT), MPFROMP(&ed));
    EXPECT_STREQ(page->core.pszTree, "renamed");

    HWND frame = openView(page);
    ASSERT_NE(frame, NULLHANDLE);
    WinSetFocus(HWND_DESKTOP, page->info->viewControl);
    pmtest::typeText("typed ");
    WinSendMsg(frame, UM_STORE_VIEW, nullptr, nullptr);
    ASSERT_NE(page->info->content, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(page->info->content), page->info->contentSize),
              "typed from the file");

    select(second);
    command(theOutline.outlineClient, 415);  // Delete
    EXPECT_EQ(NextSibling(page), nullptr);
    command(theOutline.outlineClient, 418);  // Undo
    ASSERT_NE(NextSibling(page), nullptr);
    EXPECT_STREQ(NextSibling(page)->core.pszTree, "second");
    command(theOutline.outlineClient, 419);  // Redo
    EXPECT_EQ(NextSibling(page), nullptr);

    const std::string saved = dir.file("read-again.TSY");
    ASSERT_TRUE(SaveDocument(mainWindow.mainClient, saved.c_str()));
    const Bytes bytes = testsupport::readFile(saved);
    EXPECT_TRUE(contains(bytes, "renamed"));
    EXPECT_TRUE(contains(bytes, "typed from the file"));
    EXPECT_FALSE(contains(bytes, "second")) << "deleted again";
    theDocument.documentModified = FALSE;
    ASSERT_TRUE(QueryCloseDocument());
    EXPECT_EQ(theDocument.rootNode, nullptr);
}

TEST_F(PageInProgram, TypedTextReachesTheDocumentAndComesBackWithItsWindow)
{
    start();
    NodeRecord* page = add(KIND_PAGE);
    const std::string path = dir.file("pages.TSY");
    files.push_back(path);
    command(mainWindow.mainClient, 304);
    ASSERT_FALSE(theDocument.documentModified);

    HWND frame = openView(page);
    ASSERT_NE(frame, NULLHANDLE);
    EXPECT_TRUE(page->info->infoFlags & IF_VIEW_OPEN);
    HWND editor = page->info->viewControl;
    WinSetFocus(HWND_DESKTOP, editor);
    pmtest::typeText("Dear diary\nit rained.");
    EXPECT_FALSE(theDocument.documentModified) << "typing alone leaves the document unmodified";

    command(mainWindow.mainClient, 303);
    EXPECT_FALSE(theDocument.documentModified);
    EXPECT_TRUE(contains(testsupport::readFile(path), "Dear diary\nit rained."));

    files.push_back(path);
    command(mainWindow.mainClient, 302);
    NodeRecord* again = FirstChild(theDocument.rootNode);
    ASSERT_NE(again, nullptr);
    pmtest::processEvents();
    ASSERT_NE(again->info->viewWindow, NULLHANDLE) << "the page opens again with the document";
    ASSERT_NE(again->info->viewControl, NULLHANDLE);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(again->info->viewControl, MLM_QUERYTEXTLENGTH, nullptr, nullptr)), 21u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PageInProgram, DeletingTheNodeClosesItsPageAndSearchDialogsWithoutAQuestion)
{
    start();
    NodeRecord* page = add(KIND_PAGE);
    HWND frame = openView(page);
    HWND pageWindow = WinWindowFromID(frame, FID_CLIENT);
    WinSetActiveWindow(HWND_DESKTOP, frame);
    WinSetFocus(HWND_DESKTOP, page->info->viewControl);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'f');
    HWND dlg = WinQueryWindow(WinQueryFocus(HWND_DESKTOP), QW_PARENT);
    ASSERT_EQ(WinQueryWindow(dlg, QW_OWNER), pageWindow);
    WinSetFocus(HWND_DESKTOP, page->info->viewControl);
    pmtest::typeText("unsaved");

    select(page);
    command(theOutline.outlineClient, 415);
    EXPECT_FALSE(WinIsWindow(mainWindow.hab, frame));
    EXPECT_FALSE(WinIsWindow(mainWindow.hab, dlg));
    EXPECT_TRUE(boxes.empty());
}

// Typing alone leaves the document unmarked, yet closing it asks, and Yes keeps the typing.
TEST_F(PageInProgram, TypingInAnOpenPageIsAskedAboutBeforeTheDocumentCloses)
{
    struct Case {
        const char* what;
        ULONG answer;
        bool named;      // the document has a file already
        bool closes;     // the document is replaced
        bool inFile;     // the typing reached the file
    };
    const Case cases[] = {
        {"Cancel keeps everything", MBID_CANCEL, true, false, false},
        {"No discards the typing", MBID_NO, true, true, false},
        {"Yes stores the page and saves", MBID_YES, true, true, true},
        {"Yes with a cancelled Save as keeps the typing in its node", MBID_YES, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        NodeRecord* page = add(KIND_PAGE);
        const std::string path = dir.file("typed.TSY");
        std::remove(path.c_str());
        if (c.named) {
            files.push_back(path);
            command(mainWindow.mainClient, 304);
        }
        theDocument.documentModified = FALSE;
        NodeRecord* root = theDocument.rootNode;
        HWND frame = openView(page);
        WinSetFocus(HWND_DESKTOP, page->info->viewControl);
        pmtest::typeText("typed, not stored");
        ASSERT_FALSE(theDocument.documentModified);
        boxes.clear();
        answers.push_back(c.answer);
        command(mainWindow.mainClient, 301);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "This tessary has been modified. Save changes ?");
        EXPECT_EQ(boxes[0].style, MB_YESNOCANCEL | MB_ICONQUESTION);
        // The new root may sit where the old one was: the page tells the documents apart.
        EXPECT_EQ(theDocument.rootNode == root && FirstChild(root) == page, !c.closes);
        EXPECT_EQ(contains(testsupport::readFile(path), "typed, not stored"), c.inFile);
        if (!c.closes) {
            ASSERT_TRUE(WinIsWindow(mainWindow.hab, frame));
            EXPECT_EQ(LONGFROMMR(WinSendMsg(page->info->viewControl, MLM_QUERYTEXTLENGTH, nullptr, nullptr)), 17u);
            EXPECT_EQ(c.answer == MBID_YES, page->info->contentSize == 17u);
            EXPECT_EQ(c.answer == MBID_YES, theDocument.documentModified != FALSE);
        }
        theDocument.documentModified = FALSE;
        StopApplication();
        started = false;
    }
}

// Everything is in reach of the keyboard: the menu bars (F10, Alt alone), a view's close and
// system menu, the program's close from the outline, and the main window's shortcuts.
TEST_F(PageInProgram, TheKeyboardReachesEveryWindowAndMenu)
{
    start();
    NodeRecord* page = add(KIND_PAGE);
    theDocument.documentModified = FALSE;
    auto focusOutline = [] {
        WinSetActiveWindow(HWND_DESKTOP, theOutline.outlineFrame);
        WinSetFocus(HWND_DESKTOP, theDocument.container);
    };

    // F10 opens the outline's menu bar: Add, Book. Escape leaves it.
    focusOutline();
    pmtest::pressKey(AF_VIRTUALKEY, VK_F10);
    ASSERT_TRUE(pmtest::choosePopupItem(260));
    ASSERT_NE(NextSibling(page), nullptr);
    EXPECT_EQ(NextSibling(page)->kind, KIND_BOOK);
    // Alt pressed and released alone does the same; another key between does not.
    focusOutline();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(focus, &altDown);
    QApplication::sendEvent(focus, &altUp);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QApplication::activePopupWidget()->close();
    pmtest::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Ctrl+S in the outline saves the document; Ctrl+O opens the Open dialog.
    dialogTitles.clear();
    focusOutline();
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 's');
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'o');
    EXPECT_EQ(dialogTitles, (std::vector<std::string>{"Save as", "Open"}));

    // In the page Ctrl+S stores its text; Ctrl+F4 closes it with its own question.
    HWND frame = openView(page);
    WinSetActiveWindow(HWND_DESKTOP, frame);
    WinSetFocus(HWND_DESKTOP, page->info->viewControl);
    pmtest::typeText("kept");
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 's');
    EXPECT_EQ(page->info->contentSize, 4u);
    EXPECT_EQ(dialogTitles.size(), 2u) << "the page's Ctrl+S is its own";
    pmtest::typeText("!");
    boxes.clear();
    answers.push_back(MBID_NO);
    pmtest::pressKey(AF_VIRTUALKEY | AF_CONTROL, VK_F4);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "This entry has been modified. Save changes ?");
    EXPECT_FALSE(WinIsWindow(mainWindow.hab, frame));

    // Alt+- opens a view's system menu, whose Close closes it.
    frame = openView(page);
    WinSetActiveWindow(HWND_DESKTOP, frame);
    WinSetFocus(HWND_DESKTOP, page->info->viewControl);
    pmtest::pressKey(AF_CHAR | AF_ALT, '-');
    ASSERT_TRUE(pmtest::choosePopupItem(SC_CLOSE));
    pmtest::processEvents();
    EXPECT_FALSE(WinIsWindow(mainWindow.hab, frame));

    // Alt+F4 in the outline, which cannot close, and Ctrl+Q close the program through its
    // question; Cancel keeps it.
    theDocument.documentModified = TRUE;
    for (auto key : {std::pair<USHORT, USHORT>{AF_VIRTUALKEY | AF_ALT, VK_F4}, {AF_CHAR | AF_CONTROL, 'q'}}) {
        boxes.clear();
        answers.push_back(MBID_CANCEL);
        focusOutline();
        pmtest::pressKey(key.first, key.second);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "This tessary has been modified. Save changes ?");
        EXPECT_TRUE(WinIsWindow(mainWindow.hab, theOutline.outlineFrame));
    }
    char text[32] = {};
    WinSendMsg(WinWindowFromID(mainWindow.mainFrame, FID_MENU), MM_QUERYITEMTEXT, MPFROM2SHORT(305, sizeof text),
               MPFROMP(text));
    EXPECT_STREQ(text, "E~xit\tCtrl+Q");
}

}  // namespace
