// The byte side of the multi-line entry field: decodings, line-end forms and the index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/mle_text.h"
#include "tests/platform/text_samples.h"

using pm::mle::ByteText;
using pm::mle::Encoding;
using textsamples::Sample;
using textsamples::samples;

namespace {

// A character the encoding cannot hold fails the test here, but the bytes are still returned so
// the caller's comparison runs too.
std::string encoded(const pm::mle::Shown& shown, Encoding enc)
{
    std::string back;
    EXPECT_TRUE(pm::mle::encode(shown, enc, back));
    return back;
}

// Decodes and encodes with the same encoding, so the result equals the input only if stray and
// control bytes survive as marks.
std::string roundTrip(const std::string& bytes, Encoding enc)
{
    return encoded(pm::mle::decode(bytes.data(), bytes.size(), enc), enc);
}

// Puts a CR before every LF without looking at what precedes it, so the input must not already
// hold CR LF pairs: "a\r\n" would become "a\r\r\n".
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

// The text ends at the first NUL, so tests that need U+0000 append it as a QChar.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

}  // namespace

TEST(MleText, ReadsRealTextsInTheEncodingTheyWereWrittenIn)
{
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(pm::mle::chooseEncoding(s.bytes.data(), s.bytes.size()), s.enc);
        EXPECT_EQ(pm::mle::decode(s.bytes.data(), s.bytes.size(), s.enc).text, u(s.shown));
        EXPECT_EQ(roundTrip(s.bytes, s.enc), s.bytes) << "untouched text comes back byte for byte";
        // A character outside code page 437 makes the text UTF-8: its characters change
        // encoding, its marked bytes stay.
        pm::mle::Shown edited = pm::mle::decode(s.bytes.data(), s.bytes.size(), s.enc);
        // Appending at the end leaves the positions stored in the marks valid; inserting earlier
        // would shift the text away from them.
        edited.text += u("€");
        EXPECT_EQ(encoded(edited, Encoding::Utf8), s.withEuro);
    }
}

TEST(MleText, ChoosesCodePage437ForBytesThatAreNoUtf8Text)
{
    struct Case {
        const char* name;
        std::string bytes;
        Encoding expected;
    };
    // Plain ASCII does not speak for UTF-8: "caf" with one stray byte is still code page 437. Only
    // complete multi-byte characters are weighed against strays. C3 A9 followed by E9 E8 is one
    // against two and loses, while C3 A9 followed by E9 is a tie, which goes to UTF-8.
    const std::vector<Case> cases = {
        {"one high byte alone", "caf\x82", Encoding::Cp437},
        {"check mark 251", "\xFB", Encoding::Cp437},
        {"overlong", "\xC0\x80", Encoding::Cp437},
        {"encoded surrogate", "\xED\xA0\x80", Encoding::Cp437},
        {"above U+10FFFF", "\xF4\x90\x80\x80", Encoding::Cp437},
        {"cut short at the end", "ab\xE2\x82", Encoding::Cp437},
        {"more strays than characters", "\xC3\xA9 \xE9\xE8", Encoding::Cp437},
        {"as many strays as characters", "\xC3\xA9 \xE9", Encoding::Utf8},
        {"cuneiform U+12400 (no stand-in)", "\xF0\x92\x90\x80", Encoding::Utf8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pm::mle::chooseEncoding(c.bytes.data(), c.bytes.size()), c.expected) << c.name;
    // The third argument decides only when the bytes give no evidence; without it, even an empty
    // text answers UTF-8.
    EXPECT_EQ(pm::mle::chooseEncoding("plain", 5, Encoding::Cp437), Encoding::Cp437) << "ASCII answers as asked";
    EXPECT_EQ(pm::mle::chooseEncoding("", 0), Encoding::Utf8);
}

TEST(MleText, EveryByteSurvivesCodePage437)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    QString shown = pm::mle::decode(all.data(), all.size(), Encoding::Cp437).text;
    // One character per byte is what lets the checks below use the byte value as the index.
    ASSERT_EQ(shown.size(), 256);
    EXPECT_EQ(shown[0xFB], QChar(0x221A));  // the check mark
    EXPECT_EQ(shown[0x0D], QChar(0x266A));  // a CR is shown, not taken as a line break
    EXPECT_EQ(roundTrip(all, Encoding::Cp437), all);
}

