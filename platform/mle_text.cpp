/*
 * Turns the stored bytes into the UTF-16 text an editor shows and back, and maps positions between
 * the two. chooseEncoding settles one encoding for a whole text; decode and encode then work in
 * that encoding, and fromClipboard brings pasted text into the form that decode produces. ByteText
 * keeps the bytes with single LFs and works out the CR LF form by counting the line feeds before a
 * position, so the pairs are never stored. Its queries share an index of line feeds and character
 * counts, which the first query that needs it builds after assign.
 */
#include "platform/mle_text.h"

#include <algorithm>
#include <cstring>

namespace pm::mle {

namespace {

// Code page 437 as shown: the graphic characters for the control bytes (NUL as the
// visible ␀), tab and LF as themselves, 0xFB the check mark.
const char16_t kCp437[256] = {
    0x2400, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x0009, 0x000A, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B,
    0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043,
    0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B,
    0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073,
    0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The editor's block break; and the two characters it would take as frame marks.
constexpr char16_t kParagraph = 0x2029;
// Only a paste turns this one into a line break; chooseEncoding accepts it, and decode and encode
// carry it through UTF-8 as an ordinary character.
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kFrameStart = 0xFDD0;
constexpr char16_t kFrameEnd = 0xFDD1;
// Spacing of the samples in charsBefore_: a position query walks about one block of bytes at most
// after its lookup, and a smaller block would mean a longer index.
constexpr size_t kBlock = 4096;

// Bytes that UTF-8 text shows as Unicode control pictures: the editor would drop or
// reinterpret them otherwise (a CR would become a line break).
bool isControlByte(unsigned b)
{
    return (b < 0x20 && b != 0x09 && b != 0x0A) || b == 0x7F;
}

// Takes only bytes that isControlByte accepts. The pictures stand at U+2400 plus the byte, so CR
// (0x0D) gives U+240D; 0x7F lies outside that run and has its own picture, U+2421.
char16_t standIn(unsigned b)
{
    return b == 0x7F ? char16_t(0x2421) : char16_t(0x2400 + b);
}

// The control byte a stand-in shows, or -1.
int standInByte(char16_t c)
{
    if (c == 0x2421)
        return 0x7F;
    // The second test leaves out U+2409 and U+240A: tab and LF show as themselves, so these two
    // pictures are ordinary characters and must not be turned into bytes.
    if (c >= 0x2400 && c < 0x2420 && isControlByte(c - 0x2400))
        return c - 0x2400;
    return -1;
}

// Indexed directly by UTF-16 unit, so encode needs one lookup for each character; 16-bit entries
// leave room for -1 beside the bytes 0 to 255.
struct ReverseCp437 {
    int16_t byteOf[65536];
    ReverseCp437()
    {
        std::fill(std::begin(byteOf), std::end(byteOf), int16_t(-1));
        for (int b = 0; b < 256; ++b)
            byteOf[kCp437[b]] = static_cast<int16_t>(b);
        // U+2029 is not in kCp437, so without this entry encode would fail at the first block
        // break of the editor.
        byteOf[kParagraph] = 0x0A;
    }
};

// The table is filled once, at the first call, and shared by later ones.
const ReverseCp437& reverseCp437()
{
    static const ReverseCp437 table;
    return table;
}

// Length of the strict UTF-8 sequence at p (no overlongs, surrogates or values above
// U+10FFFF), or 0 when it is not one.
size_t sequenceLength(const unsigned char* p, size_t left)
{
    // Reads p[0] without a test, so left must be at least 1.
    unsigned b = p[0];
    if (b < 0x80)
        return 1;
    // The length is tested before the byte is read, so a sequence cut off by the end of the text
    // answers 0.
    auto cont = [&](size_t i, unsigned lo, unsigned hi) { return i < left && p[i] >= lo && p[i] <= hi; };
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF)
        return cont(1, 0x80, 0xBF) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        // The second byte carries the limits: E0 80 would begin an overlong form, and ED A0 would
        // begin the surrogate U+D800.
        unsigned lo = b == 0xE0 ? 0xA0 : 0x80;
        unsigned hi = b == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // F0 needs 90 or more to reach U+10000, and F4 stops at 8F because F4 90 would be
        // U+110000.
        unsigned lo = b == 0xF0 ? 0x90 : 0x80;
        unsigned hi = b == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Checks nothing itself: n must be a nonzero answer of sequenceLength. E2 90 8D gives 0x2000 |
// 0x400 | 0x0D = U+240D.
uint32_t codePoint(const unsigned char* p, size_t n)
{
    switch (n) {
    case 1:
        return p[0];
    case 2:
        return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    case 3:
        return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    default:
        return ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    }
}

// UTF-16 units a byte starts in valid UTF-8: none for a continuation byte.
unsigned unitsAt(unsigned char b)
{
    if ((b & 0xC0) == 0x80)
        return 0;
    // A lead byte of F0 or more starts a character above U+FFFF, which takes a surrogate pair. The
    // units are all counted at the lead byte, so F0 9F 98 80 adds 2, 0, 0, 0.
    return b >= 0xF0 ? 2 : 1;
}

// Expects a value up to U+10FFFF that is no surrogate; encode sees to both. U+00E9 becomes C3 A9.
void putUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

Encoding chooseEncoding(const char* data, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < length) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        size_t n = sequenceLength(p + i, length - i);
        if (n == 0)
            return Encoding::Cp437;
        uint32_t c = codePoint(p + i, n);
        // Characters the field could not give back as the same bytes after an edit.
        if (c == kParagraph || c == kFrameStart || c == kFrameEnd ||
            (c < 0x10000 && standInByte(static_cast<char16_t>(c)) >= 0))
            return Encoding::Cp437;
        i += n;
    }
    return Encoding::Utf8;
}

QString decode(const char* data, size_t length, Encoding enc)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    QString out;
    out.resize(static_cast<qsizetype>(length));  // never more units than bytes
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    size_t k = 0;
    if (enc == Encoding::Cp437) {
        for (size_t i = 0; i < length; ++i)
            o[k++] = kCp437[p[i]];
        return out;
    }
    size_t i = 0;
    while (i < length) {
        unsigned b = p[i];
        if (b < 0x80) {
            o[k++] = isControlByte(b) ? standIn(b) : char16_t(b);
            ++i;
            continue;
        }
        size_t n = sequenceLength(p + i, length - i);
        if (n == 0) {  // not expected for text chosen as UTF-8; keep the byte visible
            o[k++] = kCp437[b];
            ++i;
            continue;
        }
        uint32_t c = codePoint(p + i, n);
        if (c >= 0x10000) {
            c -= 0x10000;
            // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits give D83D, the lower
            // ten DE00.
            o[k++] = static_cast<char16_t>(0xD800 + (c >> 10));
            o[k++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            o[k++] = static_cast<char16_t>(c);
        }
        i += n;
    }
    // Sequences of several bytes gave fewer units than the room made above, so the unused tail is
    // cut off.
    out.truncate(static_cast<qsizetype>(k));
    return out;
}

// Replaces what out held. On false it keeps the bytes made before the character that failed, so a
// caller must not use it then.
bool encode(const QChar* text, size_t length, Encoding enc, std::string& out)
{
    const auto* s = reinterpret_cast<const char16_t*>(text);
    out.clear();
    out.reserve(length);
    if (enc == Encoding::Cp437) {
        const ReverseCp437& rev = reverseCp437();
        for (size_t i = 0; i < length; ++i) {
            int b = rev.byteOf[s[i]];
            if (b < 0)
                return false;
            out += static_cast<char>(b);
        }
        return true;
    }
    for (size_t i = 0; i < length; ++i) {
        char16_t c = s[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (c == kParagraph) {
            out += '\n';
            continue;
        }
        int b = standInByte(c);
        if (b >= 0) {
            out += static_cast<char>(b);
            continue;
        }
        // Pairs must be joined before the test for lone surrogates, whose range covers both
        // halves. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600, and the extra step skips the
        // second half.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            putUtf8(out, 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00));
            ++i;
            continue;
        }
        if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;  // a lone surrogate has no UTF-8 form
        putUtf8(out, c);
    }
    return true;
}

QString fromClipboard(const QString& text, Encoding enc)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;
        if (c == kParagraph || c == kLineSeparator) {
            out += QLatin1Char('\n');
        } else if (c == kFrameStart || c == kFrameEnd) {
            // Kept out of the editor, which would read them as frame marks; chooseEncoding refuses
            // them in stored text for the same reason.
            out += QChar(0xFFFD);
        } else if (c < 0x80 && isControlByte(c)) {
            out += QChar(enc == Encoding::Utf8 ? standIn(c) : kCp437[c]);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

// Each replacement is one unit for one, so the length stays. The graphic characters of code page
// 437 are copied as shown, except U+2400, which becomes NUL.
QString toClipboard(const QString& shown)
{
    QString out = shown;
    for (qsizetype i = 0; i < out.size(); ++i) {
        char16_t c = out[i].unicode();
        if (c == kParagraph)
            out[i] = QLatin1Char('\n');
        else if (int b = standInByte(c); b >= 0)
            out[i] = QChar(static_cast<char16_t>(b));
    }
    return out;
}

std::string crlfToLf(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        // Jumps from CR to CR, so that the runs between them are copied whole.
        const void* cr = std::memchr(bytes.data() + i, '\r', bytes.size() - i);
        size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - bytes.data()) : bytes.size();
        out.append(bytes, i, end - i);
        i = end;
        if (i < bytes.size()) {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                out += '\n';
                i += 2;
            } else {
                // Also taken for a CR at the very end. Only the CR directly before an LF goes, so
                // CR CR LF becomes CR LF.
                out += '\r';
                ++i;
            }
        }
    }
    return out;
}

