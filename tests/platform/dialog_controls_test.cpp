// Dialog controls driven as a person and as a program would: check box, entry field, spin
// button, static text.
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/pmdlg.h"
#include "platform/pmtest.h"
#include "platform/pmwin.h"
#include "platform/window/window_impl.h"

namespace {

// Loads a fresh dialog for each test and drives its entry field, check box, spin buttons and
// static text with messages, window text calls and simulated keys and clicks. The dialog procedure
// appends every WM_CONTROL to one shared list, and the tests count entries in it by control id and
// notification code. That list and the alarm counter are cleared after loading, so a test counts
// from zero. Some checks also look at the Qt widget behind a window handle, to compare what is
// shown with the bytes the window text calls answer.
constexpr ULONG kDlg = 9200;
constexpr ULONG kEntry = 20, kCheck = 21, kSpin = 22, kText = 23, kSpin2 = 24;

// One WM_CONTROL taken apart: the first parameter holds the control id in its low half and the
// notification code in its high half, the second the sender's window handle.
struct Notice {
    USHORT id;
    USHORT code;
    HWND from;
};
// Global because the dialog procedure is a plain function with no way to reach the fixture. Counts
// add up through a whole test, so later checks include the earlier notices.
std::vector<Notice> g_notices;

MRESULT ControlsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CONTROL:
        g_notices.push_back({SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), HWNDFROMMP(mp2)});
        return nullptr;
    // Swallowed, because the default procedure dismisses a dialog on a command, and the tests need
    // theirs to stay up.
    case WM_COMMAND:
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class DialogControlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both spin buttons get the same style, so the second can show that notices carry the
        // right id.
        const ULONG spin = SPBS_NUMERICONLY | SPBS_MASTER | SPBS_JUSTCENTER | WS_TABSTOP;
        // Registered once for the suite; SetUp builds a new dialog from it every time. Positions
        // count from the bottom, so the entry field at 74 stands above the check box at 56.
        PmAddDialogResource({kDlg, "Controls", WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR, 10, 10, 200, 90,
                             {
                                 {WC_ENTRYFIELD, "", kEntry, ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, 6, 74, 180, 8},
                                 {WC_BUTTON, "~Case", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 6, 56, 80, 10},
                                 {WC_SPINBUTTON, "", kSpin, spin, 6, 36, 40, 12},
                                 {WC_SPINBUTTON, "", kSpin2, spin, 60, 36, 40, 12},
                                 {WC_STATIC, "----", kText, SS_TEXT | DT_RIGHT, 6, 10, 100, 8},
                             }});
    }
    void SetUp() override
    {
        pmtest::clearResponder();
        dlg_ = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, ControlsDlgProc, NULLHANDLE, kDlg, nullptr);
        ASSERT_TRUE(dlg_);
        // Whatever loading queued must be delivered before the list and the alarms are cleared, or
        // it would be counted in the test.
        pmtest::processEvents();
        g_notices.clear();
        pmtest::resetAlarms();
    }
    void TearDown() override
    {
        WinDestroyWindow(dlg_);
        pmtest::processEvents();
    }
    HWND item(ULONG id) const { return WinWindowFromID(dlg_, id); }
    // Reads the text as bytes. The buffer has one byte more than the length for the closing zero,
    // and is then cut to the count answered: for "ab", 3 bytes are offered and 2 kept.
    std::string text(ULONG id) const
    {
        LONG n = WinQueryWindowTextLength(item(id));
        std::string s(static_cast<size_t>(n) + 1, '\0');
        LONG got = WinQueryWindowText(item(id), n + 1, s.data());
        s.resize(static_cast<size_t>(got));
        return s;
    }
    int count(USHORT id, USHORT code) const
    {
        int n = 0;
        for (const Notice& x : g_notices)
            if (x.id == id && x.code == code)
                ++n;
        return n;
    }
    // The 0 in the low half of the second parameter is the buffer size and asks for the value as a
    // number rather than as text. The message's own answer tells whether the field's text was
    // valid.
    LONG spinValue(ULONG id, USHORT how, BOOL* valid)
    {
        // Lies outside all limits set in these tests, so a query that writes nothing fails the
        // comparison.
        LONG v = -999;
        *valid = LONGFROMMR(WinSendMsg(item(id), SPBM_QUERYVALUE, &v, MPFROM2SHORT(0, how)));
        return v;
    }
    // Null when the widget behind the control is not a line edit.
    QLineEdit* shownEdit(ULONG id) const { return qobject_cast<QLineEdit*>(pm::widgetOf(item(id))); }
    HWND dlg_ = NULLHANDLE;
};

