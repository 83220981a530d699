// What a screen reader is told about the platform's windows, read through Qt's accessible
// interfaces: the roles of frames and dialogs, the names of menu items, dialog fields and
// the controls of views, and which item has the focus.
#include <QAccessible>
#include <QMenu>
#include <QMenuBar>
#include <QAbstractItemView>
#include <QHeaderView>
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/pmdlg.h"
#include "platform/pmres.h"
#include "platform/pmmle.h"
#include "platform/pmtest.h"
#include "platform/pmwin.h"
#include "platform/window/window_impl.h"
#include "tests/platform/container_fixture.h"

namespace {

constexpr ULONG kMenu = 9301, kDlg = 9302;
constexpr ULONG kFind = 30, kYear = 31, kMonth = 32, kDay = 33, kLoose = 34;

QAccessibleInterface* Accessible(QObject* o)
{
    return o ? QAccessible::queryAccessibleInterface(o) : nullptr;
}

std::string Name(QAccessibleInterface* i)
{
    return i ? i->text(QAccessible::Name).toStdString() : "<none>";
}

MRESULT PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class Accessibility : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WinRegisterClass(1, "A11yClient", PlainProc, 0, 8);
        PmAddMenuResource(kMenu, {{100,
                                   "~Edit",
                                   MIS_TEXT,
                                   0,
                                   {{101, "~Copy\tCtrl+Insert", MIS_TEXT, 0, {}},
                                    {102, "Find ~next...", MIS_TEXT, 0, {}},
                                    {103, "Salt & pepper\tShift+F3", MIS_TEXT, 0, {}},
                                    {104, "~~ and ~Tilde", MIS_TEXT, 0, {}}}}});
        const ULONG spin = SPBS_NUMERICONLY | SPBS_MASTER | WS_TABSTOP;
        PmAddDialogResource({kDlg, "Edit Date", WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 10, 10, 200, 90,
                             {
                                 {WC_STATIC, "~Find:", 0xFFFF, SS_TEXT | DT_LEFT, 6, 74, 24, 8},
                                 {WC_ENTRYFIELD, "", kFind, ES_MARGIN | WS_TABSTOP, 38, 73, 150, 8},
                                 {WC_STATIC, "Year", 0xFFFF, SS_TEXT | DT_CENTER, 6, 50, 39, 8},
                                 {WC_STATIC, "Month", 0xFFFF, SS_TEXT | DT_CENTER, 54, 50, 39, 8},
                                 {WC_STATIC, "Day", 0xFFFF, SS_TEXT | DT_CENTER, 102, 50, 39, 8},
                                 {WC_SPINBUTTON, "", kYear, spin, 6, 36, 39, 12},
                                 {WC_SPINBUTTON, "", kMonth, spin, 54, 36, 39, 12},
                                 {WC_SPINBUTTON, "", kDay, spin, 102, 36, 39, 12},
                                 {WC_ENTRYFIELD, "", kLoose, ES_MARGIN | WS_TABSTOP, 6, 6, 100, 8},
                             }});
    }
    void TearDown() override
    {
        for (HWND f : frames_)
            WinDestroyWindow(f);
        pmtest::processEvents();
    }
    HWND frame(HWND parent, const char* title, HWND* client, ULONG extra = 0)
    {
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | extra;
        HWND f = WinCreateStdWindow(parent, WS_VISIBLE, &flags, "A11yClient", title, 0, NULLHANDLE, kMenu, client);
        frames_.push_back(f);
        return f;
    }
    std::vector<HWND> frames_;
};

// Frames are windows, dialogs dialogs, each named by its title; a frame inside a client is
// Qt's sub-window, a window too.
TEST_F(Accessibility, FramesAreWindowsAndDialogsAreDialogs)
{
    HWND client = NULLHANDLE, childClient = NULLHANDLE;
    HWND main = frame(HWND_DESKTOP, "PM Tessary - Home", &client);
    HWND view = frame(client, "Friends", &childClient);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, main, WinDefDlgProc, NULLHANDLE, kDlg, nullptr);
    ASSERT_TRUE(main && view && dlg);
    frames_.push_back(dlg);
    pmtest::processEvents();
    struct Case {
        HWND hwnd;
        QAccessible::Role role;
        const char* name;
    };
    for (const Case& c : {Case{main, QAccessible::Window, "PM Tessary - Home"}, Case{view, QAccessible::Window, "Friends"},
                          Case{dlg, QAccessible::Dialog, "Edit Date"}}) {
        QAccessibleInterface* i = Accessible(pm::window(c.hwnd)->outer);
        ASSERT_NE(i, nullptr) << c.name;
        EXPECT_EQ(i->role(), c.role) << c.name;
        EXPECT_EQ(Name(i), c.name);
    }
}