TEST(MleText, OnlyMarkedStandInsBecomeControlBytes)
{
    // Typed or pasted, the control pictures and the graphic characters of code page 437's
    // control bytes are characters.
    struct Case {
        const char* typed;
        std::string utf8;
        bool inCp437;
    };
    // The literals are split before B and C because those are hex digits and would otherwise be
    // read as part of the preceding escape.
    const std::vector<Case> cases = {
        {"A␀B␍C", "A\xE2\x90\x80" "B\xE2\x90\x8D" "C", false},
        {"☺♪⌂", "\xE2\x98\xBA\xE2\x99\xAA\xE2\x8C\x82", false},
        {"é√", "\xC3\xA9\xE2\x88\x9A", true},
    };
    // Without marks, encoding treats these as ordinary characters. Code page 437 then refuses the
    // smiley rather than turning it into byte 01, although that byte is displayed as a smiley. The
    // last case passes because é and √ have codes of their own there.
    for (const Case& c : cases) {
        pm::mle::Shown pasted = pm::mle::fromClipboard(u(c.typed), Encoding::Utf8);
        EXPECT_TRUE(pasted.marks.empty()) << c.typed;
        EXPECT_EQ(encoded(pasted, Encoding::Utf8), c.utf8) << c.typed;
        std::string out;
        EXPECT_EQ(pm::mle::encode(pasted, Encoding::Cp437, out), c.inCp437) << c.typed;
    }
    // A marked byte is that byte in either encoding; a kept character only in UTF-8.
    for (Encoding enc : {Encoding::Utf8, Encoding::Cp437}) {
        std::string out;
        // The second argument is a repeat count, and output is appended: two 1B bytes, then E9 as
        // a raw byte rather than as an encoded é.
        ASSERT_TRUE(pm::mle::encodeMarked(0x1B, 2, enc, out));
        ASSERT_TRUE(pm::mle::encodeMarked(0xE9, 1, enc, out));
        EXPECT_EQ(out, "\x1B\x1B\xE9");
    }
    std::string out;
    EXPECT_TRUE(pm::mle::encodeMarked(0x2029, 1, Encoding::Utf8, out));
    EXPECT_EQ(out, "\xE2\x80\xA9");
    EXPECT_FALSE(pm::mle::encodeMarked(0x2029, 1, Encoding::Cp437, out));
    // The editor's block break is a line feed.
    QString lines = QString("x") + QChar(0x2029) + "y";
    // encodeText() is given the same string, so the bytes of the kept U+2029 must be cleared
    // first. Here the same character, unmarked, becomes a line feed instead.
    out.clear();
    ASSERT_TRUE(pm::mle::encodeText(lines.constData(), 3, Encoding::Utf8, out));
    EXPECT_EQ(out, "x\ny");
}

TEST(MleText, ClipboardTextKeepsControlBytesAndLineEnds)
{
    // Covers each treatment in one string: the CR LF pair and U+2028 become line feeds, while the
    // lone CR, the NUL and the noncharacter U+FDD0 are kept through marks.
    QString clip = QString::fromUtf8("a\r\nb\rc") + QChar(0) + QChar(0x2028) + "d" + QChar(0xFDD0);
    pm::mle::Shown shown = pm::mle::fromClipboard(clip, Encoding::Utf8);
    // The length of 11 is given because the string holds a NUL, at which a plain literal would
    // end.
    EXPECT_EQ(encoded(shown, Encoding::Utf8), std::string("a\nb\rc\0\nd\xEF\xB7\x90", 11));
    ASSERT_EQ(shown.marks.size(), 3u);
    QString back;
    size_t m = 0;
    // Marks are ordered by position, so one index moving forward beside the text is enough. It is
    // checked against the size first, since the text goes on after the last mark.
    for (qsizetype i = 0; i < shown.text.size(); ++i)
        back += m < shown.marks.size() && shown.marks[m].at == i
                    ? pm::mle::clipboardChar(shown.marks[m++].value, shown.text[i])
                    : shown.text[i];
    // The result is not the original clipboard text: both the pair and U+2028 stay line feeds, but
    // the marked characters return as themselves.
    EXPECT_EQ(back, QString::fromUtf8("a\nb\rc") + QChar(0) + "\nd" + QChar(0xFDD0));
    // In a code page 437 field the same control byte shows as its graphic character.
    EXPECT_EQ(pm::mle::fromClipboard(QString(QChar(1)), Encoding::Cp437).text, QString(QChar(0x263A)));
    // A stray byte goes out as the character it is shown as.
    EXPECT_EQ(pm::mle::clipboardChar(0xE9, QChar(0xE9)), QChar(0xE9));
}

