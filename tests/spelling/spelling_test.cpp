// The user's spelling choice: its default from the locale, kept in the settings folder, and
// the submenu it shows, with dictionaries the tests write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/pmspell.h"
#include "spelling/spelling.h"
#include "tests/test_support.h"

namespace {

// Each test gets a temporary folder of its own that serves as dictionary folder, config home and
// data home at once, so the settings and dictionaries of whoever runs the test stay out of it.
class Spelling : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        // LC_ALL and LC_MESSAGES outrank LANG, so either one inherited from the shell would hide
        // the xx_XX set below.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "xx_XX.UTF-8", 1);
    }
    void TearDown() override
    {
        SpellingStop();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
    }
    // A .dic file opens with its word count, here 1 for the single word house; other text passed
    // as dic makes a broken dictionary.
    void install(const std::string& language, const std::string& dic = "1\nhouse\n")
    {
        std::ofstream(dir_.file(language + ".aff")) << "SET UTF-8\n";
        std::ofstream(dir_.file(language + ".dic")) << dic;
    }
    std::string settings() const
    {
        // A file that was never written reads as an empty string, not as a failure.
        std::ifstream in(dir_.file("config/pmtessary/spelling"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    testsupport::TempDir dir_;
};

TEST_F(Spelling, StartsWithTheLocalesDictionaryElseOff)
{
    SpellingStart(dir_.path().c_str());
    EXPECT_FALSE(SpellingOn());
    EXPECT_EQ(SpellingWhyOff(), "");
    EXPECT_EQ(PmSpellInEditors(), nullptr);

    install("xx_XX");
    SpellingStart(dir_.path().c_str());
    EXPECT_TRUE(SpellingOn());
    EXPECT_EQ(SpellingLanguage(), "xx_XX");
    EXPECT_NE(PmSpellInEditors(), nullptr);
    EXPECT_EQ(settings(), "");  // nothing written until the user chooses
}

TEST_F(Spelling, TheChoiceIsKeptForTheNextStart)
{
    install("xx_XX");
    install("yy_YY");
    SpellingStart(dir_.path().c_str());
    SetSpellingLanguage("yy_YY");
    // Starting again stands in for the next run: yy_YY can now come only from what was kept, since
    // the locale still says xx_XX.
    SpellingStart(dir_.path().c_str());
    EXPECT_EQ(SpellingLanguage(), "yy_YY");
    EXPECT_TRUE(SpellingOn());
    SetSpellingOn(false);
    EXPECT_EQ(PmSpellInEditors(), nullptr);
    SpellingStart(dir_.path().c_str());
    EXPECT_FALSE(SpellingOn());
    EXPECT_EQ(SpellingLanguage(), "yy_YY");
    EXPECT_NE(settings().find("checking\toff"), std::string::npos);
}

TEST_F(Spelling, ADamagedOrMissingChoiceTurnsCheckingOffAndSaysWhy)
{
    install("xx_XX", "not a count\nhouse\n");
    SpellingStart(dir_.path().c_str());
    EXPECT_FALSE(SpellingOn());
    // Asking for checking does not force it on: the dictionary's first line is still no count, and
    // the reason is there to be read afterwards.
    SetSpellingOn(true);
    EXPECT_FALSE(SpellingOn());
    EXPECT_NE(SpellingWhyOff().find("is damaged"), std::string::npos) << SpellingWhyOff();
    SetSpellingLanguage("zz_ZZ");
    EXPECT_NE(SpellingWhyOff().find("No dictionary for zz_ZZ"), std::string::npos) << SpellingWhyOff();
    EXPECT_EQ(PmSpellInEditors(), nullptr);
}

TEST_F(Spelling, CommandsOfTheSubmenu)
{
    install("aa_AA");
    install("xx_XX");
    SpellingStart(dir_.path().c_str());
    const USHORT base = 560;
    EXPECT_TRUE(SpellingCommand(base + SPELL_MENU_FIRST_LANGUAGE, base));
    EXPECT_EQ(SpellingLanguage(), "aa_AA");
    EXPECT_TRUE(SpellingCommand(base + SPELL_MENU_CHECK, base));
    EXPECT_FALSE(SpellingOn());
    EXPECT_TRUE(SpellingCommand(base + SPELL_MENU_CHECK, base));
    EXPECT_TRUE(SpellingOn());
    EXPECT_TRUE(SpellingCommand(base + SPELL_MENU_FIRST_LANGUAGE + 5, base));  // an empty slot
    EXPECT_EQ(SpellingLanguage(), "aa_AA");
    // The language slots end one id before this one. This id and 516, which lies below base,
    // return false as not belonging to the submenu, while the empty slot above returns true and
    // changes nothing.
    EXPECT_FALSE(SpellingCommand(base + SPELL_MENU_FIRST_LANGUAGE + SPELL_MENU_LANGUAGES, base));
    EXPECT_FALSE(SpellingCommand(516, base));
}

}  // namespace
