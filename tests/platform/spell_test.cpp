// The spelling service with a small dictionary the tests write, and the real en_US one
// where it is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pmspell.h"
#include "tests/test_support.h"

namespace {

// Writes small dictionary pairs into a temporary folder and runs the spelling calls on them:
// finding errors, suggesting, adding and ignoring words, and listing languages. The fixture lays
// down an xx_XX pair and points XDG_DATA_HOME into the same folder, so personal words stay out of
// the user's own data. Tests open a speller, turn its byte ranges back into words with errors(),
// and close it again; reopening shows what was kept. The last test works outside the fixture on an
// installed en_US and is skipped if that cannot be opened.
void write(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a speller opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Suffix flag S strips nothing (0) and adds an s to any stem (the dot). So house/S also accepts
// "houses", while "gardens" is an error because garden has no flag.
const char* const kAff = "SET UTF-8\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ'\n"
                         "SFX S Y 1\nSFX S 0 s .\n";
// The .dic format starts with the number of entries, here 5 for the five words below it.
const char* const kDic = "5\ngarden\nhouse/S\ncafé\ndon't\nGreen\n";

class SpellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        write(dir_.file("xx_XX.aff"), kAff);
        write(dir_.file("xx_XX.dic"), kDic);
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }
    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value;
    // callers therefore check the handle themselves before going on.
    HSPELL open()
    {
        std::string why;
        HSPELL s = PmSpellOpen("xx_XX", dir_.path().c_str(), &why);
        EXPECT_NE(s, nullptr) << why;
        return s;
    }
    // Ranges are byte offsets with end exclusive: in "houses, gardn!" 8 to 13 gives "gardn".
    static std::vector<std::string> errors(HSPELL s, const std::string& text)
    {
        std::vector<std::string> out;
        for (const PmSpellError& e : PmSpellErrors(s, text.data(), text.size()))
            out.push_back(text.substr(e.begin, e.end - e.begin));
        return out;
    }
    // gtest builds a new fixture object for each test, so personal words saved under this folder
    // do not reach the next test.
    testsupport::TempDir dir_;
};

