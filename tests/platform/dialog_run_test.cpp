// Dialogs: loading from a template, WM_INITDLG and the focus, the dialog's keys, modal runs
// and their results.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

#include "platform/pmdlg.h"
#include "platform/pmtest.h"
#include "platform/pmwin.h"
#include "platform/window/window_impl.h"

namespace {

// Loads dialogs from registered templates and checks how they start, move the focus, answer keys
// and close, both modeless and in modal runs. One dialog procedure serves all the tests: it writes
// what arrives into a shared record, and switches set before loading decide how it answers. Modal
// runs are driven either by a responder, a callback that gets the running dialog and acts on it,
// or by a command posted before the loop starts. The fixture keeps the handle of a dialog loaded
// by a test and destroys it afterwards.
constexpr ULONG kDlg = 9100;        // entry field, check box, default OK, Cancel
constexpr ULONG kNoButtons = 9101;  // one entry field, no buttons
constexpr ULONG kEntry = 10, kCheck = 11, kOk = 12, kCancel = 13, kLabel = 14, kSecondEntry = 15;

struct Command {
    USHORT id;
    USHORT source;
    bool shown;  // the dialog was on the screen when the command came
};

// What the dialog procedure saw. Assigning a fresh one starts the counts again.
struct Recorded {
    std::vector<Command> commands;
    // The handle WM_INITDLG brought in its first parameter, the control about to get the focus.
    std::vector<HWND> initFocusSuggested;
    PVOID createParam = nullptr;
    int initDlgCount = 0;
    int closeCount = 0;
};

Recorded g_rec;
bool g_initSetsFocus = false;   // WM_INITDLG puts the focus on the second entry field
bool g_okDismisses = true;      // OK dismisses with 77, Cancel with 0
bool g_forwardCommands = false;  // hand commands to WinDefDlgProc

MRESULT TestDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        ++g_rec.initDlgCount;
        g_rec.initFocusSuggested.push_back(HWNDFROMMP(mp1));
        g_rec.createParam = mp2;
        if (g_initSetsFocus) {
            // The focus has to be moved before TRUE is answered, because TRUE tells the loader to
            // leave it where it is.
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, kSecondEntry));
            return MRFROMLONG(TRUE);
        }
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        // Recorded before any dismissal below, which hides the dialog and would make the shown
        // flag false.
        g_rec.commands.push_back({SHORT1FROMMP(mp1), SHORT1FROMMP(mp2),
                                  pm::widgetOf(hwnd) && pm::widgetOf(hwnd)->window()->isVisible()});
        // Comes first, so with this switch on the dialog ends through the default procedure and
        // not with 77 or 0.
        if (g_forwardCommands)
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
        // Ids other than the two buttons' are recorded and nothing more. Escape sends DID_CANCEL,
        // which is not kCancel, so the dialog stays up. The Cancel button dismisses even when
        // g_okDismisses is off.
        if (g_okDismisses && SHORT1FROMMP(mp1) == kOk)
            WinDismissDlg(hwnd, 77);
        else if (SHORT1FROMMP(mp1) == kCancel)
            WinDismissDlg(hwnd, 0);
        return nullptr;
    // Counted and then passed on, because the default procedure turns it into the cancel command.
    case WM_CLOSE:
        ++g_rec.closeCount;
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class DialogRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The order of the items is the tab order, which the Tab test relies on. The label has no
        // WS_TABSTOP and is left out of it.
        PmAddDialogResource({kDlg, "Test dialog", WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 10, 10, 200, 80,
                             {
                                 {WC_STATIC, "Label:", kLabel, SS_TEXT, 4, 64, 30, 8},
                                 {WC_ENTRYFIELD, "first", kEntry, ES_MARGIN | WS_TABSTOP, 40, 64, 150, 8},
                                 {WC_ENTRYFIELD, "", kSecondEntry, ES_MARGIN | WS_TABSTOP, 40, 48, 150, 8},
                                 {WC_BUTTON, "Check", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 4, 28, 80, 10},
                                 {WC_BUTTON, "OK", kOk, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, 4, 4, 40, 14},
                                 {WC_BUTTON, "Cancel", kCancel, BS_PUSHBUTTON | WS_TABSTOP, 50, 4, 40, 14},
                             }});
        PmAddDialogResource({kNoButtons, "Bare", WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR, 0, 0, 100, 30,
                             {{WC_ENTRYFIELD, "", kEntry, ES_MARGIN | WS_TABSTOP, 4, 10, 90, 8}}});
    }
    void SetUp() override
    {
        // The record and the switches are globals and would otherwise carry over from the test
        // before.
        g_rec = Recorded{};
        g_initSetsFocus = false;
        g_okDismisses = true;
        g_forwardCommands = false;
        pmtest::clearResponder();
    }
    void TearDown() override
    {
        // A responder may hold references to a test's local variables, so it must not outlive the
        // test.
        pmtest::clearResponder();
        // A test that destroys its dialog itself sets the handle to null, so that it is not
        // destroyed twice.
        if (dlg_)
            WinDestroyWindow(dlg_);
        pmtest::processEvents();
    }
    // Keeps one handle only: a test that loads a second dialog must destroy the first one before.
    HWND load(ULONG id = kDlg, PVOID param = nullptr)
    {
        dlg_ = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, NULLHANDLE, id, param);
        pmtest::processEvents();
        return dlg_;
    }
    HWND item(ULONG id) const { return WinWindowFromID(dlg_, id); }
    bool hasCommand(USHORT id) const
    {
        for (const Command& c : g_rec.commands)
            if (c.id == id)
                return true;
        return false;
    }
    HWND dlg_ = NULLHANDLE;
};