// A menu item is named by its text without the mnemonic mark and the accelerator, which it
// gives as its shortcut.
TEST_F(Accessibility, MenuItemsAreNamedWithoutTheirAccelerators)
{
    HWND client = NULLHANDLE;
    HWND main = frame(HWND_DESKTOP, "Menus", &client, FCF_MENU);
    ASSERT_TRUE(main);
    auto* bar = pm::widgetOf(main)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->actions().isEmpty());
    QMenu* edit = bar->actions().front()->menu();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Name(Accessible(bar)->child(0)), "Edit");

    struct Case {
        const char* name;
        const char* accelerator;
    };
    const Case cases[] = {{"Copy", "Ctrl+Insert"}, {"Find next...", ""}, {"Salt & pepper", "Shift+F3"}, {"~ and Tilde", ""}};
    QAccessibleInterface* menu = Accessible(edit);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->childCount(), 4);
    for (int k = 0; k < 4; ++k) {
        QAccessibleInterface* item = menu->child(k);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
        EXPECT_EQ(Name(item), cases[k].name);
        EXPECT_EQ(item->text(QAccessible::Accelerator).toStdString(), cases[k].accelerator) << cases[k].name;
        EXPECT_EQ(item->parent(), menu);
        QAccessibleActionInterface* act = item->actionInterface();
        ASSERT_NE(act, nullptr);
        const QStringList keys = act->keyBindingsForAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(keys.join(' ').toStdString(), cases[k].accelerator);
    }
}

// A dialog's field takes the name of the text that labels it: beside it on its line, or above
// it in a row of labels over a row of fields. A field with no text near it stays nameless.
TEST_F(Accessibility, DialogFieldsAreNamedByTheirLabels)
{
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, kDlg, nullptr);
    ASSERT_TRUE(dlg);
    frames_.push_back(dlg);
    struct Case {
        ULONG id;
        const char* name;
    };
    for (const Case& c : {Case{kFind, "Find:"}, Case{kYear, "Year"}, Case{kMonth, "Month"}, Case{kDay, "Day"},
                          Case{kLoose, ""}}) {
        QWidget* w = pm::widgetOf(WinWindowFromID(dlg, c.id));
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(Name(Accessible(w)), c.name) << c.id;
    }
}

// The container and the multi-line field of a view are named by the view's frame, also after
// the frame is renamed; a frame inside keeps its own name for its own controls.
TEST_F(Accessibility, ViewControlsTakeTheirFramesTitle)
{
    HWND client = NULLHANDLE, innerClient = NULLHANDLE;
    HWND view = frame(HWND_DESKTOP, "Friends", &client);
    HWND cnr = WinCreateWindow(client, WC_CONTAINER, nullptr, WS_VISIBLE, 0, 0, 200, 100, client, HWND_TOP, 1, nullptr,
                               nullptr);
    HWND mle = WinCreateWindow(client, WC_MLE, "", WS_VISIBLE, 0, 100, 200, 50, client, HWND_TOP, 2, nullptr, nullptr);
    HWND inner = frame(client, "Sowing", &innerClient);
    HWND innerMle = WinCreateWindow(innerClient, WC_MLE, "", WS_VISIBLE, 0, 0, 100, 50, innerClient, HWND_TOP, 3,
                                    nullptr, nullptr);
    ASSERT_TRUE(cnr && mle && inner && innerMle);
    auto names = [&] {
        std::vector<std::string> out;
        for (HWND h : {cnr, mle, innerMle})
            out.push_back(Name(Accessible(pm::widgetOf(h))));
        for (QAbstractItemView* view : pm::widgetOf(cnr)->findChildren<QAbstractItemView*>())
            if (!qobject_cast<QHeaderView*>(view))
                out.push_back(Name(Accessible(view)));
        return out;
    };
    std::vector<std::string> expected{"Friends", "Friends", "Sowing"};
    expected.resize(names().size(), "Friends");
    EXPECT_EQ(names(), expected);
    ASSERT_GT(expected.size(), 3u) << "the container's item views";

    WinSetWindowText(view, "Family");
    std::replace(expected.begin(), expected.end(), std::string("Friends"), std::string("Family"));
    EXPECT_EQ(names(), expected);
}

class AccessibleFocus : public cnrtest::CnrTest {};

// The focus a reader reports is the record the keyboard is on, not the column header.
TEST_F(AccessibleFocus, IsTheCursoredRecord)
{
    makeContainer(0, CV_TREE | CA_TREELINE);
    cnrtest::Person* ann = person("Ann");
    cnrtest::Person* bob = person("Bob");
    pmtest::processEvents();
    for (int k = 0; k < 2; ++k)
        pmtest::pressKey(AF_VIRTUALKEY, VK_DOWN);
    pmtest::processEvents();
    ASSERT_FALSE(ann->rc.flRecordAttr & CRA_CURSORED);
    ASSERT_TRUE(bob->rc.flRecordAttr & CRA_CURSORED);
    QAccessibleInterface* tree = Accessible(widget()->treeView());
    ASSERT_NE(tree, nullptr);
    QAccessibleInterface* focus = tree->focusChild();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(Name(focus), "Bob");
    EXPECT_NE(focus->role(), QAccessible::ColumnHeader);
}

}  // namespace
