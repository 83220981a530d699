// iCalendar to-dos: what is written is read back by libical itself; to-dos as RFC 5545 and
// calendar programs write them; the files refused.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <string>
#include <vector>

#include "exchange/icalendar.h"

namespace {

using namespace exchange;

// A refused file fails the calling test here, with the reader's line and message, but the function
// still returns. The ASSERT macros need a void function, so this uses EXPECT, and callers assert
// the row count before they index into the rows.
Imported<TaskEntry> read(const std::string& file)
{
    Imported<TaskEntry> got;
    ReadError error;
    EXPECT_TRUE(ReadTodoCalendar(file, got, error)) << "line " << error.line << " " << error.text;
    return got;
}

// Puts a property's day, value type and zone into one string, so a single comparison checks all
// three: a DATE gives "2026-01-02", a UTC date-time gives "2026-01-04 time utc". A null property
// gives "none", so the result of a failed property search can be passed straight in.
std::string dateText(icalproperty* p)
{
    if (!p)
        return "none";
    const icaltimetype t = icalvalue_get_datetime(icalproperty_get_value(p));
    // The longest expected text, "2026-01-04 time utc", has 19 characters and a closing zero;
    // snprintf cuts anything longer than the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%s%s", t.year, t.month, t.day, t.is_date ? "" : " time",
                  !t.is_date && icaltime_is_utc(t) ? " utc" : "");
    return text;
}

// Parsing with libical instead of ReadTodoCalendar shows up a mistake that the project's own
// writer and reader share, which the round trip further down would let pass.
TEST(ICalendarWrite, LibicalReadsBackEveryToDo)
{
    // The rows cover characters that TEXT values escape, a target before the entry date, a to-do
    // with nothing set, and a long summary. That last one has 73 octets, 81 with "SUMMARY:" in
    // front, so it must be folded, and near its multi-byte characters.
    const std::vector<TaskEntry> rows = {
        {"Milk, eggs; bread", MakeDate(2026, 1, 2), MakeDate(2026, 1, 5), MakeDate(2026, 1, 4), true},
        {"Target before entry", MakeDate(2026, 3, 10), MakeDate(2026, 3, 1), CDATE{}, false},
        {"", CDATE{}, CDATE{}, CDATE{}, false},
        {std::string("A long task in UTF-8: ") + std::string(40, 'x') + " \xC3\xA9\xC3\xA9\xC3\xA9 \xE2\x82\xAC", MakeDate(2026, 2, 1),
         CDATE{}, CDATE{}, false},
    };
    const std::string text = WriteTodoCalendar(rows);
    // Physical lines: CR LF, at most 75 octets.
    size_t start = 0;
    // The length measured leaves out the CR LF itself, as the limit of 75 octets does.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        EXPECT_LE(end - start, 75u) << text.substr(start, end - start);
    // After the loop, start stands just behind the last CR LF. If it equals the size, no text
    // follows without a line end.
    EXPECT_EQ(start, text.size());

    icalcomponent* cal = icalparser_parse_string(text.c_str());
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(icalcomponent_isa(cal), ICAL_VCALENDAR_COMPONENT);
    // libical can return a component and still have met lines it could not read, which it records
    // as error properties inside the tree. A non-null result alone therefore proves too little.
    EXPECT_EQ(icalcomponent_count_errors(cal), 0);
    EXPECT_STREQ(icalproperty_get_version(icalcomponent_get_first_property(cal, ICAL_VERSION_PROPERTY)), "2.0");
    EXPECT_NE(icalcomponent_get_first_property(cal, ICAL_PRODID_PROPERTY), nullptr);
    std::vector<icalcomponent*> todos;
    // The position of this walk is kept inside cal, so another first/next search for components of
    // cal within the loop would disturb it.
    for (icalcomponent* c = icalcomponent_get_first_component(cal, ICAL_VTODO_COMPONENT); c;
         c = icalcomponent_get_next_component(cal, ICAL_VTODO_COMPONENT))
        todos.push_back(c);
    // Must stop the test on a mismatch, because the checks below use fixed indices from 0 to 3.
    ASSERT_EQ(todos.size(), rows.size());
    std::vector<std::string> uids;
    for (icalcomponent* c : todos) {
        // A missing UID must end the test here: icalcomponent_get_uid would give null, from which
        // no std::string can be built.
        ASSERT_NE(icalcomponent_get_first_property(c, ICAL_UID_PROPERTY), nullptr) << "RFC 5545 requires UID";
        ASSERT_NE(icalcomponent_get_first_property(c, ICAL_DTSTAMP_PROPERTY), nullptr) << "and DTSTAMP";
        uids.push_back(icalcomponent_get_uid(c));
    }
    // std::unique only finds equal neighbours, so the UIDs are sorted first. It returns the old
    // end just when there was no duplicate.
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(std::unique(uids.begin(), uids.end()), uids.end()) << "each to-do its own UID";

    EXPECT_STREQ(icalcomponent_get_summary(todos[0]), "Milk, eggs; bread");
    // DTSTART and DUE are plain dates without a time, so no time zone can move them to another
    // day.
    EXPECT_EQ(dateText(icalcomponent_get_first_property(todos[0], ICAL_DTSTART_PROPERTY)), "2026-01-02");
    EXPECT_EQ(dateText(icalcomponent_get_first_property(todos[0], ICAL_DUE_PROPERTY)), "2026-01-05");
    // RFC 5545 allows COMPLETED only as a UTC date-time, and CREATED likewise, hence the suffix
    // here and on the second to-do.
    EXPECT_EQ(dateText(icalcomponent_get_first_property(todos[0], ICAL_COMPLETED_PROPERTY)), "2026-01-04 time utc");
    EXPECT_EQ(icalcomponent_get_status(todos[0]), ICAL_STATUS_COMPLETED);
    // A DUE before DTSTART would be wrong: the entry date goes as CREATED.
    EXPECT_EQ(dateText(icalcomponent_get_first_property(todos[1], ICAL_DTSTART_PROPERTY)), "none");
    EXPECT_EQ(dateText(icalcomponent_get_first_property(todos[1], ICAL_CREATED_PROPERTY)), "2026-03-10 time utc");
    EXPECT_EQ(icalcomponent_get_status(todos[1]), ICAL_STATUS_NEEDSACTION);
    // An empty task writes no SUMMARY at all, not a SUMMARY with an empty value.
    EXPECT_EQ(icalcomponent_get_first_property(todos[2], ICAL_SUMMARY_PROPERTY), nullptr);
    // libical has unfolded the line by now, so a fold that lost or split an octet of the accented
    // letters or the euro sign would show here.
    EXPECT_EQ(icalcomponent_get_summary(todos[3]), rows[3].task);
    icalcomponent_free(cal);
}