// The room is counted in bytes of the storing encoding, while keep and unheld are offsets in the
// source bytes. SIZE_MAX means that no character was found that the store cannot hold.
TEST(MleText, TheLimitLetsInWholeCharactersCountedAsStored)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool crlf;
        Encoding dec, store;
        size_t room;
        size_t keep;
        size_t unheld;
    };
    const Encoding U = Encoding::Utf8, C = Encoding::Cp437;
    // A lead byte CE at the end of a piece is charged as the two-byte character it may become:
    // "ab" plus 2 needs a room of 4, so a room of 3 keeps only two bytes. With CR LF, "a" and the
    // pair cost 1 each, so a room of 2 keeps three source bytes. For code page 437, é costs one
    // byte and the euro sign at offset 2 ends the prefix.
    const std::vector<Case> cases = {
        {"a character is not split", "\xCE\x93", false, U, U, 1, 0, SIZE_MAX},
        {"a character cut off by the piece costs all of it", "ab\xCE", false, U, U, 3, 2, SIZE_MAX},
        {"... and comes in when it fits", "ab\xCE", false, U, U, 4, 3, SIZE_MAX},
        {"a code page 437 byte stored as UTF-8", "\x84", false, C, U, 1, 0, SIZE_MAX},
        {"... fits in two", "\x84", false, C, U, 2, 1, SIZE_MAX},
        {"... is one byte in code page 437", "\x84\x84", false, C, C, 2, 2, SIZE_MAX},
        {"a CR LF pair is one byte", "a\r\nb", true, U, U, 2, 3, SIZE_MAX},
        {"a stray byte is one byte", "\xE9!\xE9!", false, U, U, 3, 3, SIZE_MAX},
        {"code page 437 stops at the euro sign", "\xC3\xA9\xE2\x82\xAC", false, U, C, 10, 2, 2},
        {"a cut character may not fit code page 437", "a\xE2\x82", false, U, C, 10, 1, 1},
    };
    for (const Case& c : cases) {
        size_t cost = 0, unheld = 0;
        EXPECT_EQ(pm::mle::fitPrefix(c.bytes, c.crlf, c.dec, c.store, c.room, &cost, &unheld), c.keep) << c.name;
        EXPECT_EQ(unheld, c.unheld) << c.name;
        EXPECT_LE(cost, c.room) << c.name;
    }
}

TEST(MleText, CrLfPairsBecomeLineFeeds)
{
    // Only a CR directly before an LF is dropped, and the result is not scanned again: "\r\r\n"
    // gives "\r\n", not "\n".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\r\nb\r\n", "a\nb\n"}, {"a\rb", "a\rb"}, {"\r\r\n", "\r\n"}, {"a\nb", "a\nb"}, {"\r", "\r"}, {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(pm::mle::crlfToLf(in), out) << in;
}

TEST(MleText, PiecesOfAnySizeReassembleBothFormats)
{
    // The 11 bytes contain four line feeds, so the CR LF form is 15 bytes long.
    const std::string lf = "ab\ncd\n\n\xC3\xA9x\n";
    ByteText t;
    t.assign(lf, Encoding::Utf8);
    for (bool crlf : {false, true}) {
        const std::string expected = crlf ? withCrLf(lf) : lf;
        ASSERT_EQ(t.length(crlf), expected.size());
        // A piece of 1 forces cuts between CR and LF and inside the two-byte é, while the largest
        // piece exceeds the whole text.
        for (size_t piece = 1; piece <= expected.size() + 1; ++piece) {
            std::string got;
            size_t ipt = 0;
            char buf[64];
            while (size_t n = t.exportFrom(ipt, crlf, buf, piece)) {
                got.append(buf, n);
                // Insertion points count bytes of the exported form, so adding the number of bytes
                // received gives the next start.
                ipt += n;
            }
            EXPECT_EQ(got, expected) << "crlf " << crlf << " piece " << piece;
        }
        char buf[4];
        EXPECT_EQ(t.exportFrom(expected.size(), crlf, buf, 4), 0u);
        EXPECT_EQ(t.exportFrom(expected.size() + 100, crlf, buf, 4), 0u);
    }
}

