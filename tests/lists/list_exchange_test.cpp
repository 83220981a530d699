// The table views' exchange commands as a person uses them: export through the file dialog
// and the replace question, import after the selected row with its message, a refused file
// that changes nothing, and rows that go out and come back the same.
#include "tests/lists/list_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <fstream>
#include <sstream>

#include "lists/list_exchange.h"
#include "storage/file_names.h"
#include "tests/test_support.h"

namespace {

using namespace listtest;

// Binary mode keeps the CR LF pairs that the checks look for. A file that cannot be opened reads
// as empty text.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before a command reads it. What the file held before is replaced.
void writeText(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Answers each message box and file dialog from lists that the test fills beforehand, and keeps
// what was shown for the checks afterwards. A test sets the answers, runs a command, then looks at
// boxes, dialogTitles and dialogInitial.
class ListExchangeTest : public ListTest {
protected:
    void SetUp() override
    {
        // The base class goes first, so that the dialog record and the responder set below are the
        // ones in force during the test.
        ListTest::SetUp();
        fileDialog = FILEDLG{};
        fileDialog.cbSize = sizeof(FILEDLG);
        // The main window gets a pointer to a member of the fixture, so TearDown has to take it
        // back before the fixture is gone.
        mainWindow.fileDialog = &fileDialog;
        pmtest::setResponder([this](pmtest::ModalEvent& e) -> ULONG {
            if (e.kind == pmtest::ModalEvent::Kind::MessageBox) {
                boxes.push_back(Box{e.title, e.text, e.style});
                const bool question = (e.style & MB_YESNO) != 0;
                // Answers are used up from the front. With none left a question gets No, so a file
                // is replaced only where a test has said so.
                if (question && !replaceAnswers.empty()) {
                    const ULONG a = replaceAnswers.front();
                    replaceAnswers.erase(replaceAnswers.begin());
                    return a;
                }
                return question ? MBID_NO : MBID_OK;
            }
            if (e.kind == pmtest::ModalEvent::Kind::FileDialog) {
                auto* fd = static_cast<FILEDLG*>(e.record);
                dialogTitles.push_back(e.title);
                // The proposed name has to be noted before the answer is written over it in the
                // same field.
                dialogInitial.push_back(fd->szFullFile);
                // With no path left the dialog is cancelled. This also ends the round in which a
                // No to the replace question opens the dialog again.
                if (files.empty())
                    return DID_CANCEL;
                // strncpy fills the rest of the field with zeros, so a longer name proposed before
                // leaves no tail behind the answer.
                std::strncpy(fd->szFullFile, files.front().c_str(), CCHMAXPATH - 1);
                files.erase(files.begin());
                return DID_OK;
            }
            // Any other modal window is cancelled, so that a test does not hang on it.
            return DID_CANCEL;
        });
    }
    void TearDown() override
    {
        mainWindow.fileDialog = nullptr;
        ListTest::TearDown();
    }

    // The command through the view's File menu, the file dialog answered with path.
    void run(HWND view, USHORT cmd, const std::string& path)
    {
        // One path answers one dialog, and a second dialog is cancelled. An empty path still
        // counts as an answer: the dialog returns OK with an empty name, which differs from
        // leaving the list empty.
        files = {path};
        command(view, cmd);
    }

    FILEDLG fileDialog{};
    testsupport::TempDir dir;
    std::vector<std::string> files;
    std::vector<ULONG> replaceAnswers;
    std::vector<std::string> dialogTitles;
    std::vector<std::string> dialogInitial;
};

// As in the drag tests, the cast relies on the core standing at the start of the address record.
AddressRecord* addr(PRECORDCORE r)
{
    return reinterpret_cast<AddressRecord*>(r);
}

TEST_F(ListExchangeTest, MenusCarryTheCommandsOfEachKind)
{
    struct Item {
        ULONG kind;
        USHORT id;
        const char* text;
    };
    // The same text can stand under several ids, one for each kind of table, so an item is looked
    // up only in the view of its own kind.
    const Item items[] = {
        {KIND_ADDRESS_BOOK, ADDR_CMD_EXPORT_VCARD, "Export vCard..."},
        {KIND_ADDRESS_BOOK, ADDR_CMD_IMPORT_VCARD, "Import vCard..."},
        {KIND_ADDRESS_BOOK, ADDR_CMD_EXPORT_CSV, "Export CSV..."},
        {KIND_ADDRESS_BOOK, ADDR_CMD_IMPORT_CSV, "Import CSV..."},
        {KIND_TODO_LIST, TODO_CMD_EXPORT_ICALENDAR, "Export iCalendar..."},
        {KIND_TODO_LIST, TODO_CMD_IMPORT_ICALENDAR, "Import iCalendar..."},
        {KIND_TODO_LIST, TODO_CMD_EXPORT_CSV, "Export CSV..."},
        {KIND_TODO_LIST, TODO_CMD_IMPORT_CSV, "Import CSV..."},
        {KIND_LIST, LIST_CMD_EXPORT_CSV, "Export CSV..."},
        {KIND_LIST, LIST_CMD_IMPORT_CSV, "Import CSV..."},
    };
    // The tables are empty, so the items have to be there without any row to export.
    for (ULONG kind : {KIND_ADDRESS_BOOK, KIND_TODO_LIST, KIND_LIST}) {
        HWND view = open(makeNode(kind, "", 0));
        HWND menu = WinWindowFromID(WinQueryWindow(view, QW_PARENT), FID_MENU);
        for (const Item& i : items) {
            if (i.kind != kind)
                continue;
            char text[64] = {};
            WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(i.id, sizeof text), MPFROMP(text));
            // The whole text is compared: a mnemonic mark or a shortcut added to an item makes
            // this fail.
            EXPECT_STREQ(text, i.text) << kind;
        }
    }
}

TEST_F(ListExchangeTest, VCardExportIsUtf8WhateverTheStoredBytes)
{
    // A legacy row in code page 437 (M\x81ller is Müller there) and one in UTF-8.
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK,
                                addressRow({"M\x81ller, Hans", "030", "1234", "", "Hauptstra\xE1" "e 1\nBerlin", ""}, date(1, 2, 1990)) +
                                    addressRow({"Z\xC3\xB6\xC3\xA9", "", "", "", "", "notes"}, date(3, 4, 2020)),
                                2);
    HWND view = open(node);
    const std::string path = dir.file("book.vcf");
    run(view, ADDR_CMD_EXPORT_VCARD, path);
    ASSERT_EQ(dialogTitles, std::vector<std::string>{"Export vCard"});
    EXPECT_EQ(dialogInitial, std::vector<std::string>{"Entries.vcf"}) << "the entry's name";
    const std::string text = readText(path);
    // The byte 81 becomes the two UTF-8 bytes C3 BC, and the comma gets a backslash because a bare
    // one has a meaning of its own in vCard.
    EXPECT_NE(text.find("FN:M\xC3\xBCller\\, Hans\r\n"), std::string::npos) << text;
    // The name is split at its comma: Müller is the family name and Hans the given name, without
    // the space between them.
    EXPECT_NE(text.find("N:M\xC3\xBCller;Hans;;;\r\n"), std::string::npos);
    // The area code 030 and the number 1234 are separate cells that go out as one value, with the
    // code in brackets.
    EXPECT_NE(text.find("TEL;VALUE=text:(030) 1234\r\n"), std::string::npos);
    // The stored line break goes out as a backslash and an n, so that the address stays one
    // property. The literal is broken before the e because that letter is a hex digit and would be
    // read into the escape.
    EXPECT_NE(text.find(":;;Hauptstra\xC3\x9F" "e 1\\nBerlin;;;;\r\n"), std::string::npos);
    // The row's date, 1 February 1990, goes out with the time set to noon UTC.
    EXPECT_NE(text.find("REV:19900201T120000Z\r\n"), std::string::npos);
    // This row is UTF-8 already and comes out byte for byte, not converted a second time.
    EXPECT_NE(text.find("FN:Z\xC3\xB6\xC3\xA9\r\n"), std::string::npos);
    EXPECT_FALSE(node->info->viewChanged) << "an export changes nothing";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ListExchangeTest, ExportAsksBeforeReplacingAFile)
{
    // The row's first date is 1 February 2026, the one looked for in DTSTART below.
    HWND view = open(makeNode(KIND_TODO_LIST, todoRow(date(1, 2, 2026), date(0, 0, 0), date(0, 0, 0), 0, "Milk"), 1));
    const std::string path = dir.file("tasks.ics");
    writeText(path, "keep me");
    // No goes back to the dialog, which is cancelled: the file stays.
    replaceAnswers = {MBID_NO};
    // Only one path is given: it answers the first dialog, and the dialog that comes back after No
    // finds none and is cancelled.
    files = {path};
    command(view, TODO_CMD_EXPORT_ICALENDAR);
    EXPECT_EQ(readText(path), "keep me");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "tasks.ics already exists. Replace it?");
    EXPECT_EQ(dialogTitles.size(), 2u) << "No went back to the dialog";
    // Yes replaces it.
    replaceAnswers = {MBID_YES};
    run(view, TODO_CMD_EXPORT_ICALENDAR, path);
    const std::string text = readText(path);
    // The heading is 15 characters and its line end 2, hence 17. It must stand at the very start,
    // so nothing of the old text is left before it.
    EXPECT_EQ(text.substr(0, 17), "BEGIN:VCALENDAR\r\n");
    EXPECT_NE(text.find("SUMMARY:Milk\r\n"), std::string::npos);
    EXPECT_NE(text.find("DTSTART;VALUE=DATE:20260201\r\n"), std::string::npos);
    EXPECT_NE(text.find("STATUS:NEEDS-ACTION\r\n"), std::string::npos);
}