// Checks the writer and the reader against each other. The second row's entry date has to survive
// the detour through CREATED, and the first row's line break, comma and backslash have to be
// escaped and restored.
TEST(ICalendar, RoundTripGivesTheSameRows)
{
    // The third row is done but has no completion date, so its done mark must travel without
    // COMPLETED, and reading must not make up a date for it.
    const std::vector<TaskEntry> rows = {
        {"Milk\nand eggs, \\ too", MakeDate(2026, 1, 2), MakeDate(2026, 1, 5), MakeDate(2026, 1, 4), true},
        {"Target before entry", MakeDate(2026, 3, 10), MakeDate(2026, 3, 1), CDATE{}, false},
        {"Done without a date", MakeDate(2025, 12, 31), CDATE{}, CDATE{}, true},
        {"", CDATE{}, CDATE{}, CDATE{}, false},
    };
    Imported<TaskEntry> got = read(WriteTodoCalendar(rows));
    ASSERT_EQ(got.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.rows[i].task, rows[i].task);
        // Dates are compared as ISO text, so unset dates must match too, and a failure prints
        // readable days.
        EXPECT_EQ(IsoDate(got.rows[i].entry), IsoDate(rows[i].entry));
        EXPECT_EQ(IsoDate(got.rows[i].target), IsoDate(rows[i].target));
        EXPECT_EQ(IsoDate(got.rows[i].completed), IsoDate(rows[i].completed));
        EXPECT_EQ(got.rows[i].done, rows[i].done);
    }
    // The writer adds a UID and a DTSTAMP to each to-do that no row holds; the reader must not
    // report those as lost.
    EXPECT_TRUE(got.lost.empty()) << got.lost.text();
}