TEST_F(DialogControlsTest, CheckBoxTogglesOnClickAndSpaceAndTellsItsOwner)
{
    HWND check = item(kCheck);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(check, BM_QUERYCHECK, nullptr, nullptr)), 0u);
    SWP swp;
    WinQueryWindowPos(check, &swp);
    // Window coordinates: 6 pels from the left edge, half way up, which is on the box itself or
    // close to it.
    pmtest::click(check, 6, swp.cy / 2);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(check, BM_QUERYCHECK, nullptr, nullptr)), 1u);
    ASSERT_EQ(count(kCheck, BN_CLICKED), 1);
    EXPECT_EQ(g_notices.back().from, check);

    WinSetFocus(HWND_DESKTOP, check);
    pmtest::pressKey(AF_VIRTUALKEY, VK_SPACE);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(check, BM_QUERYCHECK, nullptr, nullptr)), 0u);
    EXPECT_EQ(count(kCheck, BN_CLICKED), 2);

    // Set by the program: the old state is the answer, and nothing is notified.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(check, BM_SETCHECK, MPFROMSHORT(1), nullptr)), 0u);
    // The space key had cleared the box, so the first set answered 0; this one answers 1, the
    // state the first one left.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(check, BM_SETCHECK, MPFROMSHORT(1), nullptr)), 1u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(check, BM_QUERYCHECK, nullptr, nullptr)), 1u);
    EXPECT_EQ(count(kCheck, BN_CLICKED), 2);
}

TEST_F(DialogControlsTest, EntryFieldTextRoundTripsInBytes)
{
    HWND entry = item(kEntry);
    // Text that is not UTF-8 is shown in code page 437 and comes back as the same bytes.
    const std::string cases[] = {"", "plain", "caf\xC3\xA9 \xE2\x9C\x93", std::string("done \xFB", 6),
                                 std::string(5000, 'x')};
    for (const std::string& c : cases) {
        ASSERT_TRUE(WinSetWindowText(entry, c.c_str()));
        EXPECT_EQ(text(kEntry), c);
        // The length counts bytes, not characters: the third text has 6 characters in 9 bytes.
        EXPECT_EQ(WinQueryWindowTextLength(entry), static_cast<LONG>(c.size()));
    }
    WinSetWindowText(entry, std::string("done \xFB", 6).c_str());
    // A lone FB byte is not valid UTF-8; in code page 437 it is the square root sign, U+221A,
    // which is what the widget must show.
    EXPECT_EQ(shownEdit(kEntry)->text(), QString::fromUtf8("done \xE2\x88\x9A"));
    EXPECT_EQ(count(kEntry, EN_CHANGE), 0);
}

TEST_F(DialogControlsTest, TypedTextIsStoredAsUtf8AndNotified)
{
    HWND entry = item(kEntry);
    WinSetWindowText(entry, "ab");
    WinSetFocus(HWND_DESKTOP, entry);
    // Moves the cursor behind "ab", so that the typed characters are appended.
    pmtest::pressKey(AF_VIRTUALKEY, VK_END);
    pmtest::typeText("c\xC3\xA9");
    EXPECT_EQ(text(kEntry), "abc\xC3\xA9");
    EXPECT_EQ(WinQueryWindowTextLength(entry), 5);
    // One notice per character, not per byte: the accented letter is two bytes but one change.
    // Backspace likewise takes away both of its bytes at once.
    EXPECT_EQ(count(kEntry, EN_CHANGE), 2);
    pmtest::pressKey(AF_VIRTUALKEY, VK_BACKSPACE);
    EXPECT_EQ(text(kEntry), "abc");
}

TEST_F(DialogControlsTest, EntryFieldLimitCountsBytes)
{
    HWND entry = item(kEntry);
    WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(4), nullptr);
    WinSetWindowText(entry, "abcdef");
    EXPECT_EQ(text(kEntry), "abcd");
    // A cut never splits a character.
    WinSetWindowText(entry, "ab\xC3\xA9\xC3\xA9");
    // Two one-byte letters and one two-byte letter fill the 4 bytes, so the second accented letter
    // is dropped.
    EXPECT_EQ(text(kEntry), "ab\xC3\xA9");
    // Typing past the limit is refused with the alarm; the text stays.
    WinSetFocus(HWND_DESKTOP, entry);
    pmtest::pressKey(AF_VIRTUALKEY, VK_END);
    pmtest::typeText("z");
    EXPECT_EQ(text(kEntry), "ab\xC3\xA9");
    EXPECT_EQ(shownEdit(kEntry)->text(), QString::fromUtf8("ab\xC3\xA9"));
    // The single alarm is the refused key's; the two texts cut short by the program sounded none.
    EXPECT_EQ(pmtest::alarmCount(), 1);
    // 0 lifts the limit.
    WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(0), nullptr);
    pmtest::typeText("zz");
    EXPECT_EQ(text(kEntry), "ab\xC3\xA9zz");
}

