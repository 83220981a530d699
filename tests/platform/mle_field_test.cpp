// The multi-line entry field through its messages, as the page window drives it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pmmle.h"
#include "platform/pmtest.h"
#include "platform/window/window_impl.h"
#include "tests/platform/text_samples.h"

namespace {

// Puts a CR before each LF, as the field's CR LF format does: "a\nb" becomes "a\r\nb". A CR that
// stands alone is copied as it is.
std::string withCrLf(const std::string& lf)
{
    std::string out;
    for (char c : lf) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Drives one field per test through its messages. Positions and lengths are in bytes of the format
// set last, and load and store both change that format and leave it changed, so a test that counts
// positions has to know which one is in force.
class MleField : public ::testing::Test {
protected:
    void SetUp() override
    {
        mle = WinCreateWindow(HWND_DESKTOP, WC_MLE, "", WS_VISIBLE | MLS_VSCROLL | MLS_HSCROLL, 0, 0, 400, 300,
                              NULLHANDLE, HWND_TOP, 259, nullptr, nullptr);
        ASSERT_NE(mle, NULLHANDLE);
    }
    void TearDown() override { WinDestroyWindow(mle); }

    // This form takes parameters that are pointers or already packed, and the one below takes
    // plain numbers.
    ULONG send(ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr)
    {
        return LONGFROMMR(WinSendMsg(mle, msg, mp1, mp2));
    }
    // The cast to ULONG carries a negative number through as its bit pattern, so -1 arrives with
    // all bits set.
    ULONG send(ULONG msg, LONG a, LONG b = 0)
    {
        return send(msg, MPFROMLONG(static_cast<ULONG>(a)), MPFROMLONG(static_cast<ULONG>(b)));
    }

    // Imports in pieces through one buffer of the piece size, as a page loads its content;
    // answers the bytes each piece took.
    std::vector<ULONG> load(const std::string& bytes, ULONG format, size_t piece = 64000, IPT start = 0)
    {
        // The format stays set after load returns, and later positions are counted in it.
        send(MLM_FORMAT, static_cast<LONG>(format));
        std::vector<char> buffer(piece);
        send(MLM_SETIMPORTEXPORT, buffer.data(), MPFROMLONG(static_cast<ULONG>(piece)));
        std::vector<ULONG> taken;
        IPT ipt = start;
        size_t total = 0;
        while (total < bytes.size()) {
            size_t n = std::min(piece, bytes.size() - total);
            std::memcpy(buffer.data(), bytes.data() + total, n);
            IPT before = ipt;
            ULONG took = send(MLM_IMPORT, &ipt, MPFROMLONG(static_cast<ULONG>(n)));
            // The field moves the insertion point on by what it took, so the next piece joins on
            // without the caller working out a position.
            EXPECT_EQ(ipt, before + static_cast<IPT>(took));
            taken.push_back(took);
            // A field at its text limit takes nothing more, and without this the loop would offer
            // the same bytes for ever.
            if (took == 0)
                break;
            // Goes on by the bytes taken, not the bytes offered, so a partly refused piece is
            // offered again from the first byte left over.
            total += took;
        }
        // The buffer is local to this function, so the field has to let go of it before it is
        // freed.
        send(MLM_SETIMPORTEXPORT, nullptr, nullptr);
        return taken;
    }

    // Exports the whole text in pieces, as a page stores it.
    std::string store(ULONG format, size_t piece = 64000)
    {
        send(MLM_FORMAT, static_cast<LONG>(format));
        // Both lengths are asked for after the format is set, so s is the exact number of bytes
        // the export should deliver, with CR LF counted as two.
        ULONG length = send(MLM_QUERYTEXTLENGTH);
        ULONG s = send(MLM_QUERYFORMATTEXTLENGTH, 0, static_cast<LONG>(length));
        std::vector<char> buffer(piece);
        send(MLM_SETIMPORTEXPORT, buffer.data(), MPFROMLONG(static_cast<ULONG>(piece)));
        std::string out;
        IPT ipt = 0;
        while (out.size() < s) {
            // Never asks for more than is left, so each answer should match the request exactly,
            // the last piece included.
            ULONG count = static_cast<ULONG>(std::min<size_t>(piece, s - out.size()));
            ULONG n = send(MLM_EXPORT, &ipt, &count);
            EXPECT_EQ(n, count);
            if (n == 0)
                break;
            out.append(buffer.data(), n);
        }
        send(MLM_SETIMPORTEXPORT, nullptr, nullptr);
        return out;
    }

    // Searches from the cursor to the end of the text, which is what -1 means for the start and
    // the stop. The start comes back as the place of the match, and found and at are filled in
    // only when asked for.
    bool find(const std::string& text, ULONG options, LONG* found = nullptr, IPT* at = nullptr)
    {
        MLE_SEARCHDATA sd{};
        sd.cb = 28;
        sd.pchFind = text.data();
        sd.cchFind = static_cast<LONG>(text.size());
        sd.iptStart = -1;
        sd.iptStop = -1;
        // Starts with a value no search here would give, so the comparison below fails if the
        // field forgets to write zero on a miss.
        sd.cchFound = 99;
        bool hit = send(MLM_SEARCH, MPFROMLONG(options), &sd) != 0;
        if (found)
            *found = sd.cchFound;
        if (at)
            *at = sd.iptStart;
        EXPECT_EQ(hit, sd.cchFound != 0);
        return hit;
    }

    // Types through key events rather than by setting text, so limits, alarms and the choice of
    // encoding work as they do for a person. The position is in bytes of the present format.
    void typeAt(IPT ipt, const char* utf8)
    {
        send(MLM_SETSEL, ipt, ipt);
        WinSetFocus(HWND_DESKTOP, mle);
        pmtest::typeText(utf8);
    }

    // Null when the field's widget is not a QPlainTextEdit.
    QPlainTextEdit* editor() const { return dynamic_cast<QPlainTextEdit*>(pm::widgetOf(mle)); }
    QString shown()
    {
        send(MLM_QUERYTEXTLENGTH);  // the imported text is in the editor once the field answers about it
        return editor()->document()->toPlainText();
    }
    // The end depends on the format: a text with one line break is a byte longer in MLFIE_CFTEXT.
    IPT end() { return static_cast<IPT>(send(MLM_QUERYTEXTLENGTH)); }

    HWND mle = NULLHANDLE;
};

// ---- Text as bytes ----

TEST_F(MleField, SamplesShowAsReadAndComeBackByteForByte)
{
    for (const textsamples::Sample& s : textsamples::samples()) {
        SCOPED_TRACE(s.name);
        WinSetWindowText(mle, "");
        load(s.bytes, MLFIE_NOTRANS, 5);  // pieces that split characters
        EXPECT_EQ(shown(), QString::fromUtf8(s.shown));
        EXPECT_EQ(store(MLFIE_NOTRANS), s.bytes);
        EXPECT_EQ(store(MLFIE_CFTEXT), withCrLf(s.bytes));
        // A character only UTF-8 holds changes the encoding of characters, never bytes.
        typeAt(end(), "\xE2\x82\xAC");
        EXPECT_EQ(store(MLFIE_NOTRANS), s.withEuro);
        // The euro sign is three bytes in UTF-8, so this selects just the character typed above.
        send(MLM_SETSEL, end() - 3, end());
        send(MLM_CLEAR);
        // The other samples are not compared here, as the exact return is promised for code page
        // 437 alone.
        if (s.enc == pm::mle::Encoding::Cp437)
            EXPECT_EQ(store(MLFIE_NOTRANS), s.bytes) << "back in code page 437 without the euro sign";
    }
    // A separator in stored text splits no line.
    WinSetWindowText(mle, "");
    load("a\xE2\x80\xA9" "b\xE2\x80\xA8" "c", MLFIE_NOTRANS);
    // Left to itself, Qt would treat U+2029 as the end of a paragraph, and the one line would show
    // as two blocks.
    EXPECT_EQ(editor()->document()->blockCount(), 1);
}

TEST_F(MleField, ImportKeepsThePageOneText)
{
    struct Case {
        const char* name;
        std::string page;
        std::string file;  // with CR LF, imported at the end
        std::string stored;
    };
    // Two accented or quoted parts in good UTF-8, followed by a lone E9 that cannot be UTF-8. The
    // lone byte must not make the rest be read as code page 437.
    const std::string naive = "na\xC3\xAFve \xE2\x80\x9Cq\xE2\x80\x9D caf\xE9";
    const std::vector<Case> cases = {
        {"UTF-8 with a stray byte into ASCII", "notes\n", naive, "notes\n" + naive},
        {"UTF-8 with a stray byte into UTF-8", "caf\xC3\xA9\n", naive, "caf\xC3\xA9\n" + naive},
        {"code page 437 into ASCII stays code page 437", "abc ", "caf\x82\r\n", "abc caf\x82\n"},
        {"control bytes into code page 437", "caf\x82 \x84 \x94", "\x1B x\ry", "caf\x82 \x84 \x94\x1B x\ry"},
        {"UTF-8 that code page 437 holds", "caf\x82", " \xC3\xA4", "caf\x82 \x84"},
        {"UTF-8 that code page 437 does not hold", "\x1B caf\x82", " \xE2\x82\xAC",
         "\x1B caf\xC3\xA9 \xE2\x82\xAC"},
        {"code page 437 into UTF-8", "caf\xC3\xA9 ", "\x84\x1B", "caf\xC3\xA9 \xC3\xA4\x1B"},
        {"into nothing", "", "caf\x82\r\n", "caf\x82\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinSetWindowText(mle, "");
        load(c.page, MLFIE_NOTRANS);
        // load sets the same format, but end() is worked out before load runs. Without this line
        // the position would still count LF breaks, and in a page with line breaks the file would
        // not go in at the end.
        send(MLM_FORMAT, static_cast<LONG>(MLFIE_CFTEXT));
        // Pieces of three bytes cut through characters and through CR LF pairs.
        load(c.file, MLFIE_CFTEXT, 3, end());
        EXPECT_EQ(store(MLFIE_NOTRANS), c.stored);
    }
    // Export gives back the imported file when the page held nothing else.
    WinSetWindowText(mle, "");
    load("ab", MLFIE_NOTRANS);
    // Empties the field by an edit rather than by setting its text, so that an import into a page
    // emptied by hand is checked as well.
    send(MLM_SETSEL, 0, 2);
    send(MLM_CLEAR);
    for (const textsamples::Sample& s : textsamples::samples()) {
        load(withCrLf(s.bytes), MLFIE_CFTEXT, 7);
        EXPECT_EQ(store(MLFIE_CFTEXT), withCrLf(s.bytes)) << s.name;
        send(MLM_SETSEL, 0, end());
        send(MLM_CLEAR);
    }
}

TEST_F(MleField, OnlyStandInsOfBytesGoBackToBytes)
{
    QClipboard* clip = QApplication::clipboard();
    // Real symbols pasted or typed are characters.
    load("x", MLFIE_NOTRANS);
    clip->setText(QString::fromUtf8("A␀B␍C"));
    send(MLM_SETSEL, 1, 1);
    send(MLM_PASTE);
    EXPECT_EQ(store(MLFIE_NOTRANS), "xA\xE2\x90\x80" "B\xE2\x90\x8D" "C");
    // Typed right after a stand-in, a symbol does not become one.
    WinSetWindowText(mle, "");
    load("a\rb", MLFIE_NOTRANS);
    typeAt(2, "\xE2\x90\x8D");
    // Position 6 is the end: two bytes for "a" and CR, three for the symbol typed before, one for
    // "b".
    typeAt(6, "\xE2\x90\x8D");
    EXPECT_EQ(store(MLFIE_NOTRANS), "a\r\xE2\x90\x8D" "b\xE2\x90\x8D");
    // So does one an input method commits.
    send(MLM_SETSEL, 2, 2);
    // Text from an input method reaches the editor without key presses, so it is checked apart
    // from typeAt.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\xE2\x90\x8D"));
    QApplication::sendEvent(editor(), &commit);
    EXPECT_EQ(store(MLFIE_NOTRANS), "a\r\xE2\x90\x8D\xE2\x90\x8D" "b\xE2\x90\x8D");
    // Copied, a stand-in is its control character; pasted, that character is the byte again.
    WinSetWindowText(mle, "");
    // The length of 11 is given because of the zero byte: five bytes for 1, 0, 2, 1B and 3, the
    // stray E9, three for U+2029 and two for é.
    load(std::string("1\0" "2\x1B" "3\xE9\xE2\x80\xA9\xC3\xA9", 11), MLFIE_NOTRANS);
    send(MLM_SETSEL, 0, end());
    send(MLM_COPY);
    // The lone E9 and the real é look the same on the clipboard; the difference between them
    // exists in the field alone.
    EXPECT_EQ(clip->text(), QString::fromUtf8("1") + QChar(0) + "2" + QChar(0x1B) + "3é" + QChar(0x2029) + "é");
    clip->setText(QString::fromUtf8("<") + QChar(0x1B) + QChar(0x7F) + ">");
    send(MLM_SETSEL, 0, 0);
    send(MLM_PASTE);
    EXPECT_EQ(store(MLFIE_NOTRANS).substr(0, 4), "<\x1B\x7F>");
    // The same in a code page 437 text: the pasted control byte keeps it code page 437.
    WinSetWindowText(mle, "");
    load("caf\x82", MLFIE_NOTRANS);
    // The clipboard still holds the text from above, and 4 is the end of the page, as 0x82 is one
    // byte.
    send(MLM_SETSEL, 4, 4);
    send(MLM_PASTE);
    EXPECT_EQ(store(MLFIE_NOTRANS), "caf\x82<\x1B\x7F>");
}

// A limit applies to the bytes the text would have after the import, including a change of
// encoding. "caf" with 0x82 is four bytes, but adding a euro sign turns it into UTF-8: three
// letters, two bytes for é and three for the sign make eight. A limit of 6 refuses that and 8
// allows it.
TEST_F(MleField, TextLimitHoldsForTheBytesTheTextHoldsAfterAnImport)
{
    struct Case {
        const char* name;
        LONG limit;
        std::string page;
        std::string file;
        size_t piece;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"ASCII takes the file's code page 437", 4, "abc", "\x84", 64000, "abc\x84"},
        {"code page 437 into UTF-8 costs two bytes", 3, "\xC3\xA9", "\x84", 64000, "\xC3\xA9"},
        {"... and fits in four", 4, "\xC3\xA9", "\x84", 64000, "\xC3\xA9\xC3\xA4"},
        {"a character is not split", 3, "ab", "\xCE\x93", 64000, "ab"},
        {"nor across pieces", 3, "ab", "\xCE\x93", 1, "ab"},
        {"a character across pieces that fits", 4, "ab", "\xCE\x93", 1, "ab\xCE\x93"},
        {"the euro sign makes code page 437 UTF-8", 6, "caf\x82", "\xE2\x82\xAC", 64000, "caf\x82"},
        {"... when it fits", 8, "caf\x82", "\xE2\x82\xAC", 2, "caf\xC3\xA9\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinSetWindowText(mle, "");
        // The limit stays from one case to the next, so it is lifted while the page is loaded and
        // then set to the value under test.
        send(MLM_SETTEXTLIMIT, -1);
        load(c.page, MLFIE_NOTRANS);
        send(MLM_SETTEXTLIMIT, c.limit);
        load(c.file, MLFIE_NOTRANS, c.piece, end());
        EXPECT_EQ(store(MLFIE_NOTRANS), c.stored);
        EXPECT_LE(store(MLFIE_NOTRANS).size(), static_cast<size_t>(c.limit));
    }
}

TEST_F(MleField, RoundTripsInBothFormats)
{
    const std::vector<std::string> texts = {
        "",
        "one line",
        "a\nb\n",
        "\n\n\n",
        "caf\xC3\xA9 \xE2\x82\xAC\n\xF0\x9D\x84\x9E end",
        "old page: caf\x82 \xFB done\n",
    };
    for (const std::string& lf : texts) {
        SCOPED_TRACE(lf);
        load(lf, MLFIE_NOTRANS);
        EXPECT_EQ(store(MLFIE_NOTRANS), lf);
        EXPECT_EQ(store(MLFIE_CFTEXT), withCrLf(lf));
        send(MLM_FORMAT, static_cast<LONG>(MLFIE_CFTEXT));
        // The length is asked for in the CR LF format and so counts two bytes for each line break.
        EXPECT_EQ(send(MLM_QUERYTEXTLENGTH), withCrLf(lf).size());
        WinSetWindowText(mle, "");

        load(withCrLf(lf), MLFIE_CFTEXT);
        EXPECT_EQ(store(MLFIE_NOTRANS), lf);
        EXPECT_EQ(send(MLM_QUERYTEXTLENGTH), lf.size());
        WinSetWindowText(mle, "");
    }
}

TEST_F(MleField, LargeTextLoadsInThreePiecesAndStoresTheSameBytes)
{
    std::string text;
    for (int line = 0; text.size() < 150000; ++line)
        text += "line " + std::to_string(line) + " of the page, with some words on it\n";
    // Cuts the text to exactly 150000 bytes, which makes the pieces 64000, 64000 and 22000.
    text.resize(150000);
    EXPECT_EQ(load(text, MLFIE_NOTRANS), (std::vector<ULONG>{64000, 64000, 22000}));
    EXPECT_EQ(store(MLFIE_NOTRANS), text);
    // The small piece size spreads the export over well over a hundred calls, which must still
    // join without a gap or a repeat.
    EXPECT_EQ(store(MLFIE_CFTEXT, 1024), withCrLf(text));
}

TEST_F(MleField, PiecesThatSplitCrLfOrUtf8Join)
{
    const std::string lf = "\xC3\xA9t\xC3\xA9\n\xE2\x82\xAC 5\n\xF0\x9D\x84\x9E\n";
    const std::string file = withCrLf(lf);
    // Sizes from 1 to 5 put the cuts at different places inside the characters of two, three and
    // four bytes and between CR and LF.
    for (size_t piece = 1; piece <= 5; ++piece) {
        SCOPED_TRACE(piece);
        load(file, MLFIE_CFTEXT, piece);
        EXPECT_EQ(store(MLFIE_NOTRANS), lf);
        // Shown as UTF-8: the search for the UTF-8 bytes of "€ 5" finds it.
        send(MLM_SETSEL, 0, 0);
        EXPECT_TRUE(find("\xE2\x82\xAC 5", 0));
        WinSetWindowText(mle, "");
    }
}

TEST_F(MleField, BytesThatAreNotUtf8SurviveUntilEdited)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    load(all, MLFIE_NOTRANS);
    // The bytes from 0 to 255 in a row are no valid UTF-8, and they still have to come back
    // untouched, control bytes included.
    EXPECT_EQ(store(MLFIE_NOTRANS), all);
    EXPECT_EQ(store(MLFIE_CFTEXT), withCrLf(all));

    // Typing a character of code page 437 keeps the text in it.
    typeAt(0, "\xC3\xA9");  // é is 0x82 there
    // The text is being read as code page 437, so the é typed in front is stored as the single
    // byte 0x82.
    EXPECT_EQ(store(MLFIE_NOTRANS), "\x82" + all);
    // A character outside it turns the text into UTF-8.
    typeAt(0, "\xE2\x82\xAC");
    std::string utf8 = store(MLFIE_NOTRANS);
    // The é typed before was one byte and is now two, because the whole text has changed its
    // encoding along with the new character.
    EXPECT_EQ(utf8.substr(0, 5), "\xE2\x82\xAC\xC3\xA9");
    EXPECT_NE(utf8.find("\xE2\x88\x9A"), std::string::npos) << "byte 251, the check mark";
}

// Stray bytes that imports put side by side may read as one UTF-8 character, yet the field
// shows each as a character of its own: positions in bytes still land where they say.
TEST_F(MleField, StrayBytesSideBySideKeepTheirPlaces)
{
    // UTF-8 pieces, each with stray bytes: E2 after a euro sign, B4 B4 before two more.
    const std::string euro = "\xE2\x82\xAC";
    load("a", MLFIE_NOTRANS);
    // Goes in at 0, in front of the "a", and is four bytes long. The next import at 4 therefore
    // lands right after the E2.
    load(euro + "\xE2", MLFIE_NOTRANS, 64000, 0);
    load("\xB4\xB4" + euro + euro, MLFIE_NOTRANS, 64000, 4);
    ASSERT_EQ(store(MLFIE_NOTRANS), euro + "\xE2\xB4\xB4" + euro + euro + "a") << "E2 B4 B4 reads as one character";
    // The characters are the euro sign, E2, B4, B4, two more euro signs and "a".
    ASSERT_EQ(shown().size(), 7) << "each stray byte is a character of its own";
    // Bytes 4 to 6 are the two B4. Read as one character, E2 B4 B4 would cover bytes 3 to 6, and
    // position 4 would fall inside it.
    send(MLM_SETSEL, 4, 6);
    EXPECT_EQ(editor()->textCursor().selectionStart(), 2) << "after the euro sign and E2";
    EXPECT_EQ(editor()->textCursor().selectionEnd(), 4) << "the two B4 bytes";
    // Byte 6 lies between the second B4 and the euro sign after it, so the "e" must go in there
    // and split nothing.
    load("e", MLFIE_NOTRANS, 64000, 6);
    EXPECT_EQ(store(MLFIE_NOTRANS), euro + "\xE2\xB4\xB4" "e" + euro + euro + "a");
}

TEST_F(MleField, ControlBytesInTextSurviveAnEdit)
{
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    const std::string text("a\0b\rc\x1b\td\n", 9);
    load(text, MLFIE_NOTRANS);
    EXPECT_EQ(store(MLFIE_NOTRANS), text);
    typeAt(static_cast<IPT>(text.size()), "z");
    EXPECT_EQ(store(MLFIE_NOTRANS), text + "z");
}

TEST_F(MleField, ImportsAtAnInsertionPointAndAnswersBadRequests)
{
    load("head\ntail\n", MLFIE_NOTRANS);
    // The text Import inserts at the cursor, in the CR LF format.
    send(MLM_FORMAT, static_cast<LONG>(MLFIE_CFTEXT));
    send(MLM_SETSEL, 6, 6);  // after "head" CR LF
    IPT at = static_cast<IPT>(send(MLM_QUERYSEL, static_cast<LONG>(MLFQS_CURSORSEL)));
    EXPECT_EQ(at, 6);
    // Pieces of two bytes make the import "ne", "w" with CR, and then LF alone.
    load("new\r\n", MLFIE_CFTEXT, 2, at);
    EXPECT_EQ(store(MLFIE_NOTRANS), "head\nnew\ntail\n");

    char buf[8] = {};
    send(MLM_SETIMPORTEXPORT, buf, MPFROMLONG(sizeof buf));
    IPT ipt = 0;
    EXPECT_EQ(send(MLM_IMPORT, &ipt, MPFROMLONG(0)), 0u) << "nothing to import";
    EXPECT_EQ(ipt, 0);
    ULONG count = 8;
    ipt = static_cast<IPT>(send(MLM_QUERYTEXTLENGTH));
    IPT end = ipt;
    EXPECT_EQ(send(MLM_EXPORT, &ipt, &count), 0u) << "export at the end";
    EXPECT_EQ(count, 0u);
    // An export that delivers nothing must leave the insertion point where it was.
    EXPECT_EQ(ipt, end);
    ipt = end + 1000;
    count = 8;
    EXPECT_EQ(send(MLM_EXPORT, &ipt, &count), 0u) << "export past the end";
    EXPECT_EQ(count, 0u);
    count = 1000;  // more than the buffer holds: only a buffer's worth
    ipt = 0;
    // The request for 1000 is cut to the eight bytes of the buffer, so the field does not write
    // past its end.
    EXPECT_EQ(send(MLM_EXPORT, &ipt, &count), sizeof buf);
    send(MLM_SETIMPORTEXPORT, nullptr, nullptr);
    count = 8;
    ipt = 0;
    // With no buffer set, nothing can be exported, and null parameters are answered the same way.
    EXPECT_EQ(send(MLM_EXPORT, &ipt, &count), 0u) << "no buffer";
    EXPECT_EQ(send(MLM_EXPORT, nullptr, nullptr), 0u);
    EXPECT_EQ(store(MLFIE_NOTRANS), "head\nnew\ntail\n");
}

TEST_F(MleField, TextLimitCutsImportsUntilLifted)
{
    send(MLM_SETTEXTLIMIT, 5);
    // The first call takes the five bytes that fit. load offers the rest again, gets 0 and stops.
    EXPECT_EQ(load("0123456789", MLFIE_NOTRANS), (std::vector<ULONG>{5, 0})) << "then nothing more";
    EXPECT_EQ(store(MLFIE_NOTRANS), "01234");
    WinSetWindowText(mle, "012");
    pmtest::resetAlarms();
    typeAt(3, "abc");
    EXPECT_EQ(store(MLFIE_NOTRANS), "012ab") << "typing stops at the limit";
    // "a" and "b" fill the limit, and the one refused key sounds one alarm.
    EXPECT_EQ(pmtest::alarmCount(), 1);
    WinSetWindowText(mle, "");
    // A limit of -1 means no limit, and the query gives it back as the same bit pattern.
    send(MLM_SETTEXTLIMIT, -1);
    EXPECT_EQ(send(MLM_QUERYTEXTLIMIT), static_cast<ULONG>(-1));
    EXPECT_EQ(load("0123456789", MLFIE_NOTRANS), (std::vector<ULONG>{10}));
}

TEST_F(MleField, TextLimitCountsACrLfImportInLineFeedBytes)
{
    const std::string text = "ab\ncd\nef";  // 8 bytes with LF, 10 with CR LF
    struct Case {
        LONG limit;
        size_t piece;  // 3 splits the CR LF pairs
        std::string kept;
    };
    // With limit 7 the text stops after the "e", its seventh byte in LF form, although nine bytes
    // of the CR LF file have been used by then. With limit 6 it ends just after the second line
    // break.
    const std::vector<Case> cases = {
        {8, 64000, text}, {8, 3, text}, {7, 64000, "ab\ncd\ne"}, {6, 3, "ab\ncd\n"}, {2, 64000, "ab"},
    };
    for (const Case& c : cases) {
        WinSetWindowText(mle, "");
        send(MLM_SETTEXTLIMIT, c.limit);
        load(withCrLf(text), MLFIE_CFTEXT, c.piece);
        EXPECT_EQ(store(MLFIE_NOTRANS), c.kept) << "limit " << c.limit << ", pieces of " << c.piece;
    }
}

TEST_F(MleField, TextLimitFollowsEveryKindOfEdit)
{
    send(MLM_SETTEXTLIMIT, 8);
    WinSetWindowText(mle, "ab\ncd\nef");
    send(MLM_FORMAT, static_cast<LONG>(MLFIE_NOTRANS));
    pmtest::resetAlarms();
    typeAt(8, "x");
    EXPECT_EQ(pmtest::alarmCount(), 1) << "full";
    // Takes out bytes 1 to 7, everything between "a" and "f", and leaves two bytes.
    send(MLM_SETSEL, 1, 7);
    send(MLM_CLEAR);  // joins three lines
    // Three é at two bytes each bring the text from two bytes to the limit of eight, so the "x" is
    // refused.
    typeAt(1, "\xC3\xA9\xC3\xA9\xC3\xA9x");
    EXPECT_EQ(store(MLFIE_NOTRANS), "a\xC3\xA9\xC3\xA9\xC3\xA9" "f") << "two bytes a character";
    EXPECT_EQ(pmtest::alarmCount(), 2);
    // Removes one é, which leaves six bytes. The line break and the "x" then fill the limit again,
    // and the "y" is refused.
    send(MLM_SETSEL, 1, 3);
    send(MLM_CLEAR);
    typeAt(1, "\nxy");
    EXPECT_EQ(store(MLFIE_NOTRANS), "a\nx\xC3\xA9\xC3\xA9" "f") << "a new line break is one byte";
    EXPECT_EQ(pmtest::alarmCount(), 3);

    // A text shown as code page 437 counts one byte a character, until a character outside it
    // makes the whole text UTF-8.
    WinSetWindowText(mle, "");
    send(MLM_SETTEXTLIMIT, 7);
    load("caf\x82\n", MLFIE_NOTRANS);
    // The page is five bytes and each é adds one, since both are stored as 0x82. That makes seven,
    // so no alarm sounds.
    typeAt(5, "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(store(MLFIE_NOTRANS), "caf\x82\n\x82\x82");
    EXPECT_EQ(pmtest::alarmCount(), 3);
    send(MLM_SETSEL, 5, 7);
    send(MLM_CLEAR);
    // Three letters, two bytes for é, one for the line break and three for the sign make the nine,
    // against a limit of 7, so the key is refused and the page stays in code page 437.
    typeAt(5, "\xE2\x82\xAC");  // the euro sign: 9 bytes as UTF-8
    EXPECT_EQ(store(MLFIE_NOTRANS), "caf\x82\n");
    EXPECT_EQ(pmtest::alarmCount(), 4);
}

TEST_F(MleField, SearchGoesForwardFromTheCursorWithoutWrapping)
{
    load("abc ABC\nxabc", MLFIE_NOTRANS);
    send(MLM_FORMAT, static_cast<LONG>(MLFIE_CFTEXT));  // positions count CR LF
    struct Step {
        ULONG options;
        IPT at;  // -1: not found
    };
    const ULONG select = MLFSEARCH_SELECTMATCH;
    const ULONG exact = MLFSEARCH_SELECTMATCH | MLFSEARCH_CASESENSITIVE;
    // In the CR LF format the matches begin at 0, 4 and 10: the line break takes bytes 7 and 8,
    // and the "x" is at 9. The second miss shows that a failed search does not start again from
    // the top.
    const std::vector<Step> anyCase = {{select, 0}, {select, 4}, {select, 10}, {select, -1}, {select, -1}};
    const std::vector<Step> withCase = {{exact, 4}, {exact, -1}};
    for (const auto& [needle, steps] : {std::pair{std::string("ABC"), anyCase}, std::pair{std::string("ABC"), withCase}}) {
        // Each run starts from the top. After that the steps depend on each other, as a found
        // match leaves the cursor behind it and the next search goes on from there.
        send(MLM_SETSEL, 0, 0);
        for (const Step& s : steps) {
            LONG found = -1;
            IPT at = -1;
            bool hit = find(needle, s.options, &found, &at);
            EXPECT_EQ(hit, s.at >= 0);
            if (s.at >= 0) {
                EXPECT_EQ(at, s.at);
                EXPECT_EQ(found, 3);
                EXPECT_EQ(send(MLM_QUERYSEL, static_cast<LONG>(MLFQS_MINSEL)), static_cast<ULONG>(s.at));
                EXPECT_EQ(send(MLM_QUERYSEL, static_cast<LONG>(MLFQS_CURSORSEL)), static_cast<ULONG>(s.at + 3));
            } else {
                EXPECT_EQ(found, 0);
            }
        }
    }
    // From the end nothing is found, though the text occurs before.
    ULONG end = send(MLM_QUERYTEXTLENGTH);
    send(MLM_SETSEL, static_cast<LONG>(end), static_cast<LONG>(end));
    EXPECT_FALSE(find("abc", MLFSEARCH_SELECTMATCH));
    // Without SELECTMATCH the selection stays.
    send(MLM_SETSEL, 0, 0);
    EXPECT_TRUE(find("x", 0));
    EXPECT_EQ(send(MLM_QUERYSEL, static_cast<LONG>(MLFQS_CURSORSEL)), 0u);
    EXPECT_FALSE(find("", MLFSEARCH_SELECTMATCH)) << "an empty search text finds nothing";
}

TEST_F(MleField, ChangedFlagFollowsTyping)
{
    load("text", MLFIE_NOTRANS);
    // Starts from a known state, whatever the import did to the flag.
    send(MLM_SETCHANGED, FALSE);
    EXPECT_EQ(send(MLM_QUERYCHANGED), 0u);
    FATTRS courier{};
    std::strcpy(courier.szFacename, "Courier");
    courier.lMaxBaselineExt = 16;
    send(MLM_SETFONT, &courier);
    // Setting a font can lay the text out again later, so pending events run before the flag is
    // read.
    pmtest::processEvents();
    EXPECT_EQ(send(MLM_QUERYCHANGED), 0u) << "a font is no change of the text";
    typeAt(4, "!");
    EXPECT_EQ(send(MLM_QUERYCHANGED), 1u);
    EXPECT_EQ(send(MLM_SETCHANGED, FALSE), 1u) << "answers the previous state";
    EXPECT_EQ(send(MLM_QUERYCHANGED), 0u);
    EXPECT_EQ(store(MLFIE_NOTRANS), "text!");
}

TEST_F(MleField, SelectionIsQueriedInBytesOfThePresentFormat)
{
    load("\xC3\xA9t\xC3\xA9\nzz", MLFIE_NOTRANS);  // "été", LF, "zz": 8 bytes
    // The selection is made backwards, so that the cursor and the smaller end agree while the
    // anchor is the larger one.
    send(MLM_SETSEL, 7, 2);  // anchor after the first z, cursor after the first é
    EXPECT_EQ(send(MLM_QUERYSEL, static_cast<LONG>(MLFQS_MINSEL)), 2u);
    EXPECT_EQ(send(MLM_QUERYSEL, static_cast<LONG>(MLFQS_MAXSEL)), 7u);
    EXPECT_EQ(send(MLM_QUERYSEL, static_cast<LONG>(MLFQS_CURSORSEL)), 2u);
    EXPECT_EQ(send(MLM_QUERYSEL, static_cast<LONG>(MLFQS_ANCHORSEL)), 7u);
    send(MLM_FORMAT, static_cast<LONG>(MLFIE_CFTEXT));
    EXPECT_EQ(send(MLM_QUERYSEL, static_cast<LONG>(MLFQS_MAXSEL)), 8u) << "the line break counts two";
    EXPECT_EQ(send(MLM_QUERYFORMATTEXTLENGTH, 0, -1), 9u);
    // Position 6 lies between the CR and the LF. From there three bytes are left, the LF and two
    // letters, and the count of 100 is cut to them.
    EXPECT_EQ(send(MLM_QUERYFORMATTEXTLENGTH, 6, 100), 3u);
}

// A point over the text names the character place nearest it in bytes of the present
// format, and the drop bar stands there until it is taken away.
TEST_F(MleField, APointNamesItsCharacterPlaceAndTheDropBarShowsThere)
{
    load("\xC3\xA9t\xC3\xA9\nzz", MLFIE_NOTRANS);  // "été", LF, "zz"
    send(MLM_SETSEL, 0, 0);
    QPlainTextEdit* e = editor();
    struct Case {
        int character;  // the place in the editor's characters
        IPT lf;         // its insertion point with LF line breaks
        IPT crlf;       // and with CR LF
    };
    // Character place 5 is after the first "z". Before it lie two é of two bytes each, the "t",
    // the line break and that "z": 7 bytes with LF, 8 with CR LF.
    for (const Case& c : {Case{0, 0, 0}, Case{2, 3, 3}, Case{5, 7, 8}, Case{6, 8, 9}}) {
        SCOPED_TRACE(c.character);
        QTextCursor cursor(e->document());
        cursor.setPosition(c.character);
        const QPoint at = e->viewport()->mapTo(e, e->cursorRect(cursor).center());
        // PM counts y upwards from the bottom edge and Qt downwards from the top, so the row is
        // turned round within the height of the editor.
        POINTL pt{at.x(), e->height() - 1 - at.y()};
        send(MLM_FORMAT, static_cast<LONG>(MLFIE_NOTRANS));
        EXPECT_EQ(static_cast<IPT>(send(MLM_CHARFROMPOINT, &pt)), c.lf);
        send(MLM_FORMAT, static_cast<LONG>(MLFIE_CFTEXT));
        EXPECT_EQ(static_cast<IPT>(send(MLM_CHARFROMPOINT, &pt)), c.crlf);
    }

    QTextCursor second(e->document());
    second.setPosition(2);
    const QRect bar = e->cursorRect(second);
    const QPoint at = e->viewport()->mapTo(e, bar.center());
    POINTL pt{at.x(), e->height() - 1 - at.y()};
    // Looks at one pixel half way up the bar and at one a column to the right near its top. Both
    // must have the text colour, so a single thin line would not pass.
    auto barShown = [&] {
        const QImage shot = e->viewport()->grab().toImage();
        return shot.pixelColor(bar.left(), bar.center().y()) == e->palette().text().color() &&
               shot.pixelColor(bar.left() + 1, bar.top() + 1) == e->palette().text().color();
    };
    EXPECT_FALSE(barShown());
    EXPECT_TRUE(send(MLM_SETDROPMARK, &pt));
    EXPECT_TRUE(barShown());
    // Without a point the message takes the bar away.
    send(MLM_SETDROPMARK);
    EXPECT_FALSE(barShown());
}

TEST_F(MleField, CutCopyPasteAndClearUseTheTextClipboard)
{
    QClipboard* clip = QApplication::clipboard();
    // The clipboard takes ownership of the data object, so it is not deleted here.
    auto* other = new QMimeData;
    other->setData("application/x-other", "keep?");
    clip->setMimeData(other);

    load("one two\nthree", MLFIE_NOTRANS);
    send(MLM_SETSEL, 4, 7);
    EXPECT_EQ(send(MLM_COPY), 1u);
    ASSERT_NE(clip->mimeData(), nullptr);
    EXPECT_EQ(clip->text(), "two");
    EXPECT_FALSE(clip->mimeData()->hasFormat("application/x-other")) << "copy replaces the clipboard";

    send(MLM_SETSEL, 0, 4);
    EXPECT_EQ(send(MLM_CUT), 1u);
    EXPECT_EQ(clip->text(), "one ");
    EXPECT_EQ(store(MLFIE_NOTRANS), "two\nthree");

    clip->setText(QString::fromUtf8("A\r\nB"));  // another program's CR LF
    send(MLM_SETSEL, 3, 3);
    EXPECT_EQ(send(MLM_PASTE), 1u);
    // The CR LF from the clipboard goes into the text as one line break, and no CR is stored.
    EXPECT_EQ(store(MLFIE_NOTRANS), "twoA\nB\nthree");

    send(MLM_SETSEL, 0, 3);
    EXPECT_EQ(send(MLM_CLEAR), 1u);
    EXPECT_EQ(clip->text(), QString::fromUtf8("A\r\nB")) << "clear leaves the clipboard alone";
    // The answer tells whether anything was removed. The clear before left no selection, so this
    // one and the cut after it answer 0.
    EXPECT_EQ(send(MLM_CLEAR), 0u) << "nothing selected";
    EXPECT_EQ(send(MLM_CUT), 0u);

    // An empty data object leaves the clipboard with no text format, which is a different case
    // from an empty text.
    clip->setMimeData(new QMimeData);
    send(MLM_SETSEL, 0, 0);
    EXPECT_EQ(send(MLM_PASTE), 0u) << "no text on the clipboard";
    EXPECT_EQ(store(MLFIE_NOTRANS), "A\nB\nthree");
}

TEST_F(MleField, ClipboardKeysWorkInTheField)
{
    QClipboard* clip = QApplication::clipboard();
    load("alpha beta", MLFIE_NOTRANS);
    WinSetFocus(HWND_DESKTOP, mle);
    send(MLM_SETSEL, 0, 6);
    pmtest::pressKey(AF_VIRTUALKEY | AF_CONTROL, VK_INSERT);
    EXPECT_EQ(clip->text(), "alpha ");
    // The selection is still there after the copy, so Shift+Delete cuts "alpha " and leaves
    // "beta".
    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_DELETE);
    EXPECT_EQ(store(MLFIE_NOTRANS), "beta");
    send(MLM_SETSEL, 4, 4);
    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_INSERT);
    EXPECT_EQ(store(MLFIE_NOTRANS), "betaalpha ");
    // Removes the space at the end that came with the pasted text. The Delete below then takes the
    // "b" at the start.
    pmtest::pressKey(AF_VIRTUALKEY, VK_BACKSPACE);
    send(MLM_SETSEL, 0, 0);
    pmtest::pressKey(AF_VIRTUALKEY, VK_DELETE);
    EXPECT_EQ(store(MLFIE_NOTRANS), "etaalpha");
}

TEST_F(MleField, FontIsSizedFromItsBaselineExtent)
{
    QWidget* w = pm::widgetOf(mle);
    ASSERT_NE(w, nullptr);
    const QFont initial = w->font();
    FATTRS fa{};
    std::strcpy(fa.szFacename, "Courier");
    fa.lMaxBaselineExt = 22;
    EXPECT_EQ(send(MLM_SETFONT, &fa), 1u);
    // Allows a pixel either way, because a font does not come in every height.
    EXPECT_NEAR(QFontMetrics(w->font()).height(), 22, 1);
    EXPECT_TRUE(QFontInfo(w->font()).fixedPitch()) << "Courier maps to a monospaced font";
    // The default font can be had back by an all-zero record, while a null pointer is refused and
    // answers 0.
    FATTRS zero{};
    EXPECT_EQ(send(MLM_SETFONT, &zero), 1u);
    EXPECT_EQ(w->font(), initial) << "an all-zero record is the default font";
    EXPECT_EQ(send(MLM_SETFONT, nullptr), 0u);
}

TEST_F(MleField, MegabytesOfEditedTextExportOnce)
{
    std::string lf;
    // Mixes lines with characters of two and three bytes among plain ones, so bytes and characters
    // drift apart over the length of the text.
    for (int i = 0; lf.size() < 3'000'000; ++i)
        lf += (i % 9 == 0) ? "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\n" : "plain words\n";
    load(lf, MLFIE_NOTRANS);
    typeAt(0, "x");
    // About fifty pieces of 64000 bytes. Converting the whole text again for each of them would
    // make this test very slow.
    EXPECT_EQ(store(MLFIE_CFTEXT), withCrLf("x" + lf));
}

}  // namespace
