// The help library reader: panels by number, marks inside the text, and damage refused
// whole (each damaged case beside the honest text it was made from).
#include <gtest/gtest.h>

#include <string>

#include "platform/help/help_library.h"
#include "platform/pmhelp.h"
#include "resources/help_table.h"

using pm::help::Block;
using pm::help::Library;
using pm::help::parseLibrary;

namespace {

// Exercises the parser that turns the text of a help library into numbered panels with titles,
// index terms and blocks of marked text. This honest text is the base: one test reads it back,
// another gives it other line ends, and each damage case changes one piece of it and expects a
// refusal. The number after .end must equal the count of .panel lines, and links must lead to
// panels that exist, so an edit here has to keep these in step. The last test holds the shipped
// library against the program's help table.
const char* kGood =
    "PMHELP 1\n"
    ".usinghelp 900\n"
    ".keyshelp 901\n"
    "\n"
    ".panel 267\n"
    ".title The main window\n"
    ".index Document\n"
    "First line of a paragraph\n"
    "and its second line, see [[268|the outline]].\n"
    "\n"
    "Press **Ctrl+N** to name it.\n"
    ".h Keys\n"
    "- **F1**: help\n"
    "- a link to [[268]]\n"
    "..dot at the start\n"
    ".panel 268\n"
    ".title Outline\n"
    "Back to [[267]].\n"
    ".panel 900\n"
    ".title Using help\n"
    ".panel 901\n"
    ".title Keys help\n"
    ".end 4\n";

TEST(HelpLibrary, PanelsAreFoundByNumberWithTheirTextAndLinks)
{
    Library lib;
    std::string error;
    ASSERT_TRUE(parseLibrary(kGood, &lib, &error)) << error;
    EXPECT_EQ(lib.panels.size(), 4u);
    EXPECT_EQ(lib.usingHelp, 900);
    EXPECT_EQ(lib.keysHelp, 901);
    EXPECT_EQ(lib.find(999), nullptr);

    const pm::help::Panel* main = lib.find(267);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->title, "The main window");
    ASSERT_EQ(main->indexTerms.size(), 1u);
    EXPECT_EQ(main->indexTerms[0], "Document");

    // Two paragraphs split by the blank line, the heading, the two items, and the line with the
    // doubled dot.
    ASSERT_EQ(main->blocks.size(), 6u);
    // Lines of a paragraph run together; the link keeps its own text and target.
    EXPECT_EQ(main->blocks[0].kind, Block::Kind::Paragraph);
    EXPECT_EQ(pm::help::plainText(main->blocks[0].spans),
              "First line of a paragraph and its second line, see the outline.");
    // Looked for by target and text, so the check does not depend on how many spans the paragraph
    // is cut into.
    bool linked = false;
    for (const auto& span : main->blocks[0].spans)
        if (span.link == 268 && span.text == "the outline")
            linked = true;
    EXPECT_TRUE(linked);
    // Bold marks a key.
    ASSERT_EQ(main->blocks[1].spans.size(), 3u);
    // The middle one of three spans: the words before the bold mark, the key, and the words after
    // it.
    EXPECT_TRUE(main->blocks[1].spans[1].bold);
    EXPECT_EQ(main->blocks[1].spans[1].text, "Ctrl+N");
    EXPECT_EQ(main->blocks[2].kind, Block::Kind::Heading);
    EXPECT_EQ(main->blocks[3].kind, Block::Kind::Item);
    // A link without text shows the target's title.
    EXPECT_EQ(pm::help::plainText(main->blocks[4].spans), "a link to Outline");
    // A dot at the start of a line marks a directive; doubling it gives a text line that keeps one
    // dot.
    EXPECT_EQ(pm::help::plainText(main->blocks[5].spans), ".dot at the start");
}

TEST(HelpLibrary, CarriageReturnsAndATrailingBlankAreHonestText)
{
    std::string text = kGood;
    std::string crlf;
    // Puts a carriage return before each line feed and leaves everything else as it is.
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    Library lib;
    std::string error;
    // Two blank lines after .end are accepted, although any other text there is refused, as the
    // damage cases show.
    ASSERT_TRUE(parseLibrary(crlf + "\r\n\r\n", &lib, &error)) << error;
    EXPECT_EQ(lib.panels.size(), 4u);
    EXPECT_EQ(lib.find(268)->title, "Outline");
}

struct Damage {
    const char* what;
    // The first match is the one replaced: "Outline" hits the title of panel 268, since the link
    // text before it is in lower case.
    std::string from;  // replaced in kGood
    std::string to;
    const char* reason;  // part of the error text
};

class HelpLibraryDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(HelpLibraryDamage, IsRefusedWholeWithTheLine)
{
    const Damage& d = GetParam();
    std::string text = kGood;
    size_t at = text.find(d.from);
    // Catches a case whose text no longer stands in kGood; without this it would fail for a reason
    // that has nothing to do with the parser.
    ASSERT_NE(at, std::string::npos) << d.what;
    text.replace(at, d.from.size(), d.to);
    Library lib;
    lib.panels[1].title = "left over";  // a failed parse must leave nothing behind
    std::string error;
    EXPECT_FALSE(parseLibrary(text, &lib, &error)) << d.what;
    EXPECT_TRUE(lib.panels.empty()) << d.what;
    EXPECT_NE(error.find(d.reason), std::string::npos) << d.what << ": " << error;
    // Searching backwards from position 0 can match only there, so this checks that the message
    // starts with "line ".
    EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
}