TEST(ICalendarWrite, DatesLibicalCannotWriteAreLeftOutAndCounted)
{
    // libical writes zeros for a date after the year 3000; such a file would not read back.
    DatesLeftOut leftOut;
    // CDATE's members run day, month, year, so the second row's target is 30 February 2026. Its
    // entry date is valid and stays.
    const std::string text = WriteTodoCalendar(
        {{"Far", MakeDate(2026, 1, 1), MakeDate(3001, 1, 1), MakeDate(4048, 2, 10), true, ""},
         {"No such day", MakeDate(2026, 1, 1), CDATE{30, 2, 2026}, CDATE{}, false, ""}},
        &leftOut);
    // The two late dates are the first row's target in 3001 and its completion in 4048. The day
    // that does not exist is counted apart from them.
    EXPECT_EQ(leftOut.late, 2u);
    EXPECT_EQ(leftOut.nonexistent, 1u);
    EXPECT_EQ(text.find("00000000"), std::string::npos) << text;
    Imported<TaskEntry> got = read(text);
    // Leaving out a date does not leave out its to-do: both rows come back, with the unusable
    // targets unset.
    ASSERT_EQ(got.rows.size(), 2u);
    EXPECT_FALSE(DateSet(got.rows[1].target));
    EXPECT_EQ(IsoDate(got.rows[0].entry), "2026-01-01");
    EXPECT_FALSE(DateSet(got.rows[0].target));
    // The completion date was dropped, yet the row is still done, so the mark does not depend on
    // COMPLETED being written.
    EXPECT_TRUE(got.rows[0].done);
}

TEST(ICalendarRead, Rfc5545Example)
{
    // RFC 5545, section 3.6.2, with its alarm.
    const std::string file =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//ABC Corporation//NONSGML My Product//EN\r\n"
        "BEGIN:VTODO\r\nUID:20070313T123432Z-456553@example.com\r\nDTSTAMP:20070313T123432Z\r\n"
        "DUE;VALUE=DATE:20070501\r\nSUMMARY:Submit Quebec Income Tax Return for 2006\r\n"
        "CLASS:CONFIDENTIAL\r\nCATEGORIES:FAMILY,FINANCE\r\nSTATUS:NEEDS-ACTION\r\n"
        "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER;VALUE=DATE-TIME:20070414T060000Z\r\nEND:VALARM\r\n"
        "END:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:20070514T103211Z-123404@example.com\r\nDTSTAMP:20070514T103211Z\r\n"
        "DTSTART:20070514T110000Z\r\nDUE:20070709T130000Z\r\nCOMPLETED:20070707T100000Z\r\n"
        "SUMMARY:Submit Revised Internet-Draft\r\nPRIORITY:1\r\nSTATUS:COMPLETED\r\nEND:VTODO\r\n"
        "END:VCALENDAR\r\n";
    Imported<TaskEntry> got = read(file);
    ASSERT_EQ(got.rows.size(), 2u);
    EXPECT_EQ(got.rows[0].task, "Submit Quebec Income Tax Return for 2006");
    EXPECT_EQ(IsoDate(got.rows[0].target), "2007-05-01");
    EXPECT_FALSE(DateSet(got.rows[0].entry)) << "no DTSTART or CREATED: the view gives today";
    EXPECT_FALSE(got.rows[0].done);
    EXPECT_EQ(got.rows[1].task, "Submit Revised Internet-Draft");
    EXPECT_TRUE(got.rows[1].done);
    // Only year and month are compared, so the result does not hang on the machine's time zone:
    // 10:00 UTC on 7 July is the 6th, 7th or 8th by local clocks around the world.
    EXPECT_EQ(IsoDate(got.rows[1].completed).substr(0, 7), "2007-07");
    // One CATEGORIES line counts once, though it lists two categories. CLASS, UID and DTSTAMP are
    // not reported.
    EXPECT_EQ(got.lost.text(), "1 category list, 1 alarm and 1 priority");
}

