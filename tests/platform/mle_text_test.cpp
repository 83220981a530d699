// The byte side of the multi-line entry field: decodings, line-end forms and the index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mle_text.h"

using pm::mle::ByteText;
using pm::mle::Encoding;

namespace {

std::string roundTrip(const std::string& bytes, Encoding enc)
{
    QString shown = pm::mle::decode(bytes.data(), bytes.size(), enc);
    std::string back;
    EXPECT_TRUE(pm::mle::encode(shown.constData(), static_cast<size_t>(shown.size()), enc, back));
    return back;
}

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

}  // namespace

TEST(MleText, ChoosesUtf8OnlyForTextItCanGiveBack)
{
    struct Case {
        const char* name;
        std::string bytes;
        Encoding expected;
    };
    const std::vector<Case> cases = {
        {"ascii", "plain text\n", Encoding::Utf8},
        {"empty", "", Encoding::Utf8},
        {"two-, three-, four-byte", "\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", Encoding::Utf8},
        {"controls", std::string("a\0b\r\x1b", 5), Encoding::Utf8},
        {"cp437 byte", "caf\x82", Encoding::Cp437},
        {"check mark 251", "\xFB", Encoding::Cp437},
        {"overlong", "\xC0\x80", Encoding::Cp437},
        {"encoded surrogate", "\xED\xA0\x80", Encoding::Cp437},
        {"above U+10FFFF", "\xF4\x90\x80\x80", Encoding::Cp437},
        {"cut short at the end", "ab\xE2\x82", Encoding::Cp437},
        {"paragraph separator", "\xE2\x80\xA9", Encoding::Cp437},
        {"control picture of NUL", "\xE2\x90\x80", Encoding::Cp437},
        {"control picture of tab (no stand-in)", "\xE2\x90\x89", Encoding::Utf8},
        {"cuneiform U+12400 (not a stand-in)", "\xF0\x92\x90\x80", Encoding::Utf8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pm::mle::chooseEncoding(c.bytes.data(), c.bytes.size()), c.expected) << c.name;
}

TEST(MleText, EveryByteSurvivesCodePage437)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    QString shown = pm::mle::decode(all.data(), all.size(), Encoding::Cp437);
    ASSERT_EQ(shown.size(), 256);
    EXPECT_EQ(shown[0xFB], QChar(0x221A));  // the check mark
    EXPECT_EQ(shown[0x0D], QChar(0x266A));  // a CR is shown, not taken as a line break
    EXPECT_EQ(roundTrip(all, Encoding::Cp437), all);
}

TEST(MleText, ControlBytesInUtf8ShowAsStandInsAndComeBack)
{
    const std::string text("a\0b\rc\x1b\x7f\t\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\nz", 19);
    QString shown = pm::mle::decode(text.data(), text.size(), Encoding::Utf8);
    EXPECT_FALSE(shown.contains(QChar(0)));
    EXPECT_FALSE(shown.contains(QChar('\r')));
    EXPECT_TRUE(shown.contains(QChar('\t')));
    EXPECT_EQ(roundTrip(text, Encoding::Utf8), text);
    // The editor's block break is a line feed.
    QString edited = QString("x") + QChar(0x2029) + "y";
    std::string out;
    ASSERT_TRUE(pm::mle::encode(edited.constData(), 3, Encoding::Utf8, out));
    EXPECT_EQ(out, "x\ny");
}

TEST(MleText, CodePage437RefusesCharactersOutsideIt)
{
    QString euro = QString::fromUtf8("price \xE2\x82\xAC");
    std::string out;
    EXPECT_FALSE(pm::mle::encode(euro.constData(), static_cast<size_t>(euro.size()), Encoding::Cp437, out));
    QString e = QString::fromUtf8("caf\xC3\xA9");
    ASSERT_TRUE(pm::mle::encode(e.constData(), static_cast<size_t>(e.size()), Encoding::Cp437, out));
    EXPECT_EQ(out, "caf\x82");
}

