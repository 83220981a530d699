// The real program on an X display of the test's own, driven with the keyboard as a person
// would: add a page, name the root, save through the file dialog, then the file's bytes.
#include <gtest/gtest.h>

#include "tests/real_program.h"
#include "tests/test_support.h"

namespace {

class RealProgram : public testsupport::RealProgramTest {
protected:
    void SetUp() override
    {
        RealProgramTest::SetUp();
        if (!IsSkipped())
            startProgram({});
    }
};

class RealProgramUnderAManager : public testsupport::RealProgramTest {};

// Ctrl+C and Ctrl+V, as other programs have them, copy a book with its pages under the root.
TEST_F(RealProgramUnderAManager, CtrlCAndCtrlVCopyASubtreeInTheOutline)
{
    if (!startWindowManager())
        std::cerr << "no window manager (openbox): the keys are tried without one\n";
    startProgram({});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
    keys({QStringLiteral("alt+b"), QStringLiteral("Down"), QStringLiteral("alt+p"), QStringLiteral("alt+p")});
    keys({QStringLiteral("ctrl+c"), QStringLiteral("Up"), QStringLiteral("ctrl+v"), QStringLiteral("ctrl+s")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^Save as$")));
    const std::string path = dir_.file("copied.TSY");
    keys({QStringLiteral("ctrl+a")});
    type(QString::fromStdString(path));
    keys({QStringLiteral("Return")});
    const std::vector<unsigned char> saved = waitForFile(path);
    const std::string bytes(saved.begin(), saved.end());
    size_t pages = 0;
    for (size_t at = bytes.find(std::string("#3\0", 3)); at != std::string::npos; at = bytes.find(std::string("#3\0", 3), at + 1))
        ++pages;
    EXPECT_EQ(pages, 2u) << "the book's second page, and its copy";
}

TEST_F(RealProgram, AddNameAndSaveAsFromTheKeyboard)
{
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
    keys({QStringLiteral("alt+p"), QStringLiteral("ctrl+n")});
    type(QStringLiteral("Home"));
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - Home$")));
    keys({QStringLiteral("alt+f"), QStringLiteral("s")});  // Save with no name asks for one
    ASSERT_TRUE(focusWindow(QStringLiteral("^Save as$")));
    const std::string path = dir_.file("typed.TSY");
    keys({QStringLiteral("ctrl+a")});
    type(QString::fromStdString(path));
    keys({QStringLiteral("Return")});
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(QString::fromStdString(path)) && t.elapsed() < 15000)
        QThread::msleep(100);
    std::vector<unsigned char> bytes = testsupport::readFile(path);
    // The header, the root "Home" (expanded, with a child, icons) and the page "#1" under it.
    ASSERT_EQ(bytes.size(), 139u + 48u + 5u + 48u + 3u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "PMTSY");
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    EXPECT_EQ(u32(139), 0u);
    EXPECT_EQ(u32(143), 258u);
    EXPECT_EQ(u32(147), 8u | 2u | 1u);
    EXPECT_EQ(u32(179), 5u);
    EXPECT_EQ(std::string(bytes.begin() + 183, bytes.begin() + 188), std::string("Home\0", 5));
    const size_t child = 139 + 48 + 5;
    EXPECT_EQ(u32(child), 1u);
    EXPECT_EQ(u32(child + 4), 263u);
    EXPECT_EQ(std::string(bytes.begin() + child + 44, bytes.begin() + child + 47), std::string("#1\0", 3));
}

// Typing in a page is never lost unasked: Ctrl+F4 closes the page with its own question, and
// quitting with Ctrl+Q asks about the typing still in the open page; Yes saves it.
TEST_F(RealProgram, TypingInAPageSurvivesCtrlF4AndQuit)
{
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
    keys({QStringLiteral("alt+p"), QStringLiteral("Down"), QStringLiteral("Return")});
    type(QStringLiteral("first words"));
    keys({QStringLiteral("ctrl+F4")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary$"))) << "the page asks before it closes";
    keys({QStringLiteral("alt+y")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
    keys({QStringLiteral("Return")});  // the page again, from the outline
    keys({QStringLiteral("ctrl+End")});
    type(QStringLiteral(" and more"));
    keys({QStringLiteral("ctrl+q")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary$"))) << "typing alone is asked about";
    keys({QStringLiteral("alt+y")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^Save as$")));
    const std::string path = dir_.file("quit.TSY");
    keys({QStringLiteral("ctrl+a")});
    type(QString::fromStdString(path));
    keys({QStringLiteral("Return")});
    EXPECT_TRUE(waitForExit()) << "Yes saves and the program ends";
    EXPECT_TRUE(contains(testsupport::readFile(path), "first words and more"));
}

// F10 then Down then Return runs the first item of the outline's first menu (Add, Book);
// Save as over an existing file answered with Escape (No) leaves the file whole.
TEST_F(RealProgram, MenuBarFromF10AndNoReplacingUnasked)
{
    const std::string other = dir_.file("notes.txt");
    const std::vector<unsigned char> old(4096, 'n');
    testsupport::writeFile(other, old);
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
    keys({QStringLiteral("F10"), QStringLiteral("Down"), QStringLiteral("Return")});
    keys({QStringLiteral("ctrl+s")});  // in the outline: save, which asks for a name first
    ASSERT_TRUE(focusWindow(QStringLiteral("^Save as$")));
    keys({QStringLiteral("ctrl+a")});
    type(QString::fromStdString(other));
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary$"))) << "the replace question";
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^Save as$"))) << "No goes back to the dialog";
    const std::string path = dir_.file("book.TSY");
    keys({QStringLiteral("ctrl+a")});
    type(QString::fromStdString(path));
    keys({QStringLiteral("Return")});
    std::vector<unsigned char> bytes = waitForFile(path);
    EXPECT_EQ(testsupport::readFile(other), old);
    // The header, the root "#0" and the book "#1" that F10, Down, Return added.
    ASSERT_EQ(bytes.size(), 139u + 51u + 51u);
    EXPECT_EQ(bytes[139 + 51 + 4], 260u & 0xFF);
}

}  // namespace

namespace {

// Delete takes a book with its pages, Ctrl+Z brings them back: saved again, the file is the
// one saved before the Delete, byte for byte.
TEST_F(RealProgram, DeleteThenCtrlZSavesTheFileOfBefore)
{
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
    // A book under the root, made current, with two pages.
    keys({QStringLiteral("alt+b"), QStringLiteral("Down"), QStringLiteral("alt+p"), QStringLiteral("alt+p")});
    keys({QStringLiteral("ctrl+s")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^Save as$")));
    const std::string path = dir_.file("undo.TSY");
    keys({QStringLiteral("ctrl+a")});
    type(QString::fromStdString(path));
    keys({QStringLiteral("Return")});
    const std::vector<unsigned char> before = waitForFile(path);
    ASSERT_TRUE(contains(before, std::string("#3\0", 3)));
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));

    QDateTime saved = QFileInfo(QString::fromStdString(path)).lastModified();
    QThread::msleep(20);
    keys({QStringLiteral("Delete"), QStringLiteral("ctrl+s")});
    EXPECT_FALSE(contains(waitForFile(path, saved), std::string("#3\0", 3))) << "the Delete took the book";

    saved = QFileInfo(QString::fromStdString(path)).lastModified();
    QThread::msleep(20);
    keys({QStringLiteral("ctrl+z"), QStringLiteral("ctrl+s")});
    EXPECT_EQ(waitForFile(path, saved), before);
}

}  // namespace
