/*
 * Translates one item between three forms: a row's stored bytes, an exchange entry, and vCard or
 * iCalendar text. Rows are opened through AddressEntryOf and TaskEntryOf and built through
 * AddressRowOf and TaskRowOf, so comparing and merging work on entries, not on bytes. An update
 * writes a complete resource from the new row, splits it and the server's text into content lines,
 * and swaps only the groups whose cells changed. Those lines hold views into the texts they came
 * from, so both texts must outlive them. Nothing is kept between calls.
 */
#include "sync/table_rows.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "exchange/contact_details.h"
#include "exchange/icalendar.h"
#include "exchange/vcard.h"
#include "lists/list_exchange.h"

namespace tablesync {
namespace {

using exchange::AddressEntry;
using exchange::TaskEntry;

// Decodes one row of the kind into a record of its own on the stack, hands it to take and
// frees what the decoder gave it.
template <typename Record, typename Take>
bool decode(const ListKind& kind, std::string_view row, Take take)
{
    // The kind's functions work on the common record core, so the cast relies on Record beginning
    // with it. The caller must pair each kind with its own record type.
    Record record{};
    auto* core = reinterpret_cast<PRECORDCORE>(&record);
    ByteReader in(reinterpret_cast<const uint8_t*>(row.data()), row.size());
    if (kind.decodeRow(in, core) != RowRead::Ok)
        return false;
    // Bytes left over after a good decode mean this is not exactly one row. take is then skipped,
    // but the record has been filled and still goes through freeRow.
    const bool whole = in.remaining() == 0;
    if (whole)
        take(record);
    // take has to copy what it wants, because the record's decoded contents are released here.
    kind.freeRow(core);
    return whole;
}

// The reverse of decode: fill sets the cells of a zeroed record and the kind's writer serialises
// it. The returned string is a byte container built from a range, so a zero byte does not end it.
template <typename Record, typename Fill>
std::string encode(const ListKind& kind, Fill fill)
{
    Record record{};
    fill(record);
    std::vector<uint8_t> out;
    ByteWriter writer(out);
    kind.writeRow(reinterpret_cast<PRECORDCORE>(&record), writer);
    return std::string(out.begin(), out.end());
}

// Not padded, so 5 March 2026 gives "2026-3-5": fit for telling dates apart, not for sorting as
// text.
std::string dateKey(const CDATE& d)
{
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

bool sameDate(const CDATE& a, const CDATE& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// Changes ASCII letters only, whatever the locale; the bytes of other UTF-8 characters pass
// through untouched.
std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The parameters of a property line, before its value: "TEL;TYPE=home,pref;PREF=1:..."
// gives {"TYPE=home,pref", "PREF=1"}; quoted values may hold ; and :.
std::vector<std::string> parametersOf(const std::string& text)
{
    std::vector<std::string> out;
    bool quoted = false;
    std::string current;
    // The first piece is the property's name and is dropped; the later ones are kept with their
    // quotes. A piece is stored only when a ; or : outside quotes closes it.
    bool inName = true;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == ';' || c == ':')) {
            if (!inName)
                out.push_back(current);
            current.clear();
            inName = false;
            if (c == ':')
                break;
            continue;
        }
        current += c;
    }
    return out;
}

// As the reader ranks a card's phones and addresses: PREF=1 (most preferred) .. 100,
// TYPE=pref and a bare PREF count as 1, none as 101.
int preference(const ContentLine& line)
{
    // The lowest rank found wins: "TEL;TYPE=home,pref;PREF=50:..." gets 1 from TYPE and 50 from
    // PREF, so 1.
    int best = 101;
    for (const std::string& p : parametersOf(line.text)) {
        const size_t eq = p.find('=');
        const std::string key = upper(p.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string() : upper(p.substr(eq + 1));
        if (eq == std::string::npos && key == "PREF")
            best = std::min(best, 1);
        else if (key == "PREF") {
            int v = 0;
            bool digits = !value.empty();
            for (char c : value) {
                // Stopping once v has passed 1000 keeps a long run of digits from overflowing the
                // int. A value that is no number, or lies outside 1 to 100, counts as 100, which
                // still ranks ahead of a line with no preference.
                if (c < '0' || c > '9' || v > 1000) {
                    digits = false;
                    break;
                }
                v = v * 10 + (c - '0');
            }
            best = std::min(best, digits && v >= 1 && v <= 100 ? v : 100);
        } else if (key == "TYPE") {
            // The quotes may enclose the whole list, as in TYPE="home,pref", so they go before it
            // is cut at the commas.
            std::string list = value;
            list.erase(std::remove(list.begin(), list.end(), '"'), list.end());
            size_t at = 0;
            while (at <= list.size()) {
                const size_t comma = std::min(list.find(',', at), list.size());
                if (list.substr(at, comma - at) == "PREF")
                    best = std::min(best, 1);
                at = comma + 1;
            }
        }
    }
    return best;
}

// The lines of the first component named so that are its own (not of a component inside
// it), as indexes into lines; end: the index of its END line (lines.size() when none).
struct Component {
    std::vector<size_t> own;
    size_t end = 0;
    bool found = false;
};

// name must be given in upper case, since the value is upper-cased before the comparison. An
// enclosing BEGIN:VCALENDAR does not match VTODO and leaves depth at 0; BEGIN:VTODO sets it to 1;
// a VALARM inside raises it to 2, so its lines are not taken as the task's own until its END
// brings depth back to 1.
Component componentOf(const std::vector<ContentLine>& lines, const std::string& name)
{
    Component c;
    c.end = lines.size();
    int depth = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ContentLine& l = lines[i];
        // Without a ':' find gives npos, npos + 1 wraps to 0, and the whole text is taken.
        const std::string value = l.text.substr(std::min(l.text.size(), l.text.find(':') + 1));
        if (l.name == "BEGIN") {
            if (depth == 0 && !c.found && upper(exchange::TrimBlanks(value)) == name) {
                c.found = true;
                depth = 1;
                continue;
            }
            if (depth > 0)
                ++depth;
            continue;
        }
        if (l.name == "END" && depth > 0) {
            if (--depth == 0) {
                c.end = i;
                return c;
            }
            continue;
        }
        if (depth == 1)
            c.own.push_back(i);
    }
    return c;
}

// One group of owned properties: those named so, all of them, only the first, or only
// the preferred one.
enum class Which { All, First, Preferred };
// which applies to the group as a whole, not to each name: First with two names picks a single
// line.
struct Group {
    std::vector<std::string> names;
    Which which;
};

// Puts fresh's lines of the group in place of the server's: where the first of the server's
// stood, else before the component's end.
void replaceGroup(std::vector<ContentLine>& server, const std::string& component, const std::vector<ContentLine>& fresh,
                  const Group& group)
{
    auto inGroup = [&](const ContentLine& l) {
        return std::find(group.names.begin(), group.names.end(), l.name) != group.names.end();
    };
    const Component s = componentOf(server, component);
    const Component f = componentOf(fresh, component);
    // With no such component there is nowhere to put the lines, so the server's text stays as it
    // is.
    if (!s.found)
        return;
    std::vector<size_t> gone;
    for (size_t i : s.own)
        if (inGroup(server[i]))
            gone.push_back(i);
    if (group.which == Which::First && gone.size() > 1)
        gone.resize(1);
    // The strict comparison lets the earlier line win a tie. With TEL lines at 4 (rank 101) and 7
    // (rank 1), only 7 is replaced and 4 stays.
    if (group.which == Which::Preferred && gone.size() > 1) {
        size_t best = gone[0];
        for (size_t i : gone)
            if (preference(server[i]) < preference(server[best]))
                best = i;
        gone = {best};
    }
    // When fresh has no line of the group this stays empty, and the replacement becomes a plain
    // removal.
    std::vector<ContentLine> added;
    for (size_t i : f.own)
        if (inGroup(fresh[i]))
            added.push_back(fresh[i]);
    // own is in ascending order, so gone[0] is the lowest index. Erasing from the back keeps the
    // indexes still to be erased valid, and nothing before the insertion point moves.
    const size_t at = gone.empty() ? s.end : gone[0];
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
        server.erase(server.begin() + static_cast<std::ptrdiff_t>(*it));
    server.insert(server.begin() + static_cast<std::ptrdiff_t>(std::min(at, server.size())), added.begin(), added.end());
}

// Joins raw, not text, so untouched lines keep their original folding and line ends.
std::string joined(const std::vector<ContentLine>& lines)
{
    std::string out;
    for (const ContentLine& l : lines)
        out += l.raw;
    return out;
}

}  // namespace