// The dialogs start beside the document, an export named after its entry; a name typed
// without a suffix gets the format's.
TEST_F(ListExchangeTest, DialogsStartBesideTheDocumentAndExportsGetTheirSuffix)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, addressRow({"Ann", "", "", "", "", ""}, date(1, 1, 1990)), 1);
    // The name belongs to the node and comes from malloc, so the old one is freed and the new one
    // made with strdup, which the same free can release.
    std::free(node->core.pszTree);
    node->core.pszTree = strdup("Friends/Work");
    HWND view = open(node);
    // The document is shared by all tests, so its name is kept here and put back before the
    // checks.
    const std::string saved = theDocument.documentFileName;
    theDocument.documentFileName = dir.file("home.TSY");
    run(view, ADDR_CMD_EXPORT_VCARD, dir.file("friends"));
    run(view, ADDR_CMD_EXPORT_CSV, dir.file("friends.txt"));
    run(view, ADDR_CMD_IMPORT_CSV, "");
    // Without a document name there is no folder to start in, and the dialog proposes the bare
    // file name.
    theDocument.documentFileName.clear();
    run(view, ADDR_CMD_EXPORT_VCARD, "");
    theDocument.documentFileName = saved;
    // The slash in the entry name Friends/Work becomes an underscore, since it would otherwise
    // name a folder. An import has no name to propose and starts with a pattern for its suffix.
    EXPECT_EQ(dialogInitial, (std::vector<std::string>{dir.file("Friends_Work.vcf"), dir.file("Friends_Work.csv"),
                                                       dir.file("*.csv"), "Friends_Work.vcf"}));
    EXPECT_EQ(readText(dir.file("friends.vcf")).substr(0, 13), "BEGIN:VCARD\r\n");
    EXPECT_NE(readText(dir.file("friends.txt")).find("Ann"), std::string::npos) << "a suffix typed stays";
}

