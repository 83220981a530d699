// The search dialog and the page's searches: each Find selects the next match after the
// cursor, with or without regard to case, never wrapping; the dialogs belong to their page.
#include "tests/page/page_fixture.h"

namespace {

using pagetest::PageTest;

// Each helper leaves the message queue processed, so a test can check right after it. A Find shows
// its result in one of two places: the page's selection, read by selection(), or a message box
// recorded in boxes, counted by notFoundBoxes().
class SearchTest : public PageTest {
protected:
    // Ctrl+F in the page; answers the dialog that came up (it has the focus).
    HWND openSearch(NodeRecord* node)
    {
        // An earlier dialog may still hold the focus, and the key goes to the focus window, so the
        // page must get the focus back before Ctrl+F is pressed.
        backToPage(node);
        pmtest::pressKey(AF_CHAR | AF_CONTROL, 'f');
        // The dialog is reached as the parent of the focus window, which works only while the
        // focus is in a direct child of it. The next check fails if that parent has no search
        // field.
        HWND dlg = WinQueryWindow(WinQueryFocus(HWND_DESKTOP), QW_PARENT);
        EXPECT_NE(WinWindowFromID(dlg, SEARCH_FIELD_ID), NULLHANDLE) << "the focus is in the search field";
        return dlg;
    }

    // As a click into the page's text would: its frame active, the focus in the text.
    static void backToPage(NodeRecord* node)
    {
        // Activating a frame can itself move the focus, so the focus is set after it, not before.
        WinSetActiveWindow(HWND_DESKTOP, node->info->viewWindow);
        WinSetFocus(HWND_DESKTOP, editorOf(node));
        pmtest::processEvents();
    }

    // Sets the field directly instead of typing, so the result does not depend on where the focus
    // is within the dialog.
    static void find(HWND dlg, const char* text, bool caseSensitive)
    {
        WinSetWindowText(WinWindowFromID(dlg, SEARCH_FIELD_ID), text);
        // A click toggles the box, so it is sent only when the state differs from the wanted one.
        // A later dialog starts with the last option used, so an unconditional click could clear a
        // box that should be set.
        if (LONGFROMMR(WinSendDlgItemMsg(dlg, SEARCH_CASE_ID, BM_QUERYCHECK, nullptr, nullptr)) != caseSensitive)
            WinSendDlgItemMsg(dlg, SEARCH_CASE_ID, BM_CLICK, nullptr, nullptr);
        pressFind(dlg);
    }

    static void pressFind(HWND dlg)
    {
        // The search runs from the queue, after the button's command has been handled. Without
        // processing events here, the caller would still read the old selection.
        WinSendDlgItemMsg(dlg, SEARCH_CMD_FIND, BM_CLICK, nullptr, nullptr);
        pmtest::processEvents();
    }

    // The selection as (first, last) insertion points.
    static std::pair<LONG, LONG> selection(NodeRecord* node)
    {
        // Minimum and maximum are asked for separately, so the pair is in ascending order
        // whichever end the cursor is on. The second number is the point after the last selected
        // character: "two" in "one two" gives (4, 7).
        HWND e = editorOf(node);
        return {static_cast<LONG>(LONGFROMMR(WinSendMsg(e, MLM_QUERYSEL, MPFROMLONG(MLFQS_MINSEL), nullptr))),
                static_cast<LONG>(LONGFROMMR(WinSendMsg(e, MLM_QUERYSEL, MPFROMLONG(MLFQS_MAXSEL), nullptr)))};
    }

    // Counts over the whole test so far, so a second report would make it 2. Boxes with another
    // text are ignored; tests that allow no box at all check boxes.empty() instead.
    size_t notFoundBoxes() const
    {
        size_t n = 0;
        for (const pagetest::Box& b : boxes)
            if (b.text == "Text not found.") {
                EXPECT_EQ(b.title, "PM Tessary");
                EXPECT_EQ(b.style, MB_OK | MB_ICONHAND);
                ++n;
            }
        return n;
    }
};

TEST_F(SearchTest, TheFirstFindOpensAnEmptyDialogOwnedByThePage)
{
    NodeRecord* node = makeNode("text");
    HWND page = openPage(node);
    HWND dlg = openSearch(node);
    char title[32] = {};
    WinQueryWindowText(dlg, sizeof title, title);
    EXPECT_STREQ(title, "Search");
    EXPECT_EQ(WinQueryWindow(dlg, QW_OWNER), page);
    EXPECT_EQ(WinQueryWindowTextLength(WinWindowFromID(dlg, SEARCH_FIELD_ID)), 0);
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dlg, SEARCH_CASE_ID, BM_QUERYCHECK, nullptr, nullptr)), 0u);
    EXPECT_TRUE(WinIsWindowVisible(dlg));
}

