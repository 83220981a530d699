#include "exchange/icalendar.h"

#include <libical/ical.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

#include "platform/pmlang.h"

namespace exchange {

namespace {

struct CalendarFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, CalendarFree>;

icaltimetype dateValue(const CDATE& d)
{
    icaltimetype t = icaltime_null_date();
    t.year = d.year;
    t.month = d.month;
    t.day = d.day;
    t.is_date = 1;
    return t;
}

// A date as a moment in UTC (COMPLETED and CREATED must be one): noon, which is the same
// date from eleven hours west of UTC to eleven hours east.
icaltimetype noonUtc(const CDATE& d)
{
    icaltimetype t = icaltime_null_time();
    t.year = d.year;
    t.month = d.month;
    t.day = d.day;
    t.hour = 12;
    t.zone = icaltimezone_get_utc_timezone();
    return t;
}

int compare(const CDATE& a, const CDATE& b)
{
    if (a.year != b.year)
        return a.year < b.year ? -1 : 1;
    if (a.month != b.month)
        return a.month < b.month ? -1 : 1;
    return a.day == b.day ? 0 : a.day < b.day ? -1 : 1;
}

// libical writes nothing but zeros for a date after the year 3000.
constexpr int kLastYear = 3000;

bool writable(const CDATE& d)
{
    return DateSet(d) && DateValid(d.year, d.month, d.day) && d.year <= kLastYear;
}

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

CDATE dateOf(icaltimetype t)
{
    if (icaltime_is_null_time(t) || !DateValid(t.year, t.month, t.day))
        return CDATE{};
    if (!t.is_date && icaltime_is_utc(t))
        return LocalDateOfUtc(t.year, t.month, t.day, t.hour, t.minute, t.second);
    // A floating time, or one in a named zone: the date as written there.
    return MakeDate(t.year, t.month, t.day);
}

CDATE propertyDate(icalcomponent* c, icalproperty_kind kind)
{
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    if (!p)
        return CDATE{};
    icalvalue* v = icalproperty_get_value(p);
    if (!v)
        return CDATE{};
    return dateOf(icalvalue_get_datetime(v));
}

struct Lost {
    icalproperty_kind kind;
    const char* one;
    const char* many;
};

const Lost kLost[] = {
    {ICAL_DESCRIPTION_PROPERTY, PM_COUNTED_NOUN("description", "descriptions")},
    {ICAL_PRIORITY_PROPERTY, PM_COUNTED_NOUN("priority", "priorities")},
    {ICAL_CATEGORIES_PROPERTY, PM_COUNTED_NOUN("category list", "category lists")},
    {ICAL_LOCATION_PROPERTY, PM_COUNTED_NOUN("location", "locations")},
    {ICAL_RRULE_PROPERTY, PM_COUNTED_NOUN("repeat rule", "repeat rules")},
    {ICAL_ATTACH_PROPERTY, PM_COUNTED_NOUN("attachment", "attachments")},
    {ICAL_ATTENDEE_PROPERTY, PM_COUNTED_NOUN("attendee", "attendees")},
    {ICAL_URL_PROPERTY, PM_COUNTED_NOUN("web address", "web addresses")},
    {ICAL_COMMENT_PROPERTY, PM_COUNTED_NOUN("comment", "comments")},
};

// What every to-do has besides its data, and what the row holds: nothing of it is lost.
bool keptOrBookkeeping(icalproperty_kind k)
{
    switch (k) {
    case ICAL_UID_PROPERTY:
    case ICAL_DTSTAMP_PROPERTY:
    case ICAL_SEQUENCE_PROPERTY:
    case ICAL_LASTMODIFIED_PROPERTY:
    case ICAL_CREATED_PROPERTY:
    case ICAL_CLASS_PROPERTY:
    case ICAL_PERCENTCOMPLETE_PROPERTY:
    case ICAL_SUMMARY_PROPERTY:
    case ICAL_DTSTART_PROPERTY:
    case ICAL_DUE_PROPERTY:
    case ICAL_DURATION_PROPERTY:
    case ICAL_COMPLETED_PROPERTY:
    case ICAL_STATUS_PROPERTY:
    case ICAL_X_PROPERTY:
    case ICAL_XLICERROR_PROPERTY:
        return true;
    default:
        return false;
    }
}

TaskEntry taskOf(icalcomponent* c, LostItems& lost)
{
    TaskEntry t;
    bool fromDescription = false;
    // libical undoes a backslash before any byte, also the first of a UTF-8 character: what
    // it gives back is made whole again.
    if (const char* summary = icalcomponent_get_summary(c); summary && *summary) {
        t.task = MendUtf8(summary);
    } else if (icalproperty* d = icalcomponent_get_first_property(c, ICAL_DESCRIPTION_PROPERTY)) {
        if (const char* text = icalproperty_get_description(d)) {
            t.task = MendUtf8(text);
            fromDescription = true;
        }
    }
    // libical drops the spaces at the end of a line it reads, but not those its own unescaping
    // makes: a text ends without them either way, so that it reads the same again. Control
    // characters cannot be written again; they are not read either.
    t.task = WithoutControls(t.task);
    while (!t.task.empty() && (t.task.back() == ' ' || t.task.back() == '\t'))
        t.task.pop_back();
    t.entry = propertyDate(c, ICAL_DTSTART_PROPERTY);
    if (!DateSet(t.entry))
        t.entry = propertyDate(c, ICAL_CREATED_PROPERTY);
    if (icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY) ||
        icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY))
        t.target = dateOf(icalcomponent_get_due(c));
    t.completed = propertyDate(c, ICAL_COMPLETED_PROPERTY);
    const icalproperty* status = icalcomponent_get_first_property(c, ICAL_STATUS_PROPERTY);
    t.done = status ? icalproperty_get_status(status) == ICAL_STATUS_COMPLETED : DateSet(t.completed);