TEST(FileNames, EntryNamesBecomeFileNames)
{
    struct Case {
        const char* name;
        std::string file;
    };
    // A slash or a control character such as the tab becomes an underscore, while dots and spaces
    // at the ends are dropped. A name with nothing left, such as two dots, gives an empty result
    // without the suffix.
    const Case cases[] = {
        {"Letters", "Letters.md"},
        {"a/b\tc", "a_b_c.md"},
        {"..", ""},
        {".hidden. ", "hidden.md"},
        {"", ""},
        {"\x84rger", "\xc3\xa4rger.md"},  // code page 437 shown as UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameForEntry(c.name, "md"), c.file) << c.name;
    // Only the last part of the path counts, so the dot in the folder a.b is not taken for a
    // suffix.
    EXPECT_EQ(WithExtension("/a.b/c", "vcf"), "/a.b/c.vcf");
    // A dot at the end is no suffix but is used for the new one, so it is not doubled.
    EXPECT_EQ(WithExtension("c.", "vcf"), "c.vcf");
    // A dot at the beginning starts the name and is not a suffix, so one is added.
    EXPECT_EQ(WithExtension(".c", "vcf"), ".c.vcf");
    EXPECT_EQ(WithExtension("c.ics", "vcf"), "c.ics");
}

// Exported again, a row keeps its UID while what names it stays (a card's name, a to-do's
// task and entry date): another program updates it instead of adding it twice.
TEST_F(ListExchangeTest, RowsKeepTheirUidsFromExportToExport)
{
    // Each export gets a new file name, so the replace question does not come up.
    int exports = 0;
    // Opens the node, exports it, closes the view and collects what follows the key on each of its
    // lines, in file order. The UIDs can then be compared by position with the rows.
    const auto uids = [&](NodeRecord* node, USHORT cmd, const char* key) {
        HWND view = open(node);
        const std::string path =
            dir.file("out" + std::to_string(++exports) + (cmd == TODO_CMD_EXPORT_ICALENDAR ? ".ics" : ".vcf"));
        run(view, cmd, path);
        WinSendMsg(view, WM_CLOSE, nullptr, nullptr);
        std::vector<std::string> out;
        const std::string text = readText(path);
        // The search goes on behind the key just found, and the value runs from there to the next
        // CR LF. In UID:abc found at 10 with its line end at 17, the value starts at 14 and is 17
        // - 10 - 4 = 3 long.
        for (size_t at = 0; (at = text.find(key, at)) != std::string::npos; at += std::strlen(key))
            out.push_back(text.substr(at + std::strlen(key), text.find("\r\n", at) - at - std::strlen(key)));
        return out;
    };
    // Two rows share the name Ann and the third differs. The arguments change the second phone and
    // the third name, one thing that must not alter a UID and one that must.
    const auto book = [&](const char* secondPhone, const char* thirdName) {
        return makeNode(KIND_ADDRESS_BOOK,
                        addressRow({"Ann", "", "1", "", "", ""}, date(1, 1, 2020)) +
                            addressRow({"Ann", "", secondPhone, "", "", ""}, date(1, 1, 2020)) +
                            addressRow({thirdName, "", "", "", "", ""}, date(1, 1, 2020)),
                        3);
    };
    NodeRecord* first = book("2", "Bob");
    const std::vector<std::string> before = uids(first, ADDR_CMD_EXPORT_VCARD, "UID:urn:uuid:");
    ASSERT_EQ(before.size(), 3u);
    // A UUID written out is 32 hex digits and 4 hyphens.
    EXPECT_EQ(before[0].size(), 36u) << before[0];
    EXPECT_NE(before[0], before[1]) << "rows named the same are told apart by their order";
    EXPECT_EQ(uids(first, ADDR_CMD_EXPORT_VCARD, "UID:urn:uuid:"), before);
    NodeRecord* edited = book("3", "Rob");
    // The creation time goes into the UIDs, so without this copy the two nodes would count as
    // different entries.
    edited->created = first->created;  // the same entry, its rows edited
    const std::vector<std::string> after = uids(edited, ADDR_CMD_EXPORT_VCARD, "UID:urn:uuid:");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1], before[1]) << "a new phone number is the same card";
    EXPECT_NE(after[2], before[2]) << "another name is another card";
    NodeRecord* other = book("2", "Bob");
    // The year is set one lower because two nodes made in the same moment could otherwise carry
    // the same time. The rows are the same as in the first book, so the entry alone makes the
    // difference.
    other->created.date.year = static_cast<USHORT>(first->created.date.year - 1);
    EXPECT_NE(uids(other, ADDR_CMD_EXPORT_VCARD, "UID:urn:uuid:")[0], before[0]) << "another entry, other cards";

    const auto tasks = [&](UCHAR done) {
        return makeNode(KIND_TODO_LIST, todoRow(date(1, 2, 2026), date(0, 0, 0), date(0, 0, 0), done, "Milk"), 1);
    };
    // From here on this name hides the fixture's open function in the test body; uids was defined
    // earlier and still calls the function.
    NodeRecord* open = tasks(0);
    NodeRecord* finished = tasks(1);
    finished->created = open->created;
    EXPECT_EQ(uids(open, TODO_CMD_EXPORT_ICALENDAR, "UID:"), uids(finished, TODO_CMD_EXPORT_ICALENDAR, "UID:"))
        << "a task marked done is the same to-do";
}

