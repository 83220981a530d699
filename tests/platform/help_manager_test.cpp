// The Help Manager: creating an instance from a library beside the program or in its data
// folder, the HM_* messages, F1 on windows and menu items, and the help window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/help/help_hooks.h"
#include "platform/help/help_window.h"
#include "platform/pmhelp.h"
#include "platform/pmres.h"
#include "platform/pmtest.h"
#include "platform/pmwin.h"
#include "platform/window/menus.h"
#include "platform/window/window_impl.h"
#include "tests/test_support.h"

using pm::help::HelpWindow;

namespace {

// Id of the help table that both fixtures register and that initFor puts into the init record
// unless a test passes another number.
constexpr ULONG kTable = 4000;
// The frame ids double as resource ids: kMainFrame also names its subtable and its menu,
// kInnerFrame its subtable. kOtherFrame is left out of the help table on purpose, so that F1 there
// has to look further out.
constexpr USHORT kMainFrame = 4001, kInnerFrame = 4002, kOtherFrame = 4003;

// A small library of our own; the program's library is checked elsewhere.
const char* kLibrary =
    "PMHELP 1\n"
    ".usinghelp 4900\n"
    ".keyshelp 4901\n"
    ".panel 4267\n.title Main\nSee [[4268|the inner window]].\n"
    ".panel 4268\n.title Inner\nBack to [[4267]] or on to [[4101]].\n"
    ".panel 4101\n.title Item one\nThe first item.\n"
    ".panel 4300\n.title Answered by the window\nText.\n"
    ".panel 4900\n.title Using help\nText.\n"
    ".panel 4901\n.title Keys help\nText.\n"
    ".end 6\n";

// No help table names this panel, so when it turns up as the last panel shown it can have come
// only from answeringProc.
constexpr USHORT kAnswerPanel = 4300;

// Leaves everything, WM_HELP included, to the default procedure, so the panels shown for F1 in
// these windows come from the help table and not from the client.
MRESULT plainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A window procedure cannot see the fixture's members, so SetUp copies the instance here for
// answeringProc, and TearDown clears it with the instance it names.
HWND g_instance = NULLHANDLE;

// A control that gives help of its own for F1, as the container does with CN_HELP.
MRESULT answeringProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Displays its own panel and returns 1 without calling the default procedure. If the message
    // went on to WinDefWindowProc, the frame's extended panel could replace the answer and F1
    // would no longer end on 4300.
    if (msg == WM_HELP) {
        WinSendMsg(g_instance, HM_DISPLAY_HELP, MPFROMSHORT(kAnswerPanel), MPFROMSHORT(HM_RESOURCEID));
        return MRFROMLONG(1);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Builds a complete init record for one library name. The record points into a static string that
// the next call overwrites, so finish with one record before asking for the next; two records held
// side by side would not keep two names.
HELPINIT initFor(const std::string& library, ULONG table = kTable)
{
    static std::string name;
    name = library;
    HELPINIT hi{};
    // The size is checked on creation: a test that sets it to 12 gets HMERR_BAD_INIT.
    hi.cb = sizeof hi;
    hi.idHelpTable = table;
    hi.pszHelpWindowTitle = const_cast<char*>("PM Tessary Help");
    hi.fShowPanelId = CMIC_HIDE_PANEL_ID;
    hi.pszHelpLibraryName = name.data();
    return hi;
}

// Gives each test a live instance with a main frame and a second frame nested in the client of the
// first. The nesting matters, because several tests check which of the two frames F1 picks.
class HelpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The last number of an entry is the frame's extended panel, 4267 for the main frame and
        // 4268 for the inner one. The panels differ so that a test can tell from the panel which
        // frame was found.
        PmAddHelpTableResource(kTable, {{kMainFrame, kMainFrame, 4267}, {kInnerFrame, kInnerFrame, 4268}});
        // Menu item 4101 has a panel of its own. Item 4102 is missing here although the menu below
        // has it, which gives the test of menu items its fallback case.
        PmAddHelpSubTableResource(kMainFrame, {{4100, 4267}, {4101, 4101}});
        PmAddHelpSubTableResource(kInnerFrame, {});
        // Registered under the frame's own id, because WinCreateStdWindow with FCF_MENU looks for
        // the menu under the resource id it is given, kMainFrame.
        PmAddMenuResource(kMainFrame, {{4100, "~File", MIS_SUBMENU, 0,
                                        {{4101, "~One", MIS_TEXT, 0, {}}, {4102, "~Two", MIS_TEXT, 0, {}}}}});
        WinRegisterClass(1, "HelpTestClient", plainProc, 0, 4);
        WinRegisterClass(1, "HelpTestAnswering", answeringProc, 0, 4);
    }

