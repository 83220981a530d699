// CSV as RFC 4180 writes it and as spreadsheets write it: quoting, separators, byte order
// marks, line breaks inside fields; the three tables' columns both ways; the files refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/csv.h"
#include "exchange/tables.h"

namespace {

using namespace exchange;

// Feeds byte strings to the CSV reader and compares the records, then does the same with the
// address, task and list tables built on it. No file is touched: a written table is a string that
// goes straight back into its reader. The parametrised suites take their cases from a value list,
// so a new form or a new refusal is one more entry there. A refusal is judged by the line and the
// text in ReadError, a success by the rows and, for addresses, by what was reported as lost. For
// plain records this helper strips each one down to its fields.
std::vector<std::vector<std::string>> fieldsOf(const std::vector<CsvRecord>& records)
{
    std::vector<std::vector<std::string>> out;
    for (const CsvRecord& r : records)
        out.push_back(r.fields);
    return out;
}

// The name becomes the end of the test's name, so it may hold only letters, digits and underscores
// and must be unique in its suite.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::vector<std::string>> fields;
};

class CsvRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CsvRead, Records)
{
    std::vector<CsvRecord> records;
    ReadError error;
    // Stops the test on a refusal, so the comparison below sees only records of a successful read.
    ASSERT_TRUE(ReadCsv(GetParam().bytes, records, error)) << error.line << " " << error.text;
    EXPECT_EQ(fieldsOf(records), GetParam().fields);
}