// A date that does not exist (a damaged row, 30 February) cannot go into a to-do: the file
// goes without it, and the message counts it.
TEST_F(ListExchangeTest, ADateThatDoesNotExistIsCountedNotDroppedSilently)
{
    // The second date is the impossible one. The third, all zeros, means no date and is not
    // counted, so the message speaks of 1.
    HWND view = open(makeNode(KIND_TODO_LIST, todoRow(date(1, 2, 2026), date(30, 2, 2026), date(0, 0, 0), 0, "Milk"), 1));
    run(view, TODO_CMD_EXPORT_ICALENDAR, dir.file("t.ics"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The file is written without 1 date that does not exist (such as 30 February).");
    EXPECT_EQ(readText(dir.file("t.ics")).find("DUE"), std::string::npos);
}

// A Python with the vobject package (Debian's python3-vobject), or none.
QString vobjectPython()
{
    // The system's Python is tried first because the Debian package installs for that one; the
    // python3 found on the path may be another that lacks it.
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
        if (python.isEmpty())
            continue;
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import vobject")});
        // An import that fails ends Python with a code other than 0. A program that does not
        // start, or takes more than 20 seconds, counts as not having the package.
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return QString();
}

// Cards with e-mail addresses imported from another program, exported again and read by an
// independent vCard reader: the e-mails are there, as properties, with their types.
TEST_F(ListExchangeTest, EmailsComeBackOutForAnotherReader)
{
    const QString python = vobjectPython();
    // The test depends on a program outside the build, so it is skipped, not failed, where that is
    // absent.
    if (python.isEmpty())
        GTEST_SKIP() << "python3-vobject (scripts/deps.sh installs it) reads the cards back";
    HWND view = open(makeNode(KIND_ADDRESS_BOOK, "", 0));
    const std::string in = dir.file("in.vcf"), out = dir.file("out.vcf");
    // The card holds more than a row has columns for: two e-mail addresses, a birthday and a
    // second phone number have to pass through the Notes cell and come out again as properties.
    writeText(in, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEMAIL;TYPE=INTERNET,WORK:ann@acme.example\r\n"
                  "EMAIL;TYPE=HOME:ann@home.example\r\nTEL;TYPE=CELL:555-0199\r\nTEL;TYPE=HOME:555-0100\r\n"
                  "BDAY:1980-04-01\r\nNOTE:tea\r\nEND:VCARD\r\n");
    run(view, ADDR_CMD_IMPORT_VCARD, in);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "1 card imported; 2 e-mail addresses, 1 birthday and 1 phone number went into Notes.");
    run(view, ADDR_CMD_EXPORT_VCARD, out);
    QProcess reader;
    // After -c the first argument is sys.argv[1], here the path of the exported file. Each value
    // is printed on a line of its own, so the output can be compared as one text.
    reader.start(python, {QStringLiteral("-c"), QStringLiteral(
                                                    "import sys, vobject\n"
                                                    "for c in vobject.readComponents(open(sys.argv[1]).read()):\n"
                                                    "  print(c.fn.value)\n"
                                                    "  for e in c.contents.get('email', []):\n"
                                                    "    print('email', e.value, ','.join(e.params.get('TYPE', [])))\n"
                                                    "  for t in c.contents.get('tel', []):\n"
                                                    "    print('tel', t.value)\n"
                                                    "  print('bday', c.bday.value)\n"
                                                    "  print('note', c.note.value)\n"),
                          QString::fromStdString(out)});
    ASSERT_TRUE(reader.waitForFinished(20000));
    // Checked before the output, so that a complaint of the reader shows as itself and not just as
    // missing lines.
    EXPECT_EQ(reader.readAllStandardError().toStdString(), "");
    // The note is tea alone: the lines the import added to Notes went out as properties and do not
    // appear twice. The birthday comes back without its hyphens, the same day in the short form.
    EXPECT_EQ(reader.readAllStandardOutput().toStdString(),
              "Ann Lee\nemail ann@acme.example work\nemail ann@home.example home\ntel 555-0199\ntel 555-0100\n"
              "bday 19800401\nnote tea\n");
}

TEST_F(ListExchangeTest, ImportAddsEveryCardAfterTheSelectedRowAndSaysWhatWasLost)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK,
                                addressRow({"first", "", "", "", "", ""}, date(1, 1, 1990)) +
                                    addressRow({"last", "", "", "", "", ""}, date(2, 1, 1990)),
                                2);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    // With the first of two rows selected, the place of the import can be told from the end of the
    // table.
    select(cnr, rows(cnr)[0]);
    const std::string path = dir.file("phone.vcf");
    // The photo's data is folded over two lines, the second beginning with a space, so the reader
    // must join them before it goes on to the next property. The first phone number has its area
    // code in brackets, which the import has to split off.
    writeText(path, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nTEL;TYPE=CELL:(212) 555-0100\r\nEMAIL:a@example.org\r\n"
                    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ\r\n  SkZJRg\r\nEND:VCARD\r\n"
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bj\xC3\xB6rn\r\nEMAIL:b@example.org\r\nEND:VCARD\r\n");
    // A card without a date of its own gets today's, so the clock is fixed to 20 December 2026 to
    // make the stored bytes predictable.
    setClock(20, 12, 2026);
    run(view, ADDR_CMD_IMPORT_VCARD, path);
    std::vector<std::string> names;
    for (PRECORDCORE r : rows(cnr))
        names.push_back(addr(r)->nameText);
    // The cards keep the order they have in the file, and both stand between the two old rows.
    EXPECT_EQ(names, (std::vector<std::string>{"first", "Ann", "Bj\xC3\xB6rn", "last"}));
    AddressRecord* ann = addr(rows(cnr)[1]);
    EXPECT_STREQ(ann->areaCodeText, "212");
    EXPECT_STREQ(ann->phoneText, "555-0100");
    EXPECT_EQ(ann->rowDate.day, 20) << "a card without REV gets today, as Add does";
    EXPECT_TRUE(node->info->viewChanged);
    EXPECT_TRUE(theDocument.documentModified);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "2 cards imported; 2 e-mail addresses went into Notes; 1 photo could not be kept.");
    // Stored, the new rows are rows like any other.
    store(view);
    EXPECT_EQ(node->info->entries, 4u);
    // The e-mail line in Notes has no type in brackets, because these cards give none.
    EXPECT_EQ(contentOf(node), addressRow({"first", "", "", "", "", ""}, date(1, 1, 1990)) +
                                   addressRow({"Ann", "212", "555-0100", "", "", "E-mail: a@example.org"}, date(20, 12, 2026)) +
                                   addressRow({"Bj\xC3\xB6rn", "", "", "", "", "E-mail: b@example.org"}, date(20, 12, 2026)) +
                                   addressRow({"last", "", "", "", "", ""}, date(2, 1, 1990)));
}