TEST_F(DialogRunTest, LoadingBuildsTheControlsAndSendsInitDialogWithTheParameter)
{
    int param = 5;
    ASSERT_TRUE(load(kDlg, &param));
    EXPECT_EQ(g_rec.initDlgCount, 1);
    // The caller's pointer arrives unchanged as the second parameter of WM_INITDLG.
    EXPECT_EQ(g_rec.createParam, &param);
    EXPECT_EQ(WinQueryWindowUShort(dlg_, QWS_ID), kDlg);
    for (ULONG id : {kLabel, kEntry, kSecondEntry, kCheck, kOk, kCancel})
        EXPECT_TRUE(item(id)) << id;
    EXPECT_TRUE(WinIsWindowVisible(dlg_));
    char title[32];
    WinQueryWindowText(dlg_, sizeof title, title);
    EXPECT_STREQ(title, "Test dialog");
    // Template units become pels from the dialog font: a wider control stays wider.
    SWP entry, check;
    WinQueryWindowPos(item(kEntry), &entry);
    WinQueryWindowPos(item(kCheck), &check);
    // 150 units against 80. In the next check y grows upwards, so the entry field at 64 lies above
    // the check box at 28.
    EXPECT_GT(entry.cx, check.cx);
    EXPECT_GT(entry.y, check.y);
}

TEST_F(DialogRunTest, AnUnknownTemplateLoadsNothing)
{
    EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, NULLHANDLE, 4242, nullptr), NULLHANDLE);
    // The modal call has no handle to answer with, so the failure is reported as DID_ERROR. The
    // procedure is not called in either case.
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, NULLHANDLE, 4242, nullptr), DID_ERROR);
    EXPECT_EQ(g_rec.initDlgCount, 0);
}

TEST_F(DialogRunTest, InitDialogFocusRule)
{
    // FALSE: the first tab stop gets the focus; it was named in the first parameter.
    ASSERT_TRUE(load());
    ASSERT_EQ(g_rec.initFocusSuggested.size(), 1u);
    EXPECT_EQ(g_rec.initFocusSuggested[0], item(kEntry));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), item(kEntry));
    WinDestroyWindow(dlg_);
    dlg_ = NULLHANDLE;

    // TRUE: the focus stays where the procedure put it.
    g_initSetsFocus = true;
    ASSERT_TRUE(load());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), item(kSecondEntry));
}

TEST_F(DialogRunTest, EnterPressesTheDefaultButtonOrTheFocusedOne)
{
    // OK must not close the dialog here, as it has to last through several presses.
    g_okDismisses = false;
    ASSERT_TRUE(load());
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
    pmtest::processEvents();
    ASSERT_EQ(g_rec.commands.size(), 1u);
    EXPECT_EQ(g_rec.commands[0].id, kOk);
    EXPECT_EQ(g_rec.commands[0].source, CMDSRC_PUSHBUTTON);

    // From the check box too, and the keypad's Enter as well.
    WinSetFocus(HWND_DESKTOP, item(kCheck));
    pmtest::pressKey(AF_VIRTUALKEY, VK_ENTER);
    pmtest::processEvents();
    ASSERT_EQ(g_rec.commands.size(), 2u);
    EXPECT_EQ(g_rec.commands[1].id, kOk);
    // The box is still unchecked: Enter went to the default button, not to the control with the
    // focus.
    EXPECT_EQ(WinSendMsg(item(kCheck), BM_QUERYCHECK, nullptr, nullptr), MRFROMLONG(0));

    // A focused push button is the one Enter presses.
    WinSetFocus(HWND_DESKTOP, item(kCancel));
    // Has to be the last step, since the Cancel command dismisses the dialog.
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
    pmtest::processEvents();
    ASSERT_EQ(g_rec.commands.size(), 3u);
    EXPECT_EQ(g_rec.commands[2].id, kCancel);
}

