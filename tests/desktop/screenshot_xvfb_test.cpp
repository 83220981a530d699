// The metainfo's screenshots, taken from the real program on an X display of the test's own
// with a document a person might keep, into build/desktop/screenshots/. Each picture the
// metainfo names is made, at the window's size, and shows more than an empty window.
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>

#include "storage/node_flags.h"
#include "tests/export/export_fixture.h"
#include "tests/real_program.h"

namespace {

using namespace exportfixture;

// A view's place in the main window's client area, counted from its lower left corner.
SWP Place(LONG x, LONG y, LONG cx, LONG cy)
{
    SWP s{};
    s.x = x;
    s.y = y;
    s.cx = cx;
    s.cy = cy;
    return s;
}

std::vector<Entry> Household()
{
    const CDATE none{};
    return {
        {0, KIND_ROOT, "Home", Text("Everything about the house and the people in it.")},
        {1, KIND_BOOK, "Garden", {}},
        {2, KIND_CHAPTER, "Spring", {}},
        {3, KIND_PAGE, "Sowing",
         Text("Tomatoes and peppers indoors in March, on the window sill facing south.\n\n"
              "Beans and courgettes outside after the last frost, in the middle of May.\n"
              "Keep the seed trays moist but never wet.")},
        {3, KIND_PAGE, "Pruning", Text("Roses before the buds swell; the apple tree in February.")},
        {1, KIND_ADDRESS_BOOK, "Friends",
         Content()
             .address({"Ann Lee", "030", "555 0142", "", "Main Street 1\nBerlin", "Birthday in June"}, Date(2026, 3, 5))
             .address({"Bob Marsh", "040", "555 0187", "", "Harbour Road 7\nHamburg", ""}, Date(2026, 5, 12))
             .address({"Carla Diaz", "089", "555 0110", "", "Lindenweg 3\nMunich", "Plays the cello"}, none),
         IF_VIEW_OPEN, Place(325, 325, 630, 315)},
        {1, KIND_TODO_LIST, "This week",
         Content()
             .task(Date(2026, 12, 14), Date(2026, 12, 15), Date(2026, 12, 16), true, "Take the car to the garage")
             .task(Date(2026, 12, 14), none, Date(2026, 12, 18), false, "Pay the electricity bill")
             .task(Date(2026, 12, 15), none, Date(2026, 12, 19), false, "Buy seeds for spring"),
         IF_VIEW_OPEN, Place(325, 5, 630, 310)},
        {1, KIND_LIST, "Books to read",
         Content()
             .titles("Title", "Author")
             .item("Middlemarch", "George Eliot", Date(2026, 11, 2))
             .item("The Leopard", "Giuseppe Tomasi di Lampedusa", none)},
    };
}

// The file names of the pictures the metainfo points to.
std::set<std::string> ScreenshotNames()
{
    std::vector<unsigned char> bytes =
        testsupport::readFile(PM_BUILD_DIR "/desktop/" PM_APPLICATION_ID ".metainfo.xml");
    const QString xml = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    std::set<std::string> names;
    static const QRegularExpression image(QStringLiteral("<image>[^<]*/([^/<]+\\.png)</image>"));
    for (auto it = image.globalMatch(xml); it.hasNext();)
        names.insert(it.next().captured(1).toStdString());
    return names;
}

class Screenshots : public testsupport::RealProgramTest {
protected:
    // The window kept by focusWindow, as a PNG in the build's screenshot folder.
    QImage shoot(const std::string& name)
    {
        QThread::msleep(800);  // the views paint once they are shown
        const QString path = QStringLiteral(PM_BUILD_DIR "/desktop/screenshots/") + QString::fromStdString(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(QStringLiteral("import"), {QStringLiteral("-window"), focused_, path});
        p.waitForFinished(30000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QImage(path);
    }
    static int colours(const QImage& image)
    {
        std::set<QRgb> seen;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                seen.insert(image.pixel(x, y));
        return static_cast<int>(seen.size());
    }
};

TEST_F(Screenshots, EveryPictureOfTheMetainfoIsMade)
{
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        GTEST_SKIP() << "no import (imagemagick) to take the screenshots with";
    const std::set<std::string> wanted = ScreenshotNames();
    ASSERT_EQ(wanted, (std::set<std::string>{"outline.png", "page.png"}));

    const Bytes doc = Document(Household());
    const std::string path = dir_.file("home.tsy");
    testsupport::writeFile(path, std::vector<unsigned char>(doc.begin(), doc.end()));
    startProgram({QStringLiteral("home.tsy")});  // the title shows the name as given
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - Home$")));
    QImage outline = shoot("outline.png");

    // The page "Sowing": the fourth line of the outline.
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - Home$")));
    clickAt(0.06, 0.5);
    keys({QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
          QStringLiteral("Return")});
    QImage page = shoot("page.png");

    for (const QImage* shot : {&outline, &page}) {
        ASSERT_FALSE(shot->isNull());
        EXPECT_GE(shot->width(), 620);
        EXPECT_GE(shot->height(), 350);
        // An empty or black window has a handful of colours; one with text has many shades.
        EXPECT_GT(colours(*shot), 20);
    }
}

}  // namespace