// One file that must not be imported. The name becomes part of the test's name, so it may hold
// only letters, digits and underscores; line is a piece of text that the message has to contain.
struct Refusal {
    const char* name;
    ULONG kind;
    USHORT command;
    std::string bytes;
    const char* line;
};

class ImportRefused : public ListExchangeTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ImportRefused, NamesTheFileAndTheLineAndChangesNothing)
{
    // Each kind starts with one valid row, so that a lost or an added row shows. A list has its
    // two column titles stored before the rows, which the other kinds do not.
    const std::string row = GetParam().kind == KIND_ADDRESS_BOOK ? kAnnRow()
                            : GetParam().kind == KIND_TODO_LIST  ? todoRow(date(1, 1, 2020), date(0, 0, 0), date(0, 0, 0), 0, "t")
                                                                 : str("a") + str("b") + listRow("x", "y", date(1, 1, 2020));
    NodeRecord* node = makeNode(GetParam().kind, row, 1);
    HWND view = open(node);
    // The suffix is the same for each format: the command chosen decides how the file is read.
    const std::string path = dir.file("in.txt");
    writeText(path, GetParam().bytes);
    run(view, GetParam().command, path);
    EXPECT_EQ(rows(cnrOf(node)).size(), 1u);
    EXPECT_FALSE(node->info->viewChanged);
    EXPECT_FALSE(theDocument.documentModified);
    // Exactly one message, asserted before its text is used.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(path), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(GetParam().line), std::string::npos) << boxes[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    Bad, ImportRefused,
    ::testing::Values(
        Refusal{"truncated_card", KIND_ADDRESS_BOOK, ADDR_CMD_IMPORT_VCARD,
                "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:B\r\n", "Line 4 begins a card that does not end"},
        Refusal{"csv_as_vcard", KIND_ADDRESS_BOOK, ADDR_CMD_IMPORT_VCARD, "Name\r\nAnn\r\n", "Line 1 "},
        Refusal{"ragged_csv", KIND_ADDRESS_BOOK, ADDR_CMD_IMPORT_CSV, "Name,Notes\r\nA,b\r\nC,d,e,f\r\n", "Line 3 has 4 fields"},
        Refusal{"events_only", KIND_TODO_LIST, TODO_CMD_IMPORT_ICALENDAR,
                "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", "The file holds 1 event and no to-do."},
        Refusal{"list_quote_open", KIND_LIST, LIST_CMD_IMPORT_CSV, "A,B\r\n\"x,y\r\n", "Line 2 begins a quoted field"}),
    [](const auto& info) { return std::string(info.param.name); });

