/*
 * Turns task and list entries into CSV text and reads such text back into rows. Reading goes
 * through readRows, which takes the first record as the header, builds a Layout from it, then
 * checks each later record for width and converts it with a maker given by ReadTaskCsv or
 * ReadListCsv. Makers look cells up through the Layout, so task columns may come in another order
 * or be missing. Text cells are moved out of the record, so whatever else needs the record must
 * run before that. The first failure ends the import with a line number and message.
 */
#include <cctype>

#include "exchange/csv.h"
#include "exchange/tables.h"
#include "platform/pmlang.h"

namespace exchange {

namespace {

// The order is a contract: ReadTaskCsv addresses Layout::known by position in this array, and
// WriteTaskCsv writes its cells in the same order. Moving a name means changing both.
constexpr const char* kTaskColumns[] = {"Task", "Done", "Entry Date", "Target Date", "Completion Date"};
constexpr size_t kTaskCount = sizeof kTaskColumns / sizeof kTaskColumns[0];

// Makes spellings comparable by dropping blanks and punctuation and lowering case, so "Entry_Date"
// and "entry date" both become "entrydate".
std::string folded(std::string_view s)
{
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '_' || c == '-' || c == '.')
            continue;
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

bool number(std::string_view s, int& v)
{
    // Four digits at most keep the value at 9999 or less, so the sum below can't overflow. Signs
    // and blanks are refused as non-digits.
    if (s.empty() || s.size() > 4)
        return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

}  // namespace

// An empty cell is a success that yields a blank date. On failure out is blank too, since it is
// cleared before anything is parsed.
bool ParseCsvDate(std::string_view s, CDATE& out)
{
    s = TrimBlanks(s);
    out = CDATE{};
    if (s.empty())
        return true;
    // A spreadsheet may give a time after the date.
    if (size_t space = s.find_first_of(" T"); space != std::string_view::npos && space >= 8)
        s = s.substr(0, space);
    int y = 0, m = 0, d = 0;
    // Needs exactly two separators. The separator settles the order of the parts: "03.04.2024" is
    // 3 April, while "03/04/2024" is 4 March.
    auto split = [&](char sep, int& a, int& b, int& c) {
        size_t p1 = s.find(sep);
        size_t p2 = p1 == std::string_view::npos ? p1 : s.find(sep, p1 + 1);
        if (p2 == std::string_view::npos || s.find(sep, p2 + 1) != std::string_view::npos)
            return false;
        return number(s.substr(0, p1), a) && number(s.substr(p1 + 1, p2 - p1 - 1), b) && number(s.substr(p2 + 1), c);
    };
    bool ok = false;
    if (split('-', y, m, d))
        ok = true;
    else if (split('.', d, m, y))
        ok = true;
    else if (split('/', m, d, y))
        ok = true;
    if (!ok || !DateValid(y, m, d))
        return false;
    out = MakeDate(y, m, d);
    return true;
}

namespace {

bool parseDone(std::string_view s, bool& done)
{
    // Folding also removes a lone "-", so such a cell counts as not done, like an empty one. Text
    // that matches neither list leaves done unchanged and returns false.
    const std::string f = folded(TrimBlanks(s));
    if (f.empty() || f == "no" || f == "n" || f == "false" || f == "0") {
        done = false;
        return true;
    }
    // The check mark (U+221A, code page 437's 251, and U+2713, U+2714), or words for yes.
    if (f == "yes" || f == "y" || f == "x" || f == "true" || f == "1" || f == "done" || f == "\xE2\x88\x9A" ||
        f == "\xE2\x9C\x93" || f == "\xE2\x9C\x94") {
        done = true;
        return true;
    }
    return false;
}

// Where each known column stands in the records (-1: not there), and whether the first
// record was the header.
struct Layout {
    // Indexed by known column, holding the field position in the record. For tasks, a header
    // "Done,Notes,Task" gives {2, 0, -1, -1, -1}.
    std::vector<int> known;
    size_t fields;  // of the header, or of the widest record
    bool header;
};

// One matching name is enough to make the record a header; names not found stay at -1 and later
// read as empty cells. Of two columns with the same name the first wins, and filled cells of the
// second are counted as lost.
Layout layoutOf(const CsvRecord& record, const char* const* names, size_t count)
{
    Layout l{std::vector<int>(count, -1), 0, false};
    const std::vector<std::string>& first = record.fields;
    for (size_t f = 0; f < first.size(); ++f) {
        const std::string name = folded(first[f]);
        for (size_t k = 0; k < count; ++k)
            if (l.known[k] < 0 && name == folded(names[k])) {
                l.known[k] = static_cast<int>(f);
                l.header = true;
            }
    }
    l.fields = first.size();
    return l;
}

std::string columnList(const char* const* names, size_t count)
{
    std::string out;
    for (size_t k = 0; k < count; ++k)
        out += (k == 0 ? "" : k + 1 == count ? " or " : ", ") + std::string(names[k]);
    return out;
}

// Short rows and absent columns both give the shared empty string, which is static so that the
// returned reference stays valid.
const std::string& field(const CsvRecord& r, int at)
{
    static const std::string kEmpty;
    return at >= 0 && static_cast<size_t>(at) < r.fields.size() ? r.fields[static_cast<size_t>(at)] : kEmpty;
}

// A record wider than the header with something in the extra fields would shift its cells
// out of their columns: refused. Cells in columns no row field takes are counted.
bool checkWidth(const CsvRecord& r, const Layout& l, const std::vector<bool>& used, LostItems& lost, ReadError& error)
{
    for (size_t f = 0; f < r.fields.size(); ++f) {
        if (r.fields[f].empty())
            continue;
        // Must come before used[f] is read, because used has just l.fields entries. Empty extra
        // fields were skipped above, so trailing separators do no harm.
        if (f >= l.fields) {
            error = {r.line, PmText("has %1 fields, more than the %2 columns of the header line",
                                    {std::to_string(r.fields.size()), std::to_string(l.fields)})};
            return false;
        }
        if (!used[f])
            lost.add(PM_COUNTED_NOUN("cell of another column", "cells of other columns"));
    }
    return true;
}

std::vector<bool> usedColumns(const Layout& l)
{
    std::vector<bool> used(l.fields, false);
    for (int k : l.known)
        if (k >= 0 && static_cast<size_t>(k) < used.size())
            used[static_cast<size_t>(k)] = true;
    return used;
}

// A missing column or empty cell passes as a blank date; just text that can't be read as a date
// fails.
bool dateField(const CsvRecord& r, int at, const char* column, CDATE& out, ReadError& error)
{
    if (ParseCsvDate(field(r, at), out))
        return true;
    error = {r.line, PmText("has \"%1\" in %2, which is not a date (the forms read are 2024-03-15, 15.03.2024 "
                            "and 3/15/2024)",
                            {field(r, at), column})};
    return false;
}

}  // namespace

std::string WriteTaskCsv(const std::vector<TaskEntry>& rows)
{
    std::string out;
    AppendCsvRecord(out, {std::begin(kTaskColumns), std::end(kTaskColumns)});
    for (const TaskEntry& t : rows) {
        const std::string entry = IsoDate(t.entry), target = IsoDate(t.target), completed = IsoDate(t.completed);
        // parseDone reads both forms back: "yes" as done and the empty cell as not done.
        AppendCsvRecord(out, {t.task, t.done ? "yes" : "", entry, target, completed});
    }
    return out;
}

std::string WriteListCsv(std::string_view title1, std::string_view title2, const std::vector<ListEntry>& rows)
{
    std::string out;
    // ReadListCsv finds the dates by this third heading, so the word and its place must stay as
    // they are.
    AppendCsvRecord(out, {title1, title2, "Date"});
    for (const ListEntry& l : rows) {
        const std::string when = IsoDate(l.date);
        AppendCsvRecord(out, {l.first, l.second, when});
    }
    return out;
}

namespace {

// The records one by one, the first deciding the columns (and whether it is the header);
// each row made as soon as its record is read.
template <typename Entry, typename LayoutOf, typename Make>
bool readRows(std::string_view bytes, const std::string& columns, LayoutOf layout, Make make, Imported<Entry>& out,
              ReadError& error)
{
    // Rows and lost counts gather here and reach out when the whole text has been read, so a
    // failed import leaves the caller's data untouched.
    Imported<Entry> got;
    bool first = true;
    Layout l{{}, 0, false};
    std::vector<bool> used;
    const bool read = ReadCsv(bytes, [&](CsvRecord& r, ReadError& e) {
        if (first) {
            first = false;
            l = layout(r);
            used = usedColumns(l);
            // Without a header line naming its columns a file is not one of ours to read:
            // its cells would land in columns by guesswork.
            if (!l.header) {
                e = {r.line, PmText("is not a header line: it names none of the columns %1", {columns})};
                return false;
            }
            return true;
        }
        // The width check has to see the record before make does, because make moves strings out
        // of it.
        if (!checkWidth(r, l, used, got.lost, e))
            return false;
        Entry entry;
        if (!make(r, l, entry, e))
            return false;
        got.rows.push_back(std::move(entry));
        return true;
    }, error);
    if (!read)
        return false;
    out = std::move(got);
    return true;
}

// Moves the cell out instead of copying it, so a column can be taken once per record, after the
// last use of its text.
std::string take(CsvRecord& r, int at)
{
    return at >= 0 && static_cast<size_t>(at) < r.fields.size() ? std::move(r.fields[static_cast<size_t>(at)]) : std::string();
}

}  // namespace

bool ReadTaskCsv(std::string_view bytes, Imported<TaskEntry>& out, ReadError& error)
{
    return readRows(
        bytes, columnList(kTaskColumns, kTaskCount), [](const CsvRecord& r) { return layoutOf(r, kTaskColumns, kTaskCount); },
        [](CsvRecord& r, const Layout& l, TaskEntry& t, ReadError& e) {
            if (!parseDone(field(r, l.known[1]), t.done)) {
                e = {r.line, PmText("has \"%1\" in %2, which is neither yes nor no", {field(r, l.known[1]), "Done"})};
                return false;
            }
            if (!dateField(r, l.known[2], "Entry Date", t.entry, e) || !dateField(r, l.known[3], "Target Date", t.target, e) ||
                !dateField(r, l.known[4], "Completion Date", t.completed, e))
                return false;
            // Taken last, once the checks that may still refuse the record are done.
            t.task = take(r, l.known[0]);
            return true;
        },
        out, error);
}

bool ReadListCsv(std::string_view bytes, Imported<ListEntry>& out, ReadError& error)
{
    // The header holds the titles; a third column is the date when it is called so.
    return readRows(
        bytes, std::string(),
        [](const CsvRecord& header) {
            // The date is looked for in the third column alone. Under another heading its filled
            // cells are counted as lost and the entries get blank dates.
            const bool dated = header.fields.size() >= 3 && folded(header.fields[2]) == "date";
            // At least two columns are allowed even if the header has one field, so under a header
            // "Name" the row "a,b" is still accepted. The header flag is always true here, which
            // is why the empty column list passed above never gets into a message.
            return Layout{{0, 1, dated ? 2 : -1}, std::max<size_t>(header.fields.size(), 2), true};
        },
        [](CsvRecord& r, const Layout& l, ListEntry& entry, ReadError& e) {
            if (!dateField(r, l.known[2], "Date", entry.date, e))
                return false;
            entry.first = take(r, 0);
            entry.second = take(r, 1);
            return true;
        },
        out, error);
}

}  // namespace exchange
