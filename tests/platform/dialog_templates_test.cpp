// The program's dialog templates as a person sees them: every control inside its dialog,
// every text readable, and a picture of the search dialog to look at.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

#include "platform/pmdlg.h"
#include "platform/pmtest.h"
#include "platform/pmwin.h"
#include "platform/window/window_impl.h"

namespace {

// Loads dialogs by their resource numbers and checks the Qt widgets behind them: that controls lie
// inside the dialog, that texts fit their widths, and that the outer window carries the right
// title bar flags. Widgets are reached from window handles through pm::widgetOf or pm::window, and
// a test that shows a dialog runs the event loop before it measures or draws. The dialogs here run
// on this procedure, which answers WM_COMMAND itself so that the default dialog procedure does not
// act on it.
MRESULT QuietDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_COMMAND)
        return nullptr;
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

int textWidth(const QWidget* w, const QString& text)
{
    return QFontMetrics(w->font()).horizontalAdvance(text);
}

class DialogTemplatesTest : public ::testing::TestWithParam<ULONG> {
protected:
    // Runs after a failed ASSERT too, so a dialog that was loaded is destroyed even when the test
    // stopped halfway; dlg_ is still null if the template was not found.
    void TearDown() override
    {
        if (dlg_)
            WinDestroyWindow(dlg_);
        pmtest::processEvents();
    }
    HWND dlg_ = NULLHANDLE;
};

TEST_P(DialogTemplatesTest, ControlsStandInsideAndTheirTextsFit)
{
    // The template itself is fetched only for its item count, which the last check compares with
    // the controls that were really made.
    const DLGTEMPLATEDEF* tpl = PmFindDialogResource(GetParam());
    ASSERT_TRUE(tpl);
    dlg_ = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, QuietDlgProc, NULLHANDLE, GetParam(), nullptr);
    ASSERT_TRUE(dlg_);
    WinShowWindow(dlg_, TRUE);
    pmtest::processEvents();
    ASSERT_TRUE(pm::window(dlg_));
    QWidget* body = pm::window(dlg_)->childArea;
    ASSERT_TRUE(body);
    int controls = 0;
    // Direct children only: a compound control such as a spin box has widgets of its own inside,
    // and they must not count as controls of the dialog.
    for (QWidget* w : body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        HWND control = pm::windowFromWidget(w);
        // Widgets without a window handle, or with the dialog's own, come from no template item.
        if (!control || control == dlg_)
            continue;
        ++controls;
        // A direct child's geometry is in the coordinates of its parent, so it can be compared
        // with the parent's rect as it stands.
        EXPECT_TRUE(body->rect().contains(w->geometry())) << "outside: " << w->metaObject()->className();
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty())
            EXPECT_LE(textWidth(label, label->text()), label->width()) << label->text().toStdString();
        if (auto* box = qobject_cast<QGroupBox*>(w))
            EXPECT_LE(textWidth(box, box->title()), box->width());
        // The & that marks a shortcut letter takes no width, and 12 pixels are kept for the
        // button's edges: a text 60 pixels wide needs a button of at least 72.
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            EXPECT_LE(textWidth(button, button->text().remove(u'&')) + 12, button->width())
                << button->text().toStdString();
    }
    EXPECT_EQ(controls, static_cast<int>(tpl->items.size()));
}

INSTANTIATE_TEST_SUITE_P(ProgramDialogs, DialogTemplatesTest, ::testing::Values(1000u, 1002u, 2000u, 3000u));

TEST(DialogTemplates, TheLongestStampFitsBesideItsLabel)
{
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, QuietDlgProc, NULLHANDLE, 1002, nullptr);
    ASSERT_TRUE(dlg);
    HWND value = WinWindowFromID(dlg, 1005);
    WinSetWindowText(value, "100/07/14  09:30:00");
    auto* label = qobject_cast<QLabel*>(pm::widgetOf(value));
    ASSERT_TRUE(label);
    // The value stands beside the labels, never over one, and holds the whole stamp.
    int labelsEnd = 0;
    // Uses where the text ends, not the widget, which may be wider: a label at x 10 with 50 pixels
    // of text ends at 60, so the value may start at 64 or later.
    for (QLabel* other : label->parentWidget()->findChildren<QLabel*>())
        if (other->text().endsWith(u':'))
            labelsEnd = std::max(labelsEnd, other->x() + textWidth(other, other->text()));
    EXPECT_LE(labelsEnd + 4, label->x());
    EXPECT_LE(textWidth(label, label->text()), label->width());
    EXPECT_FALSE(WinIsWindowVisible(dlg));
    WinDestroyWindow(dlg);
}

// Every dialog with a title bar asks the window manager for its title and for no minimise
// or maximise button (a Wayland compositor draws those unless told); a close button only
// where the template has a system menu.
TEST(DialogTemplates, DialogsHaveATitleAndOnlyAClosingButton)
{
    for (ULONG id : {1002u, 2000u, 3000u}) {
        HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, QuietDlgProc, NULLHANDLE, id, nullptr);
        ASSERT_TRUE(dlg);
        // The flags and the title that the window manager sees belong to the top-level widget, not
        // to the dialog's inner one.
        QWidget* window = pm::widgetOf(dlg)->window();
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowTitleHint) << id;
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << id;
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) << id;
        EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), id != 1002) << id;
        EXPECT_FALSE(window->windowTitle().isEmpty()) << id;
        WinDestroyWindow(dlg);
    }
}

// Pictures to look at: dialog_<id>.png in the working directory.
TEST(DialogTemplates, PicturesOfTheDialogs)
{
    for (ULONG id : {1000u, 1002u, 2000u, 3000u}) {
        HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, QuietDlgProc, NULLHANDLE, id, nullptr);
        ASSERT_TRUE(dlg);
        if (id == 2000) {
            WinSetWindowText(WinWindowFromID(dlg, 2001), "some text to find");
            WinSendMsg(WinWindowFromID(dlg, 2006), BM_SETCHECK, MPFROMSHORT(1), nullptr);
        } else if (id == 1002) {
            WinSetWindowText(WinWindowFromID(dlg, 1005), "100/07/14  09:30:00");
        } else if (id == 3000) {
            for (ULONG spin : {3001u, 3002u, 3003u}) {
                // The limits, upper one first, go in before the value, so that 1996 lies within
                // the range when it is set.
                WinSendMsg(WinWindowFromID(dlg, spin), SPBM_SETLIMITS, MPFROMLONG(3000), MPFROMLONG(1));
                WinSendMsg(WinWindowFromID(dlg, spin), SPBM_SETCURRENTVALUE, MPFROMLONG(spin == 3001 ? 1996 : 12), nullptr);
            }
        }
        WinShowWindow(dlg, TRUE);
        pmtest::processEvents();
        QPixmap shot = pm::widgetOf(dlg)->window()->grab();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QString("dialog_%1.png").arg(id)));
        WinDestroyWindow(dlg);
    }
}

}  // namespace
