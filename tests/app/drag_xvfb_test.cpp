// Dragging entries in the real program with the mouse, through the display's own drag and
// drop: within one outline, and from one running copy into another.
#include <gtest/gtest.h>

#include <algorithm>
#include <QPoint>
#include <cstring>

#include "tests/real_program.h"
#include "tests/test_support.h"

namespace {

class RealProgramDrag : public testsupport::RealProgramTest {
protected:
    // Where the outline's rows are in a main window: the row of the top entry, and each
    // row below it one row height lower; a level deeper is one indentation to the right.
    static constexpr int kFirstRowX = 58;
    static constexpr int kFirstRowY = 71;
    static constexpr int kRowHeight = 18;
    static constexpr int kIndent = 20;

    // A point of a row (0: the top entry) at a level, in screen coordinates; dy moves it up
    // or down inside the row.
    QPoint row(const QString& window, int index, int level, int dy = 0)
    {
        return pointIn(window, kFirstRowX + level * kIndent, kFirstRowY + index * kRowHeight + dy);
    }
    // Ctrl+S in the focused outline, and the Save as dialog answered with path.
    std::vector<unsigned char> saveAs(const std::string& path)
    {
        keys({QStringLiteral("ctrl+s")});
        return answerSaveAs(path);
    }
    static size_t at(const std::vector<unsigned char>& bytes, const char* name)
    {
        const std::string n(name, std::strlen(name) + 1);
        auto it = std::search(bytes.begin(), bytes.end(), n.begin(), n.end());
        return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
    }
    QString windowId() { return focused_; }
};

// Three pages; the last is dragged to the upper edge of the first and the file keeps them
// in that order; a drag given up with Escape changes nothing. Under a window manager when
// there is one.
TEST_F(RealProgramDrag, AnEntryDraggedAboveItsFirstSiblingIsSavedThere)
{
    if (!startWindowManager())
        std::cerr << "no window manager (openbox): the drag is tried without one\n";
    startProgram({});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
    keys({QStringLiteral("alt+p"), QStringLiteral("alt+p"), QStringLiteral("alt+p")});
    const QString main = windowId();
    dragWithMouse(row(main, 3, 1), row(main, 1, 1, -kRowHeight / 2 + 2));
    // Given up with Escape on the way: #2 stays last.
    dragWithMouse(row(main, 3, 1), row(main, 1, 1, -kRowHeight / 2 + 2), true);
    const std::vector<unsigned char> saved = saveAs(dir_.file("dragged.TSY"));
    ASSERT_FALSE(saved.empty());
    EXPECT_LT(at(saved, "#3"), at(saved, "#1"));
    EXPECT_LT(at(saved, "#1"), at(saved, "#2"));
    EXPECT_NE(at(saved, "#2"), std::string::npos);
}

// A book with two pages is dragged from one running copy onto a page of another, which
// saves it there; the first copy keeps its own. Under a window manager when there is one.
TEST_F(RealProgramDrag, ASubtreeDraggedIntoAnotherRunningCopyIsSavedThere)
{
    if (!startWindowManager())
        std::cerr << "no window manager (openbox): the drag is tried without one\n";
    startProgram({});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
    const QString first = windowId();
    xdo({QStringLiteral("windowsize"), first, QStringLiteral("600"), QStringLiteral("400")});
    xdo({QStringLiteral("windowmove"), first, QStringLiteral("0"), QStringLiteral("0")});
    keys({QStringLiteral("alt+b"), QStringLiteral("Down"), QStringLiteral("alt+p"), QStringLiteral("alt+p")});

    const QString other = startSecondCopy(first, QStringLiteral("^PM Tessary - \\?$"));
    ASSERT_FALSE(other.isEmpty()) << "the second copy's window";
    xdo({QStringLiteral("windowsize"), other, QStringLiteral("600"), QStringLiteral("400")});
    xdo({QStringLiteral("windowmove"), other, QStringLiteral("640"), QStringLiteral("0")});
    QThread::msleep(500);
    focused_ = other;
    xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), other});
    QThread::msleep(300);
    keys({QStringLiteral("alt+p")});

    // The book (row 1 of the first) onto the page (row 1 of the second).
    dragWithMouse(row(first, 1, 1), row(other, 1, 1));
    xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), other});
    QThread::msleep(300);
    const std::vector<unsigned char> there = saveAs(dir_.file("received.TSY"));
    ASSERT_FALSE(there.empty());
    // The page #1 of its own, then the book #1 under it with its pages #2 and #3.
    const size_t page = at(there, "#1");
    ASSERT_NE(page, std::string::npos);
    const std::vector<unsigned char> rest(there.begin() + static_cast<std::ptrdiff_t>(page) + 3, there.end());
    EXPECT_NE(at(rest, "#1"), std::string::npos) << "the book";
    EXPECT_NE(at(rest, "#2"), std::string::npos);
    EXPECT_NE(at(rest, "#3"), std::string::npos);

    // A copy: the first still has its book.
    focused_ = first;
    xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), first});
    QThread::msleep(300);
    const std::vector<unsigned char> here = saveAs(dir_.file("sent.TSY"));
    EXPECT_NE(at(here, "#3"), std::string::npos);
}

}  // namespace