    // The order counts: the library file must exist before the instance opens it, and both the
    // instance and the main frame must exist before they can be associated. A failed ASSERT here
    // keeps the test body from running, though TearDown still runs.
    void SetUp() override
    {
        // The last panel is kept outside the fixture, so a value from the test before would
        // otherwise be taken for this one's. After the reset it reads -1.
        pmtest::resetLastHelpPanel();
        testsupport::writeFile(dir.file("test.hlp"), std::vector<unsigned char>(kLibrary, kLibrary + std::strlen(kLibrary)));
        HELPINIT hi = initFor(dir.file("test.hlp"));
        instance = WinCreateHelpInstance(1, &hi);
        ASSERT_NE(instance, NULLHANDLE) << hi.ulReturnCode;
        g_instance = instance;

        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MENU;
        mainFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "HelpTestClient", "main", 0, 0, kMainFrame,
                                       &mainClient);
        ASSERT_NE(mainFrame, NULLHANDLE);
        WinSetWindowPos(mainFrame, HWND_TOP, 0, 0, 500, 400, SWP_SIZE | SWP_MOVE | SWP_SHOW);
        ULONG inner = FCF_TITLEBAR | FCF_SIZEBORDER;
        // Its parent is mainClient, not the desktop, so a search going outwards from innerClient
        // meets innerFrame first and mainFrame after it.
        innerFrame = WinCreateStdWindow(mainClient, 0, &inner, "HelpTestClient", "inner", 0, 0, kInnerFrame,
                                        &innerClient);
        ASSERT_NE(innerFrame, NULLHANDLE);
        WinSetWindowPos(innerFrame, HWND_TOP, 10, 10, 200, 150, SWP_SIZE | SWP_MOVE | SWP_SHOW);
        // Just the main frame is associated. The inner frame has no association of its own, yet F1
        // there must still give 4268.
        ASSERT_TRUE(WinAssociateHelpInstance(instance, mainFrame));
    }

    // The inner frame is a descendant of the main frame and is destroyed with it. The windows go
    // before the instance they are associated with.
    void TearDown() override
    {
        WinDestroyWindow(mainFrame);
        // In the test that destroys the instance itself this is a repeated call, which answers
        // FALSE and does no more.
        WinDestroyHelpInstance(instance);
        g_instance = NULLHANDLE;
        pmtest::processEvents();
    }

    // Asks afresh at each call instead of keeping a pointer, since the window is null before the
    // first request and null again after the instance is destroyed.
    HelpWindow* helpWindow() { return pmtest::helpWindowOf(instance); }

    // Sends the key itself rather than an HM_ message, so the whole way from the focused window or
    // open menu to the panel is exercised.
    static void pressF1() { pmtest::pressKey(AF_VIRTUALKEY, VK_F1); }

    // A member is destroyed after TearDown has run, so the library file is still there for as long
    // as the instance lives.
    testsupport::TempDir dir;
    HWND instance = NULLHANDLE;
    HWND mainFrame = NULLHANDLE, mainClient = NULLHANDLE;
    HWND innerFrame = NULLHANDLE, innerClient = NULLHANDLE;
};

TEST_F(HelpTest, DisplayHelpShowsThePanelInAWindowTitledFromTheInit)
{
    EXPECT_EQ(helpWindow(), nullptr);  // the window comes up on the first request
    // Zero is the answer for success; a failure answers an HMERR_ code such as HMERR_NO_PANEL.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(4268), MPFROMSHORT(HM_RESOURCEID))), 0u);
    EXPECT_EQ(pmtest::lastHelpPanel(), 4268);
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_TRUE(helpWindow()->isVisible());
    EXPECT_EQ(helpWindow()->windowTitle(), "PM Tessary Help");
    EXPECT_EQ(helpWindow()->pageTitle(), "Inner");
    // A link without a text of its own shows the title of its target: [[4267]] reads "Main" and
    // [[4101]] reads "Item one".
    EXPECT_TRUE(helpWindow()->browser()->toPlainText().contains("Back to Main or on to Item one."));

    // With HM_PANELNAME the first parameter is a string, and its digits are read as the panel
    // number.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMP("4101"), MPFROMSHORT(HM_PANELNAME))), 0u);
    EXPECT_EQ(pmtest::lastHelpPanel(), 4101);
}