TEST(ICalendarRead, CalendarProgramFileWithEventsTimeZonesAndLfLineEnds)
{
    // As a desktop calendar writes a to-do list: a time zone, an event beside the to-dos,
    // the program's own X- properties, a folded summary, a CREATED but no DTSTART, a
    // COMPLETED without STATUS, a DURATION instead of DUE, lines ended by LF alone.
    const std::string file =
        "BEGIN:VCALENDAR\nPRODID:-//Desktop Calendar//EN\nVERSION:2.0\n"
        "BEGIN:VTIMEZONE\nTZID:Europe/Berlin\nBEGIN:STANDARD\nDTSTART:19701025T030000\nTZOFFSETFROM:+0200\n"
        "TZOFFSETTO:+0100\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\nEND:STANDARD\nEND:VTIMEZONE\n"
        "BEGIN:VEVENT\nUID:e1\nDTSTAMP:20240101T000000Z\nDTSTART:20240105T100000Z\nSUMMARY:Meeting\nEND:VEVENT\n"
        "BEGIN:VTODO\nCREATED:20240301T090000Z\nLAST-MODIFIED:20240302T090000Z\nDTSTAMP:20240302T090000Z\n"
        "UID:t1\nSUMMARY:Renew the passport before the trip to Lisbon in the summe\n r\n"
        "DUE;TZID=Europe/Berlin:20240415T180000\nX-MOZ-GENERATION:3\nDESCRIPTION:Forms at the town hall\n"
        "END:VTODO\n"
        "BEGIN:VTODO\nUID:t2\nDTSTAMP:20240302T090000Z\nSUMMARY:Paint the fence\nDTSTART;VALUE=DATE:20240401\n"
        "DURATION:P3D\nCOMPLETED:20240403T120000Z\nPERCENT-COMPLETE:100\nEND:VTODO\n"
        "END:VCALENDAR\n";
    Imported<TaskEntry> got = read(file);
    ASSERT_EQ(got.rows.size(), 2u);
    // The fold falls inside the word "summer". Unfolding removes the line break and exactly one
    // space, here with LF alone as the line end.
    EXPECT_EQ(got.rows[0].task, "Renew the passport before the trip to Lisbon in the summer");
    EXPECT_EQ(IsoDate(got.rows[0].entry).substr(0, 7), "2024-03") << "CREATED when there is no DTSTART";
    // The due time is 18:00 in Berlin; the day is taken as written there and not converted to the
    // local zone.
    EXPECT_EQ(IsoDate(got.rows[0].target), "2024-04-15") << "the date where the zone has it";
    EXPECT_FALSE(got.rows[0].done);
    EXPECT_EQ(IsoDate(got.rows[1].entry), "2024-04-01");
    // 1 April plus P3D, three days, is 4 April.
    EXPECT_EQ(IsoDate(got.rows[1].target), "2024-04-04") << "DTSTART plus DURATION";
    EXPECT_TRUE(got.rows[1].done) << "COMPLETED without STATUS";
    // Beside to-dos an event is only counted, while a file with events alone is refused (see
    // events_only below). The time zone, the X- property, LAST-MODIFIED and PERCENT-COMPLETE go
    // unreported.
    EXPECT_EQ(got.lost.text(), "1 event and 1 description");
}

TEST(ICalendarRead, FoldsBeforeTheColonAsAnOlderCalendarProgramWrites)
{
    // Each property's name on a line of its own, its parameters and value on folded lines:
    // a fold may fall anywhere, so this is the same as the usual one-line form.
    const std::string file =
        "BEGIN:VCALENDAR\r\nVERSION\r\n :2.0\r\nPRODID\r\n :-//Mozilla.org/NONSGML Mozilla Calendar V1.0//EN\r\n"
        "BEGIN:VTODO\r\nUID\r\n :153ed0e0-1dd2-11b2-9d71-96da104537a4\r\nSUMMARY\r\n :Water the\r\n  plants\r\n"
        "DTSTART\r\n ;VALUE=DATE\r\n :20040714\r\nDUE\r\n ;VALUE=DATE\r\n :20040815\r\nSTATUS\r\n :COMPLETED\r\n"
        "END\r\n :VTODO\r\nBEGIN:VEVENT\r\nUID\r\n :e\r\nDTSTART\r\n ;VALUE=DATE\r\n :20040714\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n";
    // Lines must be unfolded before a colon is looked for: "VERSION" stands alone on its physical
    // line and would otherwise be refused like the line_without_colon case below.
    Imported<TaskEntry> got = read(file);
    ASSERT_EQ(got.rows.size(), 1u);
    // The continued line starts with two spaces. The first marks the fold and goes; the second
    // belongs to the text and separates the words.
    EXPECT_EQ(got.rows[0].task, "Water the plants");
    EXPECT_EQ(IsoDate(got.rows[0].entry), "2004-07-14");
    EXPECT_EQ(IsoDate(got.rows[0].target), "2004-08-15");
    EXPECT_TRUE(got.rows[0].done);
    EXPECT_EQ(got.lost.text(), "1 event");
}

