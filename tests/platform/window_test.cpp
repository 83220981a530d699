// The window system: handles, messages and the queue, frames, positions, menus,
// accelerators, message boxes.
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/pmres.h"
#include "platform/pmtest.h"
#include "platform/pmwin.h"
#include "platform/window/menus.h"
#include "platform/window/window_impl.h"

namespace {

// One message as RecorderProc received it. Just the first parameter is kept, as a plain number,
// because the tests identify messages by it: the command id, the submenu id, the activation flag
// or a sequence number.
struct Logged {
    HWND hwnd;
    ULONG msg;
    ULONG p1;
};

// Shared by every window of the TestRecorder class and filled in order of arrival, so a test has
// to filter by hwnd or msg. Creation and sizing add entries too, which is why tests clear it just
// before the step they examine.
std::vector<Logged> g_log;
// Markers pushed at chosen points inside RecorderProc. Unlike g_log, which notes a message on
// entry, this can show what happened between the start and the end of one handler.
std::vector<std::string> g_order;

// A client that records what it gets; WM_USER + 9 posts another message and records.
MRESULT RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Recorded before the switch, so a message counts as received even when its case returns early
    // or destroys the window.
    g_log.push_back({hwnd, msg, LONGFROMMP(mp1)});
    switch (msg) {
    case WM_USER + 1:
        g_order.push_back("sent");
        return MRFROMLONG(42);
    case WM_USER + 2:
        g_order.push_back("posted");
        return nullptr;
    case WM_USER + 3:
        g_order.push_back("before post");
        // The post comes before the send on purpose: if posting ran the handler at once, "posted"
        // would appear ahead of "sent" in g_order.
        WinPostMsg(hwnd, WM_USER + 2, nullptr, nullptr);
        WinSendMsg(hwnd, WM_USER + 1, nullptr, nullptr);
        g_order.push_back("after send");
        return nullptr;
    // Expects hwnd to be a client, whose parent is the frame. Destroying the parent also destroys
    // the window this procedure is running for, so nothing after that call may use hwnd; the
    // constant 7 lets the sender check that the result still comes back.
    case WM_USER + 4:
        // A procedure may destroy its own frame and return safely.
        WinDestroyWindow(WinQueryWindow(hwnd, QW_PARENT));
        return MRFROMLONG(7);
    // Calls the default procedure directly with WM_CLOSE. Sending the message to hwnd instead
    // would end in the WM_CLOSE case below, which does not pass it on.
    case WM_USER + 5:
        return WinDefWindowProc(hwnd, WM_CLOSE, nullptr, nullptr);
    // Swallowed rather than passed to the default procedure, so a window asked to close stays
    // alive and no WM_QUIT is posted. Tests can then check that the request arrived and go on
    // using the window.
    case WM_CLOSE:
        g_order.push_back("close");
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Tells whether hwnd received msg at least once since g_log was last cleared; neither count nor
// order matters. The default p1 of 0xFFFFFFFF matches any parameter: Logged_(client, WM_COMMAND)
// accepts every command, Logged_(client, WM_COMMAND, 77) needs the id 77. A negative check without
// p1 is therefore the stronger one.
bool Logged_(HWND hwnd, ULONG msg, ULONG p1 = 0xFFFFFFFF)
{
    for (const Logged& l : g_log)
        if (l.hwnd == hwnd && l.msg == msg && (p1 == 0xFFFFFFFF || l.p1 == p1))
            return true;
    return false;
}

// Gives each test empty logs and destroys the frames it made through makeFrame. Windows a test
// creates directly with WinCreateWindow are not tracked here; they go with their parent or owner,
// or the test destroys them itself.
class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once for the whole suite, so the class and the resources are shared by all tests.
        // The final 8 is the size of the class's window words: enough for the pointer
        // WindowWordsTextAndIds stores at QWL_USER, and well short of the offset 64 it expects to
        // be refused.
        WinRegisterClass(1, "TestRecorder", RecorderProc, 0, 8);
        // Frames created with id 9001 and FCF_MENU get this menu. Tests reach entries by position
        // as well as by id: Edit is the bar's action 1 and Cut is action 0 inside it, so a new
        // entry placed before them would break those lookups.
        PmAddMenuResource(9001, {
                                    {100, "~File", MIS_TEXT, 0,
                                     {{101, "~Open\tCtrl+O", MIS_TEXT, 0, {}}, {102, "~Close", MIS_TEXT, 0, {}}}},
                                    {110, "~Edit", MIS_TEXT, 0, {{111, "Cu~t\tShift+Delete", MIS_TEXT, 0, {}}}},
                                });
        // Ids 112 and 113 have no menu item and differ just by Shift, which lets the editor test
        // tell a key kept for the text from one that still belongs to the frame. Table 9002 holds
        // a key absent here, so a command shows whose table was used.
        PmAddAccelResource(9001, {{AF_CHAR | AF_CONTROL, 'o', 101},
                                  {AF_VIRTUALKEY | AF_SHIFT, VK_DELETE, 111},
                                  {AF_CHAR | AF_CONTROL, 'c', 112},
                                  {AF_CHAR | AF_CONTROL | AF_SHIFT, 'c', 113}});
        PmAddAccelResource(9002, {{AF_CHAR | AF_ALT, 'b', 201}});
    }
    void SetUp() override
    {
        // The logs are globals and outlive the fixture object, so what the previous test's
        // teardown recorded has to be dropped here.
        g_log.clear();
        g_order.clear();
        pmtest::clearResponder();
        pmtest::resetAlarms();
    }
    void TearDown() override
    {
        // A frame may already be gone, destroyed by the test or along with a parent earlier in the
        // list. Its handle is then dead, WinDestroyWindow answers FALSE, and the loop carries on.
        for (HWND f : frames)
            WinDestroyWindow(f);
        // Drains what the destruction left in the queue, so that it is not delivered in the middle
        // of the next test.
        pmtest::processEvents();
        pmtest::clearResponder();
    }
    // Creates a frame with a TestRecorder client, stores the client's handle through the last
    // parameter and notes the frame for TearDown. The id is both the window id and the number of
    // the menu and accelerator resources, which matters when flags has FCF_MENU or FCF_ACCELTABLE.
    // Being a by-value copy, flags can be a constant expression at the call although
    // WinCreateStdWindow wants an address. The style is 0, so tests show the frame themselves.
    HWND makeFrame(HWND parent, ULONG flags, ULONG id, HWND* client)
    {
        HWND f = WinCreateStdWindow(parent, 0, &flags, "TestRecorder", "Test", 0, NULLHANDLE, id, client);
        frames.push_back(f);
        return f;
    }
    std::vector<HWND> frames;
};

