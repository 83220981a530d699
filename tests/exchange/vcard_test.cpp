// vCard: the lines written, checked one by one against RFC 6350 (folding, escaping); cards
// as address books, phones and RFC 6350 itself write them; the files refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exchange/vcard.h"

namespace {

using namespace exchange;

// Splits at CR LF and leaves folded lines apart, so that their lengths can be checked. Text behind
// the last CR LF is not returned, but it fails the check at the end.
std::vector<std::string> physicalLines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return out;
}

// Lines as a reader unfolds them.
std::vector<std::string> unfolded(const std::string& text)
{
    std::vector<std::string> out;
    for (const std::string& l : physicalLines(text)) {
        // Only the one space that marks a continuation is dropped, so a space of the text itself
        // that falls at a fold survives. The first line must not start with a space, as there is
        // no line yet to append to.
        if (!l.empty() && l[0] == ' ')
            out.back() += l.substr(1);
        else
            out.push_back(l);
    }
    return out;
}

// The caller gets the result even when the file was refused, so each test asserts the row count
// before it looks at a row.
Imported<AddressEntry> read(const std::string& file)
{
    Imported<AddressEntry> got;
    ReadError error;
    EXPECT_TRUE(ReadVCards(file, got, error)) << "line " << error.line << " " << error.text;
    return got;
}

TEST(VCardWrite, EachLineAsRfc6350HasIt)
{
    // The values run name, area code, phone, extension, address, notes, date. Between them they
    // hold the characters that vCard text escapes: comma, semicolon, backslash and line break.
    AddressEntry a{"Lee, Ann", "212", "555-0100", "7", "1 Main St\nApt 4; back door", "Tea, not coffee\\milk",
                   MakeDate(1993, 3, 15)};
    const std::vector<std::string> lines = unfolded(WriteVCards({a}));
    // The same address is written in two ways. In the quoted LABEL parameter a line break is ^n
    // and the semicolon stays bare; in the ADR value they become \n and \;, with the whole text in
    // the street component. The comma in the name divides N into family and given name, but in FN
    // it is only escaped. REV is set at noon UTC, which is the same day in zones from UTC-12 to
    // UTC+11.
    const std::vector<std::string> expected = {
        "BEGIN:VCARD",
        "VERSION:4.0",
        "PRODID:-//PM Tessary//PM Tessary//EN",
        "FN:Lee\\, Ann",
        "N:Lee;Ann;;;",
        "TEL;VALUE=text:(212) 555-0100 ext. 7",
        "ADR;LABEL=\"1 Main St^nApt 4; back door\":;;1 Main St\\nApt 4\\; back door;;;;",
        "NOTE:Tea\\, not coffee\\\\milk",
        "REV:19930315T120000Z",
        "END:VCARD",
    };
    // Comparing whole lists also catches an extra, missing or misplaced line.
    EXPECT_EQ(lines, expected);
}

TEST(VCardWrite, EmptyCellsWriteNothingButTheName)
{
    // FN is written even when empty, because RFC 6350 requires it in every card. The other
    // properties are left out.
    const std::vector<std::string> lines = unfolded(WriteVCards({AddressEntry{}}));
    EXPECT_EQ(lines, (std::vector<std::string>{"BEGIN:VCARD", "VERSION:4.0", "PRODID:-//PM Tessary//PM Tessary//EN",
                                               "FN:", "END:VCARD"}));
}

TEST(VCardWrite, FoldsAt75OctetsNeverInsideACharacter)
{
    // 70 ASCII letters and then two-byte characters: the cut must fall between characters.
    std::string notes(70, 'a');
    for (int i = 0; i < 100; ++i)
        notes += "\xC3\xA9";
    AddressEntry a;
    a.name = "N";
    a.notes = notes;
    const std::string text = WriteVCards({a});
    for (const std::string& l : physicalLines(text)) {
        EXPECT_LE(l.size(), 75u) << l;
        // l[1] is the first octet after the fold's space. In UTF-8 the octets 80 to BF, those with
        // the top bits 10, only continue a character, so a line starting with one was cut inside
        // it.
        if (!l.empty() && l[0] == ' ')
            EXPECT_NE(static_cast<unsigned char>(l[1]) & 0xC0, 0x80u) << "continued inside a character";
    }
    const std::vector<std::string> lines = unfolded(text);
    // Short lines alone would not show that nothing was lost, so the unfolded note must match in
    // full.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "NOTE:" + notes), lines.end());
    // The boundary itself: 75 octets stay on one line, and with 76 the last one moves to a
    // continuation. The CR LF is not counted in the 75.
    EXPECT_EQ(FoldLine(std::string(75, 'x')), std::string(75, 'x') + "\r\n");
    EXPECT_EQ(FoldLine(std::string(76, 'x')), std::string(75, 'x') + "\r\n x\r\n");
}