TEST_F(HelpTest, TheMessagesOfTheHelpMenu)
{
    struct Case {
        ULONG msg;
        MPARAM mp1, mp2;
        int panel;
    };
    // The numbers 4900 and 4901 come from the .usinghelp and .keyshelp lines of kLibrary, and 0 is
    // what the index reports as its panel.
    const Case cases[] = {
        {HM_DISPLAY_HELP, nullptr, nullptr, 4900},  // both zero: help on using help
        {HM_KEYS_HELP, nullptr, nullptr, 4901},
        {HM_HELP_INDEX, nullptr, nullptr, 0},
        {HM_EXT_HELP, nullptr, nullptr, 4267},      // no active window: the associated frame
    };
    for (const Case& c : cases) {
        // Without the reset, a message that showed nothing could pass on the panel of the round
        // before.
        pmtest::resetLastHelpPanel();
        EXPECT_EQ(LONGFROMMR(WinSendMsg(instance, c.msg, c.mp1, c.mp2)), 0u) << c.msg;
        EXPECT_EQ(pmtest::lastHelpPanel(), c.panel) << c.msg;
    }
    // General help follows the window the program made active, until it is cleared again.
    WinSendMsg(instance, HM_SET_ACTIVE_WINDOW, MPFROMHWND(innerFrame), MPFROMHWND(innerFrame));
    WinSendMsg(instance, HM_EXT_HELP, nullptr, nullptr);
    EXPECT_EQ(pmtest::lastHelpPanel(), 4268);
    WinSendMsg(instance, HM_SET_ACTIVE_WINDOW, nullptr, nullptr);
    WinSendMsg(instance, HM_EXT_HELP, nullptr, nullptr);
    EXPECT_EQ(pmtest::lastHelpPanel(), 4267);
}

TEST_F(HelpTest, APanelTheLibraryLacksIsToldInTheWindowNotShown)
{
    // The window still comes up for a panel that is not there. It carries the message, while the
    // answer carries the error code and the last panel stays at the -1 of the reset.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(4999), MPFROMSHORT(HM_RESOURCEID))),
              HMERR_NO_PANEL);
    EXPECT_EQ(pmtest::lastHelpPanel(), -1);
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_TRUE(helpWindow()->browser()->toPlainText().contains("no panel 4999"));
    // The whole name has to be a number: "42x" is refused, not read as 42. The null name below
    // gets the same answer.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMP("42x"), MPFROMSHORT(HM_PANELNAME))),
              HMERR_NO_PANEL);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(instance, HM_DISPLAY_HELP, nullptr, MPFROMSHORT(HM_PANELNAME))), HMERR_NO_PANEL);
}

TEST_F(HelpTest, F1ShowsTheExtendedPanelOfTheFocusedWindowsFrame)
{
    struct Case {
        HWND focus;
        // The third case puts the focus on the frame itself instead of its client; the frame's own
        // entry has to be found then too.
        int panel;
    } cases[] = {{mainClient, 4267}, {innerClient, 4268}, {mainFrame, 4267}};
    for (const Case& c : cases) {
        pmtest::resetLastHelpPanel();
        // The help window took the focus: the person goes back to the program's window.
        WinSendMsg(instance, HM_DISMISS_WINDOW, nullptr, nullptr);
        WinSetFocus(HWND_DESKTOP, c.focus);
        pressF1();
        EXPECT_EQ(pmtest::lastHelpPanel(), c.panel);
    }
}