TEST_F(WindowTest, SentMessagesRunAtOncePostedOnesAfterTheSenderReturns)
{
    HWND w = WinCreateWindow(HWND_DESKTOP, "TestRecorder", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1, nullptr,
                             nullptr);
    ASSERT_NE(w, NULLHANDLE);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_USER + 1, nullptr, nullptr)), 42u);
    g_order.clear();
    WinSendMsg(w, WM_USER + 3, nullptr, nullptr);
    // No "posted" yet: the sent message ran nested inside the WM_USER + 3 handler, while the
    // posted one waits until the queue is processed below.
    EXPECT_EQ(g_order, (std::vector<std::string>{"before post", "sent", "after send"}));
    pmtest::processEvents();
    EXPECT_EQ(g_order.back(), "posted");
    WinDestroyWindow(w);
}

TEST_F(WindowTest, PostedMessagesKeepTheirOrder)
{
    HWND w = WinCreateWindow(HWND_DESKTOP, "TestRecorder", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1, nullptr,
                             nullptr);
    for (ULONG i = 0; i < 5; ++i)
        WinPostMsg(w, WM_USER + 20, MPFROMLONG(i), nullptr);
    pmtest::processEvents();
    std::vector<ULONG> seen;
    // The log also holds messages the window got for other reasons, so just the posted ones are
    // picked out; their first parameter is the loop index.
    for (const Logged& l : g_log)
        if (l.msg == WM_USER + 20)
            seen.push_back(l.p1);
    EXPECT_EQ(seen, (std::vector<ULONG>{0, 1, 2, 3, 4}));
    WinDestroyWindow(w);
}

TEST_F(WindowTest, DeadAndBogusHandlesAnswerZero)
{
    HWND w = WinCreateWindow(HWND_DESKTOP, "TestRecorder", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1, nullptr,
                             nullptr);
    WinPostMsg(w, WM_USER + 1, nullptr, nullptr);  // queued for a window about to die
    ASSERT_TRUE(WinDestroyWindow(w));
    g_order.clear();
    pmtest::processEvents();
    // The message queued before the destruction must vanish without reaching a procedure, or
    // "sent" would be in the list.
    EXPECT_TRUE(g_order.empty());
    // The slot is reused; the old handle must not reach the new window.
    HWND again = WinCreateWindow(HWND_DESKTOP, "TestRecorder", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1,
                                 nullptr, nullptr);
    ASSERT_NE(again, w);
    // Four kinds of bad handle: one that was valid and died, the null handle, and two made-up
    // numbers. Each call has to report failure through its own zero value.
    for (HWND h : {w, HWND(0), HWND(0x7FFFFFFF), HWND(12345)}) {
        EXPECT_EQ(WinSendMsg(h, WM_USER + 1, nullptr, nullptr), nullptr);
        EXPECT_FALSE(WinPostMsg(h, WM_USER + 1, nullptr, nullptr));
        EXPECT_FALSE(WinSetWindowPos(h, HWND_TOP, 0, 0, 5, 5, SWP_SIZE));
        EXPECT_EQ(WinQueryWindowPtr(h, QWL_USER), nullptr);
        EXPECT_EQ(WinQueryWindow(h, QW_PARENT), NULLHANDLE);
        EXPECT_FALSE(WinDestroyWindow(h));
    }
    // Covers the new window as well: had any send or post through the dead handle been routed to
    // it, RecorderProc would have pushed "sent".
    EXPECT_EQ(g_order, std::vector<std::string>{});
    WinDestroyWindow(again);
}

