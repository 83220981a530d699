// The command line: options, --check and --list on documents written from the file layout,
// and the program itself answering without a display.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "platform/pmdos.h"
#include "tests/storage/layout_bytes.h"
#include "tests/test_support.h"

using layout::Bytes;

namespace {

// Builds the part of a document that comes before the first record: signature, a 32-bit number,
// two placements, a font and a 16-bit number. It must come to 139 bytes, because kSecond and the
// byte offsets in the expected messages (139, 190, 240) are counted from that size.
Bytes Header()
{
    Bytes h;
    // The five signature letters carry no closing zero, so the number starts at byte 5 and the
    // first placement at byte 9.
    h.text("PMTSY").le32(101);
    h.add(layout::PlacementBlock(0, 600, 800, 40, 20));
    h.add(layout::PlacementBlock(0, 300, 260, 150, 0));
    h.add(layout::FontBlock("Helv"));
    h.le16(10);
    return h;
}

// Stamps from layout::Stamps(): created 1993-03-14 10:20:30, written 2024-12-31 23:59:58,
// accessed never. A record is 48 + n bytes, with content 158 + n + s.
Bytes Record(int32_t depth, uint32_t kind, uint32_t flags, const std::string& name, const std::string& content = "")
{
    // With n the name length including its zero, the fixed parts before the name take 44 bytes:
    // four 32-bit fields (16), the stamps (24) and the length (4). Tests that overwrite single
    // bytes rely on this: the name starts at offset 44 and the content size at 44 + n.
    Bytes r;
    r.le32(static_cast<uint32_t>(depth)).le32(kind).le32(flags).le32(0);
    r.add(layout::Stamps());
    // The stored length counts the closing zero, so "#0" is stored as 3 and its record is 48 + 3 =
    // 51 bytes.
    r.le32(static_cast<uint32_t>(name.size() + 1)).text0(name);
    r.le32(static_cast<uint32_t>(content.size()));
    // An entry without content ends right after its zero size field. One with content carries 110
    // more bytes of fixed parts besides the content itself, and the size field counts only the
    // content.
    if (!content.empty()) {
        r.le32(1).text(content).le32(0).le32(0);
        r.add(layout::PlacementBlock(0, 200, 300, 50, 60));
        r.add(layout::FontBlock("Courier"));
        r.le16(10).le32(0);
    }
    return r;
}

// Set on records that are followed by deeper ones. Document() sets it on the root even when
// nothing follows, and --check still calls such a file whole.
constexpr uint32_t HC = NF_HAS_CHILDREN;
// Comes to 190, the offset the expected messages name for damage in record 2. It holds only while
// the root is named "#0", since a longer name would move every later record.
constexpr size_t kSecond = 139 + 51;  // after the header and a root named "#0"

// A root "#0" with children, then the given records.
Bytes Document(std::initializer_list<Bytes> after)
{
    // The records are appended as given, with no check of depth or order, so a test can also build
    // outlines that break the rules. Because the root is record 1, the first one passed in is
    // record 2.
    Bytes d = Header();
    d.add(Record(0, 258, HC, "#0"));
    for (const Bytes& r : after)
        d.add(r);
    return d;
}

// Runs the command line inside the test process and returns its exit code and both output texts as
// values, so most tests here need no child process.
CommandLineAnswer Answer(const std::vector<std::string>& args)
{
    // The program name fills argv[0], as in a real start. The other entries point into the strings
    // of args, which therefore have to outlive the call; no null pointer closes the array, so the
    // count passed along is its only bound.
    std::vector<const char*> argv{"pmtessary"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return AnswerCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Cuts the usage out of the --help text: everything up to the first blank line, keeping one line
// break at the end. Adding 1 to the position of the double break keeps the first break and drops
// the second. Refusals are expected to print exactly this text after their own line.
std::string Usage()
{
    return Answer({"--help"}).out.substr(0, Answer({"--help"}).out.find("\n\n") + 1);
}

}  // namespace

TEST(CommandLine, OptionsAndDocumentArguments)
{
    // One command line and what it should lead to. Which fields are compared depends on starts:
    // programArguments when it is true, exitCode and err when it is false, so the values in the
    // other fields are only fillers.
    struct Case {
        std::vector<std::string> args;
        bool starts;
        std::vector<std::string> programArguments;  // when it starts
        int exitCode;                               // when it does not
        std::string err;                            // the line before the usage, when refused
    };
    const Case cases[] = {
        {{}, true, {}, 0, ""},
        {{"home.tsy"}, true, {"home.tsy"}, 0, ""},
        {{"a.tsy", "b.tsy"}, true, {"a.tsy", "b.tsy"}, 0, ""},  // the organiser decides what two mean
        {{"--", "-odd.tsy"}, true, {"-odd.tsy"}, 0, ""},
        {{"-"}, true, {"-"}, 0, ""},
        {{"--frob"}, false, {}, 2, "pmtessary: unknown option '--frob'\n"},
        {{"home.tsy", "-x"}, false, {}, 2, "pmtessary: unknown option '-x'\n"},
        {{"home.tsy", "--check"}, false, {}, 2, "pmtessary: --check comes first, before the file names\n"},
        {{"--check"}, false, {}, 2, "pmtessary: --check needs a file name\n"},
        {{"--check", "--"}, false, {}, 2, "pmtessary: --check needs a file name\n"},
        {{"--list"}, false, {}, 2, "pmtessary: --list needs a file name\n"},
        {{"--list", "a.tsy", "b.tsy"}, false, {}, 2, "pmtessary: --list takes one file\n"},
        // An option where a file belongs is named as one, not looked for as a file.
        {{"--check", "--list"}, false, {}, 2,
         "pmtessary: --check needs a file name, not the option '--list' (./--list names a file of that name)\n"},
        {{"--check", "a.tsy", "--export"}, false, {}, 2,
         "pmtessary: a file name was expected, not the option '--export' (./--export names a file of that name)\n"},
        {{"--list", "-x"}, false, {}, 2,
         "pmtessary: --list needs a file name, not the option '-x' (./-x names a file of that name)\n"},
        {{"--check", "a.tsy", "-x"}, false, {}, 2, "pmtessary: unknown option '-x'\n"},
        // "--name=value" is "--name value"; after "--" nothing is split.
        {{"--list=a.tsy", "b.tsy"}, false, {}, 2, "pmtessary: --list takes one file\n"},
        {{"--check="}, false, {}, 2, "pmtessary: --check needs a value after '='\n"},
        {{"--version=2"}, false, {}, 2, "pmtessary: --version takes no value\n"},
        {{"--frob=1"}, false, {}, 2, "pmtessary: unknown option '--frob'\n"},
        {{"--", "--odd=1.tsy"}, true, {"--odd=1.tsy"}, 0, ""},
    };
    for (const Case& c : cases) {
        // Put into each failure message, because all rows share the same checks and a line number
        // alone would not tell which row failed.
        std::string what = "args:";
        for (const std::string& a : c.args)
            what += " " + a;
        CommandLineAnswer a = Answer(c.args);
        EXPECT_EQ(a.startProgram, c.starts) << what;
        if (c.starts) {
            EXPECT_EQ(a.programArguments, c.programArguments) << what;
            // Joining the two streams checks both at once: a start has to be silent on standard
            // output and on standard error.
            EXPECT_EQ(a.out + a.err, "") << what;
        } else {
            EXPECT_EQ(a.exitCode, c.exitCode) << what;
            EXPECT_EQ(a.out, "") << what;
            // The whole text is compared, so a refusal has to consist of its one line and the
            // usage, with nothing before, between or after them.
            EXPECT_EQ(a.err, c.err + Usage()) << what;
        }
    }
}

TEST(CommandLine, HelpAndVersionAnswerWhereverTheyStand)
{
    // Help wins over a document name and even over --check with a file, so x.tsy is never reported
    // on although no such file is created here.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"home.tsy", "--help"}, {"--check", "x.tsy", "--help"}}) {
        CommandLineAnswer a = Answer(args);
        EXPECT_FALSE(a.startProgram);
        EXPECT_EQ(a.exitCode, 0);
        // Searching backwards from position 0 can only match at position 0, so this tests that the
        // text begins with the usage line.
        EXPECT_EQ(a.out.rfind("Usage: pmtessary [DOCUMENT]\n", 0), 0u) << a.out;
        EXPECT_NE(a.out.find("--check FILE..."), std::string::npos);
        EXPECT_EQ(a.err, "");
    }
    CommandLineAnswer v = Answer({"--version"});
    EXPECT_FALSE(v.startProgram);
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_EQ(v.out, "PM Tessary " PM_VERSION "\n");
    // After "--" they are document names.
    EXPECT_EQ(Answer({"--", "--help"}).programArguments, std::vector<std::string>{"--help"});
}

TEST(CommandLine, CheckTellsWholeDamagedAndRefusedFiles)
{
    testsupport::TempDir dir;
    // Root, page and addresses make the "3 records" expected below; the root added by Document()
    // counts too.
    Bytes good = Document({Record(1, 263, 0, "Page", "some text"), Record(1, 264, 0, "Addresses")});
    Bytes cut = Document({Record(1, 263, 0, "Page", "some text")});
    // The last 6 bytes of a record with content are a 16-bit and a 32-bit number, so taking 7 also
    // cuts into the font block. The text itself is complete, which shows that the fixed parts
    // after it are checked as well.
    cut.b.resize(cut.size() - 7);
    Bytes name = Document({Record(1, 263, 0, "abc")});
    // The name starts 44 bytes into the record and "abc" takes three, so its zero is at 190 + 47 =
    // 237. The stored length still says 4; only the closing byte is wrong.
    name.b[kSecond + 44 + 3] = '!';  // the name's zero byte
    Bytes size = Document({Record(1, 263, 0, "abc", "text"), Record(1, 263, 0, "after")});
    // "abc" with its zero takes 4 bytes, so the content size is at 44 + 4 = 48. The value lies
    // just below the 32-bit limit: adding the 110 bytes of fixed parts in 32 bits would wrap to
    // 94, an end still inside this file. The expected message therefore needs a bounds check that
    // does not wrap.
    size.put32(kSecond + 48, 0xFFFFFFF0);
    // Depth goes from 1 straight to 3, so nothing at depth 2 can own "b". The record of "a" takes
    // 48 + 2 = 50 bytes, which puts the damage at 190 + 50 = 240.
    Bytes depth = Document({Record(1, 263, 0, "a"), Record(3, 263, 0, "b")});
    // Built from Header() instead of Document(), so that no root comes first and record 1 itself
    // has a depth without a parent.
    Bytes first = Header();
    first.add(Record(1, 263, 0, "lost"));
    Bytes headerOnly = Header();
    Bytes shortHeader = Header();
    // Leaves the signature in place, so the file is recognised as a document and reported as
    // damaged, unlike diary.txt and empty.tsy, which are refused on standard error.
    shortHeader.b.resize(60);
    Bytes text;
    text.text("Dear diary\n");

    // In each row exactly one of out and err is filled: damage is an answer and goes to standard
    // output, while a file that is no document is an error. Both cases exit with 1.
    struct Case {
        const char* file;
        Bytes bytes;
        int exitCode;
        std::string out;  // after "<file>: "
        std::string err;  // after "pmtessary: <file>: "
    };
    const Case cases[] = {
        {"good.tsy", good, 0, "whole, 3 records", ""},
        {"root-only.tsy", Document({}), 0, "whole, 1 record", ""},
        {"cut.tsy", cut, 1,
         "damaged at record 2, byte offset 190: the record runs past the end of the file (record 1 before it is whole)",
         ""},
        {"name.tsy", name, 1,
         "damaged at record 2, byte offset 190: its name has no closing zero byte (record 1 before it is whole)", ""},
        {"size.tsy", size, 1,
         "damaged at record 2, byte offset 190: the record runs past the end of the file (record 1 before it is "
         "whole)",
         ""},
        {"depth.tsy", depth, 1,
         "damaged at record 3, byte offset 240: its depth 3 has no entry above it to belong to (records 1 to 2 before "
         "it are whole)",
         ""},
        {"first.tsy", first, 1,
         "damaged at record 1, byte offset 139: its depth 1 has no entry above it to belong to (no record before it "
         "is whole; the organiser does not open it)",
         ""},
        {"header-only.tsy", headerOnly, 1,
         "damaged at byte offset 139: no record follows the header (the organiser does not open it)", ""},
        {"short.tsy", shortHeader, 1,
         "damaged at byte offset 60: the file ends inside the 139-byte header (the organiser does not open it)", ""},
        {"diary.txt", text, 1, "", "not a PM Tessary document (it does not begin with \"PMTSY\")"},
        {"empty.tsy", Bytes{}, 1, "", "not a PM Tessary document (it does not begin with \"PMTSY\")"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.file);
        testsupport::writeFile(path, c.bytes.b);
        CommandLineAnswer a = Answer({"--check", path});
        EXPECT_FALSE(a.startProgram);
        EXPECT_EQ(a.exitCode, c.exitCode) << c.file;
        // An empty expectation means the stream must be wholly empty, without even the file name
        // in front.
        EXPECT_EQ(a.out, c.out.empty() ? "" : path + ": " + c.out + "\n") << c.file;
        EXPECT_EQ(a.err, c.err.empty() ? "" : "pmtessary: " + path + ": " + c.err + "\n") << c.file;
    }

    // Files that cannot be read; and several files answer in order, each on its own stream.
    const std::string good2 = dir.file("good.tsy"), cut2 = dir.file("cut.tsy");
    // The folder "nowhere" is not created, so the two paths fail for different reasons and must
    // give different messages: no such file, and no such folder.
    const std::string missing = dir.file("missing.tsy"), noFolder = dir.file("nowhere/x.tsy");
    // Uses good.tsy and cut.tsy as the loop above left them on disk. Whole, damaged and unreadable
    // paths are mixed so that the run has to go on after each failure, and one failure is enough
    // to make the exit code 1.
    CommandLineAnswer many = Answer({"--check", good2, missing, cut2, dir.path(), noFolder});
    EXPECT_EQ(many.exitCode, 1);
    EXPECT_EQ(many.out, good2 + ": whole, 3 records\n" + cut2 +
                            ": damaged at record 2, byte offset 190: the record runs past the end of the file "
                            "(record 1 before it is whole)\n");
    EXPECT_EQ(many.err, "pmtessary: " + missing + ": cannot open: no such file\npmtessary: " + dir.path() +
                            ": cannot read: it is a folder\npmtessary: " + noFolder + ": cannot open: no such folder\n");
    EXPECT_EQ(Answer({"--check", good2, dir.file("root-only.tsy")}).exitCode, 0);
}

TEST(CommandLine, ListPrintsTheOutline)
{
    testsupport::TempDir dir;
    // Names as the outline shows them: UTF-8 stays, other bytes are code page 437 (0x82 is
    // é, 0x9C is £), a zero byte ends the shown name, and a tab or line break shows as its
    // symbol so that each entry keeps one line.
    Bytes doc = Header();
    // The bytes 0x82 here and 0x9C in the last name do not form valid UTF-8, which is what sends
    // these names through the code page; "Küche" is valid and stays as it is.
    doc.add(Record(0, 258, HC, "Caf\x82"));
    doc.add(Record(1, 260, HC, "Küche"));
    doc.add(Record(2, 263, 0, "Brot", "Mehl, Wasser, Salz"));
    doc.add(Record(1, 265, 0, "Buy\tmilk\n"));
    // The explicit length of 11 (4 + 1 + 6) is needed, since a string made from the bare literal
    // would end at the zero. Kind 300 has no word of its own in the listing and is printed as its
    // number.
    doc.add(Record(1, 300, 0, std::string("Kept\0hidden", 11)));
    // The literal is split because a hex escape takes every hex digit that follows, so "\x9C5"
    // would be read as one number. Depth 0 makes this a second top-level entry, printed without
    // indent.
    doc.add(Record(0, 266, 0, "\x9C" "5"));
    const std::string path = dir.file("home.tsy");
    testsupport::writeFile(path, doc.b);

    const std::string stamps = "\tcreated 1993-03-14T10:20:30\twritten 2024-12-31T23:59:58\taccessed never\n";
    CommandLineAnswer a = Answer({"--list", path});
    EXPECT_FALSE(a.startProgram);
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.err, "");
    // Each level of depth indents by two spaces, and the size is that of the content alone: "Mehl,
    // Wasser, Salz" is 18 bytes.
    EXPECT_EQ(a.out, "Café\troot\t0 bytes" + stamps +                  //
                         "  Küche\tbook\t0 bytes" + stamps +           //
                         "    Brot\tpage\t18 bytes" + stamps +         //
                         "  Buy\u2409milk\u240A\tto-do list\t0 bytes" + stamps +  //
                         "  Kept\tkind 300\t0 bytes" + stamps +        //
                         "£5\tlist\t0 bytes" + stamps);