TEST_F(SpellTest, MarksTheWordsNotInTheDictionary)
{
    HSPELL s = open();
    ASSERT_TRUE(s);
    struct Case {
        const char* text;
        // Compared as a whole vector, so the order of the errors in the text counts too.
        std::vector<std::string> bad;
    } cases[] = {
        {"house garden", {}},
        {"houses, gardn!", {"gardn"}},
        {"Garden HOUSE Green", {}},        // a capital at the start and all capitals are right
        {"green", {"green"}},              // a name stays a name
        {"café cafe", {"cafe"}},           // byte ranges after a two-byte character
        {"don't dont", {"dont"}},          // an apostrophe inside a word
        {"gardens' houze", {"gardens", "houze"}},
        {"room42 3rd 1999", {}},           // words with digits are not checked
        {"ünknöwn house", {"ünknöwn"}},
        {"line one\nhouse\tmistak", {"line", "one", "mistak"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errors(s, c.text), c.bad) << c.text;
    // Bytes that are not UTF-8: the ranges stay inside the text.
    const std::string broken = "\xff\xfe\xfd gardn \xe9\xe9\xe9 houze\xc3";
    // Which words get marked is left open; only the bounds are checked. The final \xc3 announces a
    // second byte that is not there.
    for (const PmSpellError& e : PmSpellErrors(s, broken.data(), broken.size()))
        EXPECT_TRUE(e.begin <= e.end && e.end <= broken.size());
    PmSpellClose(s);
}

TEST_F(SpellTest, SuggestsAtMostTheNumberAskedBestFirst)
{
    HSPELL s = open();
    ASSERT_TRUE(s);
    const std::vector<std::string> got = PmSpellSuggest(s, "hous", 4);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "house");
    EXPECT_LE(PmSpellSuggest(s, "hous", 4, 1).size(), 1u);
    EXPECT_TRUE(PmSpellSuggest(s, "", 0).empty());
    PmSpellClose(s);
}

TEST_F(SpellTest, PersonalWordsAreKeptForLaterAndIgnoredOnesOnlyForNow)
{
    HSPELL s = open();
    ASSERT_TRUE(s);
    // Both words must start out as errors, or the empty result further down would prove nothing.
    EXPECT_EQ(errors(s, "Tessary quux"), (std::vector<std::string>{"Tessary", "quux"}));
    EXPECT_TRUE(PmSpellAddWord(s, "Tessary", 7));
    PmSpellIgnoreWord(s, "quux", 4);
    EXPECT_TRUE(errors(s, "Tessary quux").empty());
    PmSpellClose(s);

    std::ifstream list(dir_.file("data/pmtessary/words"));
    std::string line;
    std::getline(list, line);
    EXPECT_EQ(line, "Tessary");

    // A new speller on the same data folder knows Tessary from the saved list, but reports quux
    // again.
    s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(errors(s, "Tessary quux"), (std::vector<std::string>{"quux"}));
    PmSpellClose(s);
}

TEST_F(SpellTest, MissingOrDamagedDictionariesSayWhy)
{
    write(dir_.file("bad_NUM.aff"), kAff);
    write(dir_.file("bad_NUM.dic"), "many\nhouse\n");
    write(dir_.file("empty_XX.aff"), kAff);
    write(dir_.file("empty_XX.dic"), "");
    write(dir_.file("only_AFF.aff"), kAff);
    // The length is given because the first byte is a NUL; without it the string would end up
    // empty.
    write(dir_.file("junk_XX.aff"), std::string("\0\x01\xff", 3));
    write(dir_.file("junk_XX.dic"), "1\n\xff\xfe\n");
    struct Case {
        const char* language;
        const char* says;
    } cases[] = {
        {"bad_NUM", "is damaged"}, {"empty_XX", "is damaged"}, {"only_AFF", "No dictionary for only_AFF"},
        {"zz_ZZ", "No dictionary for zz_ZZ"}, {"", "No dictionary is chosen"}, {"../xx_XX", "No dictionary"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(PmSpellOpen(c.language, dir_.path().c_str(), &why), nullptr) << c.language;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.language << ": " << why;
    }
    std::string why;
    HSPELL junk = PmSpellOpen("junk_XX", dir_.path().c_str(), &why);
    // The junk pair may open or fail, but a reason must be given exactly when no handle comes
    // back.
    EXPECT_EQ(junk == nullptr, !why.empty());
    PmSpellClose(junk);
    // A closed or missing speller marks nothing.
    EXPECT_TRUE(errors(nullptr, "gardn").empty());
}

TEST_F(SpellTest, ListsTheInstalledLanguagesAndPicksTheLocalesOne)
{
    write(dir_.file("xx_YY.aff"), kAff);
    write(dir_.file("xx_YY.dic"), kDic);
    write(dir_.file("only_AFF.aff"), kAff);
    // only_AFF is left out because it has no .dic file beside its .aff.
    EXPECT_EQ(PmSpellLanguages(dir_.path().c_str()), (std::vector<std::string>{"xx_XX", "xx_YY"}));
    const char* saved = std::getenv("LANG");
    // Copied, because the setenv calls below may invalidate the pointer getenv returned.
    const std::string keep = saved ? saved : "";
    // Both variables take precedence over LANG, so either one would hide the cases below.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    // An exact match wins once the encoding is dropped; xx_ZZ falls back to xx_XX, which shares
    // its language; yy_YY and C find nothing and give an empty name.
    struct Case {
        const char* lang;
        const char* want;
    } cases[] = {{"xx_YY.UTF-8", "xx_YY"}, {"xx_ZZ.UTF-8", "xx_XX"}, {"yy_YY", ""}, {"C", ""}};
    for (const Case& c : cases) {
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(PmSpellDefaultLanguage(dir_.path().c_str()), c.want) << c.lang;
    }
    saved ? setenv("LANG", keep.c_str(), 1) : unsetenv("LANG");
}

TEST(SpellRealDictionary, EnglishWordsAndSuggestions)
{
    std::string why;
    HSPELL s = PmSpellOpen("en_US", nullptr, &why);
    if (!s)
        GTEST_SKIP() << why;
    const std::string text = "The quick brown fox jumpd over the lazy dgo.";
    std::vector<std::string> bad;
    for (const PmSpellError& e : PmSpellErrors(s, text.data(), text.size()))
        bad.push_back(text.substr(e.begin, e.end - e.begin));
    EXPECT_EQ(bad, (std::vector<std::string>{"jumpd", "dgo"}));
    const std::vector<std::string> got = PmSpellSuggest(s, "jumpd", 5);
    EXPECT_LE(got.size(), 8u);
    EXPECT_NE(std::find(got.begin(), got.end(), "jumped"), got.end());
    PmSpellClose(s);
}

}  // namespace
