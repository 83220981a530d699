// Reminders of due tasks: the to-do view's marks as the days pass (on the test clock), the
// per-list setting kept outside the document, and the notifications through a real
// notification service on a session bus of the test's own, or through none.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/document.h"
#include "lists/todo_list.h"
#include "platform/pmdos.h"
#include "platform/pmnotify.h"
#include "platform/pmsys.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "reminders/due_tasks.h"
#include "reminders/reminder_settings.h"
#include "reminders/reminders.h"
#include "system/notify_hooks.h"
#include "tests/app/spine_fixture.h"
#include "tests/session_bus.h"
#include "tests/xserver.h"

namespace {

void setClock(int day, int month, int year, int hours, int minutes, int seconds)
{
    DATETIME now{};
    now.day = static_cast<UCHAR>(day);
    now.month = static_cast<UCHAR>(month);
    now.year = static_cast<USHORT>(year);
    now.hours = static_cast<UCHAR>(hours);
    now.minutes = static_cast<UCHAR>(minutes);
    now.seconds = static_cast<UCHAR>(seconds);
    PmTestSetClock(&now);
}

std::string date(int day, int month, int year)
{
    return std::string{static_cast<char>(day), static_cast<char>(month), static_cast<char>(year & 0xFF),
                       static_cast<char>(year >> 8)};
}

std::string task(const std::string& target, bool done, const std::string& text)
{
    return date(1, 1, 2026) + std::string(4, '\0') + target + std::string{done ? '\1' : '\0', 0, 0, 0} + text +
           std::string(1, '\0');
}

std::vector<PRECORDCORE> rowsOf(HWND cnr)
{
    std::vector<PRECORDCORE> out;
    for (auto* r = static_cast<PRECORDCORE>(
             PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
         r; r = static_cast<PRECORDCORE>(
                PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)))))
        out.push_back(r);
    return out;
}

constexpr ULONG kLook = CRA_ATTENTION | CRA_WARNING;

// Overdue, due today, due tomorrow, done though overdue, without a target date (on 2027-01-01).
const std::string kTasks = task(date(31, 12, 2026), false, "Pay rent") + task(date(1, 1, 2027), false, "Buy milk\nand bread") +
                           task(date(2, 1, 2027), false, "Call Ann") + task(date(30, 12, 2026), true, "Done") +
                           task(std::string(4, '\0'), false, "Some day");

class RemindersTest : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        ForgetReminderSettings();
        setClock(1, 1, 2027, 23, 59, 30);
    }
    void TearDown() override
    {
        SpineTest::TearDown();
        PmTestSetClock(nullptr);
        ForgetReminderSettings();
    }

    // A document "Home" > "To do" with kTasks, saved and opened again as File > Open would.
    NodeRecord* openDocumentWithTasks()
    {
        start();
        NodeRecord* home = add(KIND_BOOK);
        rename(home, "Home");
        select(home);
        NodeRecord* list = add(KIND_TODO_LIST);
        rename(list, "To do");
        setContent(list, kTasks, 5);
        const std::string path = dir.file("home.tsy");
        EXPECT_EQ(SaveDocument(mainWindow.mainClient, path.c_str()), 1);
        theDocument.documentModified = FALSE;
        EXPECT_TRUE(OpenDocumentFile(mainWindow.mainClient, path.c_str()));
        pmtest::processEvents();
        return FirstChild(FirstChild(theDocument.rootNode));
    }

    HWND openView(NodeRecord* list)
    {
        WinSendMsg(theOutline.outlineClient, UM_OPEN_VIEW, MPFROMP(list), nullptr);
        pmtest::processEvents();
        return list->info->viewControl;
    }

    static std::vector<ULONG> looks(HWND cnr)
    {
        std::vector<ULONG> out;
        for (PRECORDCORE r : rowsOf(cnr))
            out.push_back(r->flRecordAttr & kLook);
        return out;
    }

    static std::vector<uint8_t> shownContent(NodeRecord* list)
    {
        ViewContent c;
        WinSendMsg(list->info->viewWindow, UM_QUERY_VIEW_CONTENT, MPFROMP(&c), nullptr);
        return c.bytes;
    }
};

