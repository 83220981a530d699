// The real program on an X display of the test's own: an address book, a to-do list and a
// list are typed into from the keyboard and saved with their views open; the file holds the
// typed rows, and opening it again brings the views back, ready for more rows.
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <map>

#include "storage/document_format.h"
#include "storage/node_flags.h"
#include "tests/test_support.h"
#include "tests/xserver.h"

namespace {

class TablesInTheProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool_.isEmpty() || !server_.start(QStringLiteral("1280x900x24")))
            GTEST_SKIP() << "no Xvfb or xdotool to drive the program with";
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), server_.display());
        env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    void TearDown() override { stop(); }

    void start(const QStringList& args)
    {
        program_.setProcessEnvironment(env_);
        program_.setWorkingDirectory(QString::fromStdString(dir_.path()));
        program_.start(QStringLiteral(PM_BINARY), args);
        ASSERT_TRUE(program_.waitForStarted(10000));
    }
    void stop()
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(10000);
        }
    }

    QString xdo(const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(xdotool_, args);
        p.waitForFinished(15000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    // Waits for the main window, gives it the keyboard and notes where the outline is.
    bool focusMain(const QString& title)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            main_ = xdo({QStringLiteral("search"), QStringLiteral("--name"), title}).section('\n', 0, 0);
            if (!main_.isEmpty()) {
                xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main_});
                QThread::msleep(500);
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }
    // A click on the outline's empty lower part gives it the keyboard again.
    void clickOutline()
    {
        const QString geometry = xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), main_});
        std::map<QString, int> g;
        for (const QString& line : geometry.split('\n'))
            g[line.section('=', 0, 0)] = line.section('=', 1).toInt();
        xdo({QStringLiteral("mousemove"), QString::number(g["X"] + 120), QString::number(g["Y"] + g["HEIGHT"] / 2),
             QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(300);
    }
    void keys(const QStringList& names)
    {
        for (const QString& k : names) {
            xdo({QStringLiteral("key"), k});
            QThread::msleep(200);
        }
    }
    void type(const QString& text)
    {
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
        QThread::msleep(200);
    }
    // The file once it has been written since `after` (an earlier modification time).
    std::vector<unsigned char> waitForFile(const std::string& path, const QDateTime& after)
    {
        QElapsedTimer t;
        t.start();
        const QString p = QString::fromStdString(path);
        while (t.elapsed() < 15000) {
            QFileInfo info(p);
            if (info.exists() && (!after.isValid() || info.lastModified() > after))
                break;
            QThread::msleep(100);
        }
        QThread::msleep(300);
        return testsupport::readFile(path);
    }

    struct Record {
        ULONG kind;
        std::string content;
        ULONG entries;
        ULONG infoFlags;
    };
    static std::vector<Record> records(const std::vector<unsigned char>& bytes)
    {
        std::vector<Record> out;
        DocumentReader reader(bytes.data(), bytes.size());
        DocumentHeader header;
        if (reader.ReadHeader(header) != HEADER_OK)
            return out;
        NodeFields f;
        DocumentRecordPlace place;
        while (reader.Next(f, place) == NODE_RECORD_OK)
            out.push_back({f.kind, std::string(reinterpret_cast<const char*>(f.content), f.contentSize), f.entries,
                           f.infoFlags});
        return out;
    }

    testsupport::XServer server_;
    testsupport::TempDir dir_;
    QString xdotool_;
    QProcessEnvironment env_;
    QProcess program_;
    QString main_;
};

std::string today()
{
    const QDate d = QDate::currentDate();
    return std::string{static_cast<char>(d.day()), static_cast<char>(d.month()), static_cast<char>(d.year() & 0xFF),
                       static_cast<char>(d.year() >> 8)};
}

std::string z(const char* s)
{
    return std::string(s) + std::string(1, '\0');
}

TEST_F(TablesInTheProgram, RowsTypedAreSavedAndTheViewsComeBack)
{
    start({});
    ASSERT_TRUE(focusMain(QStringLiteral("^PM Tessary - \\?$")));
    keys({QStringLiteral("alt+a"), QStringLiteral("alt+t"), QStringLiteral("alt+l")});

    // The address book: a name and an area code through Begin, Next and End edit.
    keys({QStringLiteral("Down"), QStringLiteral("Return"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("Ann"));
    keys({QStringLiteral("ctrl+n")});
    type(QStringLiteral("212"));
    keys({QStringLiteral("ctrl+e")});

    // The list: column 1, then column 2.
    clickOutline();
    keys({QStringLiteral("End"), QStringLiteral("Return"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("Rioja"));
    keys({QStringLiteral("ctrl+2")});
    type(QStringLiteral("2019"));
    keys({QStringLiteral("ctrl+e")});

    // The to-do list: a task, then Enter marks it done.
    clickOutline();
    keys({QStringLiteral("End"), QStringLiteral("Up"), QStringLiteral("Return"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("Milk"));
    keys({QStringLiteral("Return"), QStringLiteral("Return")});

    clickOutline();
    keys({QStringLiteral("alt+f"), QStringLiteral("s")});
    const std::string path = dir_.file("tables.TSY");
    QThread::msleep(800);
    keys({QStringLiteral("ctrl+a")});
    type(QString::fromStdString(path));
    keys({QStringLiteral("Return")});
    std::vector<Record> saved = records(waitForFile(path, QDateTime()));
    ASSERT_EQ(saved.size(), 4u);
    const std::string address = z("Ann") + z("212") + std::string(4, '\0') + today();
    const std::string todo = today() + std::string(8, '\0') + std::string("\x01\0\0\0", 4) + z("Milk");
    const std::string list = z("Your 1st\ncolumn title\nhere\n(Alt+Left Mouse Button)") +
                             z("Your 2nd\ncolumn title\nhere\n(Alt+Left Mouse Button)") + z("Rioja") + z("2019") +
                             today();
    EXPECT_EQ(saved[1].kind, 264u);
    EXPECT_EQ(saved[1].content, address);
    EXPECT_EQ(saved[2].kind, 265u);
    EXPECT_EQ(saved[2].content, todo);
    EXPECT_EQ(saved[3].kind, 266u);
    EXPECT_EQ(saved[3].content, list);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(saved[i].entries, 1u) << i;
        EXPECT_TRUE(saved[i].infoFlags & IF_VIEW_OPEN) << "saved with its view open: " << i;
    }
    stop();

    // Opened again, the views are back; the last one opened has the keyboard.
    const QDateTime first = QFileInfo(QString::fromStdString(path)).lastModified();
    QThread::msleep(1100);  // a later modification time
    start({QString::fromStdString(path)});
    ASSERT_TRUE(focusMain(QStringLiteral("^PM Tessary - ")));
    QThread::msleep(500);
    keys({QStringLiteral("ctrl+a")});
    type(QStringLiteral("Cava"));
    keys({QStringLiteral("Return")});
    clickOutline();
    keys({QStringLiteral("alt+f"), QStringLiteral("s")});
    std::vector<Record> again = records(waitForFile(path, first));
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[1].content, address);
    EXPECT_EQ(again[2].content, todo);
    EXPECT_EQ(again[3].content, list + z("Cava") + z("") + today());
    EXPECT_EQ(again[3].entries, 2u);
}

}  // namespace
