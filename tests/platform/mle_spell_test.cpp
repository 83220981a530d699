// The entry field marks misspelled words as it is loaded and typed into, and the marks are
// no edit: the bytes, the changed flag and the history stay as they were.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pmmle.h"
#include "platform/pmspell.h"
#include "tests/platform/editor_speller.h"
#include "platform/pmtest.h"
#include "platform/window/window_impl.h"
#include "tests/test_support.h"

namespace {

// Each test gets its own entry field. load() imports bytes, bytes() exports them again, and
// marked() reads the underlines from the paragraph layouts. The first two use window messages,
// while marked() looks at the Qt widget behind the window, so stored text and its display are
// checked separately.
class MleSpell : public EditorSpellerTest {
protected:
    void SetUp() override
    {
        EditorSpellerTest::SetUp();
        // A fatal assertion in the base SetUp() only leaves that function, so without this test
        // the window would still be created.
        if (HasFatalFailure())
            return;
        mle_ = WinCreateWindow(HWND_DESKTOP, WC_MLE, "", WS_VISIBLE, 0, 0, 400, 300, NULLHANDLE, HWND_TOP, 259,
                               nullptr, nullptr);
        ASSERT_NE(mle_, NULLHANDLE);
    }
    void TearDown() override
    {
        WinDestroyWindow(mle_);
        EditorSpellerTest::TearDown();
    }
    // The cast gives null unless the window's widget is a QPlainTextEdit, which the tests rely on
    // for WC_MLE.
    QPlainTextEdit* editor() const { return dynamic_cast<QPlainTextEdit*>(pm::widgetOf(mle_)); }

    // Undo is off during the import and the changed flag is cleared last, so an undo step or
    // change seen afterwards arose after the load.
    void load(const std::string& bytes)
    {
        std::vector<char> buffer(bytes.begin(), bytes.end());
        WinSendMsg(mle_, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS), nullptr);
        WinSendMsg(mle_, MLM_SETUNDO, MPFROMLONG(FALSE), nullptr);
        WinSendMsg(mle_, MLM_SETIMPORTEXPORT, buffer.data(), MPFROMLONG(static_cast<ULONG>(buffer.size())));
        IPT at = 0;
        WinSendMsg(mle_, MLM_IMPORT, &at, MPFROMLONG(static_cast<ULONG>(buffer.size())));
        // The buffer is local, so the field is detached from it before it goes out of scope.
        WinSendMsg(mle_, MLM_SETIMPORTEXPORT, nullptr, nullptr);
        WinSendMsg(mle_, MLM_SETUNDO, MPFROMLONG(TRUE), nullptr);
        WinSendMsg(mle_, MLM_SETCHANGED, MPFROMLONG(FALSE), nullptr);
    }
    std::string bytes()
    {
        const ULONG n = LONGFROMMR(WinSendMsg(mle_, MLM_QUERYTEXTLENGTH, nullptr, nullptr));
        // The spare byte keeps the buffer non-empty even when the field holds no text.
        std::vector<char> buffer(n + 1);
        WinSendMsg(mle_, MLM_SETIMPORTEXPORT, buffer.data(), MPFROMLONG(n + 1));
        IPT at = 0;
        ULONG want = n;
        const ULONG got = LONGFROMMR(WinSendMsg(mle_, MLM_EXPORT, &at, &want));
        WinSendMsg(mle_, MLM_SETIMPORTEXPORT, nullptr, nullptr);
        // The length comes from what the export reported, so a short export shows up as a
        // mismatch.
        return std::string(buffer.data(), got);
    }
    // The underlined words, in order.
    std::vector<std::string> marked() const
    {
        std::vector<std::string> out;
        // Layout formats lie beside the document's own character formats, which is why reading
        // them shows marks that are not part of the text.
        for (QTextBlock b = editor()->document()->begin(); b.isValid(); b = b.next())
            for (const QTextLayout::FormatRange& r : b.layout()->formats())
                if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                    out.push_back(b.text().mid(r.start, r.length).toStdString());
        return out;
    }
    // Marking a loaded text may need several turns of the event loop, so a fixed 50 rounds are
    // run.
    static void settle()
    {
        for (int i = 0; i < 50; ++i)
            pmtest::processEvents();
    }

    HWND mle_ = NULLHANDLE;
};

using Words = std::vector<std::string>;

TEST_F(MleSpell, MarksALoadedTextWithoutChangingIt)
{
    std::string text;
    // One misspelling sits deep inside 300 lines and the other on a last line without a line feed,
    // so both a long text and its unterminated end must be reached.
    for (int i = 0; i < 300; ++i)
        text += i == 150 ? "house gardn\n" : "garden wall\n";
    text += "houze";
    load(text);
    settle();
    EXPECT_EQ(marked(), (Words{"gardn", "houze"}));
    EXPECT_EQ(bytes(), text);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(mle_, MLM_QUERYCHANGED, nullptr, nullptr)));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle_, MLM_QUERYUNDO, nullptr, nullptr)), 0);
}

TEST_F(MleSpell, TypingMarksTheParagraphAtOnce)
{
    load("garden\nwall");
    settle();
    EXPECT_TRUE(marked().empty());
    QTextCursor c = editor()->textCursor();
    // Position 6 is the end of "garden", just before the line break.
    c.setPosition(6);
    editor()->setTextCursor(c);
    QTest::keyClicks(editor(), " hous");
    EXPECT_EQ(marked(), (Words{"hous"}));  // no event loop in between
    QTest::keyClicks(editor(), "e");
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(bytes(), "garden house\nwall");
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle_, MLM_QUERYUNDO, nullptr, nullptr)), static_cast<LONG>(MLUNDO_TYPING));
    // A single undo takes back all six typed characters, so the marking done between the keys
    // neither split the typing nor added a step.
    WinSendMsg(mle_, MLM_UNDO, nullptr, nullptr);
    EXPECT_EQ(bytes(), "garden\nwall");
    EXPECT_TRUE(marked().empty());
}

TEST_F(MleSpell, MarksFollowTheSpellerAndThePersonalWords)
{
    load("wal garden\ngardn");
    settle();
    EXPECT_EQ(marked(), (Words{"wal", "gardn"}));
    // Taking the speller away must clear existing marks, and giving it back must restore them
    // without reloading the text.
    PmSpellUseInEditors(nullptr);
    settle();
    EXPECT_TRUE(marked().empty());
    PmSpellUseInEditors(speller_);
    settle();
    EXPECT_EQ(marked(), (Words{"wal", "gardn"}));
    PmSpellAddWord(speller_, "gardn", 5);
    PmSpellIgnoreWord(speller_, "wal", 3);
    // The same speller is handed over again after its words change, and the marks are expected to
    // be gone after that call.
    PmSpellUseInEditors(speller_);
    settle();
    EXPECT_TRUE(marked().empty());
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(mle_, MLM_QUERYCHANGED, nullptr, nullptr)));
}

}  // namespace
