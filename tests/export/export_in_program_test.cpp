// File > Export... in the running program: the selected entry's subtree or the whole
// document, what the open views show, the replace question and the document's own file.
#include <algorithm>
#include <string>

#include "export/export_command.h"
#include "lists/address_book.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "tests/app/spine_fixture.h"

namespace {

class ExportInProgram : public SpineTest {
protected:
    HWND openView(NodeRecord* node)
    {
        select(node);
        command(theOutline.outlineClient, 416);
        return node->info->viewWindow;
    }
    // The entry the outline's commands work on, as a click makes it.
    void choose(NodeRecord* node)
    {
        WinSendMsg(theDocument.container, CM_SETRECORDEMPHASIS, MPFROMP(&node->core),
                   MPFROM2SHORT(FALSE, CRA_SELECTED));
        select(node);
        ASSERT_EQ(theOutline.currentNode, node);
    }
    std::string exported(const std::string& path)
    {
        std::vector<unsigned char> bytes = testsupport::readFile(path);
        return std::string(bytes.begin(), bytes.end());
    }
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const Box& b : boxes)
            texts.push_back(b.text);
        return texts;
    }
};

// Typing not yet stored goes out, stored into its entry as Save would; the root selected
// exports every entry, another one its subtree.
TEST_F(ExportInProgram, TheSelectionAndWhatTheOpenViewsShow)
{
    start();
    rename(theDocument.rootNode, "Home");
    NodeRecord* book = add(KIND_BOOK);
    rename(book, "Diary");
    select(book);
    NodeRecord* page = add(KIND_PAGE);
    rename(page, "Monday");
    select(theDocument.rootNode);
    NodeRecord* other = add(KIND_PAGE);
    rename(other, "Other");

    choose(book);
    NodeRecord* people = add(KIND_ADDRESS_BOOK);
    rename(people, "People");

    openView(page);
    ASSERT_NE(page->info->viewControl, NULLHANDLE);
    WinSetFocus(HWND_DESKTOP, page->info->viewControl);
    pmtest::typeText("it *rained*");
    // A row added and its name still being typed.
    HWND book2 = openView(people);
    command(book2, ADDR_CMD_ADD);
    ASSERT_TRUE(people->info->viewEditing);
    pmtest::typeText("Zoe");
    theDocument.documentModified = FALSE;

    choose(book);
    files.push_back(dir.file("diary"));
    answers.push_back(EXPORT_SELECTED_ENTRY);
    command(mainWindow.mainClient, CMD_EXPORT_DOCUMENT);
    ASSERT_EQ(boxTexts(), std::vector<std::string>{"Export the whole document, or \"Diary\" with the entries under it?"});
    EXPECT_EQ(boxes[0].style & 0x0F, MB_YESNOCANCEL);
    EXPECT_EQ(dialogTitles, std::vector<std::string>{"Export"});
    const std::string diary = exported(dir.file("diary.md"));
    EXPECT_EQ(diary.substr(0, diary.find("| Name")), "# Diary\n\n## Monday\n\nit \\*rained\\*\n\n## People\n\n");
    EXPECT_NE(diary.find("| --- |\n| Zoe |  |"), std::string::npos) << diary;
    EXPECT_FALSE(people->info->viewEditing);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(page->info->content), page->info->contentSize), "it *rained*");
    EXPECT_TRUE(theDocument.documentModified) << "stored into the entry, not saved";
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(page->info->viewWindow, UM_QUERY_VIEW_CHANGED, nullptr, nullptr)));

    // The root selected is the whole document without a question.
    boxes.clear();
    choose(theDocument.rootNode);
    files.push_back(dir.file("all.HTML"));
    command(mainWindow.mainClient, CMD_EXPORT_DOCUMENT);
    const std::string html = exported(dir.file("all.HTML"));
    EXPECT_NE(html.find("<h1>Home</h1>\n<h2>Diary</h2>\n<h3>Monday</h3>\n<div class=\"text\">it *rained*</div>\n"
                        "<h3>People</h3>\n<table>"),
              std::string::npos)
        << html;
    EXPECT_TRUE(boxes.empty());

    // An entry selected and the whole document chosen; Cancel exports nothing.
    choose(page);
    files.push_back(dir.file("whole.md"));
    answers.push_back(EXPORT_WHOLE_DOCUMENT);
    command(mainWindow.mainClient, CMD_EXPORT_DOCUMENT);
    EXPECT_EQ(exported(dir.file("whole.md")).substr(0, 16), "# Home\n\n## Diary") << "the whole document";
    const size_t dialogs = dialogTitles.size();
    answers.push_back(MBID_CANCEL);
    command(mainWindow.mainClient, CMD_EXPORT_DOCUMENT);
    EXPECT_EQ(dialogTitles.size(), dialogs) << "no file dialog after Cancel";
    EXPECT_EQ(boxes.size(), 2u);
}

// An existing file is replaced only after Yes, No goes back to the dialog; the document's
// own file is never written over; a file that cannot be written is told.
TEST_F(ExportInProgram, ReplacingAskedAndTheDocumentKept)
{
    start();
    rename(theDocument.rootNode, "Root");
    const std::string doc = dir.file("doc.TSY");
    files.push_back(doc);
    command(mainWindow.mainClient, 304);
    const std::vector<unsigned char> saved = testsupport::readFile(doc);
    ASSERT_FALSE(saved.empty());

    const std::string old = dir.file("old.md");
    testsupport::writeFile(old, {'o', 'l', 'd'});
    files = {old, doc, dir.file("new.md")};
    answers = {MBID_NO};
    command(mainWindow.mainClient, CMD_EXPORT_DOCUMENT);
    EXPECT_EQ(dialogTitles.size(), 4u) << "Save as, then Export three times";
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "old.md already exists. Replace it?");
    EXPECT_EQ(boxes[1].text.substr(0, 35), "This is the document's own file: ch");
    EXPECT_EQ(testsupport::readFile(old), (std::vector<unsigned char>{'o', 'l', 'd'}));
    EXPECT_EQ(testsupport::readFile(doc), saved);
    EXPECT_EQ(exported(dir.file("new.md")), "# Root\n");

    boxes.clear();
    files = {old};
    answers = {MBID_YES};
    command(mainWindow.mainClient, CMD_EXPORT_DOCUMENT);
    EXPECT_EQ(exported(old), "# Root\n");

    boxes.clear();
    files = {dir.file("missing/folder.md")};
    command(mainWindow.mainClient, CMD_EXPORT_DOCUMENT);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.substr(0, 22), "Could not write file.\n") << boxes[0].text;
}

}  // namespace