TEST_F(DialogRunTest, EscapeAndCloseArriveAsCancelCommandsAndCloseNothing)
{
    ASSERT_TRUE(load());
    pmtest::pressKey(AF_VIRTUALKEY, VK_ESC);
    pmtest::processEvents();
    ASSERT_EQ(g_rec.commands.size(), 1u);
    EXPECT_EQ(g_rec.commands[0].id, DID_CANCEL);
    // Escape is not a press of the template's Cancel button; it brings an id of its own.
    EXPECT_NE(g_rec.commands[0].id, kCancel);
    EXPECT_TRUE(WinIsWindowVisible(dlg_));

    // The system menu's Close, and the title bar's close button.
    WinSendMsg(dlg_, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    pmtest::processEvents();
    ASSERT_EQ(g_rec.commands.size(), 2u);
    EXPECT_EQ(g_rec.commands[1].id, DID_CANCEL);
    QWidget* top = pm::widgetOf(dlg_) ? pm::widgetOf(dlg_)->window() : nullptr;
    ASSERT_TRUE(top);
    // Closing the Qt window must end as a command as well, with the window left standing, since
    // the procedure does not act on DID_CANCEL.
    top->close();
    pmtest::processEvents();
    ASSERT_EQ(g_rec.commands.size(), 3u);
    EXPECT_EQ(g_rec.commands[2].id, DID_CANCEL);
    EXPECT_TRUE(WinIsWindow(1, dlg_));
    EXPECT_TRUE(WinIsWindowVisible(dlg_));
}

TEST_F(DialogRunTest, TheDefaultProcedureDismissesWithTheCommand)
{
    g_forwardCommands = true;
    ASSERT_TRUE(load());
    pmtest::pressKey(AF_VIRTUALKEY, VK_ESC);
    pmtest::processEvents();
    // The procedure saw the command first and then handed it on; the hiding is the default
    // procedure's work.
    EXPECT_TRUE(hasCommand(DID_CANCEL));
    EXPECT_FALSE(WinIsWindowVisible(dlg_));
    EXPECT_TRUE(WinIsWindow(1, dlg_));  // dismissed is hidden, not destroyed
}

TEST_F(DialogRunTest, TabMovesBetweenTabStopsAndWraps)
{
    ASSERT_TRUE(load());
    // Loading leaves the focus on the first entry field, so the first Tab reaches the second one,
    // and the last Tab wraps from Cancel to the start.
    const ULONG order[] = {kSecondEntry, kCheck, kOk, kCancel, kEntry};
    for (ULONG id : order) {
        pmtest::pressKey(AF_VIRTUALKEY, VK_TAB);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), item(id)) << id;
    }
    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_BACKTAB);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), item(kCancel));
    // A disabled control is passed over.
    WinEnableWindow(item(kEntry), FALSE);
    // From Cancel, Tab would wrap to the first entry field; that is disabled, so the focus goes on
    // to the second.
    pmtest::pressKey(AF_VIRTUALKEY, VK_TAB);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), item(kSecondEntry));
    EXPECT_TRUE(g_rec.commands.empty());
}

TEST_F(DialogRunTest, ADialogWithoutButtonsIgnoresEnter)
{
    ASSERT_TRUE(load(kNoButtons));
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
    pmtest::processEvents();
    EXPECT_TRUE(g_rec.commands.empty());
    EXPECT_TRUE(WinIsWindowVisible(dlg_));
}

TEST_F(DialogRunTest, DlgBoxAnswersTheDismissResult)
{
    struct Case {
        const char* name;
        USHORT key;     // pressed by the responder, 0 for a click on the button
        ULONG button;   // clicked when key is 0
        ULONG expected;
    };
    const Case cases[] = {
        {"Enter presses OK", VK_NEWLINE, 0, 77},
        {"click on Cancel", 0, kCancel, 0},
        {"click on OK", 0, kOk, 77},
    };
    for (const Case& c : cases) {
        // Emptied for every case, so that the responder can expect exactly one WM_INITDLG.
        g_rec = Recorded{};
        HWND seen = NULLHANDLE;
        // Runs while WinDlgBox is still at work, so the local variables it refers to are alive.
        pmtest::setResponder([&](pmtest::ModalEvent& e) -> ULONG {
            EXPECT_EQ(e.kind, pmtest::ModalEvent::Kind::Dialog);
            EXPECT_EQ(e.title, "Test dialog");
            seen = e.hwnd;
            // The dialog is up, initialised and has the focus.
            EXPECT_EQ(g_rec.initDlgCount, 1);
            EXPECT_TRUE(WinIsWindowVisible(e.hwnd));
            if (c.key)
                pmtest::pressKey(AF_VIRTUALKEY, c.key);
            else
                WinSendMsg(WinWindowFromID(e.hwnd, c.button), BM_CLICK, MPFROMSHORT(TRUE), nullptr);
            // Not the dialog's result: the procedure dismisses with 77 for OK, and that is what
            // WinDlgBox answers.
            return 0;
        });
        ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, NULLHANDLE, kDlg, nullptr);
        EXPECT_EQ(result, c.expected) << c.name;
        // WinDlgBox does not give out the handle, so the one the responder noted is used.
        EXPECT_FALSE(WinIsWindow(1, seen)) << c.name << ": WinDlgBox destroys its dialog";
    }
}