TEST(MleText, InsertionPointsMapBetweenFormats)
{
    ByteText t;
    t.assign("ab\ncd\n\nx", Encoding::Utf8);
    // CR LF form: a b CR LF c d CR LF CR LF x
    struct Case {
        size_t ipt;
        size_t byte;
        bool inPair;
    };
    // Point 3 lies between the CR and LF of the first pair, so it maps to the line feed at byte 2
    // with inPair set. Point 99 is past the end and is held to the text length of 8.
    const std::vector<Case> cases = {{0, 0, false}, {2, 2, false}, {3, 2, true},  {4, 3, false},
                                     {6, 5, false}, {7, 5, true},  {8, 6, false}, {9, 6, true},
                                     {10, 7, false}, {11, 8, false}, {99, 8, false}};
    for (const Case& c : cases) {
        bool inPair = false;
        EXPECT_EQ(t.byteFromIpt(c.ipt, true, &inPair), c.byte) << c.ipt;
        EXPECT_EQ(inPair, c.inPair) << c.ipt;
    }
    // Only this direction is an identity. Points 2 and 3 both give byte 2, so a point inside a
    // pair cannot be recovered from its byte.
    for (size_t b = 0; b <= 8; ++b)
        EXPECT_EQ(t.byteFromIpt(t.iptFromByte(b, true), true), b);
}

TEST(MleText, CharacterPositionsMatchTheDecodedTextAcrossBlocks)
{
    // With stray bytes: a lone continuation byte, a cut sequence and a Latin-1 letter.
    std::string text;
    // The first matching rule wins, so the pieces mix character lengths irregularly over at least
    // 13000 bytes. A stray piece is never followed by another one, so its final E9 never gains a
    // continuation byte.
    for (int i = 0; text.size() < 13000; ++i)
        text += (i % 7 == 0)    ? "\xF0\x9D\x84\x9E"
                : (i % 3 == 0)  ? "\xC3\xA9"
                : (i % 5 == 0)  ? "\xE2\x82\xAC"
                : (i % 11 == 0) ? "\x80\xE2\x82\xE9"
                                : "a";
    ByteText t;
    t.assign(text, Encoding::Utf8);
    // Walk the text, tracking the position the editor would count.
    size_t units = 0;
    for (size_t b = 0; b < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[b]);
        // This separate count needs only the lead byte, because the text is built from known
        // pieces; a lone continuation byte counts as one character.
        size_t len = lead < 0x80 ? 1 : lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Both pieces containing E2 have two more bytes after it, so reading b + 2 stays inside
        // the text.
        if (lead == 0xE2 && static_cast<unsigned char>(text[b + 2]) != 0xAC)
            len = 1;  // the cut sequence: each byte a character
        if (lead == 0xE9)
            len = 1;
        ASSERT_EQ(t.charFromByte(b), units) << b;
        ASSERT_EQ(t.byteFromChar(units), b) << units;
        if (len == 4) {
            // A position between the two halves goes back to the start of the four-byte character,
            // never into its middle.
            EXPECT_EQ(t.byteFromChar(units + 1), b) << "inside a surrogate pair";
        }
        // Editor positions are UTF-16 units, so a four-byte character advances them by two and a
        // stray byte by one.
        units += len == 4 ? 2 : 1;
        b += len;
    }
    EXPECT_EQ(t.charFromByte(text.size()), units);
    EXPECT_EQ(t.byteFromChar(units), text.size());
    // The decoder must agree with the same count, otherwise index positions would drift from the
    // shown text.
    EXPECT_EQ(static_cast<size_t>(pm::mle::decode(text.data(), text.size(), Encoding::Utf8).text.size()), units);
}
