// Pages inside the running program: opened from the outline, their text saved with the
// document and brought back with their windows, and closed with their nodes.
#include <algorithm>

#include "page/page_window.h"
#include "platform/pmdlg.h"
#include "platform/pmmle.h"
#include "tests/app/spine_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

class PageInProgram : public SpineTest {
protected:
    // Detail on the node, as the outline's menu gives it.
    HWND openView(NodeRecord* node)
    {
        select(node);
        command(app.outlineClient, 416);
        return node->info->viewWindow;
    }

    static bool contains(const Bytes& bytes, const std::string& text)
    {
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    }
};

TEST_F(PageInProgram, TypedTextReachesTheDocumentAndComesBackWithItsWindow)
{
    start();
    NodeRecord* page = add(KIND_PAGE);
    const std::string path = dir.file("pages.TSY");
    files.push_back(path);
    command(app.mainClient, 304);
    ASSERT_FALSE(app.documentModified);

    HWND frame = openView(page);
    ASSERT_NE(frame, NULLHANDLE);
    EXPECT_TRUE(page->info->infoFlags & IF_VIEW_OPEN);
    HWND editor = page->info->viewControl;
    WinSetFocus(HWND_DESKTOP, editor);
    pmtest::typeText("Dear diary\nit rained.");
    EXPECT_FALSE(app.documentModified) << "typing alone leaves the document unmodified";

    command(app.mainClient, 303);
    EXPECT_FALSE(app.documentModified);
    EXPECT_TRUE(contains(testsupport::readFile(path), "Dear diary\nit rained."));

    files.push_back(path);
    command(app.mainClient, 302);
    NodeRecord* again = FirstChild(app.rootNode);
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
    command(app.outlineClient, 415);
    EXPECT_FALSE(WinIsWindow(app.hab, frame));
    EXPECT_FALSE(WinIsWindow(app.hab, dlg));
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