// A doubled quote comes back as one, and CR LF inside quotes as a single \n. The last record needs
// no line end, and a final one adds no record. "Name;Notes" makes the semicolon the separator, so
// the comma in "1,5" stays text. Bytes that are not UTF-8 are read as Windows-1252: E9 becomes C3
// A9, and 80 becomes the euro sign E2 82 AC. A quote has its special meaning only at the start of
// a field, so 5" disk is kept as it stands.
INSTANTIATE_TEST_SUITE_P(
    Forms, CsvRead,
    ::testing::Values(
        // RFC 4180's own examples.
        ReadCase{"rfc_quotes", "\"aaa\",\"b\"\"bb\",\"ccc\"\r\nzzz,yyy,xxx\r\n",
                 {{"aaa", "b\"bb", "ccc"}, {"zzz", "yyy", "xxx"}}},
        ReadCase{"rfc_line_break", "\"aaa\",\"b\r\nbb\",\"ccc\"\r\nzzz,yyy,xxx", {{"aaa", "b\nbb", "ccc"}, {"zzz", "yyy", "xxx"}}},
        // A spreadsheet where the comma is the decimal mark: BOM, semicolons, LF only.
        ReadCase{"bom_semicolons", "\xEF\xBB\xBFName;Notes\n\"M\xC3\xBCller; Hans\";\"1,5\nkg\"\n",
                 {{"Name", "Notes"}, {"M\xC3\xBCller; Hans", "1,5\nkg"}}},
        ReadCase{"cr_only_and_empty_fields", "a,,c\r,b,\r", {{"a", "", "c"}, {"", "b", ""}}},
        ReadCase{"windows_1252", "Caf\xE9,\x80\r\n", {{"Caf\xC3\xA9", "\xE2\x82\xAC"}}},
        ReadCase{"blank_lines_are_no_records", "a\r\n\r\nb\r\n\r\n", {{"a"}, {"b"}}},
        ReadCase{"quote_inside_unquoted_field", "5\" disk,x\r\n", {{"5\" disk", "x"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines count from 1, and line is where the fault begins, which need not be where the reader
// noticed it.
struct BadCase {
    const char* name;
    std::string bytes;
    size_t line;
};

class CsvRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(CsvRefused, AtTheLine)
{
    std::vector<CsvRecord> records;
    ReadError error;
    EXPECT_FALSE(ReadCsv(GetParam().bytes, records, error));
    EXPECT_EQ(error.line, GetParam().line) << error.text;
    EXPECT_FALSE(error.text.empty());
    // Nothing is handed over in part: in "quote_never_closed" the first line is sound, yet its
    // record is not returned either.
    EXPECT_TRUE(records.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bad, CsvRefused,
    ::testing::Values(BadCase{"quote_never_closed", "a,b\r\nc,\"d\r\ne\r\n", 2},
                      BadCase{"cut_inside_a_quote", std::string("x\r\n\"abc", 7), 2},
                      BadCase{"text_after_closing_quote", "a\r\n\"b\"c,d\r\n", 2},
                      BadCase{"zero_byte", std::string("a\r\nb\r\nc\0d\r\n", 11), 3},
                      BadCase{"binary_file", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvWrite, QuotesWhatMustBeQuotedAndEndsRecordsWithCrLf)
{
    std::string out;
    // A comma, a quote or a line break brings quotes around the field. The semicolon does not,
    // because the writer separates with commas, and an empty field is written as nothing at all.
    AppendCsvRecord(out, {"plain", "a,b", "say \"hi\"", "two\nlines", "", "semi;colon"});
    EXPECT_EQ(out, "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",,semi;colon\r\n");
}

TEST(AddressCsv, RoundTripKeepsEveryCell)
{
    // The second row is empty throughout. It is written as six commas, not as a blank line, and so
    // it survives the reader's skipping of blank lines.
    std::vector<AddressEntry> rows = {
        {"Ann \"Nan\" Lee", "212", "555-0100", "12", "1 Main St\nApt 4, Floor 2", "likes tea; not coffee",
         MakeDate(1993, 3, 15)},
        {"", "", "", "", "", "", CDATE{}},
        {"J\xC3\xBCrgen", "030", "123", "", "", "a\nb\nc", MakeDate(2026, 12, 20)},
    };
    const std::string csv = WriteAddressCsv(rows);
    // None of the notes holds a labelled line, so the header consists of the seven fixed columns
    // alone.
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "Name,Area Code,Phone Number,Extension,Address,Notes,Date");
    Imported<AddressEntry> got;
    ReadError error;
    ASSERT_TRUE(ReadAddressCsv(csv, got, error)) << error.text;
    ASSERT_EQ(got.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(got.rows[i].name, rows[i].name);
        EXPECT_EQ(got.rows[i].address, rows[i].address);
        EXPECT_EQ(got.rows[i].notes, rows[i].notes);
        EXPECT_EQ(IsoDate(got.rows[i].date), IsoDate(rows[i].date));
    }
    EXPECT_TRUE(got.lost.empty());
}

TEST(AddressCsv, SpreadsheetFileWithItsOwnColumnOrder)
{
    // As a spreadsheet saves it in a German locale: BOM, semicolons, dotted dates, columns
    // moved and one it does not know.
    const std::string file =
        "\xEF\xBB\xBF" "E-Mail;Notes;name;Phone number;Date\r\n"
        "ann@example.org;\"line 1\r\nline 2\";Ann;555-0100;15.03.1993\r\n"
        ";;Bob;;3/4/2020\r\n";
    Imported<AddressEntry> got;
    ReadError error;
    ASSERT_TRUE(ReadAddressCsv(file, got, error)) << error.text;
    ASSERT_EQ(got.rows.size(), 2u);
    // Column titles are matched without regard to case: "name" and "Phone number" find their
    // cells, wherever they stand in the header.
    EXPECT_EQ(got.rows[0].name, "Ann");
    EXPECT_EQ(got.rows[0].phone, "555-0100");
    // The address from the unknown column goes below the existing notes as a labelled line. Bob's
    // cell there is empty.
    EXPECT_EQ(got.rows[0].notes, "line 1\nline 2\nE-mail: ann@example.org");
    // With dots the day comes first, with slashes the month: 15.03.1993 is 15 March, and 3/4/2020
    // is 4 March.
    EXPECT_EQ(IsoDate(got.rows[0].date), "1993-03-15");
    EXPECT_EQ(IsoDate(got.rows[1].date), "2020-03-04");
    EXPECT_TRUE(got.lost.empty());
    // The titles are reported in the file's own spelling and order, not in the table's.
    EXPECT_EQ(got.columns, (std::vector<std::string>{"E-Mail", "Notes", "name", "Phone number", "Date"}));
}

// The contact files of other programs, each with the header its program writes (shortened to
// the columns that matter), one person in each: the row's cells from their columns, the rest
// as labelled lines in Notes, a column nobody knows under its own name.
TEST(AddressCsv, ContactFilesOfOtherPrograms)
{
    // The row is what the single person must become; other lists the columns that were kept under
    // their own names because the reader has no label for them.
    struct Case {
        const char* program;
        std::string file;
        AddressEntry row;
        std::vector<std::string> other;
    };
    // The birthday belongs in Notes, so the date of each expected row stays unset. It is brought
    // to one form: 4/1/1980 from Outlook and the three Thunderbird columns 1980, 4, 1 all give
    // 1980-04-01, while --04-01, which has no year, is kept as written. Google's " ::: " divides
    // one cell into two e-mail lines. Cells that say nothing of the person, such as Outlook's
    // Priority "Normal" or Gender "Unspecified", leave no line.
    const std::vector<Case> cases = {
        {"Google Contacts, old form",
         "Name,Given Name,Family Name,Nickname,Birthday,Notes,Group Membership,E-mail 1 - Type,E-mail 1 - Value,"
         "E-mail 2 - Type,E-mail 2 - Value,Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,"
         "Address 1 - Type,Address 1 - Formatted,Address 1 - Street,Address 1 - City,Organization 1 - Type,"
         "Organization 1 - Name,Organization 1 - Title,Website 1 - Type,Website 1 - Value,Photo\r\n"
         "Ann Lee,Ann,Lee,Nan,1980-04-01,likes tea,* myContacts,* Home,ann@home.example ::: ann@old.example,Work,"
         "ann@acme.example,Mobile,+1 212 555 0199,Work,(212) 555-0100 ext. 7,Home,\"1 Main St\nSpringfield\","
         "1 Main St,Springfield,,Acme,Engineer,Profile,https://ann.example,https://photo.example/a.jpg\r\n",
         {"Ann Lee", "", "+1 212 555 0199", "", "1 Main St\nSpringfield",
          "likes tea\nNickname: Nan\nBirthday: 1980-04-01\nCategories: * myContacts\nE-mail (home): ann@home.example\n"
          "E-mail (home): ann@old.example\nE-mail (work): ann@acme.example\nPhone (work): (212) 555-0100 ext. 7\n"
          "Organization: Acme\nJob title: Engineer\nWeb (profile): https://ann.example\nPhoto: https://photo.example/a.jpg",
          CDATE{}},
         {"Photo"}},
        {"Google Contacts, new form",
         "First Name,Middle Name,Last Name,Organization Name,Organization Title,Birthday,Notes,Labels,"
         "E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,Phone 1 - Value,Address 1 - Label,Address 1 - Street,"
         "Address 1 - City,Address 1 - Region,Address 1 - Postal Code,Address 1 - Country\r\n"
         "Ann,Q.,Lee,Acme,,--04-01,,* myContacts,* Work,ann@acme.example,Mobile,555-0199,Work,9 Dock Rd,Leeds,,LS1 4AP,UK\r\n",
         {"Ann Q. Lee", "", "555-0199", "", "9 Dock Rd\nLeeds, LS1 4AP\nUK",
          "Organization: Acme\nBirthday: --04-01\nCategories: * myContacts\nE-mail (work): ann@acme.example", CDATE{}},
         {}},
        {"Outlook",
         "Title,First Name,Middle Name,Last Name,Suffix,Company,Department,Job Title,Business Street,Business City,"
         "Business State,Business Postal Code,Business Country/Region,Home Street,Home City,Business Fax,"
         "Business Phone,Home Phone,Mobile Phone,Birthday,E-mail Address,E-mail Type,E-mail Display Name,"
         "Notes,Priority,Private,Sensitivity,Gender,Web Page,Spouse,Hobby\r\n"
         "Dr.,Ann,,Lee,,Acme,Sales,Head,1 Quay,Hull,,HU1 1AA,United Kingdom,2 Lane,York,01482 000,01482 111,"
         "01904 222,07700 900123,4/1/1980,ann@acme.example,SMTP,Ann Lee (ann@acme.example),,Normal,False,Normal,"
         "Unspecified,https://acme.example,Bob,chess\r\n",
         {"Dr. Ann Lee", "", "07700 900123", "", "1 Quay\nHull, HU1 1AA\nUnited Kingdom",
          "Organization: Acme\nDepartment: Sales\nJob title: Head\nAddress (home): 2 Lane, York\n"
          "Phone (work, fax): 01482 000\nPhone (work): 01482 111\nPhone (home): 01904 222\nBirthday: 1980-04-01\n"
          "E-mail: ann@acme.example\nWeb: https://acme.example\nRelation (spouse): Bob\nHobby: chess",
          CDATE{}},
         {"Hobby"}},
        {"Thunderbird",
         "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,Work Phone,Home Phone,"
         "Fax Number,Pager Number,Mobile Number,Home Address,Home Address 2,Home City,Home State,Home ZipCode,"
         "Home Country,Work Address,Work City,Job Title,Department,Organization,Web Page 1,Birth Year,Birth Month,"
         "Birth Day,Custom 1,Notes\r\n"
         "Ann,Lee,Ann Lee,,ann@home.example,,,01482 111,,,,,2 Lane,Flat 3,York,,YO1 7HH,UK,1 Quay,Hull,,,Acme,,1980,4,"
         "1,blue,call after six\r\n",
         {"Ann Lee", "", "01482 111", "", "2 Lane\nFlat 3\nYork, YO1 7HH\nUK",
          "call after six\nE-mail: ann@home.example\nAddress (work): 1 Quay, Hull\nOrganization: Acme\n"
          "Birthday: 1980-04-01\nCustom 1: blue",
          CDATE{}},
         {"Custom 1"}},
        {"Apple and plain names",
         "First,Last,Company,Email,Phone,Street,City,ZIP,Note\r\nAnn,Lee,Acme,ann@acme.example,555-0100,1 Main St,"
         "Springfield,62701,hi\r\n",
         {"Ann Lee", "", "555-0100", "", "1 Main St\nSpringfield, 62701", "hi\nOrganization: Acme\nE-mail: ann@acme.example",
          CDATE{}},
         {}},
    };
    for (const Case& c : cases) {
        // Puts the program's name into the failure messages of this round. A failed assertion
        // below ends the whole test, so the programs after it are then not tried.
        SCOPED_TRACE(c.program);
        Imported<AddressEntry> got;
        ReadError error;
        ASSERT_TRUE(ReadAddressCsv(c.file, got, error)) << error.line << " " << error.text;
        ASSERT_EQ(got.rows.size(), 1u);
        const AddressEntry& a = got.rows[0];
        // A full name is taken as it is; otherwise it is put together from its parts, so "Dr.",
        // "Ann" and "Lee" give "Dr. Ann Lee" with no gap for the empty middle name.
        EXPECT_EQ(a.name, c.row.name);
        // Joined with bars, a number that slipped into the neighbouring cell shows at once. A
        // mobile number wins the phone cell even when it stands last, as in Outlook's file;
        // Thunderbird's has none, so the work number is used. The others become lines in Notes.
        EXPECT_EQ(a.areaCode + "|" + a.phone + "|" + a.extension, c.row.areaCode + "|" + c.row.phone + "|" + c.row.extension);
        // The first address in the file fills the cell: the business one for Outlook, the home one
        // for Thunderbird. Town, region and postal code share a line, and an empty region leaves
        // no stray comma: "Leeds, LS1 4AP". The second address goes to Notes on a single line.
        EXPECT_EQ(a.address, c.row.address);
        // The person's own notes come first, even where their column is the last one, as in the
        // Apple file. The labelled lines follow.
        EXPECT_EQ(a.notes, c.row.notes);
        EXPECT_EQ(got.otherColumns, c.other);
        // Cells left out on purpose, such as the e-mail type "SMTP", must not be reported as lost.
        EXPECT_TRUE(got.lost.empty()) << got.lost.text();
    }
}

// Written, the labelled lines are columns of their own, and read back they are the same lines.
TEST(AddressCsv, LabelledLinesAreColumns)
{
    const std::vector<AddressEntry> rows = {
        {"Ann", "", "", "", "", "tea\nE-mail (work): a@acme.example\nE-mail (work): a2@acme.example\nBirthday: 1980-04-01",
         CDATE{}},
        {"Bob", "", "", "", "", "Phone (cell): 555-0199\nE-mail (work): b@acme.example", CDATE{}},
    };
    const std::string csv = WriteAddressCsv(rows);
    // Ann has the label "E-mail (work)" twice, so a second column with the number 2 is made for
    // it. Columns follow the order in which the labels first appear, and the line "tea", which has
    // no label, stays in Notes.
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "Name,Area Code,Phone Number,Extension,Address,Notes,Date,E-mail (work),E-mail (work) 2,Birthday,Phone (cell)");
    Imported<AddressEntry> got;
    ReadError error;
    ASSERT_TRUE(ReadAddressCsv(csv, got, error)) << error.text;
    ASSERT_EQ(got.rows.size(), 2u);
    // Reading drops the number 2 again, and Ann's empty "Phone (cell)" cell adds no line, so her
    // notes return unchanged.
    EXPECT_EQ(got.rows[0].notes, rows[0].notes);
    EXPECT_EQ(got.rows[1].notes, "E-mail (work): b@acme.example")
        << "a phone with the phone cells empty fills them";
    EXPECT_EQ(got.rows[1].phone, "555-0199");
}

// Here says is only a fragment of the message, so the wording around it can change without
// breaking the case.
struct TableBad {
    const char* name;
    std::string bytes;
    size_t line;
    const char* says;
};

class AddressCsvRefused : public ::testing::TestWithParam<TableBad> {};

TEST_P(AddressCsvRefused, NamesTheLine)
{
    Imported<AddressEntry> got;
    ReadError error;
    EXPECT_FALSE(ReadAddressCsv(GetParam().bytes, got, error));
    EXPECT_EQ(error.line, GetParam().line);
    EXPECT_NE(error.text.find(GetParam().says), std::string::npos) << error.text;
}

INSTANTIATE_TEST_SUITE_P(
    Bad, AddressCsvRefused,
    ::testing::Values(TableBad{"ragged_row", "Name,Notes\r\nAnn,x\r\nBob,y,lost\r\n", 3, "3 fields"},
                      TableBad{"no_header", "Ann,212,555-0100\r\n", 1, "names none of the columns Name, Area Code"},
                      TableBad{"vcard_file", "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n", 1, "vCard file"},
                      TableBad{"calendar_file", "begin:vcalendar\r\nEND:VCALENDAR\r\n", 1, "iCalendar file"},
                      TableBad{"not_a_date", "Name,Date\r\nAnn,soon\r\n", 2, "\"soon\""},
                      TableBad{"no_such_day", "Name,Date\r\nAnn,2023-02-29\r\n", 2, "not a date"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TaskCsv, RoundTripAndTheDoneMark)
{
    // The entry holds its dates as entered, target, completed, with the mark last, whereas the
    // file has the mark in second place. An open task and an unset date are both written as empty
    // cells.
    std::vector<TaskEntry> rows = {
        {"Milk, eggs", MakeDate(2026, 1, 2), MakeDate(2026, 1, 5), MakeDate(2026, 1, 4), true},
        {"Call \"Bob\"", MakeDate(2026, 1, 3), CDATE{}, CDATE{}, false},
    };
    const std::string csv = WriteTaskCsv(rows);
    EXPECT_EQ(csv, "Task,Done,Entry Date,Target Date,Completion Date\r\n"
                   "\"Milk, eggs\",yes,2026-01-02,2026-01-05,2026-01-04\r\n"
                   "\"Call \"\"Bob\"\"\",,2026-01-03,,\r\n");
    Imported<TaskEntry> got;
    ReadError error;
    ASSERT_TRUE(ReadTaskCsv(csv, got, error)) << error.text;
    ASSERT_EQ(got.rows.size(), 2u);
    EXPECT_EQ(got.rows[0].task, "Milk, eggs");
    EXPECT_TRUE(got.rows[0].done);
    EXPECT_EQ(IsoDate(got.rows[0].completed), "2026-01-04");
    EXPECT_FALSE(got.rows[1].done);
    EXPECT_FALSE(DateSet(got.rows[1].target));

    // A mark that cannot be understood refuses the file; it is not quietly read as "not done".
    EXPECT_FALSE(ReadTaskCsv("Task,Done\r\nx,perhaps\r\n", got, error));
    EXPECT_EQ(error.line, 2u);
}

TEST(ListCsv, TitlesAreTheHeaderAndRowsComeBack)
{
    // The titles are free text, so the reader cannot look for known names and takes the first two
    // columns by position. The line break in the first title makes the header run over two lines
    // of text.
    const std::string csv = WriteListCsv("Wine\nred", "Year", {{"Rioja", "2019", MakeDate(2026, 2, 1)}, {"a,b", "", CDATE{}}});
    EXPECT_EQ(csv, "\"Wine\nred\",Year,Date\r\nRioja,2019,2026-02-01\r\n\"a,b\",,\r\n");
    Imported<ListEntry> got;
    ReadError error;
    ASSERT_TRUE(ReadListCsv(csv, got, error)) << error.text;
    ASSERT_EQ(got.rows.size(), 2u);
    EXPECT_EQ(got.rows[0].first, "Rioja");
    EXPECT_EQ(IsoDate(got.rows[0].date), "2026-02-01");
    EXPECT_EQ(got.rows[1].first, "a,b");
    // Two columns from a spreadsheet, no dates.
    ASSERT_TRUE(ReadListCsv("Fruit;Colour\r\nApple;red\r\n", got, error));
    // The same object held two rows from the read before, so a count of 1 also shows that reading
    // replaces the rows and does not add to them.
    ASSERT_EQ(got.rows.size(), 1u);
    EXPECT_EQ(got.rows[0].second, "red");
}

}  // namespace