void ByteText::assign(std::string bytes, Encoding enc)
{
    bytes_ = std::move(bytes);
    enc_ = enc;
    // The index describes the old bytes; with the flag cleared, the next query that needs it
    // builds it anew.
    indexed_ = false;
    lineFeeds_.clear();
    charsBefore_.clear();
}

// Fills mutable members, so the first query after assign writes to the object although it is
// const.
void ByteText::index() const
{
    if (indexed_)
        return;
    indexed_ = true;
    lineFeeds_.clear();
    charsBefore_.clear();
    const char* base = bytes_.data();
    size_t n = bytes_.size();
    for (size_t i = 0; i < n;) {
        const void* lf = std::memchr(base + i, '\n', n - i);
        if (!lf)
            break;
        size_t at = static_cast<size_t>(static_cast<const char*>(lf) - base);
        // Ascending order comes from the scan itself, and the binary searches below rely on it.
        lineFeeds_.push_back(static_cast<uint32_t>(at));
        i = at + 1;
    }
    oneCharPerByte_ = true;
    if (enc_ == Encoding::Utf8) {
        const auto* p = reinterpret_cast<const unsigned char*>(base);
        // Pure ASCII has equal byte and character positions, so it needs no samples; code page 437
        // has the same property with any bytes.
        oneCharPerByte_ = std::all_of(p, p + n, [](unsigned char b) { return b < 0x80; });
        if (!oneCharPerByte_) {
            charsBefore_.reserve(n / kBlock + 1);
            uint32_t units = 0;
            for (size_t i = 0; i < n; ++i) {
                // The sample is taken before byte i is counted. A character that straddles a
                // boundary thus belongs to the block of its lead byte.
                if (i % kBlock == 0)
                    charsBefore_.push_back(units);
                units += unitsAt(p[i]);
            }
        }
    }
}

