// The real program under a German locale, driven by the German mnemonics: the outline's menu
// bar, Qt's own button of the replace question and the file dialog are German.
#include <gtest/gtest.h>

#include "tests/real_program.h"
#include "tests/test_support.h"

namespace {

class GermanProgram : public testsupport::RealProgramTest {
protected:
    void SetUp() override
    {
        RealProgramTest::SetUp();
        if (IsSkipped())
            return;
        // Qt takes the language from these alone; no generated C library locale is needed.
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env_.remove(QString::fromLatin1(v));
        env_.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        startProgram({});
    }
};

// F10, H(inzufügen), B(uch) adds a book, which English menus have no such letters for; the
// save dialog is "Speichern unter", and the replace question is answered with J(a).
TEST_F(GermanProgram, MenusFileDialogAndQuestionAreGerman)
{
    const std::string path = dir_.file("buch.TSY");
    const std::vector<unsigned char> old(64, 'x');
    testsupport::writeFile(path, old);
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
    keys({QStringLiteral("F10"), QStringLiteral("h"), QStringLiteral("b")});
    keys({QStringLiteral("ctrl+s")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^Speichern unter$")));
    keys({QStringLiteral("ctrl+a")});
    type(QString::fromStdString(path));
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary$"))) << "the replace question";
    keys({QStringLiteral("j")});
    std::vector<unsigned char> bytes = waitForFile(path);
    // The header, the root "#0" and the book the German menu added.
    EXPECT_EQ(bytes.size(), 139u + 51u + 51u);
}

}  // namespace