TEST(VCard, RoundTripGivesTheSameRows)
{
    // The rows cover a leap day, accented names, a number without an area code, an extension
    // without a number, an area code without a number, and a card with neither name nor date.
    // Carets and quotation marks in the address matter because the quoted LABEL cannot hold a bare
    // quotation mark.
    std::vector<AddressEntry> rows = {
        {"Ann Lee", "212", "555-0100", "7", "1 Main St\nSpringfield, IL 62701", "a;b,c\\d\nsecond", MakeDate(2020, 2, 29)},
        {"M\xC3\xBCller, J\xC3\xBCrgen", "", "+49 30 1234", "", "", "", MakeDate(1999, 12, 31)},
        {"", "", "", "12", "", "just a note", CDATE{}},
        {"Only Name", "089", "", "", "^caret \"quoted\"", "", MakeDate(2026, 1, 1)},
    };
    // Area code, number and extension travel as one TEL text, so the three comparisons below also
    // check that the reader takes apart what the writer joined.
    Imported<AddressEntry> got = read(WriteVCards(rows));
    ASSERT_EQ(got.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.rows[i].name, rows[i].name);
        EXPECT_EQ(got.rows[i].areaCode, rows[i].areaCode);
        EXPECT_EQ(got.rows[i].phone, rows[i].phone);
        EXPECT_EQ(got.rows[i].extension, rows[i].extension);
        EXPECT_EQ(got.rows[i].address, rows[i].address);
        EXPECT_EQ(got.rows[i].notes, rows[i].notes);
        EXPECT_EQ(IsoDate(got.rows[i].date), IsoDate(rows[i].date));
    }
    EXPECT_TRUE(got.lost.empty()) << got.lost.text();
}