bool AddressEntryOf(std::string_view row, AddressEntry& out)
{
    return decode<AddressRecord>(AddressBookKind(), row, [&](const AddressRecord& a) { out = EntryOfAddressRecord(a); });
}

bool TaskEntryOf(std::string_view row, TaskEntry& out)
{
    return decode<TodoRecord>(TodoListKind(), row, [&](const TodoRecord& t) { out = EntryOfTodoRecord(t); });
}

std::string AddressRowOf(const AddressEntry& e)
{
    return encode<AddressRecord>(AddressBookKind(), [&](AddressRecord& a) { FillAddressRecord(e, a); });
}

std::string TaskRowOf(const TaskEntry& e)
{
    return encode<TodoRecord>(TodoListKind(), [&](TodoRecord& t) { FillTodoRecord(e, t); });
}

std::string NewResource(Kind kind, std::string_view row, const std::string& uid)
{
    if (kind == Kind::AddressBook) {
        AddressEntry e;
        if (!AddressEntryOf(row, e))
            return std::string();
        // The caller's uid replaces whatever the decoded entry holds. Unlike in UpdatedResource,
        // the notes go to the writer unsplit.
        e.uid = uid;
        return exchange::WriteVCards({e});
    }
    TaskEntry t;
    if (!TaskEntryOf(row, t))
        return std::string();
    t.uid = uid;
    return exchange::WriteTodoCalendar({t});
}

