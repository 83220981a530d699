// Find across the document, through the running program: the matching rules of the finder,
// a document with every kind (legacy and UTF-8 text, open views with unstored changes), the
// results window, a result opening its node, and nodes deleted while a search runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "lists/address_book.h"
#include "lists/todo_list.h"
#include "lists/two_column_list.h"
#include "platform/pmdlg.h"
#include "platform/pmmle.h"
#include "platform/pmtext.h"
#include "platform/pmtypes.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "outline/outline_undo.h"
#include "search/document_replace.h"
#include "search/document_search.h"
#include "search/find_window.h"
#include "tests/app/spine_fixture.h"

namespace {

// Table contents are laid out as cells that each end in a zero byte. The zero is added as a
// counted one-character string, because appending the literal "\0" would add nothing: it reads as
// an empty C string.
std::string s0(const std::string& s)
{
    return s + std::string(1, '\0');
}

// Packs a date into four bytes: day, month, then the year with its low byte first. The year 1990
// is 0x07C6 and becomes C6 07; dateBytes(0, 0, 0) gives four zero bytes.
std::string dateBytes(int day, int month, int year)
{
    return std::string{static_cast<char>(day), static_cast<char>(month), static_cast<char>(year & 0xFF),
                       static_cast<char>(year >> 8)};
}

// Writes the value as four bytes, lowest first, by shifting, so the result does not depend on the
// byte order of the machine.
std::string u32(uint32_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

// Runs the finder over the text and writes the matches as "begin-end" byte offsets separated by
// spaces, the end being one past the last matched byte. "Boiler" in "The Boiler" gives "4-10"; no
// match gives an empty string. The needle's length comes from strlen, so it cannot contain a zero
// byte.
std::string matchesOf(const char* typed, const std::string& text, bool cs = false, bool ww = false)
{
    PmTextFinder finder(typed, std::strlen(typed), cs, ww);
    std::string out;
    // The callback captures nothing and gets its state through a void pointer, so the output
    // string travels in this small struct.
    struct Ctx {
        std::string* out;
    } ctx{&out};
    finder.findAll(
        text.data(), text.size(),
        [](void* c, PmFound f) {
            // A space goes in front of a match only when something was written before it, so the
            // result has no leading or trailing space to upset the comparison. Returning true lets
            // the search go on to the next match.
            auto* x = static_cast<Ctx*>(c);
            *x->out += (x->out->empty() ? "" : " ") + std::to_string(f.begin) + "-" + std::to_string(f.end);
            return true;
        },
        &ctx);
    return out;
}

}  // namespace

TEST(TextFinder, MatchesAsAPersonReadsTheText)
{
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows: "\xE1e" would be read as one oversized character. Each accented letter is one byte
    // here, so "Grüße" covers 0-5 and "Köln" 10-14.
    const std::string cp437 = "Gr\x81\xE1" "e aus K\x94ln: \x84rger";  // Grüße aus Köln: ärger
    // Here accented letters take two bytes, so offsets run ahead of the character count: "brûlée"
    // is six characters but covers 7-15, eight bytes.
    const std::string utf8 = "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e, na\xC3\xAFve CAF\xC3\x89 caf\xC3\xA9";
    // One call of matchesOf and its expected result. The whole-word case with "boiler_room boiler"
    // shows that an underscore counts as part of a word: the match at 0 is refused and the one at
    // 12-18 is taken.
    struct Case {
        const char* typed;
        std::string text;
        bool caseSensitive;
        bool wholeWords;
        const char* found;
    } cases[] = {
        {"boiler", "The Boiler and the boilerman", false, false, "4-10 19-25"},
        {"boiler", "The Boiler and the boilerman", true, false, "19-25"},
        {"boiler", "The Boiler and the boilerman", false, true, "4-10"},
        {"BOILER", "boiler_room boiler", false, true, "12-18"},
        {"aa", "aaaa", false, false, "0-2 2-4"},  // not overlapping
        {"x", "", false, false, ""},
        {"", "anything", false, false, ""},
        // Code page 437 bytes are found by the characters they show, in either case.
        {"\xC3\xA4rger", cp437, true, false, "16-21"},
        {"\xC3\x84RGER", cp437, false, false, "16-21"},
        {"\xC3\x84RGER", cp437, true, false, ""},
        {"k\xC3\xB6ln", cp437, false, true, "10-14"},
        {"gr\xC3\xBC\xC3\x9F" "e", cp437, false, false, "0-5"},
        // UTF-8: matches map back to bytes after multi-byte characters; folding beyond ASCII.
        {"caf\xC3\xA9", utf8, false, false, "24-29 30-35"},
        {"caf\xC3\xA9", utf8, true, false, "30-35"},
        {"BR\xC3\x9BL\xC3\x89" "E", utf8, false, true, "7-15"},
        // Characters outside code page 437 find nothing in legacy text, and no error.
        {"\xE2\x82\xAC", cp437, false, false, ""},
        {"\xE4\xB8\xAD", "a\xE4\xB8\xAD" "b", false, false, "1-4"},
        // A needle that folds to ASCII in ASCII text (the Kelvin sign is k).
        {"\xE2\x84\xAA" "ey", "Key", false, false, "0-3"},
        {"\xE2\x84\xAA" "ey", "Key", true, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesOf(c.typed, c.text, c.caseSensitive, c.wholeWords), c.found)
            << c.typed << " in " << c.text << (c.caseSensitive ? " (case)" : "") << (c.wholeWords ? " (words)" : "");
}

// Checks patterns and replacement templates together: the finder reports every match with its
// expanded replacement, and PmReplacePlaces then builds the new text, which is compared as a
// whole. In a template \1 and \2 stand for groups, \0 for the whole match and a doubled backslash
// for one backslash.
TEST(TextFinder, RegularExpressionsAndTheirReplacements)
{
    const std::string cp437 = "K\x94ln 1999, Gr\x81\xE1" "e 2001";  // Köln 1999, Grüße 2001
    struct Case {
        const char* typed;
        std::string text;
        const char* with;
        bool caseSensitive;
        bool wholeWords;
        const char* result;  // the text with every match replaced; null: the expression is wrong
    } cases[] = {
        {"(\\w+)@(\\w+)", "ann@home, bob@work", "\\2:\\1", false, false, "home:ann, work:bob"},
        {"colou?r", "Color and COLOUR", "hue", false, false, "hue and hue"},
        {"colou?r", "Color and COLOUR", "hue", true, false, "Color and COLOUR"},
        {"cat", "cat concat cat", "dog", false, true, "dog concat dog"},
        {"\\d+", cp437, "#", false, false, "K\x94ln #, Gr\x81\xE1" "e #"},
        {"k(.)ln", cp437, "C\\1ln", false, false, "C\x94ln 1999, Gr\x81\xE1" "e 2001"},  // still code page 437
        {"x*", "abc", "-", false, false, "abc"},                                         // empty matches are none
        {"a\\\\b", "a\\b", "\\\\\\0", false, false, "\\a\\b"},
        {"(unclosed", "anything", "", false, false, nullptr},
        {"[z-a]", "anything", "", false, false, nullptr},
    };
    for (const Case& c : cases) {
        // The fifth argument switches the finder to regular expressions; the other tests of the
        // finder leave it out and search for plain text.
        PmTextFinder finder(c.typed, std::strlen(c.typed), c.caseSensitive, c.wholeWords, true);
        // A wrong pattern must be reported through the finder's state: it counts as empty, its
        // message names a character position, and a search with it finds nothing. The remaining
        // checks need a working pattern, hence the continue.
        if (!c.result) {
            EXPECT_TRUE(finder.empty()) << c.typed;
            EXPECT_NE(finder.error().find("at character"), std::string::npos) << finder.error();
            EXPECT_FALSE(finder.findFirst(c.text.data(), c.text.size(), nullptr)) << c.typed;
            continue;
        }
        EXPECT_EQ(finder.error(), "") << c.typed;
        // The places are collected first and applied together, so their offsets all refer to the
        // unchanged text. For "ann@home, bob@work" they are 0-8 with "home:ann" and 10-18 with
        // "work:bob".
        std::vector<PmPlace> places;
        finder.replaceAll(
            c.text.data(), c.text.size(), c.with, std::strlen(c.with),
            [](void* ctx, PmFound f, const std::string& r) {
                static_cast<std::vector<PmPlace>*>(ctx)->push_back({f, r});
                return true;
            },
            &places);
        EXPECT_EQ(PmReplacePlaces(c.text.data(), c.text.size(), places.data(), places.size()), c.result) << c.typed;
    }
}

TEST(TextFinder, ReplacedTextKeepsItsEncodingWhileItFits)
{
    const std::string cp437 = "K\x94ln\x01";  // Köln and a control byte
    // Each case replaces the second character of its text, from byte 1 up to end. An "ö" is one
    // byte in code page 437, so end is 2, but two bytes in UTF-8, so end is 3.
    struct Case {
        std::string text;
        size_t end;  // of the replaced second character
        const char* with;
        std::string result;
    } cases[] = {
        {cp437, 2, "\xC3\xA4", "K\x84ln\x01"},                   // ä has a byte in code page 437
        {cp437, 2, "\xE2\x82\xAC", "K\xE2\x82\xACln\x01"},        // € has none: the text turns UTF-8
        {"Koln", 2, "\xC3\xB6", "K\xC3\xB6ln"},                    // plain ASCII takes UTF-8
        {"K\xC3\xB6ln \xE9", 3, "\xC3\xA9", "K\xC3\xA9ln \xE9"},   // a stray byte elsewhere stays itself
    };
    for (const Case& c : cases) {
        // One place is passed directly, without a finder, so that the choice of encoding is tested
        // apart from the matching. The control byte \x01 must come through as itself even when the
        // text turns to UTF-8.
        const PmPlace place{{1, c.end}, c.with};
        EXPECT_EQ(PmReplacePlaces(c.text.data(), c.text.size(), &place, 1), c.result) << c.with;
    }
}

// Drives the search both directly, through DocumentSearch, and through the real Find window by
// commands, keys and messages. Tests that need the sample document call build() first; those that
// call only start() have the node pointers below still null.
class FindTest : public SpineTest {
protected:
    // Home › Recipes › Soups (ASCII), Legacy (code page 437), Utf (UTF-8), Contacts,
    // Tasks and Shopping with one row each, all closed.
    void build()
    {
        // The program has to be started first, since the next line already uses the root node.
        start();
        rename(theDocument.rootNode, "Home");
        under(theDocument.rootNode);
        recipes = add(KIND_BOOK);
        rename(recipes, "Recipes");
        under(recipes);
        soups = add(KIND_PAGE);
        rename(soups, "Soups");
        setContent(soups, "Tomato soup\nThe boiler note: check the Boiler valve\n");
        // The parent goes back to the root after Soups, so that Legacy and the nodes after it land
        // beside Recipes and get paths such as "Home › Utf".
        under(theDocument.rootNode);
        legacy = add(KIND_PAGE);
        // The name is stored in code page 437, while the expected hits show it in UTF-8, so it
        // also covers the conversion of names and paths.
        rename(legacy, "Legacy \x84rger");  // code page 437 ä
        setContent(legacy, "Gr\x81\xE1" "e aus K\x94ln\n");
        utf = add(KIND_PAGE);
        rename(utf, "Utf");
        setContent(utf, "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e\n");
        contacts = add(KIND_ADDRESS_BOOK);
        rename(contacts, "Contacts");
        // A row is six zero-terminated cells (name, area code, phone number, extension, address,
        // notes) followed by a four-byte date. An empty cell still takes its zero byte, or the
        // cells after it would shift. The last argument is the number of rows.
        setContent(contacts,
                   s0("Ann") + s0("212") + s0("555-0100") + s0("") + s0("") + s0("") + dateBytes(1, 2, 1990) +
                       s0("Zelda") + s0("9417") + s0("555-7788") + s0("x42") + s0("Elm Street") + s0("plumber") +
                       dateBytes(15, 3, 1993),
                   2);
        tasks = add(KIND_TODO_LIST);
        rename(tasks, "Tasks");
        // Three dates and a 32-bit number make 4 + 4 + 4 + 4 = 16 bytes before the task's text.
        // Later tests skip them with substr(16), so a change to this layout must be carried over
        // there.
        setContent(tasks, dateBytes(1, 1, 2030) + dateBytes(0, 0, 0) + dateBytes(9, 9, 2031) + u32(0) +
                              s0("Fix the boiler"),
                   1);
        shopping = add(KIND_LIST);
        rename(shopping, "Shopping");
        // The list starts with its two column titles, which are not counted as a row; the one row
        // is two cells and a date.
        setContent(shopping, s0("Item") + s0("Amount") + s0("Flour") + s0("500 g") + dateBytes(2, 2, 2032), 1);
        // Building the document is itself a change, so the flag is cleared here; tests can then
        // tell whether a search set it.
        theDocument.documentModified = FALSE;
    }

    // Sets the selection in the container and the outline's own current node together, so that the
    // next add or outline command acts on this node whichever of the two it looks at.
    void under(NodeRecord* parent)
    {
        select(parent);
        theOutline.currentNode = parent;
    }

    // Every hit as "path|where|before[match]after".
    static std::set<std::string> searchAll(const char* typed, bool cs = false, bool ww = false)
    {
        // Runs a search without any window, calling step until it returns false; the loop body is
        // empty because step itself appends to hits. The result is a set, so the order of hits and
        // repeated hits go unnoticed here; the test with several slices checks those.
        DocumentSearch search(typed, std::strlen(typed), cs, ww);
        search.start();
        std::deque<SearchHit> hits;
        while (search.step(1, hits)) {
        }
        std::set<std::string> out;
        for (const SearchHit& h : hits)
            out.insert(h.path + "|" + h.where + "|" + h.before + "[" + h.match + "]" + h.after);
        return out;
    }

    // Sends the Find command, types into the field that then has the focus and waits for the
    // search to end. The text is typed, not set, so a caller using an already open window must
    // empty the field first or the words would run together.
    HWND openFind(const char* typed)
    {
        command(mainWindow.mainClient, CMD_FIND_IN_DOCUMENT);
        HWND dlg = FindWindow();
        EXPECT_NE(dlg, NULLHANDLE);
        pmtest::typeText(typed);
        pmtest::processEvents();
        // The search goes on while events are processed. The limit of 50 rounds turns a search
        // that does not end into a failed check instead of a test that hangs.
        for (int i = 0; i < 50 && !FindSearchDone(); ++i)
            pmtest::processEvents();
        EXPECT_TRUE(FindSearchDone());
        return dlg;
    }

    // The request is posted, so the view exists only after the events have been processed. A
    // failed ASSERT leaves this helper but not the test that called it.
    static void openView(NodeRecord* node)
    {
        WinPostMsg(theOutline.outlineClient, UM_OPEN_VIEW, MPFROMP(node), nullptr);
        pmtest::processEvents();
        ASSERT_NE(node->info->viewControl, NULLHANDLE);
    }

    // Filled in by build(). They point at the live records in the outline, so after a test deletes
    // a node its pointer must not be followed.
    NodeRecord* recipes = nullptr;
    NodeRecord* soups = nullptr;
    NodeRecord* legacy = nullptr;
    NodeRecord* utf = nullptr;
    NodeRecord* contacts = nullptr;
    NodeRecord* tasks = nullptr;
    NodeRecord* shopping = nullptr;
};

TEST_F(FindTest, FindsNamesPagesAndEveryTableColumn)
{
    build();
    using Set = std::set<std::string>;
    // The expected text comes from the program's own date formatting and the year is looked up in
    // it, so the test does not depend on the order of day, month and year.
    const std::string d1993 = PmDateText(CDATE{15, 3, 1993});
    const std::string y = "1993";
    const size_t at = d1993.find(y);
    // Stops here if the year is not in the text: at would be the largest size_t value, and at + 4
    // would wrap round to 3 and build a wrong expectation.
    ASSERT_NE(at, std::string::npos);
    // A typed text and its full set of hits, so an extra hit fails as surely as a missing one. An
    // empty set means that nothing may be found.
    struct Case {
        const char* typed;
        Set expected;
    } cases[] = {
        {"soup", {"Home › Recipes › Soups|Name|[Soup]s", "Home › Recipes › Soups|Line 1|Tomato [soup]"}},
        // One hit per line, its first match.
        {"BOILER",
         {"Home › Recipes › Soups|Line 2|The [boiler] note: check the Boiler valve", "Home › Tasks|Task, row 1|Fix the [boiler]"}},
        {"\xC3\x84rger", {"Home › Legacy ärger|Name|Legacy [ärger]"}},
        {"k\xC3\xB6ln", {"Home › Legacy ärger|Line 1|Grüße aus [Köln]"}},
        {"BR\xC3\x9BL\xC3\x89" "E", {"Home › Utf|Line 1|Crème [brûlée]"}},
        {"zelda", {"Home › Contacts|Name, row 2|[Zelda]"}},
        {"941", {"Home › Contacts|Area Code, row 2|[941]7"}},
        {"7788", {"Home › Contacts|Phone Number, row 2|555-[7788]"}},
        {"x42", {"Home › Contacts|Ext., row 2|[x42]"}},
        {"elm", {"Home › Contacts|Address, row 2|[Elm] Street"}},
        {"plumb", {"Home › Contacts|Notes, row 2|[plumb]er"}},
        {"1993", {"Home › Contacts|Date, row 2|" + d1993.substr(0, at) + "[1993]" + d1993.substr(at + 4)}},
        {"2031", {"Home › Tasks|Target Date, row 1|" + PmDateText(CDATE{9, 9, 2031}).replace(
                                                              PmDateText(CDATE{9, 9, 2031}).find("2031"), 4, "[2031]")}},
        {"flour", {"Home › Shopping|Item, row 1|[Flour]"}},
        {"500", {"Home › Shopping|Amount, row 1|[500] g"}},
        // The list's titles are headings, not cells.
        {"amount", {}},
        {"", {}},
        {"\xE2\x82\xAC", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(searchAll(c.typed), c.expected) << c.typed;
    // With case respected, only the capitalized "Boiler" in the second line of Soups matches; the
    // task's "boiler" does not. As a whole word, "boil" matches nowhere.
    EXPECT_EQ(searchAll("Boiler", true).size(), 1u);
    EXPECT_EQ(searchAll("boil", false, true).size(), 0u);
    EXPECT_FALSE(theDocument.documentModified);
}

TEST_F(FindTest, OpenViewsAreSearchedAsTheyStandAndNothingChanges)
{
    build();
    openView(soups);
    openView(contacts);
    // Unstored changes: typed text in the page, an edited cell in the table.
    HWND editor = soups->info->viewControl;
    // Typed keys go to the window with the focus, and the cursor is put at offset 0, so the first
    // line becomes "Kettle Tomato soup".
    WinSetFocus(HWND_DESKTOP, editor);
    WinSendMsg(editor, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    pmtest::typeText("Kettle ");
    HWND cnr = contacts->info->viewControl;
    auto* ann = reinterpret_cast<AddressRecord*>(
        PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
    ASSERT_NE(ann, nullptr);
    // The record owns its text as malloc memory, so the old string is freed and the new one made
    // with strdup. Changing the record directly leaves the node's stored content as it was, which
    // makes this an unstored edit.
    std::free(ann->notesText);
    ann->notesText = strdup("kettle repair");
    // Cleared after the edits above, so that a flag found set later can only come from the search.
    theDocument.documentModified = FALSE;
    // The stamp and the stored bytes are copied before the search. If the search read an open view
    // by storing it first, one of these or the editor's changed flag would give it away.
    const NodeStamp written = soups->written;
    const std::string before(reinterpret_cast<char*>(soups->info->content), soups->info->contentSize);

    EXPECT_EQ(searchAll("kettle"), (std::set<std::string>{"Home › Recipes › Soups|Line 1|[Kettle] Tomato soup",
                                                          "Home › Contacts|Notes, row 1|[kettle] repair"}));
    EXPECT_FALSE(theDocument.documentModified);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(editor, MLM_QUERYCHANGED, nullptr, nullptr)));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(soups->info->content), soups->info->contentSize), before);
    EXPECT_EQ(std::memcmp(&soups->written, &written, sizeof written), 0);
}

TEST_F(FindTest, ResultsWindowOpensTheRowAndThePageMatch)
{
    build();
    select(theDocument.rootNode);
    // Collapses Recipes so that the second half of the test can show that opening a result expands
    // the book around it.
    WinSendMsg(theDocument.container, CM_COLLAPSETREE, MPFROMP(&recipes->core), nullptr);
    HWND dlg = openFind("zelda");
    EXPECT_EQ(FindResultCount(), 1u);
    // Enter presses Open: the first result, the address book with its row selected.
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
    pmtest::processEvents();
    ASSERT_NE(contacts->info->viewControl, NULLHANDLE);
    EXPECT_EQ(theOutline.currentNode, contacts);
    // Asks the container for its first selected record; the result must be Zelda's row, the
    // second, and not just the first row of the table.
    auto* sel = reinterpret_cast<AddressRecord*>(PVOIDFROMMR(WinSendMsg(
        contacts->info->viewControl, CM_QUERYRECORDEMPHASIS, MPFROMP(RECORD_FIRST()), MPFROMSHORT(CRA_SELECTED))));
    ASSERT_NE(sel, nullptr);
    EXPECT_STREQ(sel->nameText, "Zelda");

    // A page inside a collapsed book: the book expands, the match is selected.
    WinSetWindowText(WinWindowFromID(dlg, FIND_FIELD_ID), "");
    // The field was emptied just before, because openFind types into it and "valve" would
    // otherwise be added to "zelda".
    EXPECT_EQ(openFind("valve"), dlg);  // Ctrl+F again: the same window, its field focused
    ASSERT_EQ(FindResultCount(), 1u);
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(FIND_CMD_OPEN), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    pmtest::processEvents();
    EXPECT_TRUE(recipes->core.flRecordAttr & CRA_EXPANDED);
    EXPECT_EQ(theOutline.currentNode, soups);
    ASSERT_NE(soups->info->viewControl, NULLHANDLE);
    HWND editor = soups->info->viewControl;
    // The selection is checked against the offset of "valve", counted from the text before it: 12
    // characters for the first line with its line break and 34 up to the word make 46, so the
    // selection runs from 46 to 51.
    const size_t at = std::string("Tomato soup\nThe boiler note: check the Boiler ").size();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(editor, MLM_QUERYSEL, MPFROMLONG(MLFQS_MINSEL), nullptr)), at);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(editor, MLM_QUERYSEL, MPFROMLONG(MLFQS_MAXSEL), nullptr)), at + 5);
}