size_t ByteText::length(bool crlf) const
{
    if (!crlf)
        return bytes_.size();
    index();
    return bytes_.size() + lineFeeds_.size();
}

size_t ByteText::byteFromIpt(size_t ipt, bool crlf, bool* inPair) const
{
    if (inPair)
        *inPair = false;
    if (!crlf)
        return std::min(ipt, bytes_.size());
    index();
    // Line feed i stands at lineFeeds_[i] + i in the CR LF form (its CR there, its LF after).
    size_t lo = 0, hi = lineFeeds_.size();
    while (lo < hi) {  // first pair that does not end at or before ipt
        size_t mid = (lo + hi) / 2;
        // For "a\nb\nc" the line feeds are at 1 and 3 and the pairs at 1-2 and 4-5. Insertion
        // point 4 has one whole pair before it, so lo ends at 1 and the answer is 4 - 1 = 3.
        if (size_t(lineFeeds_[mid]) + mid + 2 <= ipt)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < lineFeeds_.size() && size_t(lineFeeds_[lo]) + lo + 1 == ipt) {
        if (inPair)
            *inPair = true;
        // An insertion point inside a pair answers the offset of the LF, the same as one before
        // the pair; only inPair tells them apart.
        return lineFeeds_[lo];
    }
    return std::min(ipt - lo, bytes_.size());
}

