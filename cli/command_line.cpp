/*
 * Turns the program's arguments into one CommandLineAnswer: text for standard output and standard
 * error with an exit code, or the instruction to start the organiser with document names.
 * AnswerCommandLine splits joined options, answers help and version, then hands the rest to the
 * command named first. The commands that read a document here load the file whole and walk it with
 * readDocument, which calls back for each whole record and answers the damage as text. What was
 * read before the damage is therefore still used, and the damage raises the exit code to 1.
 * Messages are gathered in the answer, not printed here.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <tuple>
#include <sys/stat.h>

#include "export/document_export.h"
#include "platform/pmdos.h"
#include "platform/pmsys.h"
#include "platform/pmtext.h"
#include "print/print_document.h"
#include "reminders/due_tasks.h"
#include "sync/sync_file.h"
#include "storage/document_format.h"
#include "storage/node.h"
#include "storage/whole_file.h"

#ifndef PM_VERSION
#error "PM_VERSION comes from the build"
#endif

namespace {

// Shown by --help before the longer text, and also after the reason in each answer made by refuse,
// so it has to stay short.
constexpr const char* kUsage =
    "Usage: pmtessary [DOCUMENT]\n"
    "       pmtessary --check FILE...\n"
    "       pmtessary --list FILE\n"
    "       pmtessary --export markdown|html FILE [-o OUT|-]\n"
    "       pmtessary --export pdf FILE -o OUT\n"
    "       pmtessary --due FILE [--days N]\n"
    "       pmtessary --sync FILE\n"
    "       pmtessary --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "PM Tessary, a personal organiser: an outline of books, chapters, sections, pages,\n"
    "address books, to-do lists and two-column lists, kept in one document (*.tsy).\n"
    "\n"
    "  DOCUMENT          open this document in the organiser (after \"--\" when its\n"
    "                    name begins with \"-\")\n"
    "  --check FILE...   read each document and tell whether it is whole or where it is\n"
    "                    damaged; exit status 0 when every one is whole\n"
    "  --list FILE       print the outline, one entry a line: the name indented by depth,\n"
    "                    then, separated by tabs, the kind, the content size and the\n"
    "                    created, written and accessed stamps\n"
    "  --export FORMAT FILE [-o OUT]\n"
    "                    write the whole document as Markdown (FORMAT \"markdown\") or as\n"
    "                    one self-contained HTML file (\"html\"), in UTF-8, to OUT (replaced\n"
    "                    whole, or left as it was when the export fails) or, without -o\n"
    "                    or with \"-o -\", to standard output; of a damaged document or\n"
    "                    table, what can be read is written and the damage told (exit\n"
    "                    status 1); --output is -o; as a PDF (\"pdf\", -o needed) laid out on\n"
    "                    the default printer's paper\n"
    "  --due FILE [--days N]\n"
    "                    print the tasks of the to-do lists not done whose target date\n"
    "                    is at most N days away (default 0: today and overdue), one a\n"
    "                    line: the date, the list's path in the outline and the task's\n"
    "                    first line, separated by tabs; exit status 0 when none is due,\n"
    "                    3 when some are\n"
    "  --sync FILE       sync every address book and to-do list of the document that is\n"
    "                    linked to a server (linked in the organiser, the password in the\n"
    "                    desktop's secret store), one line per table; the document is\n"
    "                    saved when rows changed; exit status 1 when a table could not be\n"
    "                    synced, 2 when the document is open in a running copy\n"
    "  -h, --help        show this text\n"
    "  --version         show the version\n"
    "\n"
    "An option's value may follow it or be joined to it by \"=\" (--export=html).\n"
    "Exit status: 0 done, 1 a file was damaged or could not be read, 2 a wrong command line.\n";

// For short texts only: the result is cut at 255 bytes. snprintf answers the length the full text
// would have had, hence the min. File names and paths can be longer, so callers join them with +
// and leave only numbers and short words to this function.
std::string format(const char* fmt, auto... args)
{
    char buffer[256];
    int n = std::snprintf(buffer, sizeof buffer, fmt, args...);
    return n < 0 ? std::string() : std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

CommandLineAnswer refuse(const std::string& why)
{
    CommandLineAnswer a;
    a.exitCode = EXIT_USAGE;
    a.err = "pmtessary: " + why + "\n" + kUsage;
    return a;
}

// A lone "-" is no option, since after -o it stands for standard output. "--" does count as one,
// so loops that accept it as the end of the options must test for it before calling this.
bool isOption(const std::string& arg)
{
    return arg.size() > 1 && arg[0] == '-';
}

bool knownOption(const std::string& arg)
{
    for (const char* name : {"--check", "--list", "--export", "--sync", "-o", "--output", "--help", "-h", "--version"})
        if (arg == name)
            return true;
    return false;
}

// An option where a file name belongs: named as the option it is, never looked for as a file.
CommandLineAnswer refuseOptionAsFile(const std::string& what, const std::string& arg)
{
    // The parameter what names the option still waiting for its file, or is empty when none is.
    // "--list -x" is told that --list needs a file name, not the option '-x'; in "--list a.tsy -x"
    // the file is already there, so -x is called an unknown option.
    if (what.empty() && !knownOption(arg))
        return refuse("unknown option '" + arg + "'");
    return refuse((what.empty() ? std::string("a file name was expected") : what + " needs a file name") +
                  ", not the option '" + arg + "' (./" + arg + " names a file of that name)");
}

// Gives only the reason; callers put the file's name and the failed step before it. A code without
// words of its own is shown as its number.
std::string fileError(APIRET rc)
{
    switch (rc) {
    case ERROR_FILE_NOT_FOUND:
        return "no such file";
    case ERROR_PATH_NOT_FOUND:
        return "no such folder";
    case ERROR_ACCESS_DENIED:
        return "permission denied";
    case ERROR_NOT_ENOUGH_MEMORY:
        return "too large to hold in memory";
    case ERROR_FILENAME_EXCED_RANGE:
        return "the name is too long";
    case ERROR_TOO_MANY_OPEN_FILES:
        return "too many open files";
    case ERROR_SHARING_VIOLATION:
        return "the file is in use";
    case ERROR_READ_FAULT:
        return "a read failed";
    case ERROR_WRITE_FAULT:
        return "a write failed";
    case ERROR_DISK_FULL:
        return "the disk is full";
    case ERROR_WRITE_PROTECT:
        return "the medium is write-protected";
    case ERROR_OPEN_FAILED:
        return "the file cannot be created";
    default:
        return format("file error %lu", static_cast<unsigned long>(rc));
    }
}

// Reads a file whole; false with the reason on standard error.
bool readFile(const std::string& name, std::vector<uint8_t>& data, std::string& err)
{
    // A folder gets its own message before any attempt to open it. When stat itself fails, the
    // code goes on, and DosOpen's error supplies the reason.
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        err += "pmtessary: " + name + ": cannot read: it is a folder\n";
        return false;
    }
    // The open never creates a missing file, and it denies other programs nothing, so a document
    // that is open elsewhere can be read if that program allows it.
    HFILE hf = NULLHANDLE;
    ULONG action = 0;
    APIRET rc = DosOpen(name.c_str(), &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (rc != NO_ERROR) {
        err += "pmtessary: " + name + ": cannot open: " + fileError(rc) + "\n";
        return false;
    }
    rc = ReadWholeFile(hf, data);
    // Closed before the result is looked at, so that a failed read does not leave the handle open.
    DosClose(hf);
    if (rc != NO_ERROR) {
        err += "pmtessary: " + name + ": cannot read: " + fileError(rc) + "\n";
        return false;
    }
    return true;
}

std::string records(size_t n)
{
    return format("%zu record%s", n, n == 1 ? "" : "s");
}

// Where a document is damaged, for a person: "damaged at record 3, byte offset 412: ...".
std::string damageText(const DocumentReader& reader, const NodeFields& damaged)
{
    // Counts the whole records before the damage, so the damaged one is index + 1. With two whole
    // records the text says "damaged at record 3" and ends with "records 1 to 2 before it are
    // whole".
    const size_t index = reader.recordsRead();
    std::string why;
    switch (reader.damage()) {
    case DAMAGE_NAME:
        why = "its name has no closing zero byte";
        break;
    case DAMAGE_DEPTH:
        why = format("its depth %ld has no entry above it to belong to", static_cast<long>(damaged.depth));
        break;
    default:
        why = "the record runs past the end of the file";
        break;
    }
    std::string text = format("damaged at record %zu, byte offset %zu: ", index + 1, reader.damageOffset()) + why;
    if (index == 0)
        return text + " (no record before it is whole; the organiser does not open it)";
    if (index == 1)
        return text + " (record 1 before it is whole)";
    return text + format(" (records 1 to %zu before it are whole)", index);
}

// Reads a document's span through the document reader; calls each(fields) for every whole
// record. Answers "" for a whole document, else the damage text; *refused for a file that
// is not a document at all.
template <typename Each>
std::string readDocument(const std::vector<uint8_t>& data, bool& refused, size_t& count, Each each,
                         DocumentHeader* headerOut = nullptr)
{
    refused = false;
    // Stays 0 on both header failures below. The export and --due take a count of 0 to mean that
    // there is nothing to use, whatever the reason.
    count = 0;
    DocumentReader reader(data.data(), data.size());
    DocumentHeader scratch;
    // The caller's header, when given, is filled before the first call of each, so the callback
    // may already use it.
    DocumentHeader& header = headerOut ? *headerOut : scratch;
    switch (reader.ReadHeader(header)) {
    case HEADER_NOT_DOCUMENT:
        refused = true;
        return "not a PM Tessary document (it does not begin with \"PMTSY\")";
    case HEADER_TRUNCATED:
        return format("damaged at byte offset %zu: the file ends inside the %zu-byte header (the organiser does "
                      "not open it)",
                      data.size(), DOCUMENT_HEADER_SIZE);
    case HEADER_OK:
        break;
    }
    NodeFields f;
    const RecordStatus status = reader.ForEach(f, [&](const NodeFields& record, const DocumentRecordPlace&) {
        each(record);
        return true;
    });
    if (status == NODE_RECORD_DAMAGED) {
        // The depth check comes after a whole record, so its fields are there to name it.
        if (reader.damage() == DAMAGE_DEPTH) {
            // Reads the damaged record once more from its own offset, because damageText prints
            // the depth found in f. The other kinds of damage need no field of the record.
            ByteReader again(data.data() + reader.damageOffset(), data.size() - reader.damageOffset());
            ReadNodeFileRecord(again, f);
        }
        count = reader.recordsRead();
        return damageText(reader, f);
    }
    count = reader.recordsRead();
    // A file that stops right after a good header has no damaged record to report, yet it is not
    // whole either, so it gets a damage text of its own.
    if (count == 0)
        return format("damaged at byte offset %zu: no record follows the header (the organiser does not open it)",
                      DOCUMENT_HEADER_SIZE);
    return "";
}

CommandLineAnswer check(const std::vector<std::string>& files)
{
    // One bad file sets the exit code to 1 and nothing sets it back, so the files after it are
    // still checked but cannot hide it. Damage goes to standard output because it is the result
    // asked for; a file that cannot be read or is no document goes to standard error.
    CommandLineAnswer a;
    for (const std::string& name : files) {
        std::vector<uint8_t> data;
        if (!readFile(name, data, a.err)) {
            a.exitCode = 1;
            continue;
        }
        bool refused = false;
        size_t count = 0;
        std::string damage = readDocument(data, refused, count, [](const NodeFields&) {});
        if (refused) {
            a.err += "pmtessary: " + name + ": " + damage + "\n";
            a.exitCode = 1;
        } else if (!damage.empty()) {
            a.out += name + ": " + damage + "\n";
            a.exitCode = 1;
        } else {
            a.out += name + ": whole, " + records(count) + "\n";
        }
    }
    return a;
}

const char* kindName(ULONG kind)
{
    switch (kind) {
    case KIND_ROOT:
        return "root";
    case KIND_BOOK:
        return "book";
    case KIND_CHAPTER:
        return "chapter";
    case KIND_SECTION:
        return "section";
    case KIND_PAGE:
        return "page";
    case KIND_ADDRESS_BOOK:
        return "address book";
    case KIND_TODO_LIST:
        return "to-do list";
    case KIND_LIST:
        return "list";
    default:
        // No name for this kind; the outline listing then prints the number itself, as in "kind
        // 99".
        return nullptr;
    }
}

std::string stamp(const NodeStamp& s)
{
    // A stamp with all six of these fields zero was never set. Others print as in
    // 1998-03-07T09:05:00.
    if (s.date.day == 0 && s.date.month == 0 && s.date.year == 0 && s.time.hours == 0 && s.time.minutes == 0 &&
        s.time.seconds == 0)
        return "never";
    // The braces widen the small date and time fields to unsigned, the type %u needs in a variadic
    // call.
    return format("%04u-%02u-%02uT%02u:%02u:%02u", unsigned{s.date.year}, unsigned{s.date.month},
                  unsigned{s.date.day}, unsigned{s.time.hours}, unsigned{s.time.minutes}, unsigned{s.time.seconds});
}

// The name as the outline shows it (up to its first zero byte); control characters, tabs and
// line breaks included, become their visible pictures so that every entry stays on its line.
std::string displayName(const NodeFields& f)
{
    const char* name = reinterpret_cast<const char*>(f.name);
    // Bounded by the stored length, so a name without a zero byte is not read past its end.
    const size_t length = strnlen(name, f.nameLength);
    std::string shown = PmDisplayUtf8(name, length);
    std::string out;
    out.reserve(shown.size());
    for (unsigned char c : shown) {
        // A control character c becomes the code point 0x2400 + c, written as three UTF-8 bytes:
        // tab, 0x09, gives 0x2409 and the bytes E2 90 89; 0x7F gives 0x2421. Going byte by byte
        // does not break longer characters, because all bytes of a multi-byte UTF-8 sequence are
        // 0x80 or above.
        if (c < 0x20 || c == 0x7F) {
            const unsigned picture = c == 0x7F ? 0x2421 : 0x2400 + c;
            out += static_cast<char>(0xE0 | (picture >> 12));
            out += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (picture & 0x3F));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

CommandLineAnswer list(const std::string& name)
{
    CommandLineAnswer a;
    std::vector<uint8_t> data;
    if (!readFile(name, data, a.err)) {
        a.exitCode = 1;
        return a;
    }
    bool refused = false;
    size_t count = 0;
    // Each line is added as its record is read, so a damaged document still lists everything
    // before the damage. An entry at depth 2 is indented by four spaces.
    std::string damage = readDocument(data, refused, count, [&a](const NodeFields& f) {
        a.out.append(2 * static_cast<size_t>(f.depth), ' ');
        a.out += displayName(f);
        const char* kind = kindName(f.kind);
        a.out += "\t" + (kind ? std::string(kind) : format("kind %lu", static_cast<unsigned long>(f.kind)));
        a.out += format("\t%lu bytes", static_cast<unsigned long>(f.contentSize));
        a.out += "\tcreated " + stamp(f.created) + "\twritten " + stamp(f.written) + "\taccessed " +
                 stamp(f.accessed) + "\n";
    });
    if (!damage.empty()) {
        a.err += "pmtessary: " + name + ": " + damage + "\n";
        a.exitCode = 1;
    }
    return a;
}

// --export FORMAT FILE [-o OUT]: the file and -o in either order.
CommandLineAnswer exportDocument(const std::vector<std::string>& args)
{
    if (args.empty())
        return refuse("--export needs a format (markdown, html or pdf) and a file name");
    if (isOption(args.front()))
        return refuse("--export needs a format (markdown, html or pdf), not the option '" + args.front() + "'");
    ExportFormat kind = ExportFormat::Markdown;
    if (!ParseExportFormat(args.front(), &kind))
        return refuse("unknown export format '" + args.front() + "' (markdown, html or pdf)");
    std::string name, output;
    // outputGiven and toFile differ for "-o -": the option has been used and may not come again,
    // but the text still goes to standard output.
    bool outputGiven = false, toFile = false;
    bool options = true;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == "--") {
            options = false;
            continue;
        }
        if (options && (arg == "-o" || arg == "--output")) {
            if (outputGiven)
                return refuse("-o is given twice");
            if (i + 1 >= args.size() || args[i + 1].empty())
                return refuse(arg + " needs a file name");
            // Takes the next argument as the value and steps over it, so the loop does not see it
            // as the document's name. A lone "-" passes the option test that follows.
            output = args[++i];
            if (isOption(output))
                return refuseOptionAsFile(arg, output);
            outputGiven = true;
            toFile = output != "-";
            continue;
        }
        if (options && isOption(arg))
            return refuseOptionAsFile("", arg);
        if (!name.empty())
            return refuse("--export takes one file");
        name = arg;
    }
    if (name.empty())
        return refuse("--export needs a file name");
    // toFile is false both without -o and with "-o -", so a PDF never reaches the standard output
    // branch further down.
    if (kind == ExportFormat::Pdf && !toFile)
        return refuse("--export pdf needs -o and the name of the PDF to write");
    // Written over, the document would be gone.
    if (toFile && SameExistingFile(name.c_str(), output.c_str()))
        return refuse(output + " is the document itself; the export needs another name");
    // Told before anything is read: the export would only fail at the end.
    if (struct stat st {}; toFile && ::stat(output.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return refuse(output + " is a folder; -o needs the name of the file to write");

    CommandLineAnswer a;
    std::vector<uint8_t> data;
    if (!readFile(name, data, a.err)) {
        a.exitCode = 1;
        return a;
    }
    std::string text;
    // The exporter writes into text, which is declared first and so outlives it.
    DocumentExport exporter(kind, text);
    bool refused = false;
    size_t count = 0;
    std::string damage;
    DocumentHeader header;
    std::optional<PrintDescription> pdf;
    std::vector<ExportDamage> tables;
    try {
        if (kind == ExportFormat::Pdf) {
            // Turns false when a record could not be added, and the && then keeps later records
            // from being added. It is raised as bad_alloc after the walk, so both formats share
            // the one message for lack of memory.
            bool fits = true;
            // The header comes before the first record: the description is made at it.
            damage = readDocument(
                data, refused, count,
                [&](const NodeFields& f) {
                    // Without any record pdf stays empty, but then count is 0 and the function
                    // returns before writing. From there on, pdf is set exactly when the format is
                    // PDF.
                    if (!pdf)
                        pdf.emplace(PmFileNameOf(name), header.outlineFont, header.outlinePointSize);
                    fits = fits && pdf->add(f, f.depth);
                },
                &header);
            if (!fits)
                throw std::bad_alloc();
            if (pdf)
                tables = pdf->damage();
        } else {
            damage = readDocument(data, refused, count, [&exporter](const NodeFields& f) { exporter.add(f, f.depth); });
            // Must come after the last record and before text is used. It also runs for a damaged
            // document, so that the part that was read ends properly.
            exporter.finish();
            tables = exporter.damage();
        }
    } catch (const std::bad_alloc&) {
        a.err += "pmtessary: " + name + ": not enough memory for the export; nothing was exported\n";
        a.exitCode = 1;
        return a;
    }
    // Nothing has been written up to here, so an existing output file is still as it was. Damage
    // after at least one whole record does not stop the export; it is told further down.
    if (refused || count == 0) {
        a.err += "pmtessary: " + name + ": " + damage + "; nothing was exported\n";
        a.exitCode = 1;
        return a;
    }
    if (toFile) {
        const APIRET rc =
            pdf ? PrtWritePdf(pdf->document(), output.c_str()) : WriteExportFile(output.c_str(), text);
        if (rc != NO_ERROR) {
            a.err += "pmtessary: " + output + ": cannot write: " + fileError(rc) + "\n";
            a.exitCode = 1;
            return a;
        }
    } else {
        a.out = std::move(text);
    }
    if (!damage.empty()) {
        a.err += "pmtessary: " + name + ": " + damage + "; what comes before the damage was exported\n";
        a.exitCode = 1;
    }
    // Two cases are told apart: with 3 rows read of 5 stored the message says "3 of its 5 rows";
    // when all the stored rows were read, the trouble is the bytes that follow them.
    for (const ExportDamage& d : tables) {
        a.err += "pmtessary: " + name + ": the table \"" + d.name + "\" is damaged: " +
                 (d.rowsRead < d.rowsStored ? format("%zu of its %zu rows", d.rowsRead, d.rowsStored)
                                            : format("its %zu rows, then bytes that are no row,", d.rowsRead)) +
                 " exported\n";
        a.exitCode = 1;
    }
    return a;
}

// --due FILE [--days N]: the file and --days in either order.
CommandLineAnswer due(const std::vector<std::string>& args)
{
    std::string name;
    long days = 0;
    bool daysGiven = false;
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == "--") {
            options = false;
            continue;
        }
        if (options && arg == "--days") {
            if (daysGiven)
                return refuse("--days is given twice");
            if (i + 1 >= args.size())
                return refuse("--days needs a number of days");
            // The order of the tests matters. At most five characters, all digits, reach strtol,
            // so it cannot overflow or meet a sign; only then is the value stored in days and held
            // against the limit. "007" is taken as 7, while "-1" and "1.5" are refused.
            const std::string& number = args[++i];
            // A whole number of days, up to a century ahead.
            if (number.empty() || number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos ||
                (days = std::strtol(number.c_str(), nullptr, 10)) > 36525)
                return refuse("--days needs a whole number of days from 0 to 36525, not '" + number + "'");
            daysGiven = true;
            continue;
        }
        if (options && arg.size() > 1 && arg[0] == '-')
            return refuse("unknown option '" + arg + "'");
        if (!name.empty())
            return refuse("--due takes one file");
        name = arg;
    }
    if (name.empty())
        return refuse("--due needs a file name");

    CommandLineAnswer a;
    std::vector<uint8_t> data;
    if (!readFile(name, data, a.err)) {
        a.exitCode = 1;
        return a;
    }
    DATETIME now{};
    DosGetDateTime(&now);
    const CDATE today{now.day, now.month, now.year};
    struct Line {
        CDATE date;
        std::string text;
    };
    // The date is kept beside the finished line because the sort needs its parts.
    std::vector<Line> lines;
    std::vector<std::string> names;  // the path down to the record read, by depth
    std::vector<std::string> damagedLists;
    bool refused = false;
    size_t count = 0;
    const std::string damage = readDocument(data, refused, count, [&](const NodeFields& f) {
        const size_t depth = f.depth > 0 ? static_cast<size_t>(f.depth) : 0;
        // Drops the entries at this depth and below, then adds this one. With root, Home, Tasks in
        // the vector, a record Work at depth 1 leaves root, Work. A depth with no entry above it
        // counts as damage and ends the walk, so the vector is not padded with empty names.
        names.resize(depth);
        names.push_back(FirstLineOf(reinterpret_cast<const char*>(f.name), f.nameLength));
        if (f.kind != KIND_TODO_LIST)
            return;
        // The root is the document; a list's path begins below it.
        const std::string path = JoinListPath(std::vector<std::string>(names.begin() + 1, names.end()));
        // Cleared by ReadDueTasks when the list's content is damaged; the tasks it did read are
        // still added. A list without content is read as having no entries, whatever its entries
        // field says.
        bool whole = true;
        for (const DueTask& t :
             ReadDueTasks(f.content, f.contentSize, f.contentSize ? f.entries : 0, today, static_cast<int>(days), &whole))
            lines.push_back({t.target, DueDateText(t.target) + "\t" + path + "\t" + t.text + "\n"});
        if (!whole)
            damagedLists.push_back(path);
    });
    if (refused || count == 0) {
        a.err += "pmtessary: " + name + ": " + damage + "\n";
        a.exitCode = 1;
        return a;
    }
    // Earliest first; a day's tasks in the outline's order.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) {
        // Compared by year, then month, then day, so 31 January comes before 1 February of the
        // same year.
        return std::tie(x.date.year, x.date.month, x.date.day) < std::tie(y.date.year, y.date.month, y.date.day);
    });
    for (const Line& l : lines)
        a.out += l.text;
    // Set before the damage is looked at: a damaged document or list replaces the "tasks are due"
    // code with 1, even though the tasks found are printed.
    a.exitCode = lines.empty() ? 0 : EXIT_TASKS_DUE;
    if (!damage.empty()) {
        a.err += "pmtessary: " + name + ": " + damage + "; the tasks before the damage were read\n";
        a.exitCode = 1;
    }
    for (const std::string& list : damagedLists) {
        a.err += "pmtessary: " + name + ": the to-do list \"" + list + "\" is damaged; its tasks before the damage were read\n";
        a.exitCode = 1;
    }
    return a;
}


// --sync FILE: one file, perhaps after "--".
CommandLineAnswer syncDocument(const std::vector<std::string>& args)
{
    // All names are collected before they are counted, so a wrong option anywhere is refused first
    // and no sync begins on a faulty command line.
    std::vector<std::string> files;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
            continue;
        }
        if (options && isOption(arg))
            return refuseOptionAsFile(files.empty() ? "--sync" : "", arg);
        files.push_back(arg);
    }
    if (files.empty())
        return refuse("--sync needs a file name");
    if (files.size() > 1)
        return refuse("--sync takes one file");
    // Does the whole job and brings its own exit code and texts, which are passed on unchanged.
    const FileSyncAnswer s = SyncDocumentFile(files.front());
    CommandLineAnswer a;
    a.exitCode = s.exitCode;
    a.out = s.out;
    a.err = s.err;
    return a;
}

}  // namespace

CommandLineAnswer AnswerCommandLine(int argc, const char* const* argv)
{
    // "--name=value" is "--name value"; after "--" nothing is split.
    std::vector<std::string> args;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string arg(argv[i]);
        // Only the first "=" splits: "--output=a=b.html" becomes "--output" and "a=b.html". A
        // short option is not split, so "-o=x" stays one argument.
        const size_t equals = arg.find('=');
        if (options && arg.rfind("--", 0) == 0 && arg.size() > 2 && equals != std::string::npos) {
            std::string name = arg.substr(0, equals);
            if (name == "--help" || name == "--version")
                return refuse(name + " takes no value");
            if (equals + 1 == arg.size())
                return refuse(name + " needs a value after '='");
            args.push_back(std::move(name));
            args.push_back(arg.substr(equals + 1));
            continue;
        }
        // The "--" itself is kept in args, because each later loop has to see where the options
        // end.
        if (arg == "--")
            options = false;
        args.push_back(std::move(arg));
    }

    // --help and --version answer wherever they stand among the options.
    for (const std::string& arg : args) {
        // What follows "--" is a file name, so "-- --help" opens a document called --help.
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h") {
            CommandLineAnswer a;
            a.out = std::string(kUsage) + kHelp;
            return a;
        }
        if (arg == "--version") {
            CommandLineAnswer a;
            a.out = "PM Tessary " PM_VERSION "\n";
            return a;
        }
    }

    if (!args.empty()) {
        const std::string& first = args.front();
        // These two share one way of collecting names. They part only after it, since --check
        // takes any number of files and --list exactly one.
        if (first == "--check" || first == "--list") {
            std::vector<std::string> files;
            bool fileOptions = true;
            for (auto arg = args.begin() + 1; arg != args.end(); ++arg) {
                if (fileOptions && *arg == "--") {
                    fileOptions = false;
                    continue;
                }
                if (fileOptions && isOption(*arg))
                    return refuseOptionAsFile(files.empty() ? first : "", *arg);
                files.push_back(*arg);
            }
            if (files.empty())
                return refuse(first + " needs a file name");
            if (first == "--check")
                return check(files);
            if (files.size() > 1)
                return refuse("--list takes one file");
            return list(files.front());
        }
        if (first == "--export")
            return exportDocument(std::vector<std::string>(args.begin() + 1, args.end()));
        if (first == "--due")
            return due(std::vector<std::string>(args.begin() + 1, args.end()));
        if (first == "--sync")
            return syncDocument(std::vector<std::string>(args.begin() + 1, args.end()));
    }

    // Otherwise the organiser starts; its arguments are document names, and anything else
    // that looks like an option is refused rather than taken for a file.
    CommandLineAnswer a;
    a.startProgram = true;
    // Set again because the splitting loop leaves it false once it has met a "--".
    options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
            continue;
        }
        // Reached only when the command was not the first argument, as in "a.tsy --list"; the
        // answer says what is wrong with the order instead of calling the option unknown.
        if (options && (arg == "--check" || arg == "--list" || arg == "--export" || arg == "--due" || arg == "--sync"))
            return refuse(arg + " comes first, before the file names");
        if (options && arg.size() > 1 && arg[0] == '-')
            return refuse("unknown option '" + arg + "'");
        a.programArguments.push_back(arg);
    }
    return a;
}