// Export, then import into an empty view of the same kind: stored, the same bytes.
struct RoundTrip {
    // The header holds the column titles of a list as stored and is empty for the other kinds. The
    // rows are the stored bytes that must come back, and count is how many rows they make.
    const char* name;
    ULONG kind;
    USHORT exportCommand;
    USHORT importCommand;
    std::string header;
    std::string rows;
    ULONG count;
};

class ExchangeRoundTrip : public ListExchangeTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(ExchangeRoundTrip, StoredRowsComeBackTheSame)
{
    const RoundTrip& c = GetParam();
    NodeRecord* source = makeNode(c.kind, c.header + c.rows, c.count);
    HWND view = open(source);
    const std::string path = dir.file("rows.txt");
    run(view, c.exportCommand, path);
    // The first view is closed before the second opens, so the rows can come only from the file.
    WinSendMsg(view, WM_CLOSE, nullptr, nullptr);

    // The target has the same titles and no rows, so after the import its content should equal the
    // source's whole content.
    NodeRecord* target = makeNode(c.kind, c.header, 0);
    HWND again = open(target);
    run(again, c.importCommand, path);
    // The one box is the import's report; the export before it showed none.
    ASSERT_EQ(boxes.size(), 1u);
    // The wording differs between formats, so only the number and the space after it are compared:
    // for three rows the message must start with 3 and a space.
    EXPECT_EQ(boxes[0].text.substr(0, std::to_string(c.count).size() + 1), std::to_string(c.count) + " ") << boxes[0].text;
    store(again);
    EXPECT_EQ(target->info->entries, c.count);
    EXPECT_EQ(contentOf(target), c.header + c.rows);
}