    // A damaged document lists what is whole before the damage and says where it is.
    Bytes damaged = Document({Record(1, 263, 0, "Page", "text")});
    // One byte short is enough to lose the whole page record: the listing stops after the root and
    // does not show the page with its readable name and text.
    damaged.b.resize(damaged.size() - 1);
    const std::string damagedPath = dir.file("damaged.tsy");
    testsupport::writeFile(damagedPath, damaged.b);
    CommandLineAnswer d = Answer({"--list", damagedPath});
    EXPECT_EQ(d.exitCode, 1);
    EXPECT_EQ(d.out, "#0\troot\t0 bytes" + stamps);
    EXPECT_EQ(d.err, "pmtessary: " + damagedPath +
                         ": damaged at record 2, byte offset 190: the record runs past the end of the file (record 1 "
                         "before it is whole)\n");

    // Refused and missing files: nothing listed, the reason on standard error.
    Bytes text;
    // Four of the five signature letters: a mere beginning of the signature does not make a
    // document.
    text.text("PMTS");
    const std::string textPath = dir.file("notes.txt");
    testsupport::writeFile(textPath, text.b);
    CommandLineAnswer r = Answer({"--list", textPath});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pmtessary: " + textPath + ": not a PM Tessary document (it does not begin with \"PMTSY\")\n");
    CommandLineAnswer m = Answer({"--list", dir.file("gone.tsy")});
    EXPECT_EQ(m.exitCode, 1);
    EXPECT_EQ(m.err, "pmtessary: " + dir.file("gone.tsy") + ": cannot open: no such file\n");
}