// Only the first card or to-do counts; further ones are ignored, and the reader's error detail is
// dropped.
bool RowOfResource(Kind kind, std::string_view resource, std::string& out)
{
    exchange::ReadError error;
    if (kind == Kind::AddressBook) {
        exchange::Imported<AddressEntry> got;
        if (!exchange::ReadVCards(resource, got, error) || got.rows.empty())
            return false;
        out = AddressRowOf(got.rows[0]);
        return true;
    }
    exchange::Imported<TaskEntry> got;
    if (!exchange::ReadTodoCalendar(resource, got, error) || got.rows.empty())
        return false;
    out = TaskRowOf(got.rows[0]);
    return true;
}

std::string UpdatedResource(Kind kind, std::string_view server, std::string_view agreedRow, std::string_view row)
{
    std::vector<Group> groups;
    std::string fresh;
    std::string component;
    if (kind == Kind::AddressBook) {
        AddressEntry was, now;
        if (!AddressEntryOf(row, now))
            return std::string(server);
        // If the agreed row does not decode there is nothing to compare with, so every group is
        // rewritten; testing known first keeps was from being consulted.
        const bool known = AddressEntryOf(agreedRow, was);
        if (!known || was.name != now.name)
            groups.push_back({{"FN", "N"}, Which::First});
        if (!known || was.areaCode != now.areaCode || was.phone != now.phone || was.extension != now.extension)
            groups.push_back({{"TEL"}, Which::Preferred});
        if (!known || was.address != now.address)
            groups.push_back({{"ADR"}, Which::Preferred});
        if (!known || was.notes != now.notes)
            groups.push_back({{"NOTE"}, Which::All});
        if (!known || !sameDate(was.date, now.date))
            groups.push_back({{"REV"}, Which::All});
        // Only the plain note goes back: the labelled lines are the server's other properties.
        std::string plain;
        // This has to follow the comparison above, which needs the notes of both rows in full.
        exchange::SplitDetails(now.notes, plain);
        now.notes = plain;
        fresh = exchange::WriteVCards({now});
        component = "VCARD";
    } else {
        TaskEntry was, now;
        if (!TaskEntryOf(row, now))
            return std::string(server);
        const bool known = TaskEntryOf(agreedRow, was);
        if (!known || was.task != now.task)
            groups.push_back({{"SUMMARY"}, Which::First});
        fresh = exchange::WriteTodoCalendar({now});
        if (!known || !sameDate(was.entry, now.entry) || !sameDate(was.target, now.target)) {
            // The dates are replaced as one set, so that an old DURATION cannot remain beside a
            // new DUE.
            Group dates{{"DTSTART", "DUE", "DURATION"}, Which::All};
            // The entry date goes as CREATED only where the target comes before it.
            if (fresh.find("\nCREATED") != std::string::npos)
                dates.names.push_back("CREATED");
            groups.push_back(dates);
        }
        if (!known || was.done != now.done || !sameDate(was.completed, now.completed))
            groups.push_back({{"STATUS", "COMPLETED"}, Which::All});
        component = "VTODO";
    }
    // These lines point into server and fresh, so neither may be changed or released before joined
    // has copied the bytes.
    std::vector<ContentLine> lines = SplitContentLines(server);
    const std::vector<ContentLine> freshLines = SplitContentLines(fresh);
    // FN and N go one by one: each is the first of its name.
    for (const Group& g : groups) {
        // Taken as one First group, FN and N would lose only one of the server's two lines while
        // both fresh ones were inserted, leaving a duplicate.
        if (g.which == Which::First && g.names.size() > 1) {
            for (const std::string& n : g.names)
                replaceGroup(lines, component, freshLines, {{n}, Which::First});
        } else {
            replaceGroup(lines, component, freshLines, g);
        }
    }
    return joined(lines);
}