TEST_F(DialogRunTest, ModalLoopServesPostedMessagesUntilDismissed)
{
    // Without a responder: a posted click arrives inside the nested loop.
    HWND loaded = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, NULLHANDLE, kDlg, nullptr);
    ASSERT_TRUE(loaded);
    // Handed to the fixture because WinProcessDlg hides the dialog but does not destroy it.
    dlg_ = loaded;
    // Posted, not sent: a sent command would be handled at once, before the modal loop had begun.
    WinPostMsg(loaded, WM_COMMAND, MPFROMSHORT(kOk), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    EXPECT_EQ(WinProcessDlg(loaded), 77u);
    ASSERT_EQ(g_rec.commands.size(), 1u);
    // The dialog was already on the screen when the loop delivered the posted command.
    EXPECT_TRUE(g_rec.commands[0].shown);
    EXPECT_FALSE(WinIsWindowVisible(loaded));
}

TEST_F(DialogRunTest, AResponderThatDoesNotDismissGetsAnError)
{
    g_okDismisses = false;
    // Returns with the dialog still up; the call must then answer DID_ERROR instead of waiting on.
    pmtest::setResponder([](pmtest::ModalEvent&) -> ULONG { return 0; });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, NULLHANDLE, kDlg, nullptr), DID_ERROR);
}

TEST_F(DialogRunTest, ADialogDestroyedDuringItsModalLoopEndsTheLoop)
{
    pmtest::setResponder([](pmtest::ModalEvent& e) -> ULONG {
        // The window is gone without a dismissal, so there is no result to answer and the caller
        // gets DID_ERROR.
        WinDestroyWindow(e.hwnd);
        return 0;
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, NULLHANDLE, kDlg, nullptr), DID_ERROR);
}

TEST_F(DialogRunTest, ADialogInsideAClientLivesThere)
{
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND client = NULLHANDLE;
    WinRegisterClass(1, "DialogHost", WinDefWindowProc, 0, 4);
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "DialogHost", "Host", 0, NULLHANDLE, 0, &client);
    ASSERT_TRUE(client);
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 600, 400, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    dlg_ = WinLoadDlg(client, client, TestDlgProc, NULLHANDLE, kDlg, nullptr);
    ASSERT_TRUE(dlg_);
    EXPECT_EQ(WinQueryWindow(dlg_, QW_PARENT), client);
    SWP swp;
    // The position is relative to the parent, so it can be held against the client's rectangle,
    // which starts at 0.
    WinQueryWindowPos(dlg_, &swp);
    RECTL rc;
    WinQueryWindowRect(client, &rc);
    EXPECT_GE(swp.x, 0);
    EXPECT_GE(swp.y, 0);
    EXPECT_LE(swp.x + swp.cx, rc.xRight);
    EXPECT_LE(swp.y + swp.cy, rc.yTop);
    // The controls stand inside the dialog's frame, below its title bar.
    SWP ok;
    WinQueryWindowPos(WinWindowFromID(dlg_, kOk), &ok);
    EXPECT_GT(ok.x, 0);
    // The top edge of the OK button must stay below the dialog's own top edge.
    EXPECT_LT(ok.y + ok.cy, swp.cy);
    // Takes the client and the dialog inside it along, so the fixture's handle is cleared.
    WinDestroyWindow(frame);
    dlg_ = NULLHANDLE;
}

TEST_F(DialogRunTest, MouseAlignedDialogsOpenAtThePointer)
{
    // With FS_MOUSEALIGN the position counts from the pointer. At -10, -10 and 60 by 30 units, the
    // pointer falls 10 units in from the left and bottom edges, inside the dialog.
    PmAddDialogResource({9102, "At pointer", WS_VISIBLE | FS_DLGBORDER | FS_MOUSEALIGN, FCF_TITLEBAR, -10, -10, 60, 30, {}});
    // The pointer must be in place before loading, which is when the position is worked out.
    pmtest::setPointerPos(300, 300);
    ASSERT_TRUE(load(9102));
    SWP swp;
    WinQueryWindowPos(dlg_, &swp);
    // Left and bottom edges lie below 300, right and top edges above it, so the pointer is within
    // the dialog whatever the font makes of the units.
    EXPECT_LT(swp.x, 300);
    EXPECT_LT(swp.y, 300);
    EXPECT_GT(swp.x + swp.cx, 300);
    EXPECT_GT(swp.y + swp.cy, 300);
}

}  // namespace
