// The real program on an X display of the test's own: a to-do list printed from its File
// menu through the system's print dialog (here its PDF printer), Cancel printing nothing,
// and the preview window coming up.
#include <gtest/gtest.h>

#include "tests/export/export_fixture.h"
#include "tests/real_program.h"

namespace {

using namespace exportfixture;

class PrintInTheRealProgram : public testsupport::RealProgramTest {
protected:
    // F10 to the view's menu bar, Down into File (at Save...), then down to the item.
    void fileItem(int below)
    {
        QStringList names{QStringLiteral("F10"), QStringLiteral("Down")};
        for (int i = 0; i < below; ++i)
            names << QStringLiteral("Down");
        keys(names);
    }
};

TEST_F(PrintInTheRealProgram, ToDoListPrintedPreviewedAndCancelled)
{
    Content tasks;
    for (int i = 0; i < 60; ++i)
        tasks.task(Date(2024, 1, 2), CDATE{}, CDATE{}, i % 3 == 0, "Task " + std::to_string(i));
    const Bytes bytes = Document({{0, KIND_ROOT, "Home", {}}, {1, KIND_TODO_LIST, "Chores", tasks}});
    const std::string doc = dir_.file("todo.tsy");
    testsupport::writeFile(doc, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    // The dialog's PDF printer offers a file named after the job in the home folder.
    env_.insert(QStringLiteral("HOME"), QString::fromStdString(dir_.path()));
    const std::string printed = dir_.file("Chores.pdf");

    startProgram({QString::fromStdString(doc)});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - ")));
    // The view opens inside the main window and takes the keys.
    keys({QStringLiteral("Down"), QStringLiteral("Return")});
    QThread::msleep(800);

    fileItem(1);
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^Print$"), true));
    keys({QStringLiteral("Escape")});
    QThread::msleep(1000);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(printed))) << "Cancel prints nothing";

    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - ")));
    fileItem(1);
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^Print$"), true));
    keys({QStringLiteral("Return")});
    const std::vector<unsigned char> pdf = waitForFile(printed);
    EXPECT_TRUE(contains(pdf, "%PDF-"));
    EXPECT_TRUE(contains(pdf, "/Outlines"));

    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - ")));
    fileItem(2);
    keys({QStringLiteral("Return")});
    EXPECT_TRUE(focusWindow(QStringLiteral("^Print preview - Chores$"), true));
}

}  // namespace