TEST_F(HelpTest, F1InAFrameTheTableLacksGivesTheHelpOfTheFrameAroundIt)
{
    HWND otherClient = NULLHANDLE;
    ULONG flags = FCF_TITLEBAR;
    // The search goes outwards from 4003, which has no entry, to 4002 around it and stops there.
    // Showing 4267 instead would mean that it had skipped the inner frame.
    HWND other = WinCreateStdWindow(innerClient, 0, &flags, "HelpTestClient", "other", 0, 0, kOtherFrame,
                                    &otherClient);
    ASSERT_NE(other, NULLHANDLE);
    WinSetWindowPos(other, HWND_TOP, 0, 0, 100, 80, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    WinSetFocus(HWND_DESKTOP, otherClient);
    pressF1();
    EXPECT_EQ(pmtest::lastHelpPanel(), 4268);
}

TEST_F(HelpTest, AWindowThatAnswersHelpItselfIsNotOverruled)
{
    // The control sits in the inner frame, whose extended panel is 4268. Seeing 4300 after F1
    // therefore shows that the control's answer stood.
    HWND control = WinCreateWindow(innerClient, "HelpTestAnswering", "", WS_VISIBLE, 0, 0, 50, 50, innerClient,
                                   HWND_TOP, 259, nullptr, nullptr);
    ASSERT_NE(control, NULLHANDLE);
    WinSetFocus(HWND_DESKTOP, control);
    pressF1();
    EXPECT_EQ(pmtest::lastHelpPanel(), kAnswerPanel);
}

TEST_F(HelpTest, F1OnAHighlightedMenuItemShowsTheItemsPanel)
{
    QMenuBar* bar = pm::menuBarOf(WinWindowFromID(mainFrame, FID_MENU));
    ASSERT_NE(bar, nullptr);
    QMenu* file = nullptr;
    // Keeps the last action that opens a submenu; the menu registered above has one, File.
    for (QAction* a : bar->actions())
        if (a->menu())
            file = a->menu();
    ASSERT_NE(file, nullptr);

    struct Case {
        int item;  // index of the action in the File menu
        int panel;
    } cases[] = {{0, 4101},   // in the subtable
                 {1, 4267}};  // not in it: the frame's extended panel
    for (const Case& c : cases) {
        pmtest::resetLastHelpPanel();
        // Repeated in each round, because the help window opened by the round before has not been
        // dismissed and the items belong to the main frame.
        WinSendMsg(instance, HM_SET_ACTIVE_WINDOW, MPFROMHWND(mainFrame), MPFROMHWND(mainFrame));
        // popup returns at once, where exec would wait in a loop of its own and the test could not
        // go on to press the key.
        file->popup(QPoint(50, 50));
        pmtest::processEvents();
        ASSERT_EQ(QApplication::activePopupWidget(), file);
        // Highlights the item without choosing it, as moving to it with the arrow keys would.
        file->setActiveAction(file->actions().at(c.item));
        pressF1();
        EXPECT_EQ(pmtest::lastHelpPanel(), c.panel);
        EXPECT_FALSE(file->isVisible());  // the menu made way for the help
    }
}

TEST_F(HelpTest, KeysInTheHelpWindow)
{
    WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(4268), MPFROMSHORT(HM_RESOURCEID));
    ASSERT_NE(helpWindow(), nullptr);
    helpWindow()->browser()->setFocus();
    pmtest::processEvents();
    // The keys below are meant for the browser. Without the focus there they would go to another
    // window and the failures would say nothing about the help window.
    if (QApplication::focusWidget() != helpWindow()->browser())
        GTEST_SKIP() << "this platform gives the help window no focus";
    pressF1();
    EXPECT_EQ(pmtest::lastHelpPanel(), 4900);
    // The help window's own keys reach it past the program's key dispatch.
    pmtest::pressKey(AF_VIRTUALKEY | AF_ALT, VK_LEFT);
    // The history is 4268 and then 4900, the page F1 opened, so Alt+Left returns to 4268 and
    // Alt+Right goes on to 4900.
    EXPECT_EQ(helpWindow()->currentPage(), 4268);
    pmtest::pressKey(AF_VIRTUALKEY | AF_ALT, VK_RIGHT);
    EXPECT_EQ(helpWindow()->currentPage(), 4900);
    pmtest::pressKey(AF_VIRTUALKEY, VK_ESC);
    // Esc hides the window but leaves it in existence, so helpWindow() can still be asked about
    // it.
    EXPECT_FALSE(helpWindow()->isVisible());
}