TEST_F(DialogControlsTest, SpinButtonLimitsAndValues)
{
    HWND spin = item(kSpin);
    // The upper limit comes first, then the lower.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(12), MPFROMLONG(1))));
    // Limits the wrong way round are refused and 1 to 12 stay in force, which is why 7 is accepted
    // next and 13 is not.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(1), MPFROMLONG(12))));
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(7), nullptr)));
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(13), nullptr)));
    BOOL valid = FALSE;
    // Still 7: the refused 13 left the value alone.
    EXPECT_EQ(spinValue(kSpin, SPBQ_UPDATEIFVALID, &valid), 7);
    EXPECT_TRUE(valid);
    EXPECT_EQ(text(kSpin), "7");

    // Narrower limits keep the value inside them.
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(31), MPFROMLONG(1));
    WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(31), nullptr);
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(30), MPFROMLONG(1));
    // 31 was valid under the old limits; with the upper limit at 30 it is pulled down to 30.
    EXPECT_EQ(spinValue(kSpin, SPBQ_UPDATEIFVALID, &valid), 30);
    LONG upper = 0, lower = 0;
    WinSendMsg(spin, SPBM_QUERYLIMITS, &upper, &lower);
    EXPECT_EQ(upper, 30);
    EXPECT_EQ(lower, 1);
    // Negative limits pass through the parameters intact.
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(static_cast<ULONG>(-1)), MPFROMLONG(static_cast<ULONG>(-5)));
    // The value was 30, above the new range of -5 to -1, so it moves to the nearer end, -1.
    EXPECT_EQ(spinValue(kSpin, SPBQ_UPDATEIFVALID, &valid), -1);
    // Changes by messages are not notified.
    EXPECT_EQ(count(kSpin, SPBN_CHANGE), 0);
}

TEST_F(DialogControlsTest, SpinButtonNotifiesEveryChangeByArrowsKeysAndTyping)
{
    HWND spin = item(kSpin);
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(12), MPFROMLONG(1));
    WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(5), nullptr);
    WinSetFocus(HWND_DESKTOP, spin);
    BOOL valid = FALSE;

    pmtest::pressKey(AF_VIRTUALKEY, VK_UP);
    EXPECT_EQ(count(kSpin, SPBN_CHANGE), 1);
    EXPECT_EQ(spinValue(kSpin, SPBQ_UPDATEIFVALID, &valid), 6);
    pmtest::pressKey(AF_VIRTUALKEY, VK_DOWN);
    pmtest::pressKey(AF_VIRTUALKEY, VK_DOWN);
    // One for Up and two for Down; the value went 5, 6, 5, 4.
    EXPECT_EQ(count(kSpin, SPBN_CHANGE), 3);
    EXPECT_EQ(spinValue(kSpin, SPBQ_UPDATEIFVALID, &valid), 4);

    // The upper arrow, clicked with the mouse, near the right edge at the top.
    SWP swp;
    WinQueryWindowPos(spin, &swp);
    // The vertical position counts from the bottom, so the height less 4 is near the top edge.
    pmtest::click(spin, swp.cx - 5, swp.cy - 4);
    EXPECT_EQ(count(kSpin, SPBN_CHANGE), 4);
    EXPECT_EQ(spinValue(kSpin, SPBQ_UPDATEIFVALID, &valid), 5);

    // Typing: each character is a change; the value is read with SPBQ_UPDATEIFVALID.
    pmtest::pressKey(AF_VIRTUALKEY, VK_END);
    pmtest::pressKey(AF_VIRTUALKEY, VK_BACKSPACE);
    // Deleting the only digit, the 5, is a change too, although it leaves no number.
    EXPECT_EQ(count(kSpin, SPBN_CHANGE), 5);
    EXPECT_EQ(spinValue(kSpin, SPBQ_DONOTUPDATE, &valid), 5);  // empty text: the last valid value
    EXPECT_FALSE(valid);
    pmtest::typeText("9");
    EXPECT_EQ(count(kSpin, SPBN_CHANGE), 6);
    EXPECT_EQ(spinValue(kSpin, SPBQ_UPDATEIFVALID, &valid), 9);
    EXPECT_TRUE(valid);
    // A number typed past the upper limit stops at the limit, with a beep (refusing the key
    // would keep the 9 and read as a number the person never typed).
    pmtest::resetAlarms();
    pmtest::typeText("9");
    // The second 9 makes 99, above the limit of 12, so the value becomes 12. The correction is not
    // notified separately: the count goes from 6 to 7.
    EXPECT_EQ(spinValue(kSpin, SPBQ_UPDATEIFVALID, &valid), 12);
    EXPECT_EQ(pmtest::alarmCount(), 1);
    EXPECT_EQ(count(kSpin, SPBN_CHANGE), 7);
    // The other spin button's changes carry its own id.
    EXPECT_EQ(count(kSpin2, SPBN_CHANGE), 0);
    for (const Notice& n : g_notices)
        EXPECT_EQ(n.from, spin);
}

TEST_F(DialogControlsTest, StaticTextFollowsItsWindowText)
{
    HWND label = item(kText);
    WinSetWindowText(label, "93/01/03  14:05:09");
    auto* shown = qobject_cast<QLabel*>(pm::widgetOf(label));
    // Stops here if the widget is no label, since the next lines use the pointer.
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text(), QString("93/01/03  14:05:09"));
    // Comes from DT_RIGHT in the template; setting the text must not lose it.
    EXPECT_TRUE(shown->alignment() & Qt::AlignRight);
    EXPECT_EQ(text(kText), "93/01/03  14:05:09");
}

}  // namespace