size_t ByteText::iptFromByte(size_t offset, bool crlf) const
{
    offset = std::min(offset, bytes_.size());
    if (!crlf)
        return offset;
    index();
    // Counts the line feeds strictly before offset, so an offset at an LF maps to the point before
    // its CR: 3 in "a\nb\nc" gives 3 + 1 = 4.
    auto before = std::lower_bound(lineFeeds_.begin(), lineFeeds_.end(), static_cast<uint32_t>(offset));
    return offset + static_cast<size_t>(before - lineFeeds_.begin());
}

size_t ByteText::charFromByte(size_t offset) const
{
    offset = std::min(offset, bytes_.size());
    index();
    if (oneCharPerByte_)
        return offset;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data());
    // A text of exactly 4096 bytes has one sample, yet its end would ask for block 1; the minimum
    // keeps to the last one. There is at least one sample here, because the text has a non-ASCII
    // byte.
    size_t block = std::min(offset / kBlock, charsBefore_.size() - 1);
    size_t units = charsBefore_[block];
    for (size_t i = block * kBlock; i < offset; ++i)
        units += unitsAt(p[i]);
    return units;
}

size_t ByteText::byteFromChar(size_t position) const
{
    index();
    if (oneCharPerByte_)
        return std::min(position, bytes_.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data());
    size_t n = bytes_.size();
    // Finds the last block whose count does not exceed position; the walk below then only goes
    // forward.
    auto it = std::upper_bound(charsBefore_.begin(), charsBefore_.end(), static_cast<uint32_t>(position));
    size_t block = it == charsBefore_.begin() ? 0 : static_cast<size_t>(it - charsBefore_.begin()) - 1;
    size_t i = block * kBlock;
    size_t units = charsBefore_.empty() ? 0 : charsBefore_[block];
    while (i < n && (p[i] & 0xC0) == 0x80)  // the tail of a character counted in the block before
        ++i;
    while (i < n) {
        unsigned u = unitsAt(p[i]);
        // For a text that is just U+1F600, position 1 answers byte 0. A position past the end runs
        // on to the end of the bytes.
        if (units == position || units + u > position)  // at it, or inside its surrogate pair
            break;
        units += u;
        ++i;
        while (i < n && (p[i] & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

// Adding the answer to ipt gives the point for the next call, so a text can be fetched in pieces
// of any size. No NUL is added.
size_t ByteText::exportFrom(size_t ipt, bool crlf, char* out, size_t max) const
{
    if (ipt >= length(crlf) || max == 0)
        return 0;
    bool inPair = false;
    size_t b = byteFromIpt(ipt, crlf, &inPair);
    const char* base = bytes_.data();
    size_t n = bytes_.size();
    if (!crlf) {
        size_t take = std::min(max, n - b);
        std::memcpy(out, base + b, take);
        return take;
    }
    size_t k = 0;
    if (inPair) {  // the piece before ended between a CR and its LF
        out[k++] = '\n';
        ++b;
    }
    while (k < max && b < n) {
        const void* lf = std::memchr(base + b, '\n', n - b);
        size_t run = lf ? static_cast<size_t>(static_cast<const char*>(lf) - (base + b)) : n - b;
        size_t take = std::min(run, max - k);
        std::memcpy(out + k, base + b, take);
        k += take;
        b += take;
        // Stops when the room ran out, even exactly before a line break, or when no line feed is
        // left; the next call then starts at the CR.
        if (take < run || !lf || k == max)
            break;
        out[k++] = '\r';
        // With room for the CR only, the LF is left to the next call: "a\nb" in pieces of two
        // bytes gives "a\r" and then "\nb".
        if (k == max)
            break;
        out[k++] = '\n';
        ++b;
    }
    return k;
}

}  // namespace pm::mle
