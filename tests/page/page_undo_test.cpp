// Undo and Redo in a page: the editor's own history, with each Import, Paste, Cut and Clear
// one step, through the page's Edit menu and keys.
#include <functional>

#include "tests/page/page_fixture.h"
#include "tests/test_support.h"

namespace {

using pagetest::PageTest;

HWND menuOf(HWND page)
{
    return WinWindowFromID(WinQueryWindow(page, QW_PARENT), FID_MENU);
}

std::string itemText(HWND page, USHORT id)
{
    WinSendMsg(page, WM_INITMENU, MPFROMSHORT(PAGE_CMD_EDIT), nullptr);
    char text[128] = {};
    WinSendMsg(menuOf(page), MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
    return text;
}

bool enabled(HWND page, USHORT id)
{
    WinSendMsg(page, WM_INITMENU, MPFROMSHORT(PAGE_CMD_EDIT), nullptr);
    return !LONGFROMMR(WinSendMsg(menuOf(page), MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED)));
}

void select(HWND editor, IPT anchor, IPT cursor)
{
    WinSendMsg(editor, MLM_SETSEL, MPFROMLONG(anchor), MPFROMLONG(cursor));
}

// Each kind of edit, made, undone and redone: the text's bytes come back as they were, the
// menu names the edit, and the loaded text is not an edit.
TEST_F(PageTest, EachEditIsOneStepOfThePagesHistory)
{
    testsupport::TempDir dir;
    struct Case {
        const char* what;
        std::function<void(HWND page, HWND editor)> edit;
        const char* step;
    };
    const Case cases[] = {
        {"typing",
         [](HWND, HWND editor) {
             select(editor, 5, 5);
             WinSetFocus(HWND_DESKTOP, editor);
             pmtest::typeText(", dear");
         },
         "typing"},
        {"paste",
         [](HWND page, HWND editor) {
             pagetest::putTextOnClipboard("pasted ");
             select(editor, 0, 0);
             command(page, PAGE_CMD_PASTE);
         },
         "paste"},
        {"cut",
         [](HWND page, HWND editor) {
             select(editor, 0, 6);
             command(page, PAGE_CMD_CUT);
         },
         "cut"},
        {"clear",
         [](HWND page, HWND editor) {
             select(editor, 6, 12);
             command(page, PAGE_CMD_CLEAR);
         },
         "clear"},
        {"import",
         [this](HWND page, HWND editor) {
             select(editor, 6, 6);
             command(page, PAGE_CMD_IMPORT);
         },
         "import"},
    };
    chosenFile = dir.file("in.txt");
    testsupport::writeFile(chosenFile, {'o', 'n', 'e', '\r', '\n', 0x82, 't', 'w', 'o'});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeRecord* node = makeNode(std::string("Hello\x01world\nsecond line", 23));
        HWND page = openPage(node);
        HWND editor = editorOf(node);
        EXPECT_FALSE(enabled(page, PAGE_CMD_UNDO)) << "the load is no edit";
        EXPECT_FALSE(enabled(page, PAGE_CMD_REDO));
        EXPECT_EQ(itemText(page, PAGE_CMD_UNDO), "~Undo\tCtrl+Z");
        const std::string before = editorText(editor);
        c.edit(page, editor);
        const std::string after = editorText(editor);
        EXPECT_NE(after, before);
        EXPECT_EQ(itemText(page, PAGE_CMD_UNDO), std::string("~Undo ") + c.step + "\tCtrl+Z");
        command(page, PAGE_CMD_UNDO);
        EXPECT_EQ(editorText(editor), before);
        EXPECT_FALSE(enabled(page, PAGE_CMD_UNDO));
        EXPECT_EQ(itemText(page, PAGE_CMD_REDO), std::string("~Redo ") + c.step + "\tCtrl+Y");
        command(page, PAGE_CMD_REDO);
        EXPECT_EQ(editorText(editor), after);
        // The keys do the same, through the frame's accelerators.
        WinSetFocus(HWND_DESKTOP, editor);
        pmtest::pressKey(AF_CHAR | AF_CONTROL, 'z');
        EXPECT_EQ(editorText(editor), before);
        pmtest::pressKey(AF_CHAR | AF_CONTROL, 'y');
        EXPECT_EQ(editorText(editor), after);
        EXPECT_TRUE(changed(editor));
        EXPECT_EQ(pmtest::alarmCount(), 0);
        WinSendMsg(editor, MLM_SETCHANGED, MPFROMLONG(FALSE), nullptr);
        WinDestroyWindow(WinQueryWindow(page, QW_PARENT));
        pmtest::processEvents();
    }
}

// An import is one step that keeps the history before it, and its Undo and Redo give the
// page back its bytes: an import into an empty page brings the file's encoding, and after
// Undo and Redo the stored text is the file byte for byte.
TEST_F(PageTest, AnImportKeepsTheHistoryAndItsBytes)
{
    testsupport::TempDir dir;
    chosenFile = dir.file("legacy.txt");
    const std::vector<unsigned char> file = {'c', 'a', 'f', 0x82, '\r', '\n', 0xB3, ' ', 0x01};
    testsupport::writeFile(chosenFile, file);
    NodeRecord* node = makeNode("");
    HWND page = openPage(node);
    HWND editor = editorOf(node);
    command(page, PAGE_CMD_IMPORT);
    const std::string imported = editorText(editor);
    EXPECT_EQ(imported, std::string("caf\x82\n\xB3 \x01"));
    command(page, PAGE_CMD_UNDO);
    EXPECT_EQ(editorText(editor), "");
    command(page, PAGE_CMD_REDO);
    EXPECT_EQ(editorText(editor), imported);
    command(page, PAGE_CMD_SAVE);
    EXPECT_EQ(contentOf(node), imported);

    // Typing, then an import, then typing: three steps, undone one by one.
    select(editor, 0, 0);
    WinSetFocus(HWND_DESKTOP, editor);
    pmtest::typeText("ab");
    command(page, PAGE_CMD_IMPORT);
    pmtest::typeText("cd");
    command(page, PAGE_CMD_UNDO);
    EXPECT_EQ(itemText(page, PAGE_CMD_UNDO), "~Undo import\tCtrl+Z");
    command(page, PAGE_CMD_UNDO);
    EXPECT_EQ(editorText(editor), "ab" + imported);
    command(page, PAGE_CMD_UNDO);
    EXPECT_EQ(editorText(editor), imported);
    command(page, PAGE_CMD_UNDO);
    EXPECT_EQ(editorText(editor), "");
    EXPECT_FALSE(enabled(page, PAGE_CMD_UNDO));
    command(page, PAGE_CMD_UNDO);
    EXPECT_EQ(pmtest::alarmCount(), 1);
}

}  // namespace