// A search of several slices, whose first results are listed before the rest is searched:
// the list ends with every hit once, in outline order.
TEST_F(FindTest, ResultsOfEverySliceAreListedInOutlineOrder)
{
    start();
    rename(theDocument.rootNode, "Home");
    under(theDocument.rootNode);
    std::string filler;
    // A thousand lines of 79 letters and a line break make 80,000 bytes.
    for (int line = 0; line < 1000; ++line)
        filler += std::string(79, 'x') + "\n";
    // 70 pages of 80 KB, more than a slice in all; the first three without the word, so that
    // the first results come after a part of the search that found none.
    std::vector<std::string> expected;
    for (int i = 0; i < 70; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "p%02d", i);
        NodeRecord* page = add(KIND_PAGE);
        rename(page, name);
        under(theDocument.rootNode);
        if (i < 3) {
            setContent(page, filler);
            continue;
        }
        // The word stands on the first and the last line, with the filler between them. Hits are
        // given per line, so each of these pages yields two results, and its path is expected
        // twice in a row: 67 pages make 134 entries.
        setContent(page, "boiler first\n" + filler + "last boiler\n");
        expected.insert(expected.end(), 2, std::string("Home › ") + name);
    }
    HWND dlg = openFind("boiler");
    HWND list = WinWindowFromID(dlg, FIND_RESULTS_ID);
    std::vector<std::string> listed;
    // Walks the results list in item order, asking for the record after the current one until null
    // comes back. The paths go into a vector, not a set, so a wrong order or a repeated entry
    // shows.
    for (auto* r = static_cast<PRECORDCORE>(
             PVOIDFROMMR(WinSendMsg(list, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
         r; r = static_cast<PRECORDCORE>(
                PVOIDFROMMR(WinSendMsg(list, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)))))
        listed.emplace_back(r->pszTree);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(FindResultCount(), expected.size());
}

TEST_F(FindTest, ADeletedNodeNeverYieldsAResult)
{
    build();
    // Deleted after the search listed the nodes, before its step reached them.
    DocumentSearch search("boiler", 6, false, false);
    // start() makes the list of nodes to search, so Soups is already on it when Recipes and
    // everything below it is deleted next. The steps that follow must skip it without touching the
    // deleted record.
    search.start();
    under(recipes);
    command(theOutline.outlineClient, 415);
    std::deque<SearchHit> hits;
    while (search.step(1, hits)) {
    }
    // Soups would have given a hit too; only the task is left. The size is asserted because the
    // next line reads the first element.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].node, tasks);

    // Deleted after its result was shown: opening it opens nothing.
    HWND dlg = openFind("fix");
    ASSERT_EQ(FindResultCount(), 1u);
    under(tasks);
    command(theOutline.outlineClient, 415);
    // The alarm count is reset after the deletion, so the one alarm expected below belongs to the
    // attempt to open the result.
    pmtest::resetAlarms();
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(FIND_CMD_OPEN), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    pmtest::processEvents();
    EXPECT_EQ(pmtest::alarmCount(), 1);
    char status[128] = "";
    WinQueryWindowText(WinWindowFromID(dlg, FIND_STATUS_ID), sizeof status, status);
    EXPECT_STREQ(status, "That node is no longer in the document.");
}

TEST_F(FindTest, ItsDialogTakesNoOtherDialogsPlace)
{
    start();
    // Dialogs are looked up by number, so a number used twice would bring up the wrong dialog. The
    // Find number must give the Find dialog, and the other four must each give a dialog with a
    // different title.
    const DLGTEMPLATEDEF* find = PmFindDialogResource(FIND_DIALOG_ID);
    ASSERT_NE(find, nullptr);
    EXPECT_STREQ(find->title, "Find in document");
    for (ULONG other : {1000u, 1002u, 2000u, 3000u}) {
        const DLGTEMPLATEDEF* dlg = PmFindDialogResource(other);
        ASSERT_NE(dlg, nullptr) << other;
        EXPECT_STRNE(dlg->title, "Find in document") << other;
    }
}

namespace {

// Copies the stored content by its size, not up to the first zero byte, since tables have zero
// bytes between their cells. A node without content gives an empty string. Text in an open view
// that has not been stored is not included.
std::string contentOf(NodeRecord* node)
{
    return node->info->content ? std::string(reinterpret_cast<char*>(node->info->content), node->info->contentSize)
                               : std::string();
}

// What a save writes of the nodes: names, written stamps and contents.
std::vector<std::string> snapshot(std::initializer_list<NodeRecord*> nodes)
{
    // Each node becomes one string, so two snapshots compare in one step. The stamp goes in as raw
    // bytes, which means that undo has to restore the time of writing as well as the text.
    std::vector<std::string> out;
    for (NodeRecord* n : nodes)
        out.push_back(std::string(n->core.pszTree) + "|" +
                      std::string(reinterpret_cast<const char*>(&n->written), sizeof n->written) + "|" + contentOf(n) +
                      "|" + std::to_string(n->info->entries));
    return out;
}

}  // namespace

TEST_F(FindTest, ReplaceAllIsOneUndoStepThatPutsEveryPlaceBack)
{
    build();
    openView(utf);
    // The cases run on one document and build on each other's results. "boiler" counts every
    // match, not one per line: two in the second line of Soups and one in Tasks make 3 places in 2
    // entries. A null status marks a wrong pattern.
    struct Case {
        const char* typed;
        const char* with;
        bool regex;
        const char* status;
    } cases[] = {
        {"boiler", "kettle", false, "Replaced 3 places in 2 entries."},
        {"k(.)ln", "C\\1ln", true, "Replaced 1 place in 1 entry."},
        {"br\xC3\xBBl\xC3\xA9" "e", "\xE2\x82\xAC", false, "Replaced 1 place in 1 entry."},  // in the open page
        {"soup", "stew", false, "Replaced 2 places in 1 entry."},                          // name and text
        {"(bad", "x", true, nullptr},
    };
    HWND dlg = NULLHANDLE;
    for (const Case& c : cases) {
        const std::vector<std::string> before = snapshot({soups, legacy, utf, contacts, tasks, shopping});
        if (dlg)
            WinSetWindowText(WinWindowFromID(dlg, FIND_FIELD_ID), "");
        // Sets the regular expression box to what the case needs, clicking only when it differs,
        // since a click toggles it. This needs an open window, so on the first pass it is left to
        // the same check after openFind.
        if (dlg && (LONGFROMMR(WinSendDlgItemMsg(dlg, FIND_REGEX_ID, BM_QUERYCHECK, nullptr, nullptr)) != 0) != c.regex)
            WinSendDlgItemMsg(dlg, FIND_REGEX_ID, BM_CLICK, nullptr, nullptr);
        dlg = openFind(c.typed);
        if ((LONGFROMMR(WinSendDlgItemMsg(dlg, FIND_REGEX_ID, BM_QUERYCHECK, nullptr, nullptr)) != 0) != c.regex) {
            WinSendDlgItemMsg(dlg, FIND_REGEX_ID, BM_CLICK, nullptr, nullptr);
            pmtest::processEvents();
        }
        // Switching the box can start a new search, so its end is awaited before Replace All is
        // pressed.
        for (int i = 0; i < 50 && !FindSearchDone(); ++i)
            pmtest::processEvents();
        WinSetWindowText(WinWindowFromID(dlg, FIND_REPLACE_ID), c.with);
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(FIND_CMD_REPLACE_ALL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        pmtest::processEvents();
        char status[256] = "";
        WinQueryWindowText(WinWindowFromID(dlg, FIND_STATUS_ID), sizeof status, status);
        // The pattern "(bad" has four characters, and its error is reported at character 5, just
        // past the end. Nothing was replaced, so there is no undo step to check.
        if (!c.status) {
            EXPECT_NE(std::string(status).find("at character 5"), std::string::npos) << status;
            continue;
        }
        EXPECT_STREQ(status, c.status) << c.typed;
        // No replacement contains a match of its own search, so the results must be empty
        // afterwards.
        EXPECT_EQ(FindResultCount(), 0u) << c.typed;
        const std::vector<std::string> after = snapshot({soups, legacy, utf, contacts, tasks, shopping});
        EXPECT_NE(after, before) << c.typed;
        // Skips the nine characters of "Replaced " and cuts at " in ", which leaves "3 places" for
        // the first case. The undo menu must name the same count; what follows the tab is not
        // checked.
        const std::string places = std::string(c.status + 9).substr(0, std::string(c.status + 9).find(" in "));
        EXPECT_EQ(OutlineUndoMenuText(false).find("~Undo replace of " + places + "\t"), 0u)
            << OutlineUndoMenuText(false);
        // A single undo has to bring back every node the replacement touched. The redo then leaves
        // the replacement in place, and the next case and the final checks start from there.
        ASSERT_TRUE(OutlineUndo());
        EXPECT_EQ(snapshot({soups, legacy, utf, contacts, tasks, shopping}), before) << c.typed;
        ASSERT_TRUE(OutlineRedo());
        EXPECT_EQ(snapshot({soups, legacy, utf, contacts, tasks, shopping}), after) << c.typed;
    }
    // The code page 437 page stayed code page 437; the open UTF-8 page took the euro sign.
    EXPECT_EQ(contentOf(legacy), "Gr\x81\xE1" "e aus C\x94ln\n");
    EXPECT_EQ(contentOf(utf), "Cr\xC3\xA8me \xE2\x82\xAC\n");
    EXPECT_EQ(contentOf(tasks).substr(16), s0("Fix the kettle"));
}

TEST_F(FindTest, ReplaceKeepsADamagedTableByteForByte)
{
    build();
    // A row that ends before its last cell: kept as loaded.
    const std::string damaged = s0("Item") + s0("Amount") + s0("Flour") + s0("500 g") + dateBytes(2, 2, 2032) + s0("Flour");
    // Two rows are declared, but the second ends after its first cell, with no amount and no date.
    // The expected result leaves the whole table alone, including the complete first row that also
    // holds "Flour".
    setContent(shopping, damaged, 2);
    HWND dlg = openFind("flour");
    WinSetWindowText(WinWindowFromID(dlg, FIND_REPLACE_ID), "Sugar");
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(FIND_CMD_REPLACE_ALL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    pmtest::processEvents();
    char status[256] = "";
    WinQueryWindowText(WinWindowFromID(dlg, FIND_STATUS_ID), sizeof status, status);
    EXPECT_STREQ(status, "Replaced 0 places in 0 entries. 1 place was not replaced (a damaged table or a text limit).");
    EXPECT_EQ(contentOf(shopping), damaged);
}

TEST_F(FindTest, ReplaceChangesTheSelectedResultAndSelectsTheNext)
{
    build();
    HWND dlg = openFind("boiler");
    ASSERT_EQ(FindResultCount(), 2u);
    WinSetWindowText(WinWindowFromID(dlg, FIND_REPLACE_ID), "urn");
    // No result is picked by hand: the first press acts on the first result and moves the
    // selection on, so the second press below changes the task.
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(FIND_CMD_REPLACE), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    pmtest::processEvents();
    // Only the result's own match: the line's second Boiler stays.
    EXPECT_EQ(contentOf(soups), "Tomato soup\nThe urn note: check the Boiler valve\n");
    EXPECT_EQ(contentOf(tasks).substr(16), s0("Fix the boiler"));
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(FIND_CMD_REPLACE), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    pmtest::processEvents();
    EXPECT_EQ(contentOf(tasks).substr(16), s0("Fix the urn"));
    // Each press of Replace is its own undo step, so one undo restores the task and leaves the
    // change in Soups.
    ASSERT_TRUE(OutlineUndo());
    EXPECT_EQ(contentOf(tasks).substr(16), s0("Fix the boiler"));

    // A renamed node's next result is still its own.
    WinSetWindowText(WinWindowFromID(dlg, FIND_FIELD_ID), "");
    openFind("soup");
    ASSERT_EQ(FindResultCount(), 2u);
    WinSetWindowText(WinWindowFromID(dlg, FIND_REPLACE_ID), "Stew");
    // The first press changes the node's name, "Soups" to "Stews", and the second its first line.
    // The path shown for the second result is out of date by then, so the result has to be tied to
    // the node itself.
    for (int i = 0; i < 2; ++i) {
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(FIND_CMD_REPLACE), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        pmtest::processEvents();
    }
    EXPECT_STREQ(soups->core.pszTree, "Stews");
    EXPECT_EQ(contentOf(soups).substr(0, 12), "Tomato Stew\n");
}

TEST_F(FindTest, AnOpenTableChangesInItsRowsWithTheEditStampAndUndoPutsThemBack)
{
    build();
    openView(contacts);
    HWND cnr = contacts->info->viewControl;
    // Both records are fetched before the replacement and read again after it and after the undo.
    // The checks therefore require the rows to be changed in place: rebuilding the table would
    // leave these pointers dangling.
    auto* ann = reinterpret_cast<AddressRecord*>(
        PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
    auto* zelda = reinterpret_cast<AddressRecord*>(
        PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(ann), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))));
    ASSERT_NE(zelda, nullptr);
    const std::string stored = contentOf(contacts);
    HWND dlg = openFind("elm");
    ASSERT_EQ(FindResultCount(), 1u);
    WinSetWindowText(WinWindowFromID(dlg, FIND_REPLACE_ID), "Oak");
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(FIND_CMD_REPLACE_ALL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    pmtest::processEvents();
    EXPECT_STREQ(zelda->addressText, "Oak Street");
    CDATE today{};
    // Fills in today's date by the program's own means; the time is not asked for, hence the null.
    StampNow(&today, nullptr);
    EXPECT_EQ(std::memcmp(&zelda->rowDate, &today, sizeof today), 0);  // as a cell edit stamps it
    // The other row keeps its date, so the stamp goes to the changed row and not to the whole
    // table.
    EXPECT_EQ(ann->rowDate.year, 1990);
    EXPECT_NE(contentOf(contacts).find(s0("Oak Street")), std::string::npos) << "stored";
    ASSERT_TRUE(OutlineUndo());
    // Undo must put back the open row, its old date and the stored bytes alike, so that view and
    // content agree again.
    EXPECT_STREQ(zelda->addressText, "Elm Street");
    EXPECT_EQ(zelda->rowDate.year, 1993);
    EXPECT_EQ(contentOf(contacts), stored);
}