TEST_F(HelpTest, TheHelpWindowFollowsLinksAndGoesBackAndForward)
{
    WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(4267), MPFROMSHORT(HM_RESOURCEID));
    HelpWindow* w = helpWindow();
    ASSERT_NE(w, nullptr);
    w->followLink("panel:4268");
    EXPECT_EQ(w->currentPage(), 4268);
    w->followLink("panel:4101");
    EXPECT_EQ(w->currentPage(), 4101);
    w->followLink("https://example.org/");  // not ours: nothing happens
    EXPECT_EQ(w->currentPage(), 4101);
    EXPECT_TRUE(w->back());
    EXPECT_EQ(w->currentPage(), 4268);
    EXPECT_TRUE(w->back());
    EXPECT_EQ(w->currentPage(), 4267);
    // At the first page back answers false, and the page stays 4267, which the step forward to
    // 4268 then confirms.
    EXPECT_FALSE(w->back());
    EXPECT_TRUE(w->forward());
    EXPECT_EQ(w->currentPage(), 4268);
    // A new page drops what lay ahead.
    w->showIndex();
    // The history was 4267, 4268, 4101 with 4268 current. Showing the index there drops 4101 and
    // puts the index in its place, so nothing lies ahead.
    EXPECT_FALSE(w->forward());
    EXPECT_EQ(w->currentPage(), HelpWindow::kIndexPage);

    // The index lists every title, and the filter narrows it.
    QListWidget* list = w->indexList();
    // One entry for each .panel of kLibrary: 4267, 4268, 4101, 4300, 4900 and 4901.
    EXPECT_EQ(list->count(), 6);
    w->indexFilter()->setText("help");
    int shown = 0;
    // The filter hides entries and does not remove them, so count() stays at six and the visible
    // ones have to be counted.
    for (int i = 0; i < list->count(); ++i)
        shown += list->item(i)->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 2);  // "Keys help", "Using help"
    emit w->indexFilter()->returnPressed();
    // Return opens "Keys help", which comes before "Using help" by title although its panel number
    // is the higher one.
    EXPECT_EQ(w->currentPage(), 4901);
}

TEST_F(HelpTest, AfterDestroyTheInstanceIsGoneAndF1DoesNothing)
{
    WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(4267), MPFROMSHORT(HM_RESOURCEID));
    ASSERT_TRUE(WinDestroyHelpInstance(instance));
    EXPECT_FALSE(WinDestroyHelpInstance(instance));
    EXPECT_EQ(pmtest::helpWindowOf(instance), nullptr);
    pmtest::resetLastHelpPanel();
    // A null result is also what success looks like, so this line alone does not show that the
    // message was ignored. The check for -1 at the end covers this message and F1 together.
    EXPECT_EQ(WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(4267), MPFROMSHORT(HM_RESOURCEID)), nullptr);
    WinSetFocus(HWND_DESKTOP, mainClient);
    pressF1();
    EXPECT_EQ(pmtest::lastHelpPanel(), -1);
}

// ---- Creating an instance ----

class HelpCreateTest : public ::testing::Test {
protected:
    // Registers the table again because this suite can run alone under a test filter, without the
    // setup of HelpTest.
    static void SetUpTestSuite() { PmAddHelpTableResource(kTable, {{kMainFrame, kMainFrame, 4267}}); }
    // The folder is a setting of the whole process, so one set by a test would still direct the
    // searches of the tests after it.
    void TearDown() override { pmtest::setHelpLibraryFolder(""); }
    testsupport::TempDir dir;
};

TEST_F(HelpCreateTest, FailsWhenNoLibraryOfThatNameCanBeOpened)
{
    HELPINIT hi = initFor("no-such-library.hlp");
    EXPECT_EQ(WinCreateHelpInstance(1, &hi), NULLHANDLE);
    EXPECT_EQ(hi.ulReturnCode, HMERR_OPEN_LIB);
    // The exact error code for a folder is left open; what counts is that there is no instance and
    // that some error is reported.
    HELPINIT folder = initFor(dir.path());  // a folder is no library
    EXPECT_EQ(WinCreateHelpInstance(1, &folder), NULLHANDLE);
    EXPECT_NE(folder.ulReturnCode, HMERR_NO_ERROR);
}

TEST_F(HelpCreateTest, ADamagedLibraryGivesNoInstance)
{
    std::string text = kLibrary;
    // Half of the text lacks the closing .end line with its panel count. The bad number lands in
    // ".panel 4268", because the search text includes the following ".title" and so passes over
    // the link to 4268. The binary case gives its length, 10, since a plain literal would end at
    // its first zero byte.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {{"truncated", text.substr(0, text.size() / 2)},
                 {"bad number", std::string(text).replace(text.find("4268\n.title"), 4, "42z8")},
                 {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10)},
                 {"empty", ""}};
    for (const Case& c : cases) {
        testsupport::writeFile(dir.file("bad.hlp"), std::vector<unsigned char>(c.bytes.begin(), c.bytes.end()));
        HELPINIT hi = initFor(dir.file("bad.hlp"));
        EXPECT_EQ(WinCreateHelpInstance(1, &hi), NULLHANDLE) << c.what;
        EXPECT_EQ(hi.ulReturnCode, HMERR_DAMAGED_LIB) << c.what;
    }
}