// The rows hold what each format could lose: commas, quotes, semicolons and line breaks inside
// cells, a leap day, a row with nothing but a date, missing dates, a phone number without an area
// code, and an area code with its own brackets. The notes with an e-mail and a birthday line leave
// the vCard as properties and must return as the same lines in the same order.
INSTANTIATE_TEST_SUITE_P(
    Formats, ExchangeRoundTrip,
    ::testing::Values(
        RoundTrip{"vcard", KIND_ADDRESS_BOOK, ADDR_CMD_EXPORT_VCARD, ADDR_CMD_IMPORT_VCARD, "",
                  addressRow({"Ann Lee", "212", "555-0100", "7", "1 Main St\nSpringfield",
                              "a; b, c\nd\nE-mail (work): ann@acme.example\nBirthday: 1980-04-01"},
                             date(29, 2, 2020)) +
                      addressRow({"", "", "", "", "", ""}, date(1, 1, 1990)) +
                      addressRow({"J\xC3\xBCrgen", "", "+49 30 1", "", "", ""}, date(31, 12, 1999)),
                  3},
        RoundTrip{"address_csv", KIND_ADDRESS_BOOK, ADDR_CMD_EXPORT_CSV, ADDR_CMD_IMPORT_CSV, "",
                  addressRow({"Ann, \"Nan\"", "(212)", "555", "7", "x\ny", "z\nE-mail: a@acme.example"}, date(29, 2, 2020)) +
                      addressRow({"", "", "", "", "", "Web: https://x.example"}, date(1, 1, 1990)),
                  2},
        RoundTrip{"icalendar", KIND_TODO_LIST, TODO_CMD_EXPORT_ICALENDAR, TODO_CMD_IMPORT_ICALENDAR, "",
                  todoRow(date(2, 1, 2026), date(4, 1, 2026), date(5, 1, 2026), 1, "Milk, eggs") +
                      todoRow(date(10, 3, 2026), date(0, 0, 0), date(1, 3, 2026), 0, "Target first") +
                      todoRow(date(1, 1, 2026), date(0, 0, 0), date(0, 0, 0), 1, ""),
                  3},
        RoundTrip{"todo_csv", KIND_TODO_LIST, TODO_CMD_EXPORT_CSV, TODO_CMD_IMPORT_CSV, "",
                  todoRow(date(2, 1, 2026), date(4, 1, 2026), date(5, 1, 2026), 1, "Milk, eggs") +
                      todoRow(date(10, 3, 2026), date(0, 0, 0), date(0, 0, 0), 0, "\"quoted\""),
                  2},
        RoundTrip{"list_csv", KIND_LIST, LIST_CMD_EXPORT_CSV, LIST_CMD_IMPORT_CSV, str("Wine") + str("Year"),
                  listRow("Rioja", "2019", date(1, 2, 2026)) + listRow("a,b\nc", "", date(3, 4, 2025)), 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows are handed straight to the view, without a file or dialog, to test that a batch is
// taken whole or not at all.
TEST_F(ListExchangeTest, ABatchThatDoesNotDecodeWholeAddsNoRow)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, kAnnRow(), 1);
    HWND view = open(node);
    const std::string batch = kAnnRow() + kAnnRow();
    const auto* bytes = reinterpret_cast<const BYTE*>(batch.data());
    // Two whole rows, one claimed more: all or none; and a row cut short.
    EXPECT_EQ(InsertListRows(view, bytes, batch.size(), 3, "import"), RowRead::Damaged);
    // One byte is missing at the end, so the second row is damaged. The first is whole, and still
    // it must not be added.
    EXPECT_EQ(InsertListRows(view, bytes, batch.size() - 1, 2, "import"), RowRead::Damaged);
    EXPECT_EQ(rows(cnrOf(node)).size(), 1u);
    EXPECT_FALSE(node->info->viewChanged);
    EXPECT_TRUE(boxes.empty()) << "the caller says what went wrong";
    // The same bytes with the true count succeed, which shows that the refusals came from the
    // count and the length and left the view usable: 1 row and 2 new ones make 3.
    EXPECT_EQ(InsertListRows(view, bytes, batch.size(), 2, "import"), RowRead::Ok);
    EXPECT_EQ(rows(cnrOf(node)).size(), 3u);
    EXPECT_TRUE(node->info->viewChanged);
    command(view, ADDR_CMD_UNDO);  // the whole batch is one step
    EXPECT_EQ(rows(cnrOf(node)).size(), 1u);
    // Redo brings back both rows at once, just as Undo took both away.
    command(view, ADDR_CMD_REDO);
    EXPECT_EQ(rows(cnrOf(node)).size(), 3u);
}

}  // namespace