TEST_F(RemindersTest, MarksFollowTheDayAcrossMidnightAndStoreNothing)
{
    NodeRecord* list = openDocumentWithTasks();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ListPathOf(list), "Home / To do");
    EXPECT_EQ(ListPlaceOf(list), "0.0");
    HWND cnr = openView(list);
    ASSERT_NE(cnr, NULLHANDLE);
    const std::vector<uint8_t> stored(kTasks.begin(), kTasks.end());

    struct Day {
        int day, month, year, hours, minutes;
        std::vector<ULONG> look;  // overdue, today, tomorrow, done, no date
    };
    const Day days[] = {
        {1, 1, 2027, 23, 59, {CRA_WARNING, CRA_ATTENTION, 0, 0, 0}},
        {2, 1, 2027, 0, 0, {CRA_WARNING, CRA_WARNING, CRA_ATTENTION, 0, 0}},
        {3, 1, 2027, 8, 0, {CRA_WARNING, CRA_WARNING, CRA_WARNING, 0, 0}},
        // A clock put back (or a wrong one mended) puts the marks back too.
        {31, 12, 2026, 12, 0, {CRA_ATTENTION, 0, 0, 0, 0}},
        {30, 12, 2026, 12, 0, {0, 0, 0, 0, 0}},
    };
    for (const Day& d : days) {
        setClock(d.day, d.month, d.year, d.hours, d.minutes, 0);
        WinSendMsg(mainWindow.mainClient, WM_TIMER, MPFROMLONG(REMINDERS_TIMER_ID), nullptr);
        EXPECT_EQ(looks(cnr), d.look) << d.year << "-" << d.month << "-" << d.day;
        EXPECT_EQ(shownContent(list), stored) << "the marks are not in the stored bytes";
        EXPECT_EQ(LONGFROMMR(WinSendMsg(list->info->viewWindow, UM_QUERY_VIEW_CHANGED, nullptr, nullptr)), FALSE);
    }

    // Marking the overdue task done takes its mark at once; Undo brings it back.
    setClock(2, 1, 2027, 9, 0, 0);
    WinSendMsg(mainWindow.mainClient, WM_TIMER, MPFROMLONG(REMINDERS_TIMER_ID), nullptr);
    WinSendMsg(cnr, CM_SETRECORDEMPHASIS, MPFROMP(rowsOf(cnr)[0]), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    NOTIFYRECORDENTER enter{cnr, TRUE, rowsOf(cnr)[0]};
    WinSendMsg(list->info->viewWindow, WM_CONTROL, MPFROM2SHORT(LIST_CONTAINER_ID, CN_ENTER), MPFROMP(&enter));
    EXPECT_EQ(looks(cnr)[0], 0u);
    command(list->info->viewWindow, TODO_CMD_UNDO);
    EXPECT_EQ(looks(cnr)[0], CRA_WARNING);
}