// The numbers 0 and 65536 lie just outside the accepted range of 1 to 65535. The zero byte case
// gives its length, 3 + 1 + 4 = 8, because a plain literal would end at the zero. C0 AF is a
// two-byte form of a character that fits in one byte, which UTF-8 forbids. The last case puts the
// first two bytes of a three-byte character after .end, and the complaint must be about the
// encoding, not about text after the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpLibraryDamage,
    ::testing::Values(
        Damage{"wrong magic", "PMHELP 1", "PMHELP 2", "not a help library"},
        Damage{"truncated before .end", ".panel 901\n.title Keys help\n.end 4\n", ".panel 901\n.title Keys he", "without .end"},
        Damage{"count mismatch", ".end 4", ".end 5", ".end counts"},
        Damage{"bad count", ".end 4", ".end four", "bad panel count"},
        Damage{"panel number with letters", ".panel 268", ".panel 26x", "bad panel number"},
        Damage{"panel number zero", ".panel 268", ".panel 0", "bad panel number"},
        Damage{"panel number too large", ".panel 268", ".panel 65536", "bad panel number"},
        Damage{"negative panel number", ".panel 268", ".panel -268", "bad panel number"},
        Damage{"duplicate panel", ".panel 268", ".panel 267", "twice"},
        Damage{"panel without title", ".title Outline\n", "", "has no title"},
        Damage{"second title", ".title Outline\n", ".title Outline\n.title Again\n", "second title"},
        Damage{"link to a missing panel", "[[268|the outline]]", "[[777|the outline]]", "does not exist"},
        Damage{"link with a bad number", "[[268|the outline]]", "[[2x8|the outline]]", "bad panel number"},
        Damage{"unclosed link", "[[268|the outline]].", "[[268|the outline", "closing ]]"},
        Damage{"unclosed bold", "**Ctrl+N** to", "**Ctrl+N to", "closing **"},
        Damage{"unknown directive", ".h Keys", ".heading Keys", "unknown directive"},
        Damage{"text before any panel", ".usinghelp 900\n", ".usinghelp 900\nstray text\n", "before the first .panel"},
        Damage{"using help to a missing panel", ".usinghelp 900", ".usinghelp 950", "does not exist"},
        Damage{"text after .end", ".end 4\n", ".end 4\nmore\n", "after .end"},
        Damage{"zero byte", "Outline", std::string("Out\0line", 8), "zero byte"},
        Damage{"not UTF-8", "Outline", "Outl\xE9ine", "not UTF-8"},
        Damage{"overlong UTF-8", "Outline", "Outl\xC0\xAFine", "not UTF-8"},
        Damage{"UTF-8 cut at the end", ".end 4\n", ".end 4\n\xE2\x82", "not UTF-8"}));

TEST(HelpLibrary, EmptyAndOversizedInputIsRefused)
{
    Library lib;
    std::string error;
    EXPECT_FALSE(parseLibrary("", &lib, &error));
    EXPECT_FALSE(parseLibrary("PMHELP 1\n", &lib, &error));
    EXPECT_NE(error.find("without .end"), std::string::npos);
    // A library without panels is valid as long as it says so: the header and a count of 0 are the
    // least that passes.
    EXPECT_TRUE(parseLibrary("PMHELP 1\n.end 0\n", &lib, &error)) << error;
    // One byte over the limit. Spaces are no valid header either, so the expected message shows
    // that the size is checked before the content.
    std::string huge(pm::help::kMaxLibraryBytes + 1, ' ');
    EXPECT_FALSE(parseLibrary(huge, &lib, &error));
    EXPECT_NE(error.find("too large"), std::string::npos);
}

TEST(HelpLibrary, ALibraryThatCannotBeOpenedIsToldFromADamagedOne)
{
    Library lib;
    std::string error;
    EXPECT_EQ(pm::help::loadLibrary("/nonexistent/dir/qvk.hlp", &lib, &error), pm::help::LoadResult::CannotOpen);
    // A directory exists but cannot be read as a file; it must count as not opened, not as a
    // damaged library.
    EXPECT_EQ(pm::help::loadLibrary("/", &lib, &error), pm::help::LoadResult::CannotOpen);
}

// The library the program ships has a panel for every entry of its help table, and its
// links all lead somewhere (the parser checks links; this checks the table).
TEST(HelpLibrary, TheProgramsLibraryHoldsEveryPanelOfTheHelpTable)
{
    Library lib;
    std::string error;
    // The path starts at the source tree, so the test does not depend on the working directory.
    ASSERT_EQ(pm::help::loadLibrary(std::string(PM_SOURCE_DIR) + "/resources/data/qvk.hlp", &lib, &error),
              pm::help::LoadResult::Ok)
        << error;
    const HELPTABLE* table = PmFindHelpTableResource(HELP_TABLE_ID);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->size(), 6u);
    // Each entry names an extended panel and a subtable, and each item of the subtable names one
    // more panel; all of them must be in the library.
    for (const HELPTABLEITEM& entry : *table) {
        EXPECT_NE(lib.find(entry.idExtPanel), nullptr) << "extended panel " << entry.idExtPanel;
        const HELPSUBTABLE* sub = PmFindHelpSubTableResource(entry.idSubTable);
        ASSERT_NE(sub, nullptr) << "subtable " << entry.idSubTable;
        for (const HELPSUBITEM& item : *sub)
            EXPECT_NE(lib.find(item.idPanel), nullptr) << "panel " << item.idPanel;
    }
    // These panels are asked for by number, whether or not the table leads to them.
    for (int id : {417, 900, 901, 1002, 2000})
        EXPECT_NE(lib.find(static_cast<uint16_t>(id)), nullptr) << "panel " << id;
    EXPECT_EQ(lib.usingHelp, 900);
    EXPECT_EQ(lib.keysHelp, 901);
    // Every panel says something beyond its title.
    for (const auto& [id, panel] : lib.panels)
        EXPECT_FALSE(panel.blocks.empty()) << "panel " << id;
}

}  // namespace