namespace {

// One cell of a three-way merge: false when both sides changed it differently.
template <typename T, typename Same>
bool mergeCell(const T& base, const T& ours, const T& theirs, T& out, Same same)
{
    // With base "A", ours "A" and theirs "C" the result is "C"; with ours "B" and theirs "A" it is
    // "B"; with ours "B" and theirs "C" it returns false, and out must not be used.
    if (same(ours, base)) {
        out = theirs;
        return true;
    }
    out = ours;
    return same(theirs, base) || same(ours, theirs);
}

// Compares year first, then month, then day; a zeroed date is earlier than any real one.
bool laterDate(const CDATE& a, const CDATE& b)
{
    return std::tie(a.year, a.month, a.day) > std::tie(b.year, b.month, b.day);
}

}  // namespace

bool MergeRows(Kind kind, std::string_view base, std::string_view ours, std::string_view theirs, std::string& merged)
{
    auto equal = [](const auto& x, const auto& y) { return x == y; };
    if (kind == Kind::AddressBook) {
        AddressEntry b, o, t, m;
        if (!AddressEntryOf(base, b) || !AddressEntryOf(ours, o) || !AddressEntryOf(theirs, t))
            return false;
        using Phone = std::tuple<std::string, std::string, std::string>;
        Phone phone;
        bool ok = mergeCell(b.name, o.name, t.name, m.name, equal);
        // The three parts merge as one cell, so the result cannot join one side's area code to the
        // other side's number.
        ok = mergeCell(Phone{b.areaCode, b.phone, b.extension}, Phone{o.areaCode, o.phone, o.extension},
                       Phone{t.areaCode, t.phone, t.extension}, phone, equal) && ok;
        std::tie(m.areaCode, m.phone, m.extension) = phone;
        ok = mergeCell(b.address, o.address, t.address, m.address, equal) && ok;
        ok = mergeCell(b.notes, o.notes, t.notes, m.notes, equal) && ok;
        if (!ok)
            return false;
        // The stamp differs whenever both sides were edited, so it is settled by the later date
        // and never counts as a conflict.
        m.date = laterDate(o.date, t.date) ? o.date : t.date;
        merged = AddressRowOf(m);
        return true;
    }
    TaskEntry b, o, t, m;
    if (!TaskEntryOf(base, b) || !TaskEntryOf(ours, o) || !TaskEntryOf(theirs, t))
        return false;
    using Status = std::tuple<bool, int, int, int>;
    // The done mark and the completion date form one cell, so a merge cannot pair one side's mark
    // with the other's date.
    auto status = [](const TaskEntry& e) { return Status{e.done, e.completed.year, e.completed.month, e.completed.day}; };
    Status st;
    bool ok = mergeCell(b.task, o.task, t.task, m.task, equal);
    ok = mergeCell(b.target, o.target, t.target, m.target, sameDate) && ok;
    ok = mergeCell(status(b), status(o), status(t), st, equal) && ok;
    if (!ok)
        return false;
    // st equals the status of at least one side, so both fields are copied from the side that
    // matches; if both match, either will do.
    const TaskEntry& done = st == status(o) ? o : t;
    m.done = done.done;
    m.completed = done.completed;
    m.entry = laterDate(o.entry, t.entry) ? o.entry : t.entry;
    merged = TaskRowOf(m);
    return true;
}