// One walk over the outline finds every list with the place its own count gives, also after
// a sibling's subtree and back up several levels.
TEST_F(RemindersTest, TheWalkFindsEveryListWithItsPlace)
{
    start();
    auto under = [&](NodeRecord* parent, ULONG kind) {
        WinSendMsg(theDocument.container, CM_SETRECORDEMPHASIS, MPFROMP(&parent->core),
                   MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
        theOutline.currentNode = parent;
        return add(kind);
    };
    NodeRecord* root = theDocument.rootNode;
    NodeRecord* book = under(root, KIND_BOOK);
    NodeRecord* first = under(book, KIND_TODO_LIST);
    NodeRecord* chapter = under(book, KIND_CHAPTER);
    NodeRecord* deep = under(chapter, KIND_TODO_LIST);
    under(chapter, KIND_PAGE);
    NodeRecord* afterChapter = under(book, KIND_TODO_LIST);
    NodeRecord* top = under(root, KIND_TODO_LIST);
    under(root, KIND_PAGE);
    NodeRecord* last = under(root, KIND_TODO_LIST);
    std::vector<NodeRecord*> lists;
    std::vector<std::string> places;
    for (const TodoListPlace& l : TodoListPlaces()) {
        lists.push_back(l.list);
        places.push_back(l.place);
        EXPECT_EQ(l.place, ListPlaceOf(l.list));
    }
    EXPECT_EQ(lists, (std::vector<NodeRecord*>{first, deep, afterChapter, top, last}));
    EXPECT_EQ(places, (std::vector<std::string>{"0.0", "0.1.0", "0.2", "1", "3"}));
}

TEST_F(RemindersTest, TheMenuSettingIsKeptPerListOutsideTheDocument)
{
    NodeRecord* list = openDocumentWithTasks();
    ASSERT_NE(list, nullptr);
    openView(list);
    HWND view = list->info->viewWindow;  // the frame, which hands both messages to its client
    HWND menu = WinWindowFromID(view, FID_MENU);
    auto checked = [&] {
        WinSendMsg(view, WM_INITMENU, MPFROMSHORT(TODO_CMD_EDIT), MPFROMLONG(menu));
        return LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(TODO_CMD_REMIND, TRUE),
                                     MPFROMSHORT(MIA_CHECKED))) != 0;
    };
    const std::string document = PmAbsolutePath(dir.file("home.tsy").c_str());
    EXPECT_TRUE(checked()) << "lists remind until told not to";
    command(view, TODO_CMD_REMIND);
    EXPECT_FALSE(checked());
    EXPECT_FALSE(RemindersOn(document, "0.0"));
    EXPECT_FALSE(theDocument.documentModified) << "the setting is no change of the document";
    // Read back from the file by a later run, for this list only.
    ForgetReminderSettings();
    EXPECT_FALSE(RemindersOn(document, "0.0"));
    EXPECT_TRUE(RemindersOn(document, "0.1"));
    EXPECT_TRUE(RemindersOn(document + ".copy", "0.0"));
    command(view, TODO_CMD_REMIND);
    EXPECT_TRUE(checked());
    ForgetReminderSettings();
    EXPECT_TRUE(RemindersOn(document, "0.0"));
}

TEST(ReminderSettings, OddPathsComeBackAndForeignFilesAreLeftAlone)
{
    testsupport::TempDir dir;
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    ForgetReminderSettings();
    const std::string paths[] = {"/home/a/plain.tsy", "/home/a/tab\there.tsy", "/home/a/line\nbreak.tsy",
                                 "/home/a/100%.tsy", "/home/a/%41.tsy", ""};
    for (const std::string& p : paths)
        EXPECT_TRUE(SetRemindersOn(p, "1.2", false)) << p;
    ForgetReminderSettings();
    for (const std::string& p : paths) {
        EXPECT_FALSE(RemindersOn(p, "1.2")) << p;
        EXPECT_TRUE(RemindersOn(p, "1.3")) << p;
    }
    EXPECT_TRUE(RemindersOn("/home/a/A.tsy", "1.2")) << "%41 is read as written";

    // A file that is not ours is not read, and a settings folder that cannot be made is told.
    testsupport::writeFile(dir.file("pmtessary/reminders"), {'o', 'f', 'f', '\t', '1', '\t', '/', 'x', '\n'});
    ForgetReminderSettings();
    EXPECT_TRUE(RemindersOn("/x", "1"));
    testsupport::writeFile(dir.file("file"), {'x'});
    setenv("XDG_CONFIG_HOME", dir.file("file").c_str(), 1);
    EXPECT_FALSE(SetRemindersOn("/x", "1", false));
    EXPECT_FALSE(RemindersOn("/x", "1")) << "it holds for the run all the same";
    ForgetReminderSettings();
}