TEST_F(WindowTest, WindowWordsTextAndIds)
{
    HWND client = NULLHANDLE;
    HWND f = makeFrame(HWND_DESKTOP, FCF_TITLEBAR | FCF_SYSMENU, 300, &client);
    int value = 5;
    EXPECT_TRUE(WinSetWindowPtr(client, QWL_USER, &value));
    EXPECT_EQ(WinQueryWindowPtr(client, QWL_USER), &value);
    EXPECT_FALSE(WinSetWindowPtr(client, 64, &value));  // past the class's words
    EXPECT_EQ(WinWindowFromID(f, FID_CLIENT), client);
    EXPECT_EQ(WinQueryWindow(client, QW_PARENT), f);
    EXPECT_EQ(WinQueryWindowUShort(f, QWS_ID), 300);
    WinSetWindowText(f, "Title");
    // Room for three characters and the terminator. "Title" is cut to "Tit" and the call returns
    // 3, the number of characters copied, while the length query still reports the full 5.
    char buf[4];
    EXPECT_EQ(WinQueryWindowText(f, sizeof buf, buf), 3);
    EXPECT_STREQ(buf, "Tit");
    EXPECT_EQ(WinQueryWindowTextLength(f), 5);
}

TEST_F(WindowTest, FramesHandUnknownMessagesToTheirClient)
{
    HWND client = NULLHANDLE;
    HWND f = makeFrame(HWND_DESKTOP, FCF_TITLEBAR | FCF_SYSMENU, 300, &client);
    g_log.clear();
    // The 42 is produced by RecorderProc in the client, so the frame must pass back the client's
    // result and not just forward the message.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(f, WM_USER + 1, nullptr, nullptr)), 42u);
    WinSendMsg(f, WM_COMMAND, MPFROMSHORT(77), nullptr);
    WinSendMsg(f, WM_CLOSE, nullptr, nullptr);
    EXPECT_TRUE(Logged_(client, WM_USER + 1));
    EXPECT_TRUE(Logged_(client, WM_COMMAND, 77));
    EXPECT_TRUE(Logged_(client, WM_CLOSE));
}

TEST_F(WindowTest, DestroyingAFrameTakesChildrenAndOwnedWindows)
{
    HWND client = NULLHANDLE;
    HWND f = makeFrame(HWND_DESKTOP, FCF_TITLEBAR, 300, &client);
    // A child of the client, so two levels below the frame: destruction has to go all the way
    // down.
    HWND control = WinCreateWindow(client, "TestRecorder", "", WS_VISIBLE, 0, 0, 10, 10, client, HWND_TOP, 259,
                                   nullptr, nullptr);
    // Its parent is the desktop and just its owner is the client, so it can be taken down through
    // ownership alone. The next window has neither tie and must survive.
    HWND owned = WinCreateWindow(HWND_DESKTOP, "TestRecorder", "", 0, 0, 0, 10, 10, client, HWND_TOP, 2000,
                                 nullptr, nullptr);
    HWND stranger = WinCreateWindow(HWND_DESKTOP, "TestRecorder", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1,
                                    nullptr, nullptr);
    g_log.clear();
    ASSERT_TRUE(WinDestroyWindow(f));
    for (HWND h : {f, client, control, owned})
        EXPECT_FALSE(WinIsWindow(1, h)) << h;
    // Being gone is not enough: each procedure must also have been told, since WM_DESTROY is where
    // a window frees what it holds.
    EXPECT_TRUE(Logged_(client, WM_DESTROY));
    EXPECT_TRUE(Logged_(control, WM_DESTROY));
    EXPECT_TRUE(Logged_(owned, WM_DESTROY));
    EXPECT_TRUE(WinIsWindow(1, stranger));
    WinDestroyWindow(stranger);
    pmtest::processEvents();
}

TEST_F(WindowTest, AProcedureMayDestroyItsOwnFrame)
{
    HWND client = NULLHANDLE;
    HWND f = makeFrame(HWND_DESKTOP, FCF_TITLEBAR, 300, &client);
    // Sent to the frame, handed to the client, whose procedure destroys that same frame. The 7
    // then returns through the frame's own handling, whose window no longer exists.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(f, WM_USER + 4, nullptr, nullptr)), 7u);
    EXPECT_FALSE(WinIsWindow(1, f));
    EXPECT_FALSE(WinIsWindow(1, client));
    pmtest::processEvents();
}

