/*
 * Carries a table view's rows out to CSV, vCard or iCalendar files and back in. An export walks
 * the container's records in order, turns them into UTF-8 entries and lets the format's writer
 * build the whole file in memory before the safe save begins. An import, from the menu or from a
 * dropped file, goes the other way: the file is read whole, parsed into entries, encoded as the
 * kind's row bytes and handed to InsertListRows in one call. Rows are touched only at that last
 * step, so a file that fails earlier changes nothing. Each dialog lets other messages run, so the
 * view's binding to its entry is checked again after it.
 */
#include "lists/list_exchange.h"

#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "exchange/icalendar.h"
#include "exchange/tables.h"
#include "exchange/vcard.h"
#include "platform/pmdos.h"
#include "platform/pmlang.h"
#include "platform/pmstddlg.h"
#include "platform/pmtext.h"
#include "program/messages.h"
#include "program/program_windows.h"
#include "storage/document_state.h"
#include "storage/file_names.h"
#include "storage/whole_file.h"

namespace {

using exchange::AddressEntry;
using exchange::Imported;
using exchange::ListEntry;
using exchange::TaskEntry;

// Csv serves every kind and is the default wherever a format is chosen; VCard goes only with an
// address book and ICalendar only with a to-do list.
enum class Format { Csv, VCard, ICalendar };

// Plain pointers to literals and to the filter arrays below, which last as long as the program, so
// the struct is returned and copied by value.
struct FormatInfo {
    const char* title;     // of the file dialog, without Export or Import
    const char* pattern;   // the dialog's initial name
    char* filter;
    const char* extension;  // added to a name typed without one
};

// Writable arrays and not literals, because the dialog's type list takes plain char pointers.
char g_csvFilter[] = "CSV files (*.csv)";
char g_vcardFilter[] = "vCard files (*.vcf)";
char g_icsFilter[] = "iCalendar files (*.ics)";

// Csv falls to the default, so each value gets a complete answer.
FormatInfo infoOf(Format f)
{
    switch (f) {
    case Format::VCard: return {"vCard", "*.vcf", g_vcardFilter, "vcf"};
    case Format::ICalendar: return {"iCalendar", "*.ics", g_icsFilter, "ics"};
    default: return {"CSV", "*.csv", g_csvFilter, "csv"};
    }
}

MRESULT send(HWND w, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr)
{
    return WinSendMsg(w, msg, mp1, mp2);
}

// The records in the order the view shows them. The pointers stay the container's: use them at
// once and free none of them.
std::vector<PRECORDCORE> rowsOf(HWND cnr)
{
    std::vector<PRECORDCORE> out;
    for (auto* r = static_cast<PRECORDCORE>(
             PVOIDFROMMR(send(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
         r; r = static_cast<PRECORDCORE>(PVOIDFROMMR(send(cnr, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)))))
        out.push_back(r);
    return out;
}

// Stored bytes (UTF-8 or code page 437) as the UTF-8 every format writes.
std::string utf8(const char* stored)
{
    return stored ? PmDisplayUtf8(stored, std::strlen(stored)) : std::string();
}

// With CMA_FIRST the base is not used and may be null; CMA_NEXT answers the column after the base.
PFIELDINFO column(HWND cnr, PFIELDINFO base, USHORT cmd)
{
    return static_cast<PFIELDINFO>(PVOIDFROMMR(send(cnr, CM_QUERYDETAILFIELDINFO, MPFROMP(base), MPFROMSHORT(cmd))));
}

// A missing column or a heading without text gives an empty title, so a table with fewer than two
// columns can still be written.
std::string titleText(PFIELDINFO f)
{
    return f && f->pTitleData ? utf8(static_cast<const char*>(f->pTitleData)) : std::string();
}

// ---- The rows as the formats' entries ----

// The UIDs of a table's rows, the same in every export while the row keeps what names it
// (a card its name, a to-do its task and entry date), so that a program importing the file
// again updates its cards and to-dos instead of adding them twice. The seed is the
// document's and the entry's creation stamps (kept in the file, unchanged by a move or a
// rename) and the row's naming text, and the row's number among rows named the same.
class RowUids {
public:
    explicit RowUids(const NodeRecord* node) : prefix_(RowUidPrefix(node)) {}
    // Rows of one name are numbered in the order they are asked for: two rows "Ann" get 1 and 2.
    // The separator keeps name and number apart; without it the 11th "Ann" and the first "Ann1"
    // would both end in "Ann11".
    std::string operator()(const std::string& naming)
    {
        const int n = ++seen_[naming];
        return exchange::RowUid(prefix_ + naming + "\x1F" + std::to_string(n));
    }

private:
    std::string prefix_;
    std::map<std::string, int> seen_;
};

}  // namespace

// With no document or no entry a zeroed stamp stands in, so there is a prefix in any case.
std::string RowUidPrefix(const NodeRecord* node)
{
    return RowUidPrefix(theDocument.rootNode ? theDocument.rootNode->created : NodeStamp{},
                        node ? node->created : NodeStamp{});
}

// Numbers go in without padding, as in "2024-3-5 9:4:7", each stamp closed by a separator. This
// text feeds every row's UID: change its spelling or the order of the stamps, and rows exported
// earlier would come back as new ones in the programs that hold them.
std::string RowUidPrefix(const NodeStamp& document, const NodeStamp& table)
{
    std::string prefix;
    for (const NodeStamp& s : {document, table})
        prefix += std::to_string(s.date.year) + "-" + std::to_string(s.date.month) + "-" + std::to_string(s.date.day) + " " +
                  std::to_string(s.time.hours) + ":" + std::to_string(s.time.minutes) + ":" +
                  std::to_string(s.time.seconds) + "\x1F";
    return prefix;
}

namespace {

// Part of a to-do's naming text, and so of its UID; the spelling has to stay as it is for the same
// reason as the prefix.
std::string dateKey(const CDATE& d)
{
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

// The kind decides which record type the container's rows are cast to, so it must be the kind of
// this very container. Any kind but the address book and the to-do list is read as a two-column
// list. Only the calendar writer is given leftOut.
std::string exportBytes(ULONG kind, Format format, HWND cnr, const NodeRecord* node, exchange::DatesLeftOut* leftOut)
{
    const std::vector<PRECORDCORE> rows = rowsOf(cnr);
    RowUids uid(node);
    if (kind == KIND_ADDRESS_BOOK) {
        std::vector<AddressEntry> entries;
        entries.reserve(rows.size());
        for (PRECORDCORE r : rows) {
            // The entry comes without a UID; it is made from the entry's UTF-8 name, once that is
            // in place.
            entries.push_back(EntryOfAddressRecord(*reinterpret_cast<const AddressRecord*>(r)));
            entries.back().uid = uid(entries.back().name);
        }
        return format == Format::VCard ? exchange::WriteVCards(entries) : exchange::WriteAddressCsv(entries);
    }
    if (kind == KIND_TODO_LIST) {
        std::vector<TaskEntry> entries;
        entries.reserve(rows.size());
        for (PRECORDCORE r : rows) {
            entries.push_back(EntryOfTodoRecord(*reinterpret_cast<const TodoRecord*>(r)));
            // Date and task together name a to-do, so the same task entered on two days has two
            // names and each counts from 1.
            entries.back().uid = uid(dateKey(entries.back().entry) + "\x1F" + entries.back().task);
        }
        return format == Format::ICalendar ? exchange::WriteTodoCalendar(entries, leftOut) : exchange::WriteTaskCsv(entries);
    }
    std::vector<ListEntry> entries;
    entries.reserve(rows.size());
    for (PRECORDCORE r : rows) {
        const auto* l = reinterpret_cast<const ListRecord*>(r);
        entries.push_back({utf8(l->column1Text), utf8(l->column2Text), l->rowDate});
    }
    // The first two columns' titles become the CSV's headings. The second is asked for only when
    // there is a first to step on from.
    PFIELDINFO first = column(cnr, nullptr, CMA_FIRST);
    PFIELDINFO second = first ? column(cnr, first, CMA_NEXT) : nullptr;
    return exchange::WriteListCsv(titleText(first), titleText(second), entries);
}

// A date that is set passes through unchanged. The null tells StampNow that no time is wanted.
CDATE orToday(const CDATE& d)
{
    if (exchange::DateSet(d))
        return d;
    CDATE today{};
    StampNow(&today, nullptr);
    return today;
}

// Lends the string's own buffer to a record. The pointer holds only while the string lives
// unchanged, and a record filled this way must never be freed as a row of the container.
char* cell(const std::string& s)
{
    return const_cast<char*>(s.c_str());
}

// The entries in the kind's row encoding, the bytes Paste takes; texts stored as UTF-8.
// A row without a date gets today's, as Add gives it.
template <typename Entry, typename Fill>
bool encodeRows(const ListKind& kind, const std::vector<Entry>& entries, Fill fill, std::vector<uint8_t>& out)
{
    // Each entry passes through a temporary record on the stack, since writeRow takes a record.
    // The union has room for the largest kind; fill and kind.writeRow must mean the same member of
    // it. The texts are borrowed from the entry, so there is nothing to free after the row is
    // written.
    ByteWriter writer(out);
    for (const Entry& e : entries) {
        union {
            AddressRecord address;
            TodoRecord todo;
            ListRecord list;
        } record{};
        fill(e, reinterpret_cast<PRECORDCORE>(&record));
        kind.writeRow(reinterpret_cast<PRECORDCORE>(&record), writer);
    }
    // Asked once, after the last row, for the whole run; importFile reports false as a lack of
    // memory.
    return writer.ok();
}

bool encodeAddresses(const ListKind& kind, const std::vector<AddressEntry>& rows, std::vector<uint8_t>& out)
{
    return encodeRows(kind, rows, [](const AddressEntry& e, PRECORDCORE r) {
        FillAddressRecord(e, *reinterpret_cast<AddressRecord*>(r));
    }, out);
}

bool encodeTasks(const ListKind& kind, const std::vector<TaskEntry>& rows, std::vector<uint8_t>& out)
{
    return encodeRows(kind, rows, [](const TaskEntry& e, PRECORDCORE r) {
        FillTodoRecord(e, *reinterpret_cast<TodoRecord*>(r));
    }, out);
}

bool encodeList(const ListKind& kind, const std::vector<ListEntry>& rows, std::vector<uint8_t>& out)
{
    return encodeRows(kind, rows, [](const ListEntry& e, PRECORDCORE r) {
        auto* l = reinterpret_cast<ListRecord*>(r);
        // Both texts point into the entry, which outlives this record as encodeRows walks the
        // caller's vector.
        l->column1Text = cell(e.first);
        l->column2Text = cell(e.second);
        l->rowDate = orToday(e.date);
    }, out);
}

// ---- Files ----

std::string askFile(HWND view, Format format, bool exporting, const std::string& initial)
{
    // One dialog structure is shared through the main window, so title, flags, filter and name are
    // all set anew before each use. Without it the user hears an alarm and the caller gets the
    // same empty path as for Cancel.
    FILEDLG* fd = mainWindow.fileDialog;
    if (!fd) {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
        return std::string();
    }
    const FormatInfo info = infoOf(format);
    // Static, as the shared structure keeps pointing at the title and the filter list after this
    // function has returned.
    static char title[64];
    std::snprintf(title, sizeof title, "%s", PmText(exporting ? "Export %1" : "Import %1", {info.title}).c_str());
    static PSZ filters[2];
    filters[0] = info.filter;
    // The null ends the list of types.
    filters[1] = nullptr;
    fd->pszTitle = title;
    // The open style serves exports too; the question about replacing a file is exportRows' own.
    fd->fl = FDS_OPEN_DIALOG | FDS_CENTER;
    fd->papszITypeList = filters;
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand;
    // a longer name is cut.
    std::strncpy(fd->szFullFile, initial.c_str(), CCHMAXPATH - 1);
    fd->szFullFile[CCHMAXPATH - 1] = 0;
    // The call's result tells whether the dialog ran, lReturn which button closed it. Both must be
    // good, or the answer is an empty path.
    if (!WinFileDlg(HWND_DESKTOP, view, fd) || fd->lReturn != static_cast<LONG>(DID_OK))
        return std::string();
    return std::string(fd->szFullFile);
}

// Through the safe save: a file of that name stays whole until the new one is complete.
bool writeFile(HWND view, const std::string& path, const std::string& bytes)
{
    // One rc runs through create, write and commit, and the first failure ends the work.
    APIRET rc = NO_ERROR;
    PmSafeFile* file = PmSafeCreate(path.c_str(), &rc);
    if (!file) {
        ShowFileError(view, "Could not write file.", path.c_str(), rc);
        return false;
    }
    // Pieces of 1 MiB keep each length well within a ULONG: 2,621,440 bytes go out as 1,048,576
    // twice and then 524,288. An empty string writes no piece and still commits an empty file.
    constexpr size_t kPiece = 1 << 20;
    for (size_t at = 0; at < bytes.size() && rc == NO_ERROR; at += kPiece) {
        const size_t n = std::min(kPiece, bytes.size() - at);
        rc = PmSafeWrite(file, bytes.data() + at, static_cast<ULONG>(n));
    }
    // The file is either committed or aborted, never both. A commit that fails puts its own code
    // into rc and is reported below like a failed write.
    if (rc == NO_ERROR)
        rc = PmSafeCommit(file);
    else
        PmSafeAbort(file);
    if (rc != NO_ERROR)
        ShowFileError(view, "Could not write file.", path.c_str(), rc);
    return rc == NO_ERROR;
}

// Asks for a name until one may be written, then builds the bytes and saves them. The path chosen
// last is the dialog's next starting name, so a No loses nothing typed.
void exportRows(const ListKind& kind, HWND view, NodeRecord* node, Format format)
{
    // An existing file is replaced only when the user says so; No goes back to the dialog.
    // The entry's name beside the document; the format's suffix on a name typed without one.
    const FormatInfo info = infoOf(format);
    // An entry name that yields no file name falls back to the pattern, such as "*.vcf".
    std::string path = FileNameForEntry(node->core.pszTree, info.extension);
    path = InDocumentFolder(path.empty() ? info.pattern : path);
    for (;;) {
        path = askFile(view, format, true, path);
        // While the dialog was open the view may have been closed or given another entry; node
        // must not be used before this check.
        if (path.empty() || !ListStillBound(view, node))
            return;
        // The suffix goes on before the question, so that it is asked about the file that will
        // really be written.
        path = WithExtension(path, info.extension);
        const bool replace = AskReplaceFile(view, path.c_str());
        if (!ListStillBound(view, node))
            return;
        if (replace)
            break;
    }
    exchange::DatesLeftOut leftOut;
    // The argument is built before writeFile starts, so all rows are in memory before the file is
    // created.
    if (!writeFile(view, path, exportBytes(kind.kind, format, node->info->viewControl, node, &leftOut)))
        return;
    std::string text;
    if (leftOut.late)
        text = PmTextN(leftOut.late,
                       "The file is written without %n date after the year 3000, which iCalendar files cannot hold.",
                       "The file is written without %n dates after the year 3000, which iCalendar files cannot hold.");
    // The line break is added only when the message above is there too.
    if (leftOut.nonexistent)
        text += std::string(text.empty() ? "" : "\n") +
                PmTextN(leftOut.nonexistent,
                        "The file is written without %n date that does not exist (such as 30 February).",
                        "The file is written without %n dates that do not exist (such as 30 February).");
    if (!text.empty())
        WinMessageBox(HWND_DESKTOP, view, text.c_str(), "PM Tessary", 0, MB_OK | MB_INFORMATION);
}

// Which columns of a contact file were read, so that a person sees what landed where.
std::string columnsRead(const std::vector<std::string>& known, const std::vector<std::string>& other)
{
    // Joins names as "Name, Phone"; each list is mentioned only when it has something in it.
    const auto list = [](const std::vector<std::string>& names) {
        std::string out;
        for (const std::string& n : names)
            out += (out.empty() ? "" : ", ") + n;
        return out;
    };
    std::string out;
    if (!known.empty())
        out += "\n" + PmText("Columns read: %1.", {list(known)});
    if (!other.empty())
        out += "\n" + PmText("In Notes under their own names: %1.", {list(other)});
    return out;
}

// "Line 12 begins a card that does not end." or "The file holds no to-do."
std::string errorLine(const exchange::ReadError& e)
{
    return e.line ? PmText("Line %1 %2.", {std::to_string(e.line), e.text}) : PmText("The file %1.", {e.text});
}

// Works in strict order: read, parse, encode, insert, report. Each failure shows its message and
// returns before the container is touched.
void importFile(const ListKind& kind, HWND view, const std::string& path, Format format)
{
    HFILE file = NULLHANDLE;
    ULONG action = 0;
    // A missing file is an error and is not created; another program may keep the file open
    // meanwhile.
    APIRET rc = DosOpen(path.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (rc != NO_ERROR) {
        ShowFileError(view, "Could not open file.", path.c_str(), rc);
        return;
    }
    std::vector<uint8_t> data;
    rc = ReadWholeFile(file, data);
    // Closed before rc is looked at, so the handle is released on failure as well.
    DosClose(file);
    if (rc != NO_ERROR) {
        ShowFileError(view, "Could not read file.", path.c_str(), rc);
        return;
    }
    // Only a view of data, which must stay untouched until the parsers below are done.
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());

    exchange::ReadError error;
    std::vector<uint8_t> rows;
    size_t count = 0;
    bool read = false;
    bool encoded = false;
    std::string summary;
    // In each branch the encoding runs while got is still in scope, because the temporary records
    // point into its texts. Only the encoded bytes, the count and the summary leave the branch.
    if (kind.kind == KIND_ADDRESS_BOOK) {
        Imported<AddressEntry> got;
        read = format == Format::VCard ? exchange::ReadVCards(bytes, got, error) : exchange::ReadAddressCsv(bytes, got, error);
        if (read) {
            count = got.rows.size();
            encoded = encodeAddresses(kind, got.rows, rows);
            summary = exchange::ImportSummary(count, format == Format::VCard ? "card" : "row",
                                              format == Format::VCard ? "cards" : "rows", got.lost, got.inNotes) +
                      columnsRead(got.columns, got.otherColumns);
        }
    } else if (kind.kind == KIND_TODO_LIST) {
        Imported<TaskEntry> got;
        read = format == Format::ICalendar ? exchange::ReadTodoCalendar(bytes, got, error)
                                           : exchange::ReadTaskCsv(bytes, got, error);
        if (read) {
            count = got.rows.size();
            encoded = encodeTasks(kind, got.rows, rows);
            summary = exchange::ImportSummary(count, format == Format::ICalendar ? "to-do" : "row",
                                              format == Format::ICalendar ? "to-dos" : "rows", got.lost);
        }
    } else {
        Imported<ListEntry> got;
        read = exchange::ReadListCsv(bytes, got, error);
        if (read) {
            count = got.rows.size();
            encoded = encodeList(kind, got.rows, rows);
            summary = exchange::ImportSummary(count, "row", "rows", got.lost);
        }
    }
    // Assigning an empty vector gives the file's memory back before the rows are inserted; clear()
    // would keep it.
    data = std::vector<uint8_t>();
    if (!read) {
        const std::string last = errorLine(error);
        ShowFileError(view, "Could not import file.", path.c_str(), NO_ERROR, last.c_str());
        return;
    }
    // InsertListRows takes a ULONG count, so a larger number is refused and not cut short.
    if (!encoded || count > std::numeric_limits<ULONG>::max()) {
        ShowError(view, "Not enough memory.");
        return;
    }
    // The last argument is the word the Undo step is named with.
    const RowRead inserted =
        InsertListRows(view, rows.data(), rows.size(), static_cast<ULONG>(count), PmText("import").c_str());
    if (inserted != RowRead::Ok) {
        ShowError(view, inserted == RowRead::NoMemory ? "Not enough memory." : "The rows could not be added; none was.");
        return;
    }
    WinMessageBox(HWND_DESKTOP, view, summary.c_str(), "PM Tessary", 0, MB_OK | MB_INFORMATION);
}

void importRows(const ListKind& kind, HWND view, NodeRecord* node, Format format)
{
    const std::string path = askFile(view, format, false, InDocumentFolder(infoOf(format).pattern));
    if (!path.empty() && ListStillBound(view, node))
        importFile(kind, view, path, format);
}

// The format a kind imports a file of this name in: vCard for an address book, iCalendar
// for a to-do list, CSV for every kind.
bool formatForFile(const ListKind& kind, const std::string& path, Format* format)
{
    // Looks for the last dot or slash together: in "dir.csv/notes" the slash comes last, so the
    // folder's dot is not taken for a suffix.
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return false;
    std::string extension = path.substr(dot + 1);
    // Lowers A to Z only, whatever the locale, so "LIST.CSV" counts as csv.
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == "csv")
        *format = Format::Csv;
    else if (extension == "vcf" && kind.kind == KIND_ADDRESS_BOOK)
        *format = Format::VCard;
    else if (extension == "ics" && kind.kind == KIND_TODO_LIST)
        *format = Format::ICalendar;
    else
        return false;
    return true;
}

}  // namespace

// Judges by the name alone; the file is not opened.
bool ListTakesDroppedFile(const ListKind& kind, const std::string& path)
{
    Format format = Format::Csv;
    return formatForFile(kind, path, &format);
}

// Chooses the format again from the name, and does nothing for a name the kind does not take.
void ListImportDroppedFile(const ListKind& kind, HWND view, const std::string& path)
{
    Format format = Format::Csv;
    if (formatForFile(kind, path, &format))
        importFile(kind, view, path, format);
}

bool ListExchangeCommand(const ListKind& kind, HWND view, NodeRecord* node, USHORT cmd)
{
    // The six commands lie side by side from base + 30 to base + 35, so two comparisons find them;
    // base + 32 becomes 32, the vCard export.
    if (cmd < kind.cmdBase + LIST_EXCHANGE_EXPORT_CSV || cmd > kind.cmdBase + LIST_EXCHANGE_IMPORT_ICALENDAR)
        return false;
    const USHORT which = static_cast<USHORT>(cmd - kind.cmdBase);
    Format format = Format::Csv;
    if (which == LIST_EXCHANGE_EXPORT_VCARD || which == LIST_EXCHANGE_IMPORT_VCARD) {
        // A format of another kind is answered as not handled, before any dialog opens.
        if (kind.kind != KIND_ADDRESS_BOOK)
            return false;
        format = Format::VCard;
    } else if (which == LIST_EXCHANGE_EXPORT_ICALENDAR || which == LIST_EXCHANGE_IMPORT_ICALENDAR) {
        if (kind.kind != KIND_TODO_LIST)
            return false;
        format = Format::ICalendar;
    }
    const bool exporting = which == LIST_EXCHANGE_EXPORT_CSV || which == LIST_EXCHANGE_EXPORT_VCARD ||
                           which == LIST_EXCHANGE_EXPORT_ICALENDAR;
    if (exporting)
        exportRows(kind, view, node, format);
    else
        importRows(kind, view, node, format);
    // True means that the command was one of these, even if the user cancelled or the file failed.
    return true;
}

AddressEntry EntryOfAddressRecord(const AddressRecord& a)
{
    // The values follow the entry's fields in order; the last, empty one is the UID, which
    // exportBytes fills in.
    return {utf8(a.nameText), utf8(a.areaCodeText), utf8(a.phoneText), utf8(a.extensionText), utf8(a.addressText),
            utf8(a.notesText), a.rowDate, std::string()};
}

TaskEntry EntryOfTodoRecord(const TodoRecord& t)
{
    return {utf8(t.taskText), t.entryDate, t.targetDate, t.doneDate, t.done != 0, std::string()};
}

// The texts stay the entry's, so the entry must outlive each use of the record.
void FillAddressRecord(const AddressEntry& e, AddressRecord& a)
{
    a.nameText = cell(e.name);
    a.areaCodeText = cell(e.areaCode);
    a.phoneText = cell(e.phone);
    a.extensionText = cell(e.extension);
    a.addressText = cell(e.address);
    a.notesText = cell(e.notes);
    a.rowDate = orToday(e.date);
}

void FillTodoRecord(const TaskEntry& e, TodoRecord& t)
{
    t.taskText = cell(e.task);
    t.entryDate = orToday(e.entry);
    // Unlike the entry date, target and done dates are copied as they are: one not set stays not
    // set.
    t.targetDate = e.target;
    t.doneDate = e.completed;
    t.done = e.done ? 1 : 0;
}