TEST(DueTasks, TheNotificationsWordsAndTheCalendar)
{
    std::vector<DueTask> tasks;
    for (const char* t : {"one", "two", "three", "four", "five", "six", "seven"})
        tasks.push_back({CDATE{1, 1, 2027}, t, 0});
    EXPECT_EQ(DueSummary(1, "Home / To do"), "1 task due in Home / To do");
    EXPECT_EQ(DueSummary(3, "Home / To do"), "3 tasks due in Home / To do");
    EXPECT_EQ(DueBody({tasks.begin(), tasks.begin() + 2}), "one\ntwo");
    EXPECT_EQ(DueBody(tasks), "one\ntwo\nthree\nfour\nfive\nand 2 more");
    const std::string text = "  Buy\tmilk  \nand bread";
    EXPECT_EQ(FirstLineOf(text.data(), text.size()), "Buy milk");

    struct Case {
        CDATE from;
        int days;
        CDATE to;
    };
    const Case cases[] = {
        {{31, 12, 2026}, 1, {1, 1, 2027}}, {{28, 2, 2027}, 1, {1, 3, 2027}}, {{28, 2, 2028}, 1, {29, 2, 2028}},
        {{28, 2, 2100}, 1, {1, 3, 2100}},  {{1, 1, 2027}, 365, {1, 1, 2028}}, {{5, 5, 2027}, 0, {5, 5, 2027}},
    };
    for (const Case& c : cases) {
        const CDATE got = DateAfterDays(c.from, c.days);
        EXPECT_EQ(DueDateText(got), DueDateText(c.to)) << DueDateText(c.from) << " + " << c.days;
    }
}

// ---- Notifications ----

// A notification service of the test's own: dunst on a session bus that dbus-run-session
// makes for it, on an X server of its own.
class NotificationService {
public:
    bool start(std::string* why)
    {
        for (const char* tool : {"dbus-run-session", "dbus-send", "dunst", "dunstctl"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                *why = std::string("no ") + tool + " (Debian: dbus, dunst)";
                return false;
            }
        if (!x_.start()) {
            *why = "no Xvfb for the notification service";
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x_.display());
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/nonexistent"));  // dunst's defaults
        if (!bus_.start(env, QString(), QStringLiteral("dunst"), std::string(), why))
            return false;
        env_ = env;
        env_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromStdString(bus_.address()));
        // Up once our dunst owns the name. Nothing is sent to the name before: a message to a
        // name without an owner makes the bus start a dunst of its own from its service file,
        // and of the two, the one that loses the name ends, and with ours goes the bus.
        for (QDeadlineTimer t(10000); !t.hasExpired(); QThread::msleep(50))
            if (ownerPid() == bus_.pid())
                return true;
        *why = "dunst did not come up on the bus";
        return false;
    }
    const std::string& address() const { return bus_.address(); }

    bool ctl(const QStringList& args, std::string* out)
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(QStringLiteral("dunstctl"), args);
        const bool finished = p.waitForFinished(5000);
        if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            failure_ = "dunstctl " + args.join(' ').toStdString() +
                       (finished ? " failed: " + p.readAllStandardError().toStdString() : std::string(" did not end")) +
                       ended();
            return false;
        }
        if (out)
            *out = p.readAllStandardOutput().toStdString();
        return true;
    }
    // The process that owns the notification service's name on the bus, asked of the bus
    // itself, which starts nothing; 0 while it has none.
    long ownerPid()
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(QStringLiteral("dbus-send"),
                {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
                 QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
                 QStringLiteral("string:org.freedesktop.Notifications")});
        if (!p.waitForFinished(5000) || p.exitCode() != 0)
            return 0;
        // "uint32 1234"
        return p.readAllStandardOutput().trimmed().split(' ').last().toLong();
    }
    // How the service and its X server stand, when one of them has ended.
    std::string ended()
    {
        std::string out;
        if (bus_.process().state() == QProcess::NotRunning)
            out += "; the service ended (" + std::to_string(bus_.process().exitCode()) +
                   "): " + bus_.process().readAllStandardError().toStdString();
        if (!x_.running())
            out += "; its X server ended";
        return out;
    }
    // Why the last dunstctl that failed did, for a test's message.
    const std::string& failure() const { return failure_; }

private:
    testsupport::XServer x_;
    testsupport::SessionBus bus_;
    QProcessEnvironment env_;
    std::string failure_;
};

// Serves the queue until done() or ten seconds.
template <typename Done>
bool waitFor(Done done)
{
    for (QDeadlineTimer t(10000); !t.hasExpired(); QThread::msleep(20)) {
        pmtest::processEvents();
        if (done())
            return true;
    }
    return false;
}

class NotifyTest : public RemindersTest {
protected:
    void TearDown() override
    {
        RemindersTest::TearDown();
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        pm::resetNotifications();
    }
};