// The program answers before its window system starts: no display, no platform plugin.
TEST(CommandLine, TheProgramAnswersWithoutADisplay)
{
    testsupport::TempDir dir;
    const std::string good = dir.file("good.tsy"), cut = dir.file("cut.tsy");
    testsupport::writeFile(good, Document({Record(1, 263, 0, "Page", "text")}).b);
    Bytes damaged = Document({Record(1, 263, 0, "Page", "text")});
    damaged.b.resize(damaged.size() - 1);
    testsupport::writeFile(cut, damaged.b);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Taken out of a copy of the environment, so only the child processes lose them. A display
    // available to the test run could otherwise hide that the program needs one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    struct Case {
        QStringList args;
        int exitCode;
        std::string out;
        // Only the beginning of standard error is given, because the usage that follows a refusal
        // is long.
        std::string errStart;
    };
    const Case cases[] = {
        {{"--version"}, 0, "PM Tessary " PM_VERSION "\n", ""},
        {{"--check", QString::fromStdString(good)}, 0, good + ": whole, 2 records\n", ""},
        {{"--check", QString::fromStdString(good), QString::fromStdString(cut)},
         1,
         good + ": whole, 2 records\n" + cut +
             ": damaged at record 2, byte offset 190: the record runs past the end of the file (record 1 before it is "
             "whole)\n",
         ""},
        {{"--list", QString::fromStdString(good)},
         0,
         "#0\troot\t0 bytes\tcreated 1993-03-14T10:20:30\twritten 2024-12-31T23:59:58\taccessed never\n"
         "  Page\tpage\t4 bytes\tcreated 1993-03-14T10:20:30\twritten 2024-12-31T23:59:58\taccessed never\n",
         ""},
        {{"--frob"}, 2, "", "pmtessary: unknown option '--frob'\nUsage: pmtessary [DOCUMENT]\n"},
    };
    for (const Case& c : cases) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PM_BINARY), c.args);
        // Waits up to ten seconds; an ASSERT, since the exit code and output of a process that has
        // not finished would mean nothing.
        ASSERT_TRUE(p.waitForFinished(10000)) << c.args.join(' ').toStdString();
        // Checked apart from the exit code, which is not meaningful after a crash.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_EQ(p.readAllStandardOutput().toStdString(), c.out);
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_EQ(err.substr(0, c.errStart.size()), c.errStart) << err;
        // Comparing a prefix of length zero passes whatever was printed, so rows that expect
        // silence need this second check.
        if (c.errStart.empty())
            EXPECT_EQ(err, "");
    }

    // A listing that cannot be written is no success.
    QProcess full;
    full.setProcessEnvironment(env);
    // On Linux, writes to this device fail as if the disk were full. The document is whole and
    // would list with exit code 0, so the 1 can only come from the failed output.
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    full.start(QStringLiteral(PM_BINARY), {"--list", QString::fromStdString(good)});
    ASSERT_TRUE(full.waitForFinished(10000));
    EXPECT_EQ(full.exitCode(), 1);
    EXPECT_EQ(full.readAllStandardError().toStdString(), "pmtessary: the output could not be written\n");
}