TEST_F(HelpCreateTest, RefusesAWrongRecordAndAMissingTable)
{
    // Names a library that can be opened, so the refusals below come from the record and the table
    // and not from a missing file.
    HELPINIT hi = initFor("qvk.hlp");
    hi.cb = 12;
    EXPECT_EQ(WinCreateHelpInstance(1, &hi), NULLHANDLE);
    EXPECT_EQ(hi.ulReturnCode, HMERR_BAD_INIT);
    // No table is registered under 4999.
    HELPINIT noTable = initFor("qvk.hlp", 4999);
    EXPECT_EQ(WinCreateHelpInstance(1, &noTable), NULLHANDLE);
    EXPECT_EQ(noTable.ulReturnCode, HMERR_NO_HELP_TABLE);
    // Without a record there is nowhere to put a return code, so the null handle is the whole
    // answer.
    EXPECT_EQ(WinCreateHelpInstance(1, nullptr), NULLHANDLE);
}

TEST_F(HelpCreateTest, TheProgramsLibraryIsFoundBesideTheProgram)
{
    // The build puts the library beside every program it makes, this test included.
    HELPINIT hi = initFor("qvk.hlp");
    HWND h = WinCreateHelpInstance(1, &hi);
    ASSERT_NE(h, NULLHANDLE) << hi.ulReturnCode;
    // Compares folders alone, so the test holds wherever the build puts its programs.
    EXPECT_EQ(std::filesystem::path(pmtest::helpLibraryPathOf(h)).parent_path(),
              std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()));
    WinDestroyHelpInstance(h);
    // The second name the program tries is not shipped.
    HELPINIT second = initFor("PMTessry.hlp");
    EXPECT_EQ(WinCreateHelpInstance(1, &second), NULLHANDLE);
}

TEST_F(HelpCreateTest, ALibraryIsFoundInTheInstalledDataFolderAndInAnyCase)
{
    std::filesystem::create_directories(dir.file("bin"));
    std::filesystem::create_directories(dir.file("share/pmtessary"));
    // The file name is in small letters while the record below asks for "PMTessry.hlp", so one
    // creation checks both the folder and the letter case.
    testsupport::writeFile(dir.file("share/pmtessary/pmtessry.hlp"),
                           std::vector<unsigned char>(kLibrary, kLibrary + std::strlen(kLibrary)));
    // Makes bin stand for the program's folder. It holds no library, so the search has to go on to
    // share/pmtessary beside it.
    pmtest::setHelpLibraryFolder(dir.file("bin").c_str());
    HELPINIT hi = initFor("PMTessry.hlp");
    HWND h = WinCreateHelpInstance(1, &hi);
    ASSERT_NE(h, NULLHANDLE) << hi.ulReturnCode;
    EXPECT_EQ(std::filesystem::path(pmtest::helpLibraryPathOf(h)),
              std::filesystem::path(dir.file("share/pmtessary/pmtessry.hlp")));
    WinDestroyHelpInstance(h);
}

// A picture of the help window with the program's own library, for a person to look at.
TEST(HelpScreenshot, TheHelpWindowWithTheProgramsLibrary)
{
    HELPINIT hi{};
    hi.cb = sizeof hi;
    hi.idHelpTable = 7;
    hi.pszHelpWindowTitle = const_cast<char*>("PM Tessary Help");
    hi.pszHelpLibraryName = const_cast<char*>("qvk.hlp");
    HWND h = WinCreateHelpInstance(1, &hi);
    ASSERT_NE(h, NULLHANDLE) << hi.ulReturnCode;
    WinSendMsg(h, HM_DISPLAY_HELP, MPFROMSHORT(268), MPFROMSHORT(HM_RESOURCEID));
    HelpWindow* w = pmtest::helpWindowOf(h);
    ASSERT_NE(w, nullptr);
    // Following a link and coming back leaves the first page showing with a page ahead of it, so
    // the picture has a history to go forward in.
    w->followLink("panel:417");
    w->back();
    // Lets pending layout and paint events run before the window is grabbed.
    pmtest::processEvents();
    QImage shot = w->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // Written beside the test program under a fixed name, so each run replaces the picture of the
    // last.
    std::string path = QDir(QCoreApplication::applicationDirPath()).filePath("help_window.png").toStdString();
    EXPECT_TRUE(shot.save(QString::fromStdString(path)));
    WinDestroyHelpInstance(h);
}

}  // namespace