TEST_F(WindowTest, TheMessageLoopRunsUntilQuit)
{
    HWND w = WinCreateWindow(HWND_DESKTOP, "TestRecorder", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1, nullptr,
                             nullptr);
    WinPostMsg(w, WM_USER + 2, nullptr, nullptr);
    WinPostMsg(w, WM_CLOSE, nullptr, nullptr);
    WinPostMsg(w, WM_USER + 5, nullptr, nullptr);  // the default procedure's WM_CLOSE posts WM_QUIT
    WinPostMsg(w, WM_USER + 2, nullptr, nullptr);
    QMSG qmsg;
    int dispatched = 0;
    // WinGetMsg returns zero for WM_QUIT, which ends the loop, but still fills qmsg; the check
    // after the loop depends on that.
    while (WinGetMsg(1, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(1, &qmsg);
        ++dispatched;
    }
    EXPECT_EQ(qmsg.msg, WM_QUIT);
    // WM_QUIT is posted while the third message is handled, so it queues behind the fourth, and
    // the second "posted" still runs. The plain WM_CLOSE gives "close" and, being swallowed, does
    // not end the loop.
    EXPECT_EQ(g_order, (std::vector<std::string>{"posted", "close", "posted"}));
    WinDestroyWindow(w);
}

TEST_F(WindowTest, SizesArriveAtOnceInLowerLeftCoordinates)
{
    HWND mainClient = NULLHANDLE;
    HWND main = makeFrame(HWND_DESKTOP, FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU, 9001, &mainClient);
    // Inside the test screen (800 by 600), which no window leaves.
    ASSERT_TRUE(WinSetWindowPos(main, HWND_TOP, 50, 60, 700, 500, SWP_MOVE | SWP_SIZE | SWP_SHOW));
    // No events are processed between setting and querying: callers may rely on the new position
    // as soon as WinSetWindowPos returns.
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(main, &swp));
    EXPECT_EQ(swp.x, 50);
    EXPECT_EQ(swp.y, 60);
    EXPECT_EQ(swp.cx, 700);
    EXPECT_EQ(swp.cy, 500);
    WinQueryWindowPos(mainClient, &swp);
    // As wide as the frame, so the size a frame reports has no side borders in it; just the height
    // loses the menu bar.
    EXPECT_EQ(swp.cx, 700);
    EXPECT_GT(swp.cy, 400);  // below the menu bar
    EXPECT_LT(swp.cy, 500);
    EXPECT_TRUE(Logged_(mainClient, WM_SIZE));

    // A control placed at the client's lower-left corner maps to the frame's lower-left area.
    HWND control = WinCreateWindow(mainClient, "TestRecorder", "", WS_VISIBLE, 10, 20, 30, 40, mainClient,
                                   HWND_TOP, 5, nullptr, nullptr);
    POINTL p{0, 0};
    // Takes the control's own origin, its lower-left corner, into the client's coordinates, which
    // must give back the position it was created at.
    WinMapWindowPoints(control, mainClient, &p, 1);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    QWidget* cw = pm::widgetOf(control);
    ASSERT_NE(cw, nullptr);
    // Qt counts y downwards and QRect::bottom() is the last row inside, hence the + 1. In a client
    // 470 high, this control fills rows 410 to 449, and 449 + 1 equals 470 - 20.
    EXPECT_EQ(cw->geometry().bottom() + 1, pm::widgetOf(mainClient)->height() - 20);
}