namespace {

// A to-do list's record holding rows (each: entry, done, target dates, done mark, task).
struct Task {
    int day, month, year;  // target; year 0: not set
    bool done;
    std::string text;
};

// entries: the row count stored, when it is not the tasks' (a damaged list).
Bytes TodoList(int32_t depth, const std::string& name, const std::vector<Task>& tasks, int entries = -1)
{
    // Rows are gathered first because their total size is stored ahead of them. Each takes 16
    // fixed bytes (three dates of 4 and the mark of 4) plus the text and its zero.
    Bytes rows;
    for (const Task& t : tasks) {
        rows.u8(1).u8(1).le16(2026);  // entered
        rows.le32(0);                 // done date
        // A date is one byte for the day, one for the month and two for the year. An unset target
        // is written as 0, 0, 0.
        rows.u8(static_cast<uint8_t>(t.day)).u8(static_cast<uint8_t>(t.month)).le16(static_cast<uint16_t>(t.year));
        rows.le32(t.done ? 1 : 0).text0(t.text);
    }
    Bytes r;
    r.le32(static_cast<uint32_t>(depth)).le32(265).le32(0).le32(0);
    r.add(layout::Stamps());
    r.le32(static_cast<uint32_t>(name.size() + 1)).text0(name);
    // Counts the rows only, not the row count stored in front of them, just as Record() counts
    // only its text.
    r.le32(static_cast<uint32_t>(rows.size()));
    // A list without tasks ends here with size 0 and no row count, the same shape as an entry
    // without content.
    if (rows.size()) {
        // Record() writes a fixed 1 in this place; for a list it is the number of rows. Passing
        // entries makes it disagree with the rows while the record's sizes stay right, so the
        // damage is in the list and not in the file layout.
        r.le32(static_cast<uint32_t>(entries < 0 ? tasks.size() : static_cast<size_t>(entries)));
        r.add(rows).le32(0).le32(0);
        r.add(layout::PlacementBlock(0, 200, 300, 50, 60));
        r.add(layout::FontBlock("Courier"));
        r.le16(10).le32(0);
    }
    return r;
}

void SetToday(int day, int month, int year)
{
    // Fields not set below stay zero, so the time is 09:00 on the given day. The tests of --due
    // need a fixed day, as their results change with the date.
    DATETIME now{};
    now.day = static_cast<UCHAR>(day);
    now.month = static_cast<UCHAR>(month);
    now.year = static_cast<USHORT>(year);
    now.hours = 9;
    PmTestSetClock(&now);
}

}  // namespace

