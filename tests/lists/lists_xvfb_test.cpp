// The real program on an X display of the test's own: an address book, a to-do list and a
// list are typed into from the keyboard and saved with their views open; the file holds the
// typed rows, and opening it again brings the views back, ready for more rows.
#include <QDate>
#include <gtest/gtest.h>

#include "storage/document_format.h"
#include "storage/node_flags.h"
#include "tests/real_program.h"

namespace {

class TablesInTheProgram : public testsupport::RealProgramTest {
protected:
    // A click on the outline's empty lower part gives it the keyboard again.
    void clickOutline() { clickAt(0.125, 0.5); }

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
    startProgram({});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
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
    std::vector<Record> saved = records(waitForFile(path));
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
    stopProgram();

    // Opened again, the views are back; the last one opened has the keyboard.
    const QDateTime first = QFileInfo(QString::fromStdString(path)).lastModified();
    QThread::msleep(1100);  // a later modification time
    startProgram({QString::fromStdString(path)});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - ")));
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