TEST_F(WindowTest, ChildFramesStayPutWhenTheMainWindowMovesOrResizes)
{
    HWND mainClient = NULLHANDLE;
    HWND main = makeFrame(HWND_DESKTOP, FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU, 9001, &mainClient);
    WinSetWindowPos(main, HWND_TOP, 0, 0, 800, 600, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    HWND childClient = NULLHANDLE;
    HWND child = makeFrame(mainClient, FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX, 9001,
                           &childClient);
    WinSetWindowPos(child, HWND_TOP, 30, 40, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    pmtest::processEvents();
    // Changing the client's height moves its lower edge in Qt's top-down coordinates, so the
    // child's widget has to be moved for its lower-left position to stay 30, 40. At 40 + 200 = 240
    // the child still fits the new height and must not be pushed down.
    WinSetWindowPos(main, HWND_TOP, 100, 120, 900, 500, SWP_MOVE | SWP_SIZE);
    pmtest::processEvents();
    SWP swp;
    WinQueryWindowPos(child, &swp);
    EXPECT_EQ(swp.x, 30);
    EXPECT_EQ(swp.y, 40);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);
    // And in Qt: the same distance from the client's lower-left corner.
    pm::Window* cw = pm::window(child);
    QWidget* outer = cw->outer;
    // The layer's numbers could be right while the widget is misplaced, so the widget's geometry
    // is compared with the client height as well.
    EXPECT_EQ(outer->geometry().bottom() + 1, pm::window(mainClient)->cy - 40);
    EXPECT_EQ(outer->geometry().width(), 300);
}

// Shrinking the main window never pushes a frame's title bar above the top of the client:
// such a frame moves down, and one taller than the client shrinks to it.
TEST_F(WindowTest, AShrunkMainWindowKeepsEveryTitleBarInReach)
{
    HWND mainClient = NULLHANDLE;
    HWND main = makeFrame(HWND_DESKTOP, FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU, 9001, &mainClient);
    WinSetWindowPos(main, HWND_TOP, 0, 0, 1000, 800, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    struct Child {
        LONG x, y, cx, cy;
        HWND frame = NULLHANDLE;
    };
    // One frame for each outcome. The first tops out at 40 + 200 = 240 and stays; the second would
    // reach 300 + 400 = 700 and must move down; the third is 650 high, more than the shrunk
    // client.
    Child kids[] = {{30, 40, 300, 200}, {400, 300, 300, 400}, {10, 100, 200, 650}};
    for (Child& k : kids) {
        HWND client = NULLHANDLE;
        k.frame = makeFrame(mainClient, FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, 9001, &client);
        WinSetWindowPos(k.frame, HWND_TOP, k.x, k.y, k.cx, k.cy, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    }
    WinSetWindowPos(main, HWND_TOP, 0, 0, 640, 480, SWP_SIZE);
    pmtest::processEvents();
    SWP client{};
    WinQueryWindowPos(mainClient, &client);
    // The third case needs a client lower than that frame, so the test stops here if the shrink
    // left more room.
    ASSERT_LT(client.cy, 650);
    struct Want {
        LONG y, cy;
    };
    // With a client 450 high, the second frame ends at y 50 with its 400 intact, and the third at
    // y 0 with height 450. The real height is queried because it depends on the menu bar.
    const Want want[] = {{40, 200}, {client.cy - 400, 400}, {0, client.cy}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        SWP swp{};
        WinQueryWindowPos(kids[i].frame, &swp);
        EXPECT_EQ(swp.x, kids[i].x);
        EXPECT_EQ(swp.y, want[i].y);
        EXPECT_EQ(swp.cy, want[i].cy);
        EXPECT_LE(swp.y + swp.cy, client.cy);
        // The same rule seen from Qt: a negative top would put the title bar above the client's
        // visible area.
        EXPECT_GE(pm::window(kids[i].frame)->outer->geometry().top(), 0);
    }
}

// No window opens larger than the screen's available area, or partly off it.
TEST_F(WindowTest, TopLevelWindowsOpenInsideTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        LONG x, y, cx, cy;
    };
    // The first case is too large in both directions. The second is small enough but would end at
    // width - 100 + 300, which is 200 past the right edge, so it has to be moved rather than
    // shrunk.
    for (const Case& c : {Case{0, 0, 2000, 1500}, Case{area.width() - 100, 10, 300, 200}}) {
        SCOPED_TRACE(c.cx);
        HWND client = NULLHANDLE;
        HWND frame = makeFrame(HWND_DESKTOP, FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU, 9001, &client);
        WinSetWindowPos(frame, HWND_TOP, c.x, c.y, c.cx, c.cy, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        pmtest::processEvents();
        QWidget* outer = pm::window(frame)->outer;
        // frameGeometry() includes the window system's decoration, so the title bar and borders
        // must be inside the screen too, not just the content.
        EXPECT_TRUE(area.contains(outer->frameGeometry())) << outer->frameGeometry().x() << ","
                                                           << outer->frameGeometry().width();
        SWP swp{};
        WinQueryWindowPos(frame, &swp);
        EXPECT_EQ(swp.cx, outer->width()) << "the layer knows the size the window got";
        WinDestroyWindow(frame);
    }
}

TEST_F(WindowTest, MinimizedAndMaximizedFramesKeepTheirRestoreRectangle)
{
    HWND mainClient = NULLHANDLE;
    HWND main = makeFrame(HWND_DESKTOP, FCF_TITLEBAR | FCF_SYSMENU, 9001, &mainClient);
    WinSetWindowPos(main, HWND_TOP, 0, 0, 800, 600, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    for (ULONG state : {SWP_MINIMIZE, SWP_MAXIMIZE}) {
        HWND childClient = NULLHANDLE;
        HWND child = makeFrame(mainClient, FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, 9001,
                               &childClient);
        WinSetWindowPos(child, HWND_TOP, 30, 40, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        // Neither SWP_MOVE nor SWP_SIZE is given, so the zeros are not a position or size. If they
        // were taken as one, the restore rectangle checked below would be lost.
        WinSetWindowPos(child, NULLHANDLE, 0, 0, 0, 0, state);
        pmtest::processEvents();
        SWP swp;
        WinQueryWindowPos(child, &swp);
        EXPECT_TRUE(swp.fl & state);
        EXPECT_EQ(WinQueryWindowUShort(child, QWS_XRESTORE), 30);
        EXPECT_EQ(WinQueryWindowUShort(child, QWS_YRESTORE), 40);
        EXPECT_EQ(WinQueryWindowUShort(child, QWS_CXRESTORE), 300);
        EXPECT_EQ(WinQueryWindowUShort(child, QWS_CYRESTORE), 200);
        WinSetWindowPos(child, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
        WinQueryWindowPos(child, &swp);
        // The restore must clear whichever state was set and bring back the rectangle from before
        // it, not the one the minimized or maximized frame had.
        EXPECT_FALSE(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE));
        EXPECT_EQ(swp.x, 30);
        EXPECT_EQ(swp.cy, 200);
    }
}

TEST_F(WindowTest, InitMenuNamesTheSubmenuAndItsStatesAreShown)
{
    HWND client = NULLHANDLE;
    HWND f = makeFrame(HWND_DESKTOP, FCF_TITLEBAR | FCF_MENU, 9001, &client);
    WinShowWindow(f, TRUE);
    HWND menu = WinWindowFromID(f, FID_MENU);
    ASSERT_NE(menu, NULLHANDLE);
    QMenuBar* bar = pm::menuBarOf(menu);
    ASSERT_NE(bar, nullptr);
    QMenu* edit = bar->actions().at(1)->menu();
    ASSERT_NE(edit, nullptr);
    g_log.clear();
    // The owner disables Cut while the submenu opens.
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(111, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    // Emitting the signal stands for the user opening the submenu, without a real popup that would
    // need closing. The client must then see WM_INITMENU with 110, the submenu's id.
    emit edit->aboutToShow();
    EXPECT_TRUE(Logged_(client, WM_INITMENU, 110));
    EXPECT_FALSE(edit->actions().at(0)->isEnabled());
    EXPECT_EQ(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(111, TRUE), MPFROMSHORT(MIA_DISABLED))),
              MIA_DISABLED);
    // The tilde mnemonic becomes Qt's ampersand, and the trailing space is kept as given.
    WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(111), MPFROMP("Hide ~Icons "));
    EXPECT_EQ(edit->actions().at(0)->text(), "Hide &Icons ");
    // A chosen item posts its command to the frame, which hands it to the client.
    edit->actions().at(0)->setEnabled(true);
    // QAction ignores trigger() while disabled, which is why the item was enabled first. The
    // command is posted, so the queue must be processed before the log can show it.
    edit->actions().at(0)->trigger();
    pmtest::processEvents();
    EXPECT_TRUE(Logged_(client, WM_COMMAND, 111));
}

TEST_F(WindowTest, AcceleratorsReachOnlyTheFocusedFrame)
{
    HWND mainClient = NULLHANDLE;
    HWND main = makeFrame(HWND_DESKTOP, FCF_TITLEBAR | FCF_MENU, 9001, &mainClient);
    WinSetWindowPos(main, HWND_TOP, 0, 0, 800, 600, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    HWND aClient = NULLHANDLE, bClient = NULLHANDLE;
    // Each child has its own table, while main is created without FCF_ACCELTABLE, so a WM_COMMAND
    // in the log can be traced to the focused child's table.
    HWND a = makeFrame(mainClient, FCF_TITLEBAR | FCF_MENU | FCF_ACCELTABLE, 9001, &aClient);
    HWND b = makeFrame(mainClient, FCF_TITLEBAR | FCF_ACCELTABLE, 9002, &bClient);
    WinSetWindowPos(a, HWND_TOP, 0, 0, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    WinSetWindowPos(b, HWND_TOP, 310, 0, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    WinSetFocus(HWND_DESKTOP, aClient);
    g_log.clear();
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'o');
    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_DELETE);
    pmtest::pressKey(AF_CHAR | AF_ALT, 'b');  // b's key, not a's
    EXPECT_TRUE(Logged_(aClient, WM_COMMAND, 101));
    EXPECT_TRUE(Logged_(aClient, WM_COMMAND, 111));
    EXPECT_FALSE(Logged_(aClient, WM_COMMAND, 201));
    // No parameter given, so this rules out any command to the unfocused frame, not just the ones
    // pressed.
    EXPECT_FALSE(Logged_(bClient, WM_COMMAND));
    WinSetFocus(HWND_DESKTOP, bClient);
    g_log.clear();
    pmtest::pressKey(AF_CHAR | AF_ALT, 'b');
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'o');
    EXPECT_TRUE(Logged_(bClient, WM_COMMAND, 201));
    EXPECT_FALSE(Logged_(aClient, WM_COMMAND));
    EXPECT_FALSE(Logged_(bClient, WM_COMMAND, 101));
}

TEST_F(WindowTest, EditingKeysGoToATextEditorOtherAcceleratorsStillWork)
{
    HWND client = NULLHANDLE;
    HWND f = makeFrame(HWND_DESKTOP, FCF_TITLEBAR | FCF_ACCELTABLE, 9001, &client);
    WinSetWindowPos(f, HWND_TOP, 0, 0, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    HWND edit = WinCreateWindow(client, "TestRecorder", "", WS_VISIBLE, 0, 0, 100, 20, client, HWND_TOP, 7, nullptr,
                                nullptr);
    // The window is an ordinary recorder; this mark is what makes the accelerator handling treat
    // it as a text editor. The frame's table stays the same for the whole test, and just the focus
    // changes.
    pm::markTextEditor(pm::widgetOf(edit));
    pm::widgetOf(edit)->setFocusPolicy(Qt::StrongFocus);
    WinSetFocus(HWND_DESKTOP, edit);
    g_log.clear();
    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_DELETE);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'c');  // the text's copy, not the frame's
    pmtest::pressKey(AF_CHAR | AF_CONTROL | AF_SHIFT, 'c');
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'o');
    // Confirms the focus was in the editor; otherwise the commands missing below would say nothing
    // about editors.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), edit);
    EXPECT_FALSE(Logged_(client, WM_COMMAND, 111));
    EXPECT_FALSE(Logged_(client, WM_COMMAND, 112));
    // Shift turns the copy key into a different one that means nothing to the text, so the frame's
    // accelerator has to work even with the editor focused.
    EXPECT_TRUE(Logged_(client, WM_COMMAND, 113));
    EXPECT_TRUE(Logged_(client, WM_COMMAND, 101));
    // Outside the editor the same key is the frame's.
    WinSetFocus(HWND_DESKTOP, client);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'c');
    EXPECT_TRUE(Logged_(client, WM_COMMAND, 112));
}