// The text feeds a UID seed, so changing its format would change the seed of an existing row. The
// \x1F keeps the date apart from the task; a row that does not decode gives an empty string.
std::string RowNaming(Kind kind, std::string_view row)
{
    if (kind == Kind::AddressBook) {
        AddressEntry e;
        return AddressEntryOf(row, e) ? e.name : std::string();
    }
    TaskEntry t;
    return TaskEntryOf(row, t) ? dateKey(t.entry) + "\x1F" + t.task : std::string();
}

std::vector<ContentLine> SplitContentLines(std::string_view text)
{
    std::vector<ContentLine> out;
    size_t at = 0;
    while (at < text.size()) {
        // One physical line and its end.
        size_t end = at;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        size_t next = end;
        // CR LF, a lone LF and a lone CR each end a line. A blank line becomes an entry with empty
        // text, so joining the raw parts gives back the input exactly.
        if (next < text.size() && text[next] == '\r')
            ++next;
        if (next < text.size() && text[next] == '\n' && (next == end || text[next - 1] == '\r'))
            ++next;
        const std::string_view body = text.substr(at, end - at);
        // A leading blank on the very first line has nothing to continue, so that line stands on
        // its own.
        const bool continuation = !out.empty() && !body.empty() && (body[0] == ' ' || body[0] == '\t');
        if (continuation) {
            ContentLine& l = out.back();
            // The folded line directly follows in the same text, so raw only needs to grow. For
            // "NOTE:ab\r\n cd\r\n" it goes from 9 to 14 bytes, while text becomes "NOTE:abcd",
            // losing just the one folding blank.
            l.raw = std::string_view(l.raw.data(), static_cast<size_t>(text.data() + next - l.raw.data()));
            l.text.append(body.substr(1));
        } else {
            ContentLine l;
            l.raw = text.substr(at, next - at);
            l.text = std::string(body);
            out.push_back(std::move(l));
        }
        at = next;
    }
    // Names are read only after all unfolding, because a fold may fall inside a name.
    for (ContentLine& l : out) {
        size_t stop = 0;
        while (stop < l.text.size() && l.text[stop] != ';' && l.text[stop] != ':')
            ++stop;
        std::string_view name = std::string_view(l.text).substr(0, stop);
        if (const size_t dot = name.find('.'); dot != std::string_view::npos)
            name = name.substr(dot + 1);
        l.name = upper(exchange::TrimBlanks(name));
    }
    return out;
}

}  // namespace tablesync