struct SearchCase {
    const char* name;
    const char* text;
    const char* needle;
    bool caseSensitive;
    // Insertion points in the order the Finds reach them. An empty list means the very first Find
    // reports that nothing was found.
    std::vector<std::pair<LONG, LONG>> matches;  // then "Text not found."
};

class SearchCases : public SearchTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchCases, EachFindSelectsTheNextMatchThenReportsTheEnd)
{
    const SearchCase& c = GetParam();
    NodeRecord* node = makeNode(c.text);
    openPage(node);
    HWND dlg = openSearch(node);
    find(dlg, c.needle, c.caseSensitive);
    // The Find before the loop selects match 0, and each pass checks match i before pressing for
    // the next. With three matches there are four Finds, and only the last may bring up the box.
    for (size_t i = 0; i < c.matches.size(); ++i) {
        EXPECT_EQ(selection(node), c.matches[i]) << "match " << i;
        EXPECT_EQ(notFoundBoxes(), 0u);
        pressFind(dlg);
    }
    EXPECT_EQ(notFoundBoxes(), 1u);
    EXPECT_TRUE(WinIsWindow(mainWindow.hab, dlg)) << "the dialog stays open";
    EXPECT_EQ(node->info->searchState->caseSensitive, c.caseSensitive ? 1u : 0u);
    EXPECT_STREQ(node->info->searchState->findText, c.needle);
}

// A line break counts as one insertion point: in "abc ABC\naBc" the third match starts at 8. In
// NotUtf8 the byte \x82 counts as one point too, so the first match is (0, 4).
INSTANTIATE_TEST_SUITE_P(
    Texts, SearchCases,
    ::testing::Values(SearchCase{"IgnoringCase", "abc ABC\naBc", "abc", false, {{0, 3}, {4, 7}, {8, 11}}},
                      SearchCase{"CaseSensitive", "abc ABC\naBc abc", "abc", true, {{0, 3}, {12, 15}}},
                      SearchCase{"CaseSensitiveNoMatch", "ABC", "abc", true, {}},
                      SearchCase{"NotUtf8", "caf\x82 and caf\x82", "caf\x82", false, {{0, 4}, {9, 13}}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(SearchTest, NoWrapFromTheEndOfTheText)
{
    NodeRecord* node = makeNode("needle in the hay");
    openPage(node);
    // The text is 17 characters long, so the cursor stands at its end and the only match lies
    // behind it. A search that wrapped would select (0, 6).
    WinSendMsg(editorOf(node), MLM_SETSEL, MPFROMLONG(17), MPFROMLONG(17));
    HWND dlg = openSearch(node);
    find(dlg, "needle", false);
    EXPECT_EQ(notFoundBoxes(), 1u);
    EXPECT_EQ(selection(node), (std::pair<LONG, LONG>{17, 17}));
}

TEST_F(SearchTest, TwoQuickFindsFindTwoMatches)
{
    NodeRecord* node = makeNode("x1 x2 x3");
    openPage(node);
    HWND dlg = openSearch(node);
    WinSetWindowText(WinWindowFromID(dlg, SEARCH_FIELD_ID), "x");
    // Both commands are posted before either is handled, which pressFind could not do because it
    // processes events. The second search must start from the first one's result: (0, 1), then (3,
    // 4). If both started from the same cursor, the selection would stay at (0, 1).
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(SEARCH_CMD_FIND), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(SEARCH_CMD_FIND), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    pmtest::processEvents();
    EXPECT_EQ(selection(node), (std::pair<LONG, LONG>{3, 4}));
}

TEST_F(SearchTest, FindNextRepeatsTheLastSearchAfterCancel)
{
    NodeRecord* node = makeNode("one two one two");
    HWND page = openPage(node);
    HWND dlg = openSearch(node);
    find(dlg, "TWO", false);
    EXPECT_EQ(selection(node), (std::pair<LONG, LONG>{4, 7}));
    WinSendDlgItemMsg(dlg, SEARCH_CMD_CANCEL, BM_CLICK, nullptr, nullptr);
    pmtest::processEvents();
    EXPECT_FALSE(WinIsWindowVisible(dlg)) << "Cancel closes the dialog";

    // The focus was in the dialog, and Ctrl+N has to reach the page's text.
    backToPage(node);
    // No dialog supplies the text now, so the needle and the ignored case come from the page's
    // saved search: "TWO" still matches "two" at 12. The next press finds no further match.
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'n');
    EXPECT_EQ(selection(node), (std::pair<LONG, LONG>{12, 15}));
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'n');
    EXPECT_EQ(notFoundBoxes(), 1u);
    (void)page;
}

TEST_F(SearchTest, FindNextBeforeAnyFindDoesNothing)
{
    NodeRecord* node = makeNode("text text");
    openPage(node);
    WinSetFocus(HWND_DESKTOP, editorOf(node));
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'n');
    // With no saved search there is not even a "Text not found." box, so all boxes are ruled out.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(selection(node), (std::pair<LONG, LONG>{0, 0}));
}