TEST_F(NotifyTest, ADocumentOpenedTellsItsDueListsAndTheNotificationOpensTheList)
{
    NotificationService service;
    std::string why;
    if (!service.start(&why))
        GTEST_SKIP() << why;
    setenv("DBUS_SESSION_BUS_ADDRESS", service.address().c_str(), 1);
    pm::resetNotifications();

    setClock(1, 1, 2027, 10, 0, 0);
    NodeRecord* list = openDocumentWithTasks();
    ASSERT_NE(list, nullptr);
    std::string count;
    ASSERT_TRUE(waitFor([&] { return service.ctl({"count", "displayed"}, &count) && count.rfind("1", 0) == 0; }))
        << "one notification for the one list with due tasks; displayed: " << count << service.failure();
    EXPECT_EQ(list->info->viewWindow, NULLHANDLE);

    // Activated, it opens the list with the first due task selected.
    ASSERT_TRUE(service.ctl({"action", "0"}, nullptr));
    ASSERT_TRUE(waitFor([&] { return list->info->viewControl != NULLHANDLE; })) << "the list opened";
    HWND cnr = list->info->viewControl;
    ASSERT_TRUE(waitFor([&] { return (rowsOf(cnr)[0]->flRecordAttr & CRA_SELECTED) != 0; }));
    EXPECT_EQ(theOutline.currentNode, list);

    // What it said is read from the history, where a notification goes once closed; dunst's
    // own expiry, seconds later and not at all while it takes the display to be idle, is not
    // waited for.
    std::string history;
    ASSERT_TRUE(service.ctl({"close-all"}, nullptr)) << service.failure();
    ASSERT_TRUE(waitFor([&] { return service.ctl({"history"}, &history) && history.find("due in") != std::string::npos; }))
        << history << service.failure();
    EXPECT_NE(history.find("\"2 tasks due in Home / To do\""), std::string::npos) << history;
    EXPECT_NE(history.find("Pay rent\\nBuy milk"), std::string::npos) << history;
    EXPECT_EQ(history.find("Call Ann"), std::string::npos) << "tomorrow's task waits";

    // The next day tells the list again, for the task whose day came; a day with nothing
    // new tells nothing.
    setClock(2, 1, 2027, 0, 0, 5);
    WinSendMsg(mainWindow.mainClient, WM_TIMER, MPFROMLONG(REMINDERS_TIMER_ID), nullptr);
    ASSERT_TRUE(waitFor([&] { return service.ctl({"count", "displayed"}, &count) && count.rfind("1", 0) == 0; }))
        << count << service.failure();
    ASSERT_TRUE(service.ctl({"close-all"}, nullptr)) << service.failure();
    ASSERT_TRUE(waitFor([&] { return service.ctl({"history"}, &history) && history.find("3 tasks due") != std::string::npos; }))
        << history << service.failure();
    setClock(3, 1, 2027, 0, 0, 5);
    WinSendMsg(mainWindow.mainClient, WM_TIMER, MPFROMLONG(REMINDERS_TIMER_ID), nullptr);
    QThread::msleep(300);
    pmtest::processEvents();
    ASSERT_TRUE(service.ctl({"count", "displayed"}, &count));
    EXPECT_EQ(count.rfind("0", 0), 0u) << count;

    // Turned off, the list tells nothing when the document opens.
    openView(list);
    command(list->info->viewWindow, TODO_CMD_REMIND);
    ASSERT_TRUE(OpenDocumentFile(mainWindow.mainClient, dir.file("home.tsy").c_str()));
    QThread::msleep(300);
    pmtest::processEvents();
    ASSERT_TRUE(service.ctl({"count", "displayed"}, &count));
    EXPECT_EQ(count.rfind("0", 0), 0u) << count;
}

TEST_F(NotifyTest, WithoutABusNothingIsShownAndNothingFails)
{
    for (const char* address : {"unix:path=/nonexistent/bus", ""}) {
        if (*address)
            setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        pm::resetNotifications();
        EXPECT_EQ(PmNotify("summary", "body"), 0u) << address;
    }
    NodeRecord* list = openDocumentWithTasks();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(theDocument.rootNode, nullptr);
}

}  // namespace