TEST(CommandLine, DueListsTasksWithinTheDaysAsked)
{
    testsupport::TempDir dir;
    // Today is 2027-01-02. Dates around it, in two lists in two places of the outline.
    const std::string file = dir.file("due.tsy");
    // The rows are out of date order, and the first text has two lines. The expected output is
    // ordered by date, shows only the first line of a text, and leaves out the done task and the
    // one without a date.
    testsupport::writeFile(
        file, Document({Record(1, 260, HC, "Home"),
                        TodoList(2, "To do", {{2, 1, 2027, false, "Buy milk\nand bread"},
                                              {31, 12, 2026, false, "Pay rent"},
                                              {31, 12, 2026, true, "Done already"},
                                              {3, 1, 2027, false, "Call Ann"},
                                              {0, 0, 0, false, "Some day"},
                                              {2, 2, 2027, false, "Next month"}}),
                        TodoList(1, "Work", {{1, 3, 2027, false, "Report"}}), TodoList(1, "Empty", {})})
                  .b);
    const std::string none = dir.file("none.tsy");
    // A document that is whole but has nothing due, for the one row that expects exit code 0; rows
    // that print tasks expect 3.
    testsupport::writeFile(none, Document({TodoList(1, "Later", {{9, 9, 2099, false, "Far off"}})}).b);
    const std::string page = dir.file("page.txt");
    testsupport::writeFile(page, {'h', 'i', '\n'});
    SetToday(2, 1, 2027);

    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string errStart;
    };
    // What is due without --days: overdue tasks stay listed, today's are included, and tomorrow's
    // "Call Ann" is not. The place is given as the path of entry names without the root "#0".
    const std::string overdueAndToday = "2026-12-31\tHome / To do\tPay rent\n"
                                        "2027-01-02\tHome / To do\tBuy milk\n";
    // 57 and 58 days sit on either side of a border: from 2027-01-02, 31 days reach 2 February, 57
    // reach 28 February and 58 reach 1 March, as 2027 is no leap year. So "Report" appears only
    // with 58.
    const Case cases[] = {
        {{"--due", file}, 3, overdueAndToday, ""},
        {{"--due", file, "--days", "0"}, 3, overdueAndToday, ""},
        {{"--days", "1", "--due", file}, 2, "", "pmtessary: unknown option '--days'\n"},
        {{"--due", "--days", "1", file}, 3, overdueAndToday + "2027-01-03\tHome / To do\tCall Ann\n", ""},
        // The year's end and February are crossed by the calendar.
        {{"--due", file, "--days", "57"},
         3,
         overdueAndToday + "2027-01-03\tHome / To do\tCall Ann\n2027-02-02\tHome / To do\tNext month\n",
         ""},
        {{"--due", file, "--days", "58"},
         3,
         overdueAndToday + "2027-01-03\tHome / To do\tCall Ann\n2027-02-02\tHome / To do\tNext month\n"
                           "2027-03-01\tWork\tReport\n",
         ""},
        {{"--due", none}, 0, "", ""},
        {{"--due", dir.file("missing.tsy")}, 1, "", "pmtessary: " + dir.file("missing.tsy") + ": cannot open: no such file"},
        {{"--due", page}, 1, "", "pmtessary: " + page + ": not a PM Tessary document"},
        {{"--due"}, 2, "", "pmtessary: --due needs a file name\n"},
        {{"--due", file, "--days"}, 2, "", "pmtessary: --days needs a number of days\n"},
        {{"--due", file, "--days", "-1"}, 2, "", "pmtessary: --days needs a whole number of days from 0 to 36525, not '-1'"},
        {{"--due", file, "--days", "2x"}, 2, "", "pmtessary: --days needs a whole number"},
        {{"--due", file, "--days", "99999"}, 2, "", "pmtessary: --days needs a whole number"},
        {{"--due", file, "--days", "1", "--days", "2"}, 2, "", "pmtessary: --days is given twice\n"},
        {{"--due", file, none}, 2, "", "pmtessary: --due takes one file\n"},
    };
    for (const Case& c : cases) {
        std::string what = "args:";
        for (const std::string& a : c.args)
            what += " " + a;
        CommandLineAnswer a = Answer(c.args);
        EXPECT_FALSE(a.startProgram) << what;
        EXPECT_EQ(a.exitCode, c.exitCode) << what;
        EXPECT_EQ(a.out, c.out) << what;
        EXPECT_EQ(a.err.substr(0, c.errStart.size()), c.errStart) << what << "\n" << a.err;
        if (c.errStart.empty())
            EXPECT_EQ(a.err, "") << what;
    }

    // A damaged list gives the tasks before the damage, and says so.
    const std::string damaged = dir.file("damaged.tsy");
    // Two rows are announced but only one is stored. The task found is still printed, yet the exit
    // code is 1 and not 3, so a caller can tell an incomplete answer from a full one.
    testsupport::writeFile(damaged, Document({TodoList(1, "To do", {{1, 1, 2027, false, "Old"}}, 2)}).b);
    CommandLineAnswer d = Answer({"--due", damaged});
    EXPECT_EQ(d.exitCode, 1);
    EXPECT_EQ(d.out, "2027-01-01\tTo do\tOld\n");
    EXPECT_NE(d.err.find("the to-do list \"To do\" is damaged"), std::string::npos) << d.err;
    // The checks above are EXPECT and not ASSERT, so a failed one still reaches this call.
    PmTestSetClock(nullptr);
}