TEST_F(SearchTest, ALaterDialogShowsTheLastTextAndOption)
{
    NodeRecord* node = makeNode("Some Text");
    openPage(node);
    HWND first = openSearch(node);
    find(first, "Text", true);
    // The first dialog is still open, so its handle cannot have been reused and comparing the two
    // handles is meaningful.
    HWND second = openSearch(node);
    EXPECT_NE(second, first) << "each Find loads another dialog";
    char text[16] = {};
    WinQueryWindowText(WinWindowFromID(second, SEARCH_FIELD_ID), sizeof text, text);
    EXPECT_STREQ(text, "Text");
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(second, SEARCH_CASE_ID, BM_QUERYCHECK, nullptr, nullptr)), 1u);
}

TEST_F(SearchTest, OnlyTheDialogsOwnButtonsCloseIt)
{
    NodeRecord* node = makeNode("text");
    openPage(node);
    HWND dlg = openSearch(node);
    pmtest::pressKey(AF_VIRTUALKEY, VK_ESC);
    EXPECT_TRUE(WinIsWindow(mainWindow.hab, dlg));
    EXPECT_TRUE(WinIsWindowVisible(dlg));
    EXPECT_TRUE(boxes.empty());
    // The system menu's Close arrives as the cancel command, which the dialog consumes.
    WinPostMsg(dlg, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    pmtest::processEvents();
    EXPECT_TRUE(WinIsWindowVisible(dlg));
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(998), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    pmtest::processEvents();
    // Here the window must be destroyed; the checks after Escape and Close above require that it
    // survives and stays visible.
    EXPECT_FALSE(WinIsWindow(mainWindow.hab, dlg));
}

TEST_F(SearchTest, TypedTextAndEnterSearch)
{
    NodeRecord* node = makeNode("alpha beta");
    openPage(node);
    openSearch(node);
    // The keys go to whatever has the focus, so this passes only if the new dialog puts it in the
    // search field and Enter triggers Find.
    pmtest::typeText("beta");
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
    EXPECT_EQ(selection(node), (std::pair<LONG, LONG>{6, 10}));
}

// The dialogs go with their page, however it goes, and a search asked for a page that is
// gone does nothing.
struct PageEnd {
    const char* name;
    bool closedByUser;  // else destroyed by document storage
};

class SearchPageEnds : public SearchTest, public ::testing::WithParamInterface<PageEnd> {};

TEST_P(SearchPageEnds, TheDialogsCloseWithThePage)
{
    NodeRecord* node = makeNode("find me, find me");
    HWND page = openPage(node);
    HWND frame = node->info->viewWindow;
    HWND a = openSearch(node);
    HWND b = openSearch(node);
    WinSetWindowText(WinWindowFromID(a, SEARCH_FIELD_ID), "find");
    // A Find whose search is still queued when the page goes.
    WinSendMsg(a, WM_COMMAND, MPFROMSHORT(SEARCH_CMD_FIND), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    if (GetParam().closedByUser)
        WinSendMsg(frame, WM_CLOSE, nullptr, nullptr);
    else
        WinDestroyWindow(frame);
    // No events are processed between the page's end and these checks, so the dialogs must go
    // during the close or destroy call itself, not through a later message.
    EXPECT_FALSE(WinIsWindow(mainWindow.hab, a));
    EXPECT_FALSE(WinIsWindow(mainWindow.hab, b));
    EXPECT_FALSE(WinIsWindow(mainWindow.hab, page));
    EXPECT_EQ(node->info->searchState, nullptr);
    // The handle is already dead. Processing events then runs this message along with whatever the
    // earlier Find left in the queue.
    WinPostMsg(page, UM_FIND, nullptr, nullptr);
    pmtest::processEvents();
    EXPECT_TRUE(boxes.empty()) << "nothing searched a page that is gone";
}

INSTANTIATE_TEST_SUITE_P(Ends, SearchPageEnds,
                         ::testing::Values(PageEnd{"Closed", true}, PageEnd{"Destroyed", false}),
                         [](const ::testing::TestParamInfo<PageEnd>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct ReplaceCase {
    const char* name;
    std::string text;
    const char* needle;
    const char* with;
    bool caseSensitive;
    USHORT button;
    std::string replaced;  // the page's bytes after the button, once
};

class ReplaceCases : public SearchTest, public ::testing::WithParamInterface<ReplaceCase> {};

}  // namespace

// Replace changes the selected match (when the selection is one) and finds the next; Replace
// all every match; either is one step that Undo takes back to the same bytes.
TEST_P(ReplaceCases, OneStepThatUndoTakesBackToTheSameBytes)
{
    const ReplaceCase& c = GetParam();
    NodeRecord* node = makeNode(c.text);
    HWND page = openPage(node);
    HWND dlg = openSearch(node);
    // Set before find, which selects the first match; Replace needs that selection to have
    // something to change.
    WinSetWindowText(WinWindowFromID(dlg, SEARCH_REPLACE_ID), c.with);
    find(dlg, c.needle, c.caseSensitive);
    WinSendDlgItemMsg(dlg, c.button, BM_CLICK, nullptr, nullptr);
    pmtest::processEvents();
    HWND editor = editorOf(node);
    EXPECT_EQ(editorText(editor), c.replaced);
    // In case One, the second "cat" is still there to be found after the first is replaced, so no
    // box comes up.
    EXPECT_EQ(notFoundBoxes(), 0u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(editor, MLM_QUERYUNDO, nullptr, nullptr)), MLUNDO_REPLACE);
    // A single Undo must restore every place and also the encoding: in Cp437ToUtf8 the text
    // returns to its code page 437 bytes.
    command(page, PAGE_CMD_UNDO);
    EXPECT_EQ(editorText(editor), c.text);
    command(page, PAGE_CMD_REDO);
    EXPECT_EQ(editorText(editor), c.replaced);
    EXPECT_STREQ(node->info->searchState->replaceText, c.with);
}

// The Cp437 needles are UTF-8 while the text is not, so they match by character, not by byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReplaceCases,
    ::testing::Values(
        ReplaceCase{"One", "cat dog cat", "cat", "emu", false, SEARCH_CMD_REPLACE, "emu dog cat"},
        ReplaceCase{"All", "Cat dog\ncat", "cat", "emu", false, SEARCH_CMD_REPLACE_ALL, "emu dog\nemu"},
        ReplaceCase{"AllWithCase", "Cat dog cat", "cat", "emu", true, SEARCH_CMD_REPLACE_ALL, "Cat dog emu"},
        // Code page 437 text stays code page 437 while the new characters fit, else turns UTF-8.
        ReplaceCase{"Cp437Fits", "K\x94ln und K\x94ln", "k\xC3\xB6ln", "M\xC3\xBCnchen", false, SEARCH_CMD_REPLACE_ALL,
                    "M\x81nchen und M\x81nchen"},
        ReplaceCase{"Cp437ToUtf8", "K\x94ln", "k\xC3\xB6ln", "\xE2\x82\xAC", false, SEARCH_CMD_REPLACE_ALL,
                    "\xE2\x82\xAC"}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

TEST_F(SearchTest, ReplaceAllWithoutAMatchSaysSoAndALimitKeepsTheText)
{
    NodeRecord* node = makeNode("aa bb aa");
    openPage(node);
    HWND dlg = openSearch(node);
    WinSetWindowText(WinWindowFromID(dlg, SEARCH_REPLACE_ID), "cccc");
    WinSetWindowText(WinWindowFromID(dlg, SEARCH_FIELD_ID), "zz");
    WinSendDlgItemMsg(dlg, SEARCH_CMD_REPLACE_ALL, BM_CLICK, nullptr, nullptr);
    pmtest::processEvents();
    EXPECT_EQ(notFoundBoxes(), 1u);
    // Under a limit of 10 bytes only the first place fits: the second is left as it was.
    HWND editor = editorOf(node);
    // The text has 8 bytes and each replacement adds 2: the first reaches exactly 10 and fits, the
    // second would need 12.
    WinSendMsg(editor, MLM_SETTEXTLIMIT, MPFROMLONG(10), nullptr);
    // Both ranges are given as offsets in the unchanged text, where the second "aa" is at 6 to 8.
    // The message returns the number of places changed, here 1.
    const MLE_REPLACE places[] = {{0, 2, "cccc", 4}, {6, 8, "cccc", 4}};
    EXPECT_EQ(LONGFROMMR(WinSendMsg(editor, MLM_REPLACE, MPFROMP(places), MPFROMLONG(2))), 1u);
    EXPECT_EQ(editorText(editor), "cccc bb aa");
}
