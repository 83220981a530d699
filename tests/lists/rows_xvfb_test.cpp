// A table row dragged with the mouse from one running copy of the real program into another,
// through the display's own drag and drop: it arrives as a copy, and the first keeps it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPoint>

#include "tests/real_program.h"

namespace {

class RowsBetweenCopies : public testsupport::RealProgramTest, public ::testing::WithParamInterface<bool> {
protected:
    // The main window placed at x on the screen's top, and an address book opened in it.
    void placeWithAddressBook(const QString& window, int x)
    {
        xdo({QStringLiteral("windowsize"), window, QStringLiteral("630"), QStringLiteral("860")});
        xdo({QStringLiteral("windowmove"), window, QString::number(x), QStringLiteral("0")});
        QThread::msleep(500);
        focused_ = window;
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QThread::msleep(300);
        keys({QStringLiteral("alt+a"), QStringLiteral("Down"), QStringLiteral("Return")});
        QThread::msleep(500);
    }

    // Ctrl+Q in the focused copy, Yes to the save question and the Save as dialog answered.
    std::vector<unsigned char> quitSaving(const QString& window, const std::string& path)
    {
        focused_ = window;
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QThread::msleep(300);
        keys({QStringLiteral("ctrl+q")});
        if (!focusWindow(QStringLiteral("^PM Tessary$")))
            return {};
        keys({QStringLiteral("alt+y")});
        return answerSaveAs(path);
    }
};

TEST_P(RowsBetweenCopies, ARowDraggedIntoAnotherCopysAddressBookIsCopied)
{
    if (GetParam() && !startWindowManager())
        GTEST_SKIP() << "no window manager";
    startProgram({});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
    const QString first = focused_;
    placeWithAddressBook(first, 0);
    keys({QStringLiteral("ctrl+a")});
    type(QStringLiteral("Ann Lee"));
    keys({QStringLiteral("Tab")});
    type(QStringLiteral("212"));
    keys({QStringLiteral("Return")});

    const QString other = startSecondCopy(first, QStringLiteral("^PM Tessary - \\?$"));
    ASSERT_FALSE(other.isEmpty()) << "the second copy's window";
    placeWithAddressBook(other, 640);

    // The first copy's row (the view opens at the same place in both) into the second's view.
    dragWithMouse(pointIn(first, 185, 102), pointIn(other, 310, 300));
    const std::vector<unsigned char> there = quitSaving(other, dir_.file("received.TSY"));
    EXPECT_TRUE(contains(there, std::string("Ann Lee\0" "212\0", 12))) << "the row arrived";
    const std::vector<unsigned char> here = quitSaving(first, dir_.file("kept.TSY"));
    EXPECT_TRUE(contains(here, std::string("Ann Lee\0" "212\0", 12))) << "a copy: the first keeps it";
}

INSTANTIATE_TEST_SUITE_P(Desktop, RowsBetweenCopies, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Openbox") : std::string("NoWindowManager"); });

}  // namespace
