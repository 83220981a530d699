// PDFs written and read back with pdftotext and pdfinfo: headings, lines and cells in order,
// a table's heading row on every sheet, rows kept whole, footers and page counts, titles and
// bookmarks; Print and Print preview in the running program.
#include <QProcess>
#include <algorithm>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "lists/address_book.h"
#include "lists/todo_list.h"
#include "page/page_window.h"
#include "platform/pmtest.h"
#include "print/print_command.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "tests/app/spine_fixture.h"
#include "tests/export/export_fixture.h"

using namespace exportfixture;

namespace {

// Only pdftotext is tried. A tool that is not installed never starts, so waitForFinished answers
// false; the exit code is not looked at, since printing a version proves enough.
bool havePoppler()
{
    QProcess p;
    p.start("pdftotext", {"-v"});
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit;
}

// This is a macro because GTEST_SKIP returns from the function it stands in. Inside a helper it
// would leave the helper alone and the test would run on.
#define NEED_POPPLER()                                                                  \
    if (!havePoppler())                                                                 \
    GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils, scripts/deps.sh) read the PDFs"

// Blocks until the tool ends or 30 seconds pass. The wait's result is not checked: a tool that
// fails gives an empty or partial string, and the caller's expectations on the text catch it.
// Arguments go as a list, without a shell, so paths may hold blanks.
std::string run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return p.readAllStandardOutput().toStdString();
}

// One sheet's text, or (page 0) all of them, as laid out: a table row is a line.
std::string pdfText(const std::string& pdf, int page = 0)
{
    QStringList args{"-layout"};
    // The first and last page are the same number, which picks exactly one sheet; pages count from
    // 1, so 0 is free to mean all.
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    // The closing "-" sends the text to standard output, where run() collects it; without it
    // pdftotext would write a file.
    return run("pdftotext", args << QString::fromStdString(pdf) << "-");
}

// Takes the rest of the field's line after its padding. For "Pages:          4" and the field
// "Pages", the search for the value begins at offset 6, skips the blanks and gives "4". A field
// that is absent gives an empty string.
std::string pdfInfo(const std::string& pdf, const std::string& field)
{
    const std::string info = run("pdfinfo", {QString::fromStdString(pdf)});
    const size_t at = info.find(field + ":");
    if (at == std::string::npos)
        return "";
    size_t begin = info.find_first_not_of(' ', at + field.size() + 1);
    return info.substr(begin, info.find('\n', begin) - begin);
}

// Counts matches that do not overlap, as the search goes on behind each one. The step is the
// length of what, so what must not be empty.
size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Each piece after the one before it.
void expectInOrder(const std::string& text, const std::vector<std::string>& pieces)
{
    // The position moves behind each match, so a piece listed twice must also be in the text
    // twice. A failed ASSERT leaves this helper only; the calling test goes on.
    size_t at = 0;
    for (const std::string& piece : pieces) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "\"" << piece << "\" missing or out of order in:\n" << text;
        at = found + piece.size();
    }
}