// The labelled lines at the end of the notes go out as the properties they stand for and
// come back as the same lines; a labelled line above the note's own text stays text.
TEST(VCard, LabelledLinesOfTheNotesAreProperties)
{
    // Detail lines count only in an unbroken block at the end of the notes. "Web: not a detail"
    // has "last words" below it, so it stays in NOTE.
    const AddressEntry a{"Ann Lee", "", "555-0100", "", "1 Main St", "Tea\nWeb: not a detail, text follows\nlast words\n"
                         "E-mail (work): ann@example.org\nE-mail: ann@home.example\nPhone (cell): (212) 555-0199\n"
                         "Address (work): 9 Dock Rd, Leeds\nOrganization: Acme; Ltd\nDepartment: Sales\n"
                         "Birthday: 1980-04-01\nWeb: https://ann.example/a,b\nNickname: Annie, Nan",
                         CDATE{}};
    const std::string text = WriteVCards({a});
    const std::vector<std::string> lines = unfolded(text);
    // Lines are searched one by one, so their order in the card is left open here. Organization
    // and Department share one ORG, where the semicolon inside the name is escaped and the
    // dividing one is not. The comma in the URL stays bare because the value is a URI; in NICKNAME
    // it separates two names.
    for (const char* line : {"EMAIL;TYPE=work:ann@example.org", "EMAIL:ann@home.example",
                             "TEL;TYPE=cell;VALUE=text:(212) 555-0199",
                             "ADR;TYPE=work;LABEL=\"9 Dock Rd, Leeds\":;;9 Dock Rd\\, Leeds;;;;", "ORG:Acme\\; Ltd;Sales",
                             "BDAY:19800401", "URL:https://ann.example/a,b", "NICKNAME:Annie,Nan",
                             "NOTE:Tea\\nWeb: not a detail\\, text follows\\nlast words"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << text;
    Imported<AddressEntry> got = read(text);
    ASSERT_EQ(got.rows.size(), 1u);
    // Read back in the card's order, the further phones and addresses last.
    EXPECT_EQ(got.rows[0].notes, "Tea\nWeb: not a detail, text follows\nlast words\n"
                                 "E-mail (work): ann@example.org\nE-mail: ann@home.example\nBirthday: 1980-04-01\n"
                                 "Web: https://ann.example/a,b\nNickname: Annie, Nan\nOrganization: Acme; Ltd\n"
                                 "Department: Sales\nPhone (cell): (212) 555-0199\nAddress (work): 9 Dock Rd, Leeds");
    // Counts are looked up by the singular noun. A detail moved into the notes is counted in
    // inNotes and not in lost.
    EXPECT_EQ(got.inNotes.count("e-mail address"), 2u);
    EXPECT_TRUE(got.lost.empty()) << got.lost.text();
}

TEST(VCardRead, Rfc6350Example)
{
    // RFC 6350, section 8.
    const std::string file =
        "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Simon Perreault\r\nN:Perreault;Simon;;;ing. jr,M.Sc.\r\n"
        "BDAY:--0203\r\nANNIVERSARY:20090808T1430-0500\r\nGENDER:M\r\nLANG;PREF=1:fr\r\nLANG;PREF=2:en\r\n"
        "ORG;TYPE=work:Viagenie\r\nADR;TYPE=work:;Suite D2-630;2875 Laurier;\r\n Quebec;QC;G1V 2M2;Canada\r\n"
        "TEL;VALUE=uri;TYPE=\"work,voice\";PREF=1:tel:+1-418-656-9254;ext=102\r\n"
        "TEL;VALUE=uri;TYPE=\"work,cell,voice,video,text\":tel:+1-418-262-6501\r\n"
        "EMAIL;TYPE=work:simon.perreault@viagenie.ca\r\nGEO;TYPE=work:geo:46.772673,-71.282945\r\n"
        "KEY;TYPE=work;VALUE=uri:\r\n http://www.viagenie.ca/simon.perreault/simon.asc\r\nTZ:-0500\r\n"
        "URL;TYPE=home:http://nomis80.org\r\nEND:VCARD\r\n";
    Imported<AddressEntry> got = read(file);
    ASSERT_EQ(got.rows.size(), 1u);
    const AddressEntry& a = got.rows[0];
    EXPECT_EQ(a.name, "Simon Perreault");
    // The number with PREF=1 fills the phone cells: the "tel:" goes, and ";ext=102" becomes the
    // extension. The second number goes to the notes.
    EXPECT_EQ(a.phone, "+1-418-656-9254");
    EXPECT_EQ(a.extension, "102");
    // The card has no LABEL, so the address is put together from the components of ADR: one line
    // each, but with city, region and postal code sharing a line.
    EXPECT_EQ(a.address, "Suite D2-630\n2875 Laurier\nQuebec, QC G1V 2M2\nCanada");
    // The row's date comes from REV, which this card does not have; its anniversary and birthday
    // must not stand in for it.
    EXPECT_FALSE(DateSet(a.date));
    // The details follow the card's order, with the further phone last. A birthday without a year
    // is kept as written, the anniversary loses its time, and "voice" is not shown among the
    // phone's types.
    EXPECT_EQ(a.notes, "Birthday: --0203\nAnniversary: 2009-08-08\nGender: M\nLanguage: fr\nLanguage: en\n"
                       "Organization (work): Viagenie\nE-mail (work): simon.perreault@viagenie.ca\n"
                       "Map position (work): geo:46.772673,-71.282945\nTime zone: -0500\n"
                       "Web (home): http://nomis80.org\nPhone (work, cell, video, text): +1-418-262-6501");
    // One and not two, since the preferred number has its own cell.
    EXPECT_EQ(got.inNotes.count("phone number"), 1u);
    EXPECT_EQ(got.inNotes.count("language"), 2u);
    EXPECT_EQ(got.inNotes.count("e-mail address"), 1u);
    EXPECT_EQ(got.lost.text(), "1 key") << "a key named by its address is no text to keep";
}

TEST(VCardRead, DesktopAddressBook30)
{
    // As a desktop mail program's address book writes version 3.0: grouped items with their
    // labels, a folded base64 photo, a LABEL property, a preferred second phone.
    const std::string file =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Desktop//Address Book 3.0//EN\r\n"
        "N:Doe;John;Q.;Mr.;Jr.\r\nFN:John Q. Doe\r\nORG:Example Corp.;Sales\r\n"
        "EMAIL;TYPE=INTERNET,WORK:john@example.com\r\nEMAIL;TYPE=INTERNET,HOME:jd@example.net\r\n"
        "TEL;TYPE=WORK,VOICE:(555) 123-4567 ext. 89\r\nTEL;TYPE=CELL,PREF:+1 555 987 6543\r\n"
        "item1.ADR;TYPE=HOME:;;42 Elm Street\\nUnit 3;Springfield;IL;62701;USA\r\n"
        "item1.X-ABLabel:_$!<Home>!$_\r\n"
        "LABEL;TYPE=HOME:42 Elm Street\\nSpringfield\\, IL 62701\r\n"
        "NOTE:Met at the fair\\, 2019.\\nCall back.\r\n"
        "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHRofHh0a\r\n"
        " HBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/2wBDAQkJCQwLDBgNDRgyIRwhMjIy\r\n"
        "REV:2023-11-05T08:30:00Z\r\nUID:1234-5678\r\nEND:VCARD\r\n";
    Imported<AddressEntry> got = read(file);
    ASSERT_EQ(got.rows.size(), 1u);
    const AddressEntry& a = got.rows[0];
    EXPECT_EQ(a.name, "John Q. Doe");
    EXPECT_EQ(a.areaCode, "");
    // The preferred number wins although it comes second. The first goes to the notes whole, with
    // its area code and extension left in the text.
    EXPECT_EQ(a.phone, "+1 555 987 6543") << "the preferred number";
    // The escaped line break inside the street becomes a real one, giving four lines. The separate
    // LABEL property repeats this address and is not reported as lost.
    EXPECT_EQ(a.address, "42 Elm Street\nUnit 3\nSpringfield, IL 62701\nUSA");
    // The card's own note comes first, then the details. INTERNET says nothing about where an
    // e-mail address belongs and is left out of the labels.
    EXPECT_EQ(a.notes, "Met at the fair, 2019.\nCall back.\nOrganization: Example Corp.\nDepartment: Sales\n"
                       "E-mail (work): john@example.com\nE-mail (home): jd@example.net\n"
                       "Phone (work): (555) 123-4567 ext. 89");
    // 08:30 UTC on 5 November is still the 4th in some zones, so only year and month are compared.
    EXPECT_EQ(IsoDate(a.date).substr(0, 7), "2023-11");
    EXPECT_EQ(got.inNotes.text(), "1 organization, 1 department, 2 e-mail addresses and 1 phone number");
    // The photo counts once although its data is folded. The program's X- label, PRODID and UID
    // are passed over without a count.
    EXPECT_EQ(got.lost.text(), "1 photo");
}

TEST(VCardRead, PhoneExport21QuotedPrintable)
{
    // A phone's export: vCard 2.1, bare types, UTF-8 quoted-printable with soft line breaks,
    // and a base64 photo ended by an empty line.
    const std::string file =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\r\n"
        "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller\r\n"
        "TEL;CELL;PREF:+491701234567\r\nTEL;HOME:030 123456\r\n"
        "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Erste Zeile=0D=0AZweite Zeile mit einem sehr langen Te=\r\n"
        "xt=C3=A4\r\n"
        "PHOTO;ENCODING=BASE64;JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n  HBwgJC4nICIsIxwcKDcpLDAxNDQ0\r\n\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;Pizza;;;\r\nFN:Pizza\r\nTEL;WORK:089-555\r\nEND:VCARD\r\n";
    Imported<AddressEntry> got = read(file);
    // The empty line that ends the base64 photo must end neither the card nor the file, or the
    // second card would be missing.
    ASSERT_EQ(got.rows.size(), 2u);
    EXPECT_EQ(got.rows[0].name, "J\xC3\xBCrgen M\xC3\xBCller");
    // Version 2.1 writes PREF and CELL as bare parameters, without "TYPE=", and they must count
    // just the same.
    EXPECT_EQ(got.rows[0].phone, "+491701234567");
    // Without parentheses, 089 is not taken for an area code.
    EXPECT_EQ(got.rows[1].phone, "089-555");
    // =0D=0A is a line break of the text, while the lone "=" at the end of a line is a soft break
    // that disappears: "Te" and "xt" join to "Text". The continued line has no leading space, so
    // ordinary unfolding would not join it.
    EXPECT_EQ(got.rows[0].notes, "Erste Zeile\nZweite Zeile mit einem sehr langen Text\xC3\xA4\nPhone (home): 030 123456");
    EXPECT_EQ(got.lost.text(), "1 photo");
}

TEST(VCardRead, DesktopAddressBook40LatinOneAndBareLineEnds)
{
    // Version 4.0 with a LABEL parameter in RFC 6350's own form (\n), lines ended by LF alone,
    // then a 3.0 card in ISO-8859-1 with CR line ends.
    const std::string file =
        "BEGIN:VCARD\nVERSION:4.0\nFN:Ann Lee\nADR;TYPE=home;LABEL=\"12 High St\\nLeeds LS1 4AP\":;;12 High St;Leeds;;LS1 4AP;\n"
        "TEL;VALUE=uri;TYPE=home:tel:+44-113-496-0000\nEND:VCARD\n"
        "BEGIN:VCARD\rVERSION:3.0\rFN;CHARSET=ISO-8859-1:Ren\xE9\rEND:VCARD";
    Imported<AddressEntry> got = read(file);
    // The first card ends its lines with LF and the second with CR, so the line end cannot be
    // settled once for the whole file. The last line has none.
    ASSERT_EQ(got.rows.size(), 2u);
    EXPECT_EQ(got.rows[0].address, "12 High St\nLeeds LS1 4AP");
    EXPECT_EQ(got.rows[0].phone, "+44-113-496-0000");
    // The single byte E9 is é in the character set the line names; rows hold UTF-8, where it takes
    // two bytes.
    EXPECT_EQ(got.rows[1].name, "Ren\xC3\xA9");
}

TEST(VCardRead, CardWithoutFnTakesItsNameFromNOrOrg)
{
    const std::string file = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Jane;;Dr.;\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Acme Ltd.\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:x@example.org\r\nEND:VCARD\r\n";
    Imported<AddressEntry> got = read(file);
    ASSERT_EQ(got.rows.size(), 3u);
    // N runs family, given, additional, prefix, suffix; the name is put together as prefix, given,
    // family, and the empty parts leave no extra spaces.
    EXPECT_EQ(got.rows[0].name, "Dr. Jane Smith");
    EXPECT_EQ(got.rows[1].name, "Acme Ltd.");
    // An e-mail address does not serve as a name, but the card still becomes a row.
    EXPECT_EQ(got.rows[2].name, "");
    EXPECT_EQ(got.rows[1].notes, "") << "the organisation named the card";
    EXPECT_EQ(got.rows[2].notes, "E-mail: x@example.org");
    EXPECT_TRUE(got.lost.empty());
}

// A phone text and the three parts expected of it; an empty string means that SplitPhone must find
// no such part.
struct PhoneCase {
    const char* text;
    const char* area;
    const char* number;
    const char* ext;
};

TEST(VCardPhone, SplitsWhatOtherProgramsWrite)
{
    // An area code is taken only from parentheses at the start, so "+49 (0)30 1234" stays whole.
    // An extension may be marked "ext.", "ext" or "x", and the comma before it goes too. The x
    // that ends "Box" marks none, so "Box 7" remains the number.
    const PhoneCase cases[] = {
        {"(212) 555-0100", "212", "555-0100", ""},
        {"(212) 555-0100 ext. 7", "212", "555-0100", "7"},
        {"+1 555 123 4567 x89", "", "+1 555 123 4567", "89"},
        {"555-0100, ext 12", "", "555-0100", "12"},
        {"ext. 5", "", "", "5"},
        {"+49 (0)30 1234", "", "+49 (0)30 1234", ""},
        {"Box 7", "", "Box 7", ""},
    };
    for (const PhoneCase& c : cases) {
        // Declared inside the loop, so that no part found in one case can be mistaken for a result
        // of the next.
        std::string area, number, ext;
        SplitPhone(c.text, area, number, ext);
        EXPECT_EQ(area, c.area) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(ext, c.ext) << c.text;
    }
}

struct BadCard {
    const char* name;
    // Holds its length, so the zero_byte case reaches the reader whole.
    std::string bytes;
    size_t line;
};

class VCardRefused : public ::testing::TestWithParam<BadCard> {};

// Unlike the calendar cases, these fix the line but not the wording: the message only has to be
// there.
TEST_P(VCardRefused, NamesTheLineAndReadsNothing)
{
    Imported<AddressEntry> got;
    ReadError error;
    EXPECT_FALSE(ReadVCards(GetParam().bytes, got, error));
    EXPECT_EQ(error.line, GetParam().line) << error.text;
    EXPECT_FALSE(error.text.empty());
    // A refusal covers the whole file. In the truncated case the first card is complete, and still
    // no row may come back.
    EXPECT_TRUE(got.rows.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bad, VCardRefused,
    ::testing::Values(
        BadCard{"truncated", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:4.0\r\nFN:B\r\nNOTE:cut he", 5},
        BadCard{"csv_file", "Name,Phone\r\nAnn,555\r\n", 1},
        BadCard{"calendar_file", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n", 1},
        BadCard{"empty", "", 1},
        BadCard{"card_inside_a_card", "BEGIN:VCARD\r\nFN:A\r\nBEGIN:VCARD\r\nEND:VCARD\r\n", 3},
        BadCard{"line_without_colon", "BEGIN:VCARD\r\nFN:A\r\nthis is prose\r\nEND:VCARD\r\n", 3},
        BadCard{"text_between_cards", "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nFN:B\r\n", 4},
        BadCard{"zero_byte", std::string("BEGIN:VCARD\r\nFN:A") + '\0' + "\r\nEND:VCARD\r\n", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