TEST(MleText, ClipboardTextKeepsControlBytesAndLineEnds)
{
    QString clip = QString::fromUtf8("a\r\nb\rc") + QChar(0) + QChar(0x2028) + "d";
    QString shown = pm::mle::fromClipboard(clip, Encoding::Utf8);
    std::string bytes;
    ASSERT_TRUE(pm::mle::encode(shown.constData(), static_cast<size_t>(shown.size()), Encoding::Utf8, bytes));
    EXPECT_EQ(bytes, std::string("a\nb\rc\0\nd", 8));
    EXPECT_EQ(pm::mle::toClipboard(shown), QString::fromUtf8("a\nb\rc") + QChar(0) + "\nd");
    // In a code page 437 field the same control byte becomes its graphic character.
    EXPECT_EQ(pm::mle::fromClipboard(QString(QChar(1)), Encoding::Cp437), QString(QChar(0x263A)));
}

TEST(MleText, CrLfPairsBecomeLineFeeds)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\r\nb\r\n", "a\nb\n"}, {"a\rb", "a\rb"}, {"\r\r\n", "\r\n"}, {"a\nb", "a\nb"}, {"\r", "\r"}, {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(pm::mle::crlfToLf(in), out) << in;
}

TEST(MleText, PiecesOfAnySizeReassembleBothFormats)
{
    const std::string lf = "ab\ncd\n\n\xC3\xA9x\n";
    ByteText t;
    t.assign(lf, Encoding::Utf8);
    for (bool crlf : {false, true}) {
        const std::string expected = crlf ? withCrLf(lf) : lf;
        ASSERT_EQ(t.length(crlf), expected.size());
        for (size_t piece = 1; piece <= expected.size() + 1; ++piece) {
            std::string got;
            size_t ipt = 0;
            char buf[64];
            while (size_t n = t.exportFrom(ipt, crlf, buf, piece)) {
                got.append(buf, n);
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
    const std::vector<Case> cases = {{0, 0, false}, {2, 2, false}, {3, 2, true},  {4, 3, false},
                                     {6, 5, false}, {7, 5, true},  {8, 6, false}, {9, 6, true},
                                     {10, 7, false}, {11, 8, false}, {99, 8, false}};
    for (const Case& c : cases) {
        bool inPair = false;
        EXPECT_EQ(t.byteFromIpt(c.ipt, true, &inPair), c.byte) << c.ipt;
        EXPECT_EQ(inPair, c.inPair) << c.ipt;
    }
    for (size_t b = 0; b <= 8; ++b)
        EXPECT_EQ(t.byteFromIpt(t.iptFromByte(b, true), true), b);
}

TEST(MleText, CharacterPositionsMatchTheDecodedTextAcrossBlocks)
{
    std::string text;
    for (int i = 0; text.size() < 13000; ++i)
        text += (i % 7 == 0) ? "\xF0\x9D\x84\x9E" : (i % 3 == 0) ? "\xC3\xA9" : (i % 5 == 0) ? "\xE2\x82\xAC" : "a";
    ByteText t;
    t.assign(text, Encoding::Utf8);
    // Walk the text, tracking the position the editor would count.
    size_t units = 0;
    for (size_t b = 0; b < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[b]);
        size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        ASSERT_EQ(t.charFromByte(b), units) << b;
        ASSERT_EQ(t.byteFromChar(units), b) << units;
        if (len == 4) {
            EXPECT_EQ(t.byteFromChar(units + 1), b) << "inside a surrogate pair";
        }
        units += len == 4 ? 2 : 1;
        b += len;
    }
    EXPECT_EQ(t.charFromByte(text.size()), units);
    EXPECT_EQ(t.byteFromChar(units), text.size());
    EXPECT_EQ(static_cast<size_t>(pm::mle::decode(text.data(), text.size(), Encoding::Utf8).size()), units);
}