CommandLineAnswer Answer(const std::vector<std::string>& args)
{
    // The first element stands for the program's name, as in a real argv. The other pointers
    // borrow from args, which outlives the call.
    std::vector<const char*> argv{"pmtessary"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return AnswerCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Encodes the entries with the export fixture's Document and answers the path, ready to be an
// argument for Answer.
std::string writeDocument(testsupport::TempDir& dir, const std::string& name, const std::vector<Entry>& entries)
{
    const Bytes bytes = Document(entries);
    const std::string path = dir.file(name);
    testsupport::writeFile(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    return path;
}

}  // namespace

TEST(PrintPdf, EveryKindInOrderWithTitleFooterAndBookmarks)
{
    NEED_POPPLER();
    testsupport::TempDir dir;
    std::vector<Entry> entries = EveryKind();
    // Code page 437 bytes and UTF-8 come out as the characters they are.
    entries.push_back({1, KIND_PAGE, "Legacy", Text("caf\x82 \x8E\xE1")});
    // The literal is split before the "e" because a hex escape takes in all hex digits that
    // follow, and "\x9Fe" would be read as one number.
    entries.push_back({1, KIND_PAGE, "Unicode", Text("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xCE\xA9")});
    const std::string doc = writeDocument(dir, "every.tsy", entries);
    const std::string pdf = dir.file("every.pdf");
    const CommandLineAnswer a = Answer({"--export", "pdf", doc, "-o", pdf});
    EXPECT_EQ(a.exitCode, 0) << a.err;

    EXPECT_EQ(pdfInfo(pdf, "Title"), "Home");
    // Without a Pages field std::stoi throws on the empty string, which fails the test here.
    const int pages = std::stoi(pdfInfo(pdf, "Pages"));
    ASSERT_GE(pages, 1);
    const std::string text = pdfText(pdf);
    // Characters that mean something in markup formats, such as *, # and |, must come out as
    // typed. The last entries check the decoding: the bytes 82, 8E and E1 of code page 437 are
    // expected as the UTF-8 for é, Ä and ß.
    expectInOrder(text, {"Home", "Welcome *home*", "Recipes", "Soups", "Cold", "Gazpacho", "Tomatoes, 1kg",
                         "# not a heading", "- not a list", "2. not a number", "indented | pipe", "Notes",
                         "Chill it.", "Deeper", "Friends", "Name", "Area Code", "Date", "Ann <Lee>", "1234|5",
                         "Main St 1", "likes _tea_", "2024-03-05", "Berlin", "Bob", "Chores", "Done Date", "Task",
                         "2024-01-05", "\xE2\x9C\x93", "Wash [car]", "Pay bills & taxes", "Books", "Title of book",
                         "Author", "Dune", "Herbert", "1999-12-31", "Legacy", "caf\xC3\xA9 \xC3\x84\xC3\x9F",
                         "Unicode", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xCE\xA9"});
    // The total comes from pdfinfo, so the footer's "of" number has to agree with the sheets the
    // file really has.
    for (int p = 1; p <= pages; ++p) {
        const std::string sheet = pdfText(pdf, p);
        EXPECT_NE(sheet.find("page " + std::to_string(p) + " of " + std::to_string(pages)), std::string::npos)
            << sheet;
        EXPECT_NE(sheet.find("every.tsy"), std::string::npos) << sheet;
    }
    // A bookmark per heading.
    const std::vector<unsigned char> bytes = testsupport::readFile(pdf);
    // The bookmarks are looked for in the file's raw bytes, so this relies on the outline being
    // written uncompressed, with titles as UTF-16 hex strings that begin with the byte order mark
    // FEFF.
    const std::string raw(bytes.begin(), bytes.end());
    EXPECT_NE(raw.find("/Outlines"), std::string::npos);
    // The count is exact: one title per entry, the root included. A title written in this form
    // elsewhere in the file would upset it.
    EXPECT_EQ(count(raw, "/Title <FEFF"), entries.size());
    EXPECT_NE(raw.find("/Title <FEFF0048006F006D0065>"), std::string::npos) << "Home";
}

// A long table runs over sheets: its heading row starts every one, and a row of several
// lines is never parted.
TEST(PrintPdf, TablesRepeatTheirHeadingAndKeepRowsWhole)
{
    NEED_POPPLER();
    testsupport::TempDir dir;
    Content rows;
    // Every fifth person, 60 of the 300, has an address of four lines, so that sheet breaks are
    // likely to meet a tall row.
    for (int i = 0; i < 300; ++i)
        rows.address({"Person " + std::to_string(i), "030", "555", "",
                      i % 5 == 0 ? "First line\nSecond line\nThird line\nFourth line" : "Street", ""},
                     Date(2024, 1, 1));
    const std::string doc =
        writeDocument(dir, "people.tsy", {{0, KIND_ROOT, "Root", {}}, {1, KIND_ADDRESS_BOOK, "People", rows}});
    const std::string pdf = dir.file("people.pdf");
    // Here -o comes before the document and in the test above after it; both orders have to work.
    ASSERT_EQ(Answer({"--export", "pdf", "-o", pdf, doc}).exitCode, 0);
    const int pages = std::stoi(pdfInfo(pdf, "Pages"));
    ASSERT_GE(pages, 4);
    size_t people = 0;
    for (int p = 1; p <= pages; ++p) {
        const std::string sheet = pdfText(pdf, p);
        // One heading per sheet, no more and no fewer. The column title is text that no row
        // contains.
        EXPECT_EQ(count(sheet, "Phone Number"), 1u) << "sheet " << p;
        // A row parted by a sheet break would leave its first line on one sheet and its fourth on
        // the next, and the two counts would differ.
        EXPECT_EQ(count(sheet, "First line"), count(sheet, "Fourth line")) << "sheet " << p;
        people += count(sheet, "Person ");
    }
    // Summed over the sheets, this shows that no row was lost or printed twice where one sheet
    // ends and the next begins.
    EXPECT_EQ(people, 300u);
    expectInOrder(pdfText(pdf), {"Person 0", "Person 1", "Person 2", "Person 150", "Person 299"});
}

// A damaged document gives what decodes, and says so with exit status 1; a PDF needs -o;
// a file that cannot be written is told.
TEST(PrintPdf, DamagedDocumentsAndBadOutputs)
{
    NEED_POPPLER();
    testsupport::TempDir dir;
    Bytes good = Document({{0, KIND_ROOT, "Root", {}}, {1, KIND_PAGE, "Kept", Text("kept text")},
                           {1, KIND_PAGE, "Lost", Text("lost text")}});
    // The 20 bytes cut off reach into the last record, so the root and "Kept" stay whole and the
    // third record is the damaged one.
    good.resize(good.size() - 20);
    const std::string cut = dir.file("cut.tsy");
    testsupport::writeFile(cut, std::vector<unsigned char>(good.begin(), good.end()));
    const std::string pdf = dir.file("cut.pdf");
    CommandLineAnswer a = Answer({"--export", "pdf", cut, "-o", pdf});
    EXPECT_EQ(a.exitCode, 1);
    EXPECT_NE(a.err.find("damaged at record 3"), std::string::npos) << a.err;
    // The PDF is there in spite of exit status 1: the status tells of the damage, not of a missing
    // result.
    const std::string text = pdfText(pdf);
    expectInOrder(text, {"Root", "Kept", "kept text"});
    EXPECT_EQ(text.find("lost"), std::string::npos);

    a = Answer({"--export", "pdf", cut, "-o", dir.file("no/such/folder.pdf")});
    EXPECT_EQ(a.exitCode, 1);
    // The whole text is compared, so an output that cannot be written is the one thing reported,
    // without the damage.
    EXPECT_EQ(a.err, "pmtessary: " + dir.file("no/such/folder.pdf") + ": cannot write: no such folder\n");

    // The program itself, without a display.
    QProcess p;
    // A test run may have a display or a Qt platform set. All three variables go, so that the
    // export has to manage without them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    const std::string out = dir.file("program.pdf");
    p.start(QStringLiteral(PM_BINARY), {"--export", "pdf", QString::fromStdString(cut), "-o", QString::fromStdString(out)});
    // This must hold before the exit code is read, which means nothing while the process is still
    // running.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_NE(pdfText(out).find("kept text"), std::string::npos);
}

namespace {

// Answers the program's modal windows from the test's own fields: message boxes are recorded and
// confirmed, the print dialog prints to the file printTo, and the preview leaves its page count.
class PrintInProgram : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        // Set after the base's SetUp, so that this responder is the one in force during the tests.
        pmtest::setResponder([this](pmtest::ModalEvent& e) -> ULONG {
            if (e.kind == pmtest::ModalEvent::Kind::MessageBox) {
                boxes.push_back({e.title, e.text, e.style});
                return MBID_OK;
            }
            if (e.kind == pmtest::ModalEvent::Kind::PrintDialog) {
                ++printDialogs;
                // An empty printTo stands for Cancel. The dialog was counted before this, so a
                // test can tell a cancelled dialog from one that never came.
                if (printTo.empty())
                    return DID_CANCEL;
                static_cast<pmtest::PrintAnswer*>(e.record)->outputFile = printTo;
                return DID_OK;
            }
            if (e.kind == pmtest::ModalEvent::Kind::PrintPreview) {
                previewPages = static_cast<pmtest::PrintAnswer*>(e.record)->pages;
                return 0;
            }
            return DID_CANCEL;
        });
    }
    // The outline's command works on the selected node, so the selection comes first; the window
    // is read from the node once the command has run.
    HWND openView(NodeRecord* node)
    {
        select(node);
        command(theOutline.outlineClient, 416);
        return node->info->viewWindow;
    }
    // The entry the outline's commands work on, as a click makes it.
    void choose(NodeRecord* node)
    {
        // The emphasis is taken off first, so that select() is a change even for a node that
        // already has it.
        WinSendMsg(theDocument.container, CM_SETRECORDEMPHASIS, MPFROMP(&node->core),
                   MPFROM2SHORT(FALSE, CRA_SELECTED));
        select(node);
        ASSERT_EQ(theOutline.currentNode, node);
    }
    std::string printTo;
    int printDialogs = 0;
    ULONG previewPages = 0;
};

}  // namespace

// What a view shows goes to the printer, typing not yet stored included, and nothing in the
// document changes; Cancel prints nothing; the outline prints the selected subtree.
TEST_F(PrintInProgram, ViewsAndTheOutlinePrintAsShown)
{
    NEED_POPPLER();
    start();
    rename(theDocument.rootNode, "Home");
    NodeRecord* page = add(KIND_PAGE);
    rename(page, "Monday");
    // The root is selected again so that the list becomes the page's sibling. Below the page it
    // would be printed with it, and the last outline check would fail.
    select(theDocument.rootNode);
    NodeRecord* todo = add(KIND_TODO_LIST);
    rename(todo, "Chores");

    HWND pageView = openView(page);
    WinSetFocus(HWND_DESKTOP, page->info->viewControl);
    pmtest::typeText("it rained");
    // Cleared after the typing, so that a TRUE further down could come only from printing.
    theDocument.documentModified = FALSE;

    // Cancel writes nothing.
    const std::string pdf = dir.file("printed.pdf");
    command(pageView, PAGE_CMD_PRINT);
    EXPECT_EQ(printDialogs, 1);
    EXPECT_TRUE(testsupport::readFile(pdf).empty());

    printTo = pdf;
    command(pageView, PAGE_CMD_PRINT);
    expectInOrder(pdfText(pdf), {"Monday", "it rained", "page 1 of 1"});
    EXPECT_FALSE(theDocument.documentModified);
    EXPECT_EQ(page->info->contentSize, 0u) << "printing stores nothing";
    // The view still counts as changed: printing read its text without storing it or resetting its
    // flag.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(pageView, UM_QUERY_VIEW_CHANGED, nullptr, nullptr)));

    HWND todoView = openView(todo);
    command(todoView, TODO_CMD_ADD);
    pmtest::typeText("Wash car");
    // Offset 40 from the list's File commands prints and 41 previews. The typed task goes to the
    // printer without the test having closed the cell or stored the view.
    command(todoView, TODO_CMD_FILE + 40);
    expectInOrder(pdfText(pdf), {"Chores", "Done Date", "Task", "Wash car", "page 1 of 1"});

    command(todoView, TODO_CMD_FILE + 41);
    EXPECT_EQ(previewPages, 1u);

    // The same file is printed over each time, so each check needs a text that the print before it
    // did not have.
    choose(theDocument.rootNode);
    command(mainWindow.mainClient, CMD_PRINT);
    expectInOrder(pdfText(pdf), {"Home", "Monday", "it rained", "Chores", "Wash car"});
    choose(page);
    command(mainWindow.mainClient, CMD_PRINT);
    const std::string one = pdfText(pdf);
    // Printing the page alone leaves out its sibling; with the root chosen the list was there.
    EXPECT_EQ(one.find("Chores"), std::string::npos) << one;
    // No box so far, so the single one expected below is the message about the folder.
    EXPECT_TRUE(boxes.empty());

    // A file that cannot be written is told with its name.
    printTo = dir.file("no/such/folder.pdf");
    command(mainWindow.mainClient, CMD_PRINT);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(printTo), std::string::npos) << boxes[0].text;
}

// A table prints its rows in the order the view shows them, sorted but not stored yet.
TEST_F(PrintInProgram, ATablePrintsItsRowsAsTheViewOrdersThem)
{
    NEED_POPPLER();
    start();
    NodeRecord* book = add(KIND_ADDRESS_BOOK);
    rename(book, "People");
    const Content rows = Content()
                             .address({"Zed", "", "", "", "", ""}, Date(2024, 1, 1))
                             .address({"Amy", "", "", "", "", ""}, Date(2024, 1, 1));
    // The content is in the node before its view opens, so the view starts with the rows in the
    // stored order, Zed first.
    setContent(book, std::string(rows.bytes.begin(), rows.bytes.end()), rows.entries);
    HWND view = openView(book);
    printTo = dir.file("people.pdf");
    command(view, ADDR_CMD_FILE + 40);
    expectInOrder(pdfText(printTo), {"Zed", "Amy"});
    // The sort happens in the view, and the test stores nothing before it prints again. A print
    // made from the node's content would still have Zed first.
    command(view, ADDR_CMD_SORT);
    command(view, ADDR_CMD_FILE + 40);
    expectInOrder(pdfText(printTo), {"Amy", "Zed"});
}