TEST(ICalendarRead, Windows1252AndCrLineEnds)
{
    // CR alone ends the lines, and the last line has no end at all; the file must still count as
    // complete.
    const std::string file = "BEGIN:VCALENDAR\rVERSION:2.0\rBEGIN:VTODO\rUID:x\rDTSTAMP:20240101T000000Z\r"
                             "SUMMARY:Caf\xE9 \x80 5\rEND:VTODO\rEND:VCALENDAR";
    Imported<TaskEntry> got = read(file);
    ASSERT_EQ(got.rows.size(), 1u);
    // The bytes E9 and 80 are not valid UTF-8 here. Read as Windows-1252 they are é and the euro
    // sign; in ISO-8859-1 the byte 80 would be a control character.
    EXPECT_EQ(got.rows[0].task, "Caf\xC3\xA9 \xE2\x82\xAC 5");
}

struct BadCalendar {
    // Becomes part of the test's name through the lambda at the end, so it may hold only letters,
    // digits and underscores and must be unique in the list.
    const char* name;
    // A std::string and not a char pointer, because one case holds a zero byte that would end a C
    // string.
    std::string bytes;
    // Counts physical lines from 1; 0 means the fault lies in the file as a whole, as when it has
    // events only.
    size_t line;
    // Only a part of the message, so the wording around it may change.
    const char* says;
};

class ICalendarRefused : public ::testing::TestWithParam<BadCalendar> {};

TEST_P(ICalendarRefused, NamesTheLineAndReadsNothing)
{
    Imported<TaskEntry> got;
    ReadError error;
    EXPECT_FALSE(ReadTodoCalendar(GetParam().bytes, got, error));
    EXPECT_EQ(error.line, GetParam().line) << error.text;
    EXPECT_NE(error.text.find(GetParam().says), std::string::npos) << error.text;
    EXPECT_TRUE(got.rows.empty());
}

const std::string kHead = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";

INSTANTIATE_TEST_SUITE_P(
    Bad, ICalendarRefused,
    ::testing::Values(
        BadCalendar{"events_only",
                    kHead + "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240101T100000Z\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:b\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240102T100000Z\r\nEND:VEVENT\r\n"
                            "END:VCALENDAR\r\n",
                    0, "2 events and no to-do"},
        BadCalendar{"truncated", kHead + "BEGIN:VTODO\r\nUID:a\r\nSUMMARY:cut he", 3, "does not end"},
        BadCalendar{"vcard_file", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nEND:VCARD\r\n", 1, "not an iCalendar file"},
        BadCalendar{"csv_file", "Task,Done\r\nMilk,yes\r\n", 1, "not an iCalendar file"},
        BadCalendar{"empty", "", 1, "empty"},
        BadCalendar{"mismatched_end", kHead + "BEGIN:VTODO\r\nUID:a\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", 5, "VTODO begun on line 3"},
        BadCalendar{"line_without_colon", kHead + "BEGIN:VTODO\r\njust words\r\nEND:VTODO\r\nEND:VCALENDAR\r\n", 4, "no colon"},
        BadCalendar{"bad_due", kHead + "BEGIN:VTODO\r\nUID:a\r\nSUMMARY:x\r\nDUE:tomorrow\r\nEND:VTODO\r\nEND:VCALENDAR\r\n", 3,
                    "cannot be read"},
        BadCalendar{"zero_byte", kHead + "BEGIN:VTODO\r\nSUMMARY:a" + std::string(1, '\0') + "b\r\nEND:VTODO\r\n", 4,
                    "zero byte"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
