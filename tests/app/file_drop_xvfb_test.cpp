// The real program on an X display of the test's own, with files dragged onto it from
// another program (a file manager's drag: their URI list, copy or move offered): a text file
// onto a page, a vCard onto an address book, then the document saved with both in it.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/real_program.h"

namespace {

class FileDropInTheProgram : public testsupport::RealProgramTest, public ::testing::WithParamInterface<bool> {
protected:
    // A window's place and size on the screen.
    std::map<QString, int> geometryOf(const QString& id)
    {
        std::map<QString, int> g;
        for (const QString& line : xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}).split('\n'))
            g[line.section('=', 0, 0)] = line.section('=', 1).toInt();
        return g;
    }

    // Presses in the drag source, moves past the drag distance and on to the point of the
    // program's main window (parts of its width and height), and lets go there.
    void dragFromSource(double x, double y)
    {
        const QString source = xdo({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Drag source$")});
        std::map<QString, int> s = geometryOf(source.section('\n', 0, 0));
        std::map<QString, int> m = geometryOf(main_);
        const int sx = s["X"] + 40, sy = s["Y"] + 40;
        const int tx = m["X"] + static_cast<int>(x * m["WIDTH"]), ty = m["Y"] + static_cast<int>(y * m["HEIGHT"]);
        const QList<QStringList> steps = {
            {QStringLiteral("mousemove"), QString::number(sx), QString::number(sy), QStringLiteral("mousedown"), QStringLiteral("1")},
            {QStringLiteral("mousemove"), QString::number(sx + 10), QString::number(sy + 10)},
            {QStringLiteral("mousemove"), QString::number(sx + 30), QString::number(sy + 20)},
            {QStringLiteral("mousemove"), QString::number(tx), QString::number(ty)},
            {QStringLiteral("mousemove"), QString::number(tx + 5), QString::number(ty + 5)},
            {QStringLiteral("mouseup"), QStringLiteral("1")},
        };
        for (const QStringList& step : steps) {
            xdo(step);
            QThread::msleep(300);
        }
        QThread::msleep(700);
    }

    QString main_;
};

TEST_P(FileDropInTheProgram, ATextFileOntoAPageAndAVCardOntoAnAddressBookAreSaved)
{
    if (GetParam() && !startWindowManager())
        GTEST_SKIP() << "no window manager";
    startProgram({});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
    main_ = focused_;
    const std::string note = dir_.file("dropped note.txt");
    const std::string card = dir_.file("Ann Lee.vcf");
    {
        std::ofstream(note, std::ios::binary) << "dropped line one\r\nline two\r\n";
        std::ofstream(card, std::ios::binary) << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nTEL:(212) 555-0100\r\n"
                                                 "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ\r\nEND:VCARD\r\n";
    }

    // A page, open in the middle of the main window.
    keys({QStringLiteral("alt+p"), QStringLiteral("Down"), QStringLiteral("Return")});
    QThread::msleep(500);
    testsupport::DisplayProcess text(server_.display(), QStringLiteral(PM_DRAG_SOURCE),
                                     {QStringLiteral("0"), QStringLiteral("760"), QString::fromStdString(note)});
    ASSERT_TRUE(text.ready());
    QThread::msleep(500);
    dragFromSource(0.5, 0.4);
    EXPECT_NE(text.finish().find("done 1"), std::string::npos) << "taken as a copy: the file stays";

    // An address book, open over the page.
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
    clickAt(0.1, 0.6);
    keys({QStringLiteral("alt+a"), QStringLiteral("End"), QStringLiteral("Return")});
    QThread::msleep(500);
    testsupport::DisplayProcess contact(server_.display(), QStringLiteral(PM_DRAG_SOURCE),
                                        {QStringLiteral("0"), QStringLiteral("760"), QString::fromStdString(card)});
    ASSERT_TRUE(contact.ready());
    QThread::msleep(500);
    dragFromSource(0.6, 0.45);
    EXPECT_NE(contact.finish().find("done 1"), std::string::npos);
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary$"))) << "the import says what it kept";
    keys({QStringLiteral("Return")});

    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
    clickAt(0.1, 0.6);
    keys({QStringLiteral("ctrl+s")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^Save as$")));
    const std::string path = dir_.file("dropped.TSY");
    keys({QStringLiteral("ctrl+a")});
    type(QString::fromStdString(path));
    keys({QStringLiteral("Return")});
    const std::vector<unsigned char> saved = waitForFile(path);
    EXPECT_TRUE(contains(saved, "dropped line one\nline two\n")) << "the page's text as Import reads it";
    EXPECT_TRUE(contains(saved, std::string("Ann Lee\0" "212\0" "555-0100\0", 22))) << "the card's row";
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(note)));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(card)));
}

INSTANTIATE_TEST_SUITE_P(Desktop, FileDropInTheProgram, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Openbox") : std::string("NoWindowManager"); });

}  // namespace
