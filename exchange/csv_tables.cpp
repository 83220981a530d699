#include <cctype>

#include "exchange/csv.h"
#include "exchange/tables.h"

namespace exchange {

namespace {

constexpr const char* kAddressColumns[] = {"Name", "Area Code", "Phone Number", "Extension", "Address", "Notes", "Date"};
constexpr const char* kTaskColumns[] = {"Task", "Done", "Entry Date", "Target Date", "Completion Date"};
constexpr size_t kAddressCount = sizeof kAddressColumns / sizeof kAddressColumns[0];
constexpr size_t kTaskCount = sizeof kTaskColumns / sizeof kTaskColumns[0];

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

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool number(std::string_view s, int& v)
{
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

// 2024-03-15 (what is written), 15.03.2024 and 3/15/2024 (what spreadsheets write); an
// empty field is a date not set.
bool parseDate(std::string_view s, CDATE& out)
{
    s = trimmed(s);
    out = CDATE{};
    if (s.empty())
        return true;
    // A spreadsheet may give a time after the date.
    if (size_t space = s.find_first_of(" T"); space != std::string_view::npos && space >= 8)
        s = s.substr(0, space);
    int y = 0, m = 0, d = 0;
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

bool parseDone(std::string_view s, bool& done)
{
    const std::string f = folded(trimmed(s));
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
    std::vector<int> known;
    size_t fields;  // of the header, or of the widest record
    bool header;
};

Layout layoutOf(const std::vector<CsvRecord>& records, const char* const* names, size_t count)
{
    Layout l{std::vector<int>(count, -1), 0, false};
    if (records.empty())
        return l;
    const std::vector<std::string>& first = records[0].fields;
    for (size_t f = 0; f < first.size(); ++f) {
        const std::string name = folded(first[f]);
        for (size_t k = 0; k < count; ++k)
            if (l.known[k] < 0 && name == folded(names[k])) {
                l.known[k] = static_cast<int>(f);
                l.header = true;
            }
    }
    if (l.header) {
        l.fields = first.size();
        return l;
    }
    for (size_t k = 0; k < count; ++k)
        l.known[k] = static_cast<int>(k);
    l.fields = count;
    return l;
}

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
        if (f >= l.fields) {
            error = {r.line, "has " + std::to_string(r.fields.size()) + " fields, more than the " +
                                 std::to_string(l.fields) + " columns of the " +
                                 (l.header ? "header line" : "table")};
            return false;
        }
        if (!used[f])
            lost.add("cell of another column", "cells of other columns");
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

bool dateField(const CsvRecord& r, int at, const char* column, CDATE& out, ReadError& error)
{
    if (parseDate(field(r, at), out))
        return true;
    error = {r.line, "has \"" + field(r, at) + "\" in " + column +
                         ", which is not a date (the forms read are 2024-03-15, 15.03.2024 and 3/15/2024)"};
    return false;
}

}  // namespace

std::string WriteAddressCsv(const std::vector<AddressEntry>& rows)
{
    std::string out;
    AppendCsvRecord(out, {std::begin(kAddressColumns), std::end(kAddressColumns)});
    for (const AddressEntry& a : rows) {
        const std::string when = IsoDate(a.date);
        AppendCsvRecord(out, {a.name, a.areaCode, a.phone, a.extension, a.address, a.notes, when});
    }
    return out;
}

std::string WriteTaskCsv(const std::vector<TaskEntry>& rows)
{
    std::string out;
    AppendCsvRecord(out, {std::begin(kTaskColumns), std::end(kTaskColumns)});
    for (const TaskEntry& t : rows) {
        const std::string entry = IsoDate(t.entry), target = IsoDate(t.target), completed = IsoDate(t.completed);
        AppendCsvRecord(out, {t.task, t.done ? "yes" : "", entry, target, completed});
    }
    return out;
}

std::string WriteListCsv(std::string_view title1, std::string_view title2, const std::vector<ListEntry>& rows)
{
    std::string out;
    AppendCsvRecord(out, {title1, title2, "Date"});
    for (const ListEntry& l : rows) {
        const std::string when = IsoDate(l.date);
        AppendCsvRecord(out, {l.first, l.second, when});
    }
    return out;
}

bool ReadAddressCsv(std::string_view bytes, Imported<AddressEntry>& out, ReadError& error)
{
    std::vector<CsvRecord> records;
    if (!ReadCsv(bytes, records, error))
        return false;
    const Layout l = layoutOf(records, kAddressColumns, kAddressCount);
    const std::vector<bool> used = usedColumns(l);
    Imported<AddressEntry> got;
    for (size_t i = l.header ? 1 : 0; i < records.size(); ++i) {
        const CsvRecord& r = records[i];
        if (!checkWidth(r, l, used, got.lost, error))
            return false;
        AddressEntry a;
        a.name = field(r, l.known[0]);
        a.areaCode = field(r, l.known[1]);
        a.phone = field(r, l.known[2]);
        a.extension = field(r, l.known[3]);
        a.address = field(r, l.known[4]);
        a.notes = field(r, l.known[5]);
        if (!dateField(r, l.known[6], "Date", a.date, error))
            return false;
        got.rows.push_back(std::move(a));
    }
    out = std::move(got);
    return true;
}

bool ReadTaskCsv(std::string_view bytes, Imported<TaskEntry>& out, ReadError& error)
{
    std::vector<CsvRecord> records;
    if (!ReadCsv(bytes, records, error))
        return false;
    const Layout l = layoutOf(records, kTaskColumns, kTaskCount);
    const std::vector<bool> used = usedColumns(l);
    Imported<TaskEntry> got;
    for (size_t i = l.header ? 1 : 0; i < records.size(); ++i) {
        const CsvRecord& r = records[i];
        if (!checkWidth(r, l, used, got.lost, error))
            return false;
        TaskEntry t;
        t.task = field(r, l.known[0]);
        if (!parseDone(field(r, l.known[1]), t.done)) {
            error = {r.line, "has \"" + field(r, l.known[1]) + "\" in Done, which is neither yes nor no"};
            return false;
        }
        if (!dateField(r, l.known[2], "Entry Date", t.entry, error) ||
            !dateField(r, l.known[3], "Target Date", t.target, error) ||
            !dateField(r, l.known[4], "Completion Date", t.completed, error))
            return false;
        got.rows.push_back(std::move(t));
    }
    out = std::move(got);
    return true;
}

bool ReadListCsv(std::string_view bytes, Imported<ListEntry>& out, ReadError& error)
{
    std::vector<CsvRecord> records;
    if (!ReadCsv(bytes, records, error))
        return false;
    Imported<ListEntry> got;
    if (records.empty()) {
        out = std::move(got);
        return true;
    }
    // The header holds the titles; a third column is the date when it is called so.
    const CsvRecord& header = records[0];
    const bool dated = header.fields.size() >= 3 && folded(header.fields[2]) == "date";
    Layout l{{0, 1, dated ? 2 : -1}, std::max<size_t>(header.fields.size(), 2), true};
    const std::vector<bool> used = usedColumns(l);
    for (size_t i = 1; i < records.size(); ++i) {
        const CsvRecord& r = records[i];
        if (!checkWidth(r, l, used, got.lost, error))
            return false;
        ListEntry e;
        e.first = field(r, 0);
        e.second = field(r, 1);
        if (!dateField(r, l.known[2], "Date", e.date, error))
            return false;
        got.rows.push_back(std::move(e));
    }
    out = std::move(got);
    return true;
}

}  // namespace exchange