TEST_F(WindowTest, ADisabledCloseKeepsTheFrameOpen)
{
    HWND mainClient = NULLHANDLE;
    HWND main = makeFrame(HWND_DESKTOP, FCF_TITLEBAR | FCF_MENU, 9001, &mainClient);
    WinSetWindowPos(main, HWND_TOP, 0, 0, 800, 600, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    HWND childClient = NULLHANDLE;
    HWND child = makeFrame(mainClient, FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX, 9001, &childClient);
    WinSetWindowPos(child, HWND_TOP, 0, 0, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    HWND sys = WinWindowFromID(child, FID_SYSMENU);
    ASSERT_NE(sys, NULLHANDLE);
    // Disabling Close in the frame's system menu must block every route tried below: the Alt+F4
    // key, a WM_SYSCOMMAND sent directly, and Qt closing the subwindow itself.
    WinSendMsg(sys, MM_SETITEMATTR, MPFROM2SHORT(SC_CLOSE, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    WinSetFocus(HWND_DESKTOP, childClient);
    g_log.clear();
    pmtest::pressKey(AF_VIRTUALKEY | AF_ALT, VK_F4);
    WinSendMsg(child, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(pm::window(child)->outer.data());
    ASSERT_NE(sub, nullptr);
    sub->close();  // the title bar's button or the Qt system menu
    // Actions in Qt's system menu carry the id of the menu item they mirror in the pmMenuId
    // property, so Close is found without relying on its text or position.
    for (QAction* a : sub->systemMenu()->actions())
        if (a->property("pmMenuId").toInt() == SC_CLOSE)
            EXPECT_FALSE(a->isEnabled());
    pmtest::processEvents();
    EXPECT_FALSE(Logged_(childClient, WM_CLOSE));
    EXPECT_TRUE(WinIsWindow(1, child));
    // With Close enabled, the same key closes it.
    WinSendMsg(sys, MM_SETITEMATTR, MPFROM2SHORT(SC_CLOSE, TRUE), MPFROM2SHORT(MIA_DISABLED, 0));
    pmtest::pressKey(AF_VIRTUALKEY | AF_ALT, VK_F4);
    EXPECT_TRUE(Logged_(childClient, WM_CLOSE));
}

// A box with buttons of its own: shown in the given order with their mnemonics, each
// answering its id; Escape answers the escape id; the responder sees the style and the record.
TEST_F(WindowTest, AMessageBoxWithItsOwnButtonsAnswersTheirIds)
{
    const MB2D buttons[] = {{"~Yes", MBID_YES}, {"Save ~as...", 4120}, {"~No", MBID_NO}};
    // The style asks for the second button as default, yet the record's ids name MBID_NO, the
    // third button. The check on defaultText shows that the id wins over MB_DEFBUTTON2.
    const MB2INFO info{MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 3, buttons, MBID_NO, MBID_NO};
    struct Case {
        int click;  // the button pressed, or -1 for Escape
        ULONG answer;
    };
    for (const Case& c : {Case{1, 4120}, Case{0, MBID_YES}, Case{-1, MBID_NO}}) {
        QStringList texts;
        QString defaultText;
        // WinMessageBox2 does not return until the box is answered, so the click is scheduled
        // beforehand and runs inside the box's own event loop. Texts are copied out there because
        // the box is to be examined while it is open.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            for (QAbstractButton* b : box->buttons())
                texts << b->text();
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (c.click < 0)
                box->escapeButton()->click();
            else
                box->buttons().at(c.click)->click();
        });
        EXPECT_EQ(WinMessageBox2(HWND_DESKTOP, HWND_DESKTOP, "Changed. Save over it?", "PM Tessary", 0, &info), c.answer);
        EXPECT_EQ(texts, (QStringList{"&Yes", "Save &as...", "&No"}));
        EXPECT_EQ(defaultText, "&No");
    }
    // With a responder set, its return value becomes the answer and no click is needed. The record
    // is compared by address: the responder must see the caller's own structure.
    pmtest::setResponder([&](pmtest::ModalEvent& e) {
        EXPECT_EQ(e.style, info.flStyle);
        EXPECT_EQ(e.record, &info);
        return 4120ul;
    });
    EXPECT_EQ(WinMessageBox2(HWND_DESKTOP, HWND_DESKTOP, "Changed.", "PM Tessary", 0, &info), 4120ul);
    pmtest::clearResponder();
    // Neither a timer nor a responder is set now, so the call has to fail at once with MBID_ERROR;
    // a box shown here would wait for an answer that does not come.
    EXPECT_EQ(WinMessageBox2(HWND_DESKTOP, HWND_DESKTOP, "Changed.", "PM Tessary", 0, nullptr), MBID_ERROR);
}

TEST_F(WindowTest, MessageBoxesAreAnsweredByTheResponder)
{
    std::vector<pmtest::ModalEvent> seen;
    // The event is copied into seen because the reference is used just for the duration of the
    // call, and the checks follow after the box has been answered.
    pmtest::setResponder([&](pmtest::ModalEvent& e) {
        seen.push_back(e);
        return MBID_NO;
    });
    ULONG r = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "This tessary has been modified. Save changes ?",
                            "PM Tessary", 0, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(r, MBID_NO);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, pmtest::ModalEvent::Kind::MessageBox);
    EXPECT_EQ(seen[0].title, "PM Tessary");
    EXPECT_EQ(seen[0].style, MB_YESNOCANCEL | MB_ICONQUESTION);
    WinAlarm(HWND_DESKTOP, WA_NOTE);
    // SetUp resets the counter, so exactly this one alarm is counted.
    EXPECT_EQ(pmtest::alarmCount(), 1);
}

}  // namespace

namespace {

TEST_F(WindowTest, ShowingAChildFrameDoesNotActivateIt)
{
    HWND mainClient = NULLHANDLE;
    HWND main = makeFrame(HWND_DESKTOP, FCF_TITLEBAR | FCF_MENU, 9001, &mainClient);
    WinSetWindowPos(main, HWND_TOP, 0, 0, 800, 600, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    HWND aClient = NULLHANDLE, bClient = NULLHANDLE;
    HWND a = makeFrame(mainClient, FCF_TITLEBAR | FCF_SYSMENU, 9001, &aClient);
    HWND b = makeFrame(mainClient, FCF_TITLEBAR | FCF_SYSMENU, 9001, &bClient);
    WinSetWindowPos(a, HWND_TOP, 0, 0, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    pmtest::processEvents();
    // Shows that activation is reported when asked for, which gives meaning to the silence
    // expected from both clients after the log is cleared.
    EXPECT_TRUE(Logged_(aClient, WM_ACTIVATE, TRUE));
    g_log.clear();
    // Same call as for the first frame but with SWP_ZORDER in place of SWP_ACTIVATE: raising and
    // showing a frame must leave the activation where it was.
    WinSetWindowPos(b, HWND_TOP, 310, 0, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    pmtest::processEvents();
    EXPECT_FALSE(Logged_(bClient, WM_ACTIVATE));
    EXPECT_FALSE(Logged_(aClient, WM_ACTIVATE));
    auto* area = qobject_cast<QMdiSubWindow*>(pm::window(a)->outer.data())->mdiArea();
    // The MDI area must agree with the messages; Qt activating the new subwindow by itself would
    // show up here.
    EXPECT_EQ(area->activeSubWindow(), pm::window(a)->outer.data());
    // Closing the active frame tells no window that is not a frame of the area.
    WinDestroyWindow(a);
    pmtest::processEvents();
    // Destroying the active frame makes the area choose again. The main client holds the area but
    // is not one of its frames, so it must get no WM_ACTIVATE at all, whatever the parameter.
    EXPECT_FALSE(Logged_(mainClient, WM_ACTIVATE));
}

TEST_F(WindowTest, AnOldHandleNeverNamesANewWindow)
{
    HWND first = WinCreateWindow(HWND_DESKTOP, "TestRecorder", "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 1, nullptr,
                                 nullptr);
    WinDestroyWindow(first);
    // Far more cycles than a slot has generations.
    for (int i = 0; i < 5000; ++i) {
        // Each turn destroys its window before the next is created, so freed slots keep being
        // offered for reuse. The new handle is compared with the first one, which must not come
        // round again however often that happens.
        HWND h = WinCreateWindow(HWND_DESKTOP, "TestRecorder", "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 1, nullptr,
                                 nullptr);
        ASSERT_NE(h, first);
        WinDestroyWindow(h);
    }
    EXPECT_FALSE(WinIsWindow(1, first));
    pmtest::processEvents();
}

TEST_F(WindowTest, TheMessageLoopLetsDestroyedWidgetsGo)
{
    HWND client = NULLHANDLE;
    HWND f = makeFrame(HWND_DESKTOP, FCF_TITLEBAR, 300, &client);
    // A QPointer turns null by itself when its widget is deleted, so the test can ask about the
    // widget afterwards without touching freed memory.
    QPointer<QWidget> widget = pm::widgetOf(client);
    WinPostMsg(client, WM_USER + 4, nullptr, nullptr);  // destroys its own frame
    HWND other = WinCreateWindow(HWND_DESKTOP, "TestRecorder", "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 1, nullptr,
                                 nullptr);
    // Gives the loop another turn after the destruction, on a window that survives it, before
    // WM_QUIT ends the loop.
    WinPostMsg(other, WM_USER + 2, nullptr, nullptr);
    WinPostMsg(other, WM_QUIT, nullptr, nullptr);
    QMSG qmsg;
    while (WinGetMsg(1, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(1, &qmsg);
    EXPECT_FALSE(WinIsWindow(1, f));
    // Checked without a call to processEvents: a program that just runs WinGetMsg and
    // WinDispatchMsg must still get its destroyed widgets deleted.
    EXPECT_TRUE(widget.isNull());
    WinDestroyWindow(other);
}

}  // namespace

namespace {

// Before a long call away from the queue the wait pointer shows until the last of nested
// busy spells ends, never longer: an unbalanced end would leave it waiting for good.
TEST_F(WindowTest, BusySpellsNest)
{
    EXPECT_FALSE(WinUpdateWindow(NULLHANDLE));
    PmShowBusy(TRUE);
    PmShowBusy(TRUE);
    PmShowBusy(FALSE);
    // Two starts and one end leave one spell open, so the wait pointer must still be there.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    PmShowBusy(FALSE);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The count must stay at zero here. If it went to -1, the next PmShowBusy(TRUE) would merely
    // bring it back to 0 and show no pointer.
    PmShowBusy(FALSE);  // one too many changes nothing
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
