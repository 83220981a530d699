// The real program on an X display of the test's own: Ctrl+F, a word found only in an
// address book row, Enter on the result; the address book opens with that row selected
// (Delete then removes that row, and the saved file shows which row it was). A screenshot
// of the results window is left in the build folder to be looked at.
#include <gtest/gtest.h>

#include <fstream>

#include "storage/document_format.h"
#include "tests/real_program.h"

namespace {

void put32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>(v >> (8 * i)));
}

void record(std::string& b, int32_t depth, uint32_t kind, uint32_t flags, const std::string& name,
            const std::string& content, uint32_t entries)
{
    put32(b, static_cast<uint32_t>(depth));
    put32(b, kind);
    put32(b, flags);
    for (int k = 0; k < 7; ++k)
        put32(b, 0);
    put32(b, static_cast<uint32_t>(name.size() + 1));
    b += name + std::string(1, '\0');
    put32(b, static_cast<uint32_t>(content.size()));
    if (!content.empty()) {
        put32(b, entries);
        b += content;
        b += std::string(4 + 4 + 36 + 56 + 2 + 4, '\0');
    }
}

std::string z(const char* s)
{
    return std::string(s) + std::string(1, '\0');
}

const std::string kDate("\x0F\x03\xC9\x07", 4);
const std::string kAnn = z("Ann") + z("212") + z("555-0100") + z("") + z("") + z("") + kDate;
const std::string kZelda = z("Zelda") + z("9417") + z("555-7788") + z("") + z("Elm Street") + z("boilerman") + kDate;

class FindInTheProgram : public testsupport::RealProgramTest {
protected:
    // The whole display, to be looked at; nothing is checked in it.
    void screenshot(const std::string& file)
    {
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-display"), server_.display(), QStringLiteral("-window"),
                                                     QStringLiteral("root"), QString::fromStdString(file)});
    }

    std::string contentOf(const std::vector<unsigned char>& bytes, ULONG kind)
    {
        DocumentReader reader(bytes.data(), bytes.size());
        DocumentHeader header;
        if (reader.ReadHeader(header) != HEADER_OK)
            return "(no header)";
        NodeFields f;
        DocumentRecordPlace place;
        while (reader.Next(f, place) == NODE_RECORD_OK)
            if (f.kind == kind)
                return std::string(reinterpret_cast<const char*>(f.content), f.contentSize);
        return "(no node)";
    }
};

TEST_F(FindInTheProgram, EnterOnAnAddressRowOpensTheBookWithThatRowSelected)
{
    std::string doc = "PMTSY";
    put32(doc, 101);
    doc.resize(139, '\0');
    record(doc, 0, 258, 8 | 1 | 2, "Home", "", 0);
    record(doc, 1, 263, 0, "Notes", "The boiler was serviced in May.\n", 1);
    record(doc, 1, 264, 0, "Contacts", kAnn + kZelda, 2);
    const std::string path = dir_.file("find.TSY");
    std::ofstream(path, std::ios::binary).write(doc.data(), static_cast<std::streamsize>(doc.size()));
    const QDateTime written = QFileInfo(QString::fromStdString(path)).lastModified();
    QThread::msleep(1100);  // a later modification time for the save

    startProgram({QString::fromStdString(path)});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - ")));
    keys({QStringLiteral("ctrl+f")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^Find in document$")));
    type(QStringLiteral("boiler"));
    QThread::msleep(500);
    const std::string folder = std::string(PM_BINARY).substr(0, std::string(PM_BINARY).rfind('/'));
    screenshot(folder + "/find_window.png");
    // Narrowed to the one word only in the address book.
    keys({QStringLiteral("BackSpace"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace"),
          QStringLiteral("BackSpace"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace")});
    type(QStringLiteral("zelda"));
    QThread::msleep(300);
    keys({QStringLiteral("Return")});
    QThread::msleep(800);
    screenshot(folder + "/find_window_opened.png");
    // Escape closes the Find window; the book has the keyboard in the main window (this
    // display has no window manager to move it there) with Zelda's row selected: Ctrl+D
    // deletes that row.
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - ")));
    keys({QStringLiteral("ctrl+d")});
    // Saved from the outline (the book's own Ctrl+S sorts); the save stores the open view.
    clickAt(0.125, 0.5);
    keys({QStringLiteral("ctrl+s")});
    std::vector<unsigned char> saved = waitForFile(path, written);
    EXPECT_EQ(contentOf(saved, 264), kAnn);
}

// Replace all from the Find window, then Save: the file holds the new word in the page and in
// the table's cell, and nothing else changed.
TEST_F(FindInTheProgram, ReplaceAllThenSaveWritesEveryPlace)
{
    std::string doc = "PMTSY";
    put32(doc, 101);
    doc.resize(139, '\0');
    record(doc, 0, 258, 8 | 1 | 2, "Home", "", 0);
    record(doc, 1, 263, 0, "Notes", "The boiler was serviced in May.\n", 1);
    record(doc, 1, 264, 0, "Contacts", kAnn + kZelda, 2);
    const std::string path = dir_.file("replace.TSY");
    std::ofstream(path, std::ios::binary).write(doc.data(), static_cast<std::streamsize>(doc.size()));
    const QDateTime written = QFileInfo(QString::fromStdString(path)).lastModified();
    QThread::msleep(1100);

    startProgram({QString::fromStdString(path)});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - ")));
    keys({QStringLiteral("ctrl+f")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^Find in document$")));
    type(QStringLiteral("boiler"));
    QThread::msleep(300);
    // Into "Replace with:", then past the options, the results, Open and Replace.
    keys({QStringLiteral("Tab")});
    type(QStringLiteral("kettle"));
    for (int i = 0; i < 7; ++i)
        keys({QStringLiteral("Tab")});
    keys({QStringLiteral("space")});
    QThread::msleep(500);
    const std::string folder = std::string(PM_BINARY).substr(0, std::string(PM_BINARY).rfind('/'));
    screenshot(folder + "/find_window_replaced.png");
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - ")));
    clickAt(0.125, 0.5);
    keys({QStringLiteral("ctrl+s")});
    std::vector<unsigned char> saved = waitForFile(path, written);
    EXPECT_EQ(contentOf(saved, 263), "The kettle was serviced in May.\n");
    const std::string table = contentOf(saved, 264);
    EXPECT_EQ(table.substr(0, kAnn.size()), kAnn);
    EXPECT_NE(table.find(z("kettleman")), std::string::npos);
}

}  // namespace