    bool categories = false;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
        const icalproperty_kind k = icalproperty_isa(p);
        if (keptOrBookkeeping(k) || (k == ICAL_DESCRIPTION_PROPERTY && fromDescription))
            continue;
        // libical makes one property of each category in a list: the list is one thing lost.
        if (k == ICAL_CATEGORIES_PROPERTY && std::exchange(categories, true))
            continue;
        bool named = false;
        for (const Lost& l : kLost)
            if (l.kind == k) {
                lost.add(l.one, l.many);
                named = true;
            }
        if (!named)
            lost.add(PM_COUNTED_NOUN("other detail", "other details"));
    }
    for (icalcomponent* s = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); s;
         s = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        if (icalcomponent_isa(s) == ICAL_VALARM_COMPONENT)
            lost.add(PM_COUNTED_NOUN("alarm", "alarms"));
        else
            lost.add(PM_COUNTED_NOUN("other detail", "other details"));
    return t;
}

// One to-do's lines, from its BEGIN to its END, and the line it begins on.
struct Block {
    std::string text;
    size_t line;
};

}  // namespace

std::string WriteTodoCalendar(const std::vector<TaskEntry>& rows, DatesLeftOut* leftOut)
{
    DatesLeftOut dropped;
    icalerror_set_errors_are_fatal(0);
    Component cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//PM Tessary//PM Tessary//EN"));
    const icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    // A row without a UID of its own gets one made up for this export.
    std::random_device random;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%08x%08x", random(), random());
    size_t n = 0;
    for (const TaskEntry& t : rows) {
        icalcomponent* todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
        ++n;
        const std::string uid = !t.uid.empty() ? t.uid : std::string(prefix) + "-" + std::to_string(n) + "@pmtessary";
        icalcomponent_add_property(todo, icalproperty_new_uid(uid.c_str()));
        icalcomponent_add_property(todo, icalproperty_new_dtstamp(now));
        // Control characters cannot stand in a text value (libical writes them mangled).
        if (const std::string task = WithoutControls(t.task); !task.empty())
            icalcomponent_add_property(todo, icalproperty_new_summary(task.c_str()));
        for (const CDATE* d : {&t.entry, &t.target, &t.completed})
            if (DateSet(*d) && !writable(*d))
                ++(DateValid(d->year, d->month, d->day) ? dropped.late : dropped.nonexistent);
        if (writable(t.entry)) {
            if (!writable(t.target) || compare(t.target, t.entry) >= 0)
                icalcomponent_add_property(todo, icalproperty_new_dtstart(dateValue(t.entry)));
            else
                icalcomponent_add_property(todo, icalproperty_new_created(noonUtc(t.entry)));
        }
        if (writable(t.target))
            icalcomponent_add_property(todo, icalproperty_new_due(dateValue(t.target)));
        if (writable(t.completed))
            icalcomponent_add_property(todo, icalproperty_new_completed(noonUtc(t.completed)));
        icalcomponent_add_property(todo, icalproperty_new_status(t.done ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
        icalcomponent_add_component(cal.get(), todo);
    }
    char* text = icalcomponent_as_ical_string_r(cal.get());
    std::string out = text ? text : "";
    icalmemory_free_buffer(text);
    if (leftOut)
        *leftOut = dropped;
    return out;
}

bool ReadTodoCalendar(std::string_view bytes, Imported<TaskEntry>& out, ReadError& error)
{
    icalerror_set_errors_are_fatal(0);
    if (size_t zero = LineOfZeroByte(bytes)) {
        error = {zero, PmText("holds a zero byte: this is not an iCalendar file")};
        return false;
    }
    std::string converted;
    std::string_view text = Utf8TextOf(bytes, converted);
    // Folded lines are read as one: a fold may fall anywhere, before the colon too.
    UnfoldedLines lines(text);

    // The structure first, with line numbers libical does not give: every component ends,
    // and the to-dos are cut out one by one (a file of any size is parsed a to-do at a time).
    struct Open {
        std::string name;
        size_t line;
    };
    std::vector<Open> open;
    std::vector<Block> blocks;
    LostItems lost;
    bool any = false;
    std::string pending;  // the to-do being cut out
    std::string line;
    size_t number = 0;
    while (lines.next(line, number)) {
        const std::string_view l = line;
        const bool continued = !l.empty() && (l[0] == ' ' || l[0] == '\t');
        const bool inTodo = open.size() >= 2 && open[1].name == "VTODO";
        if (l.empty() || continued) {
            if (!any && continued) {
                error = {number, PmText("does not begin a calendar (BEGIN:VCALENDAR): this is not an iCalendar file")};
                return false;
            }
            if (inTodo)
                pending.append(l).append("\r\n");
            continue;
        }
        const size_t colon = l.find(':');
        const size_t semi = l.find(';');
        if (colon == std::string_view::npos) {
            error = {number, PmText(any ? "is not an iCalendar property (it has no colon)"
                                        : "does not begin a calendar (BEGIN:VCALENDAR): this is not an iCalendar file")};
            return false;
        }
        const std::string name = upper(l.substr(0, std::min(colon, semi)));
        // Only BEGIN and END are looked at here; a long value is not copied for nothing.
        std::string value = name == "BEGIN" || name == "END" || !any ? upper(l.substr(colon + 1)) : std::string();
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (!any && !(name == "BEGIN" && value == "VCALENDAR")) {
            error = {number, PmText("does not begin a calendar (BEGIN:VCALENDAR): this is not an iCalendar file")};
            return false;
        }
        any = true;
        if (name == "BEGIN") {
            if (open.empty() && value != "VCALENDAR") {
                error = {number, PmText("stands outside any calendar")};
                return false;
            }
            open.push_back({value, number});
            if (open.size() == 2) {
                if (value == "VTODO")
                    pending.clear();
                else if (value == "VEVENT")
                    lost.add(PM_COUNTED_NOUN("event", "events"));
                else if (value == "VJOURNAL")
                    lost.add(PM_COUNTED_NOUN("journal entry", "journal entries"));
            }
            if (open.size() >= 2 && open[1].name == "VTODO")
                pending.append(l).append("\r\n");
            continue;
        }
        if (open.empty()) {
            error = {number, PmText("stands outside any calendar")};
            return false;
        }
        if (inTodo)
            pending.append(l).append("\r\n");
        if (name == "END") {
            if (value != open.back().name) {
                error = {number, PmText("ends %1 where the %2 begun on line %3 is open",
                                        {value, open.back().name, std::to_string(open.back().line)})};
                return false;
            }
            if (open.size() == 2 && value == "VTODO") {
                blocks.push_back({std::move(pending), open.back().line});
                pending.clear();
            }
            open.pop_back();
        }
    }
    if (!any) {
        error = {1, PmText("is empty: this is not an iCalendar file")};
        return false;
    }
    if (!open.empty()) {
        error = {open.back().line, PmText("begins a %1 that does not end: the file is cut short", {open.back().name})};
        return false;
    }
    if (blocks.empty()) {
        const size_t events = lost.count("event");
        error = {0, events ? PmTextN(events, "holds %n event and no to-do", "holds %n events and no to-do")
                           : PmText("holds no to-do")};
        return false;
    }

    Imported<TaskEntry> got;
    got.lost = lost;
    for (const Block& b : blocks) {
        Component c(icalparser_parse_string(b.text.c_str()));
        if (!c || icalcomponent_isa(c.get()) != ICAL_VTODO_COMPONENT) {
            error = {b.line, PmText("begins a to-do that libical cannot read")};
            return false;
        }
        if (icalcomponent_count_errors(c.get()) > 0) {
            icalproperty* e = icalcomponent_get_first_property(c.get(), ICAL_XLICERROR_PROPERTY);
            const char* why = e ? icalproperty_get_xlicerror(e) : nullptr;
            error = {b.line, why && *why ? PmText("begins a to-do that cannot be read: %1", {why})
                                         : PmText("begins a to-do that cannot be read")};
            return false;
        }
        got.rows.push_back(taskOf(c.get(), got.lost));
    }
    out = std::move(got);
    return true;
}

}  // namespace exchange
