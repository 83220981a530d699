// The real program on an X display of the test's own: File > Export... from the keyboard
// writes the opened document as HTML; a second export to that name answered No at the
// replace question leaves the file as it was.
#include <gtest/gtest.h>

#include "tests/export/export_fixture.h"
#include "tests/real_program.h"

namespace {

// Runs one scenario against the started program. A document is built in memory, saved in the
// test's directory and passed as the program's argument; after that, keys go to whichever window
// was last matched by its title. The second half depends on the first, because it compares the
// file with the bytes and the time stamp taken after the first export.
class ExportInTheProgram : public testsupport::RealProgramTest {};

TEST_F(ExportInTheProgram, FileMenuExportWritesTheDocument)
{
    using namespace exportfixture;
    const Bytes doc = Document(EveryKind());
    const std::string path = dir_.file("every.TSY");
    testsupport::writeFile(path, std::vector<unsigned char>(doc.begin(), doc.end()));
    startProgram({QString::fromStdString(path)});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - Home$")));

    keys({QStringLiteral("alt+f"), QStringLiteral("e")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^Export$")));
    const std::string out = dir_.file("every.html");
    keys({QStringLiteral("ctrl+a")});
    type(QString::fromStdString(out));
    keys({QStringLiteral("Return")});
    const std::vector<unsigned char> html = waitForFile(out);
    const std::string text(html.begin(), html.end());
    // Fragments are compared instead of the whole page. Among them are markup characters that must
    // come out escaped (<Lee> as &lt;Lee&gt;) and the closing tags, which show that the file was
    // complete when it was read.
    for (const char* part : {"<title>Home</title>", "<h5>Gazpacho</h5>\n<div class=\"text\">Tomatoes, 1kg\n",
                             "<tr><td>Ann &lt;Lee&gt;</td><td>030</td>", "<td>\u2713</td><td>Wash [car]</td>",
                             "</table>\n</body>\n</html>\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    const QDateTime written = QFileInfo(QString::fromStdString(out)).lastModified();
    // Waits more than a second so that a rewrite would get a different time stamp even where file
    // times count whole seconds.
    QThread::msleep(1100);
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - Home$")));
    keys({QStringLiteral("alt+f"), QStringLiteral("e")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^Export$")));
    keys({QStringLiteral("ctrl+a")});
    type(QString::fromStdString(out));
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary$"))) << "the replace question";
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^Export$"))) << "No goes back to the dialog";
    keys({QStringLiteral("Escape")});
    // Leaves time for a late write, which would otherwise go unseen by the two checks below.
    QThread::msleep(500);
    EXPECT_EQ(QFileInfo(QString::fromStdString(out)).lastModified(), written);
    EXPECT_EQ(testsupport::readFile(out), html);
}

}  // namespace
