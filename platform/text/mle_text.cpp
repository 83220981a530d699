#include "text/mle_text.h"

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

// Windows-1252 from 0x80 to 0x9F, for stray bytes in UTF-8 text (0xA0 and above are the
// Latin-1 characters of the same number); its five unassigned bytes show as U+FFFD.
const char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// The editor's block break; the line separator it would show as a break; and the two
// characters it would take as frame marks.
constexpr char16_t kParagraph = 0x2029;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kFrameStart = 0xFDD0;
constexpr char16_t kFrameEnd = 0xFDD1;
// Spacing in bytes of the entries in ByteText's character index. A lookup scans about one block at
// most, so a larger value means smaller tables but longer scans.
constexpr size_t kBlock = 4096;

// Bytes shown as stand-ins: the editor would drop or reinterpret them otherwise (a CR
// would become a line break).
bool isControlByte(unsigned b)
{
    return (b < 0x20 && b != 0x09 && b != 0x0A) || b == 0x7F;
}

// These are valid characters that still need a mark. Without one, a U+2029 read from UTF-8 would
// be written back by encodeText as a line feed.
bool isKept(uint32_t c)
{
    return c == kParagraph || c == kLineSeparator || c == kFrameStart || c == kFrameEnd;
}

// Takes only bytes that pass isControlByte. The pictures run parallel to the control codes, so
// 0x0D gives U+240D, but 0x7F lies outside that run and needs its own case.
char16_t controlPicture(unsigned b)
{
    return b == 0x7F ? char16_t(0x2421) : char16_t(0x2400 + b);
}

char16_t keptStandIn(uint32_t c)
{
    if (c == kParagraph)
        return 0x00B6;  // ¶
    if (c == kLineSeparator)
        return 0x2424;  // ␤
    return 0xFFFD;
}

// Needs b of 0x80 or more, as the table index is b - 0x80. For example 0x93 takes entry 19, the
// opening quote U+201C.
char16_t strayStandIn(unsigned b)
{
    return b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b);
}

// Code page 437 bytes of characters typed or pasted: the graphic characters of the control
// bytes are not among them (they would store a control byte for a character).
struct ReverseCp437 {
    // Indexed by any UTF-16 unit, so lookups need no range check; -1 means the unit has no byte,
    // which is why the type is wider than a byte.
    int16_t byteOf[65536];
    ReverseCp437()
    {
        std::fill(std::begin(byteOf), std::end(byteOf), int16_t(-1));
        for (int b = 0; b < 256; ++b)
            if (!isControlByte(static_cast<unsigned>(b)))
                byteOf[kCp437[b]] = static_cast<int16_t>(b);
        // A block break in edited text is stored as a line feed. This entry also makes U+2029 look
        // storable, so code that handles real file characters must test isKept first, as fitPrefix
        // does.
        byteOf[kParagraph] = 0x0A;
    }
};

const ReverseCp437& reverseCp437()
{
    // Built once on the first call and shared afterwards; static storage also keeps the 128 KB
    // table off the stack.
    static const ReverseCp437 table;
    return table;
}

// Length of the strict UTF-8 sequence at p (no overlongs, surrogates or values above
// U+10FFFF), or 0 when it is not one.
size_t sequenceLength(const unsigned char* p, size_t left)
{
    unsigned b = p[0];
    if (b < 0x80)
        return 1;
    // Checks the remaining length before reading, so a sequence cut off by the end yields false
    // rather than a read past it.
    auto cont = [&](size_t i, unsigned lo, unsigned hi) { return i < left && p[i] >= lo && p[i] <= hi; };
    if (b >= 0xC2 && b <= 0xDF)
        return cont(1, 0x80, 0xBF) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        // Only the second byte has special limits: after 0xE0 a value below 0xA0 would be an
        // overlong form, and after 0xED one above 0x9F would be a surrogate.
        unsigned lo = b == 0xE0 ? 0xA0 : 0x80;
        unsigned hi = b == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // After 0xF0 a second byte below 0x90 would be overlong, and after 0xF4 one above 0x8F
        // would pass U+10FFFF.
        unsigned lo = b == 0xF0 ? 0x90 : 0x80;
        unsigned hi = b == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    }
    // Reached by continuation bytes, by 0xC0 and 0xC1, which could only start overlong forms, and
    // by 0xF5 and above.
    return 0;
}

// The length of the sequence p begins when all its left bytes are a valid start of one
// cut off by the end; else 0.
size_t cutSequenceLength(const unsigned char* p, size_t left)
{
    unsigned b = p[0];
    size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    // With enough bytes left the sequence is either whole or broken, which is sequenceLength's
    // question. For example E2 82 at the end gives 3, while E2 82 AC gives 0 here.
    if (n == 0 || left >= n)
        return 0;
    for (size_t i = 1; i < left; ++i) {
        unsigned lo = 0x80, hi = 0xBF;
        if (i == 1) {
            // Same second-byte limits as in sequenceLength. The two must agree, or a cut character
            // would be accepted here and then rejected once its remaining bytes arrive.
            lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
            hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
        }
        if (p[i] < lo || p[i] > hi)
            return 0;
    }
    return n;
}

// Does no checking: n must be what sequenceLength returned for p. E2 82 AC gives 0x2000 | 0x80 |
// 0x2C, which is U+20AC.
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

// Must match the number of bytes putUtf8 writes, since encodedLength and markedLength predict
// sizes with it.
size_t utf8Length(uint32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Surrogates are not caught here and would come out as invalid three-byte forms; encodeText joins
// pairs and replaces lone ones before calling.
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

// The length of the character at p in UTF-8 text: a stray byte is one character.
size_t charLength(const unsigned char* p, size_t left)
{
    if (p[0] < 0x80)
        return 1;
    size_t n = sequenceLength(p, left);
    return n ? n : 1;
}

}  // namespace

bool isAscii(const char* data, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    // Tests eight bytes at a time for a set top bit. memcpy allows the load at any alignment, and
    // byte order doesn't matter because the mask is the same for every byte.
    for (; i + 8 <= length; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull)
            return false;
    }
    for (; i < length; ++i)
        if (p[i] >= 0x80)
            return false;
    return true;
}

// The parameter more says that data goes on after this sample, so a sequence cut off at the end
// isn't evidence against UTF-8. Pure ASCII reads the same either way and takes the caller's
// choice.
Encoding chooseEncoding(const char* data, size_t length, Encoding ifAscii, bool more)
{
    // Multi-byte characters and stray bytes: a legacy text forms almost no UTF-8 characters
    // by chance (only some pairs of box-drawing bytes do), while UTF-8 text with a stray
    // byte or two has its accents and quotes.
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    size_t characters = 0, strays = 0;
    size_t i = 0;
    while (i < length) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        size_t n = sequenceLength(p + i, length - i);
        // The cut sequence runs to the end of the sample, so nothing is left to count after it.
        // Without more, its bytes count as strays.
        if (n == 0 && more && cutSequenceLength(p + i, length - i) > 0) {
            ++characters;
            break;
        }
        if (n == 0) {
            ++strays;
            ++i;
        } else {
            ++characters;
            i += n;
        }
    }
    if (characters == 0 && strays == 0)
        return ifAscii;
    // A tie goes to UTF-8: one valid accent and one stray byte is UTF-8, while a single stray byte
    // with no valid sequence is code page 437.
    return characters >= strays ? Encoding::Utf8 : Encoding::Cp437;
}

Shown decode(const char* data, size_t length, Encoding enc)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    Shown shown;
    QString& out = shown.text;
    out.resize(static_cast<qsizetype>(length));  // never more units than bytes
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    size_t k = 0;
    auto mark = [&](uint32_t value, char16_t c) {
        shown.marks.push_back(Mark{static_cast<uint32_t>(k), value});
        o[k++] = c;
    };
    // One byte gives exactly one unit here, so the string already has its final size and the early
    // return needs no truncate.
    if (enc == Encoding::Cp437) {
        for (size_t i = 0; i < length; ++i) {
            if (isControlByte(p[i]))
                mark(p[i], kCp437[p[i]]);
            else
                o[k++] = kCp437[p[i]];
        }
        return shown;
    }
    size_t i = 0;
    while (i < length) {
        unsigned b = p[i];
        if (b < 0x80) {
            if (isControlByte(b))
                mark(b, controlPicture(b));
            else
                o[k++] = char16_t(b);
            ++i;
            continue;
        }
        size_t n = sequenceLength(p + i, length - i);
        if (n == 0) {
            // The mark keeps the raw byte, below 0x100, while marks for kept characters hold code
            // points well above that. encodeMarked tells the two apart by this limit.
            mark(b, strayStandIn(b));
            ++i;
            continue;
        }
        uint32_t c = codePoint(p + i, n);
        if (c >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose top bits 0x3D give 0xD83D
            // and whose low ten bits 0x200 give 0xDE00. Four bytes become two units, so the buffer
            // still suffices.
            c -= 0x10000;
            o[k++] = static_cast<char16_t>(0xD800 + (c >> 10));
            o[k++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else if (isKept(c)) {
            mark(c, keptStandIn(c));
        } else {
            o[k++] = static_cast<char16_t>(c);
        }
        i += n;
    }
    out.truncate(static_cast<qsizetype>(k));
    return shown;
}

// Decodes without marks: bytes below 0x80 stay as they are in both encodings, control codes
// included, and U+2028 and U+2029 pass through. Stray bytes can't be restored from the result.
QString decodePlain(const char* data, size_t length, Encoding enc)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    QString out;
    out.resize(static_cast<qsizetype>(length));
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    size_t k = 0;
    for (size_t i = 0; i < length;) {
        unsigned b = p[i];
        if (b < 0x80) {
            o[k++] = char16_t(b);
            ++i;
            continue;
        }
        if (enc == Encoding::Cp437) {
            o[k++] = kCp437[b];
            ++i;
            continue;
        }
        size_t n = sequenceLength(p + i, length - i);
        if (n == 0) {
            o[k++] = strayStandIn(b);
            ++i;
            continue;
        }
        uint32_t c = codePoint(p + i, n);
        if (c >= 0x10000) {
            c -= 0x10000;
            o[k++] = static_cast<char16_t>(0xD800 + (c >> 10));
            o[k++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            o[k++] = static_cast<char16_t>(c);
        }
        i += n;
    }
    out.truncate(static_cast<qsizetype>(k));
    return out;
}

// Appends to out. In code page 437 it stops at the first unit without a byte and returns false,
// leaving what was already appended; the UTF-8 path doesn't fail.
bool encodeText(const QChar* text, size_t length, Encoding enc, std::string& out)
{
    const auto* s = reinterpret_cast<const char16_t*>(text);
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
        // The check on the next unit stays within length, so a high surrogate at the end of the
        // piece counts as lone and is replaced below.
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

bool encodeMarked(uint32_t value, size_t count, Encoding enc, std::string& out)
{
    if (value < 0x100) {
        out.append(count, static_cast<char>(value));
        return true;
    }
    if (enc == Encoding::Cp437)
        return false;
    for (size_t i = 0; i < count; ++i)
        putUtf8(out, value);
    return true;
}

// Needs marks sorted by position, at most one per unit. After a false return, out holds only the
// part encoded before the failure.
bool encode(const Shown& shown, Encoding enc, std::string& out)
{
    out.clear();
    out.reserve(static_cast<size_t>(shown.text.size()));
    const QChar* s = shown.text.constData();
    size_t at = 0;
    for (const Mark& m : shown.marks) {
        if (!encodeText(s + at, m.at - at, enc, out) || !encodeMarked(m.value, 1, enc, out))
            return false;
        at = m.at + 1;
    }
    return encodeText(s + at, static_cast<size_t>(shown.text.size()) - at, enc, out);
}

// Predicts the bytes encodeText would append, without building them; SIZE_MAX means code page 437
// can't hold the text. Any change to one function must be made in the other.
size_t encodedLength(const QChar* text, size_t length, Encoding enc)
{
    const auto* s = reinterpret_cast<const char16_t*>(text);
    size_t n = 0;
    if (enc == Encoding::Cp437) {
        const ReverseCp437& rev = reverseCp437();
        for (size_t i = 0; i < length; ++i)
            if (rev.byteOf[s[i]] < 0)
                return SIZE_MAX;
        return length;
    }
    for (size_t i = 0; i < length; ++i) {
        char16_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            n += 4;
            ++i;
        } else {
            // A paragraph separator becomes one line feed, and a lone surrogate becomes U+FFFD,
            // which takes three bytes.
            n += c == kParagraph ? 1 : c >= 0xD800 && c < 0xE000 ? 3 : utf8Length(c);
        }
    }
    return n;
}

size_t markedLength(uint32_t value, Encoding enc)
{
    if (value < 0x100)
        return 1;
    return enc == Encoding::Cp437 ? SIZE_MAX : utf8Length(value);
}

QChar clipboardChar(uint32_t value, QChar shown)
{
    if (value >= 0x100 || isControlByte(value))
        return QChar(static_cast<char16_t>(value));
    return shown;
}

Shown fromClipboard(const QString& text, Encoding enc)
{
    Shown shown;
    QString& out = shown.text;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        // Drops only a CR that an LF follows; the LF is added on the next pass. A lone CR falls
        // through and becomes a marked control byte.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;
        if (c == kParagraph || c == kLineSeparator) {
            out += QLatin1Char('\n');
        } else if (c == kFrameStart || c == kFrameEnd) {
            shown.marks.push_back(Mark{static_cast<uint32_t>(out.size()), c});
            out += QChar(keptStandIn(c));
        } else if (c < 0x80 && isControlByte(c)) {
            shown.marks.push_back(Mark{static_cast<uint32_t>(out.size()), c});
            out += QChar(enc == Encoding::Utf8 ? controlPicture(c) : kCp437[c]);
        } else {
            out += QChar(c);
        }
    }
    return shown;
}

// Returns how many leading bytes fit in room once converted from dec to store, ending between
// characters. cost receives the stored size, and unheld the offset of a character that store can't
// represent, or SIZE_MAX if that isn't what stopped it.
size_t fitPrefix(const std::string& bytes, bool crlf, Encoding dec, Encoding store, size_t room,
                 size_t* cost, size_t* unheld)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    const ReverseCp437& rev = reverseCp437();
    size_t used = 0;
    size_t i = 0;
    *unheld = SIZE_MAX;
    while (i < n) {
        unsigned b = p[i];
        size_t len = 1;   // bytes of the character
        size_t need = 1;  // bytes it costs in the text
        // A pair is consumed as two bytes but stored as one LF, so "a\r\nb" costs 3 and a room of
        // 2 takes its first three bytes.
        if (b == '\r' && crlf && i + 1 < n && p[i + 1] == '\n') {
            len = 2;
        } else if (b >= 0x80 && dec == Encoding::Cp437) {
            // The same character may grow on conversion: byte 0x82 is U+00E9 and costs 2 bytes in
            // UTF-8.
            need = store == Encoding::Utf8 ? utf8Length(kCp437[b]) : 1;
        } else if (b >= 0x80) {
            len = sequenceLength(p + i, n - i);
            if (len == 0) {
                size_t cut = cutSequenceLength(p + i, n - i);
                if (cut > 0) {
                    if (store == Encoding::Cp437) {
                        *unheld = i;
                        break;
                    }
                    // Takes the partial bytes but charges for the whole character, so its missing
                    // bytes will have room: E2 82 at the end is consumed as 2 and costs 3.
                    len = n - i;
                    need = cut;
                } else {
                    len = 1;  // a stray byte stays a byte
                }
            } else {
                // For code page 437 the order of tests matters: isKept excludes U+2029, which the
                // reverse table would accept as a line feed, and the 0x10000 limit keeps the table
                // index in range.
                uint32_t c = codePoint(p + i, len);
                if (store == Encoding::Utf8)
                    need = len;
                else if (isKept(c) || c >= 0x10000 || rev.byteOf[c] < 0)
                    need = SIZE_MAX;
            }
        }
        // Must come before the room test, where adding SIZE_MAX to used would wrap round and could
        // appear to fit.
        if (need == SIZE_MAX) {
            *unheld = i;
            break;
        }
        if (used + need > room)
            break;
        used += need;
        i += len;
    }
    *cost = used;
    return i;
}

// Copies whole runs between CRs. Only a CR directly before an LF is dropped, so a lone CR, even at
// the very end, survives.
std::string crlfToLf(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const void* cr = std::memchr(bytes.data() + i, '\r', bytes.size() - i);
        size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - bytes.data()) : bytes.size();
        out.append(bytes, i, end - i);
        i = end;
        if (i < bytes.size()) {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                out += '\n';
                i += 2;
            } else {
                out += '\r';
                ++i;
            }
        }
    }
    return out;
}

// lone holds offsets of bytes to be treated as single characters whatever surrounds them; it must
// be sorted ascending, because lengthAt searches it by bisection. Clearing indexed_ makes the next
// lookup rebuild the tables for the new bytes.
void ByteText::assign(std::string bytes, Encoding enc, std::vector<uint32_t> lone)
{
    bytes_ = std::move(bytes);
    enc_ = enc;
    lone_ = std::move(lone);
    indexed_ = false;
    lineFeeds_.clear();
    blockStart_.clear();
    charsBefore_.clear();
}

// Needs an offset below the size, and one at the start of a character: inside one it would see a
// stray byte.
size_t ByteText::lengthAt(size_t offset) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data());
    if (!lone_.empty()) {
        // A lone byte is one character; a character never reaches into one.
        auto next = std::lower_bound(lone_.begin(), lone_.end(), static_cast<uint32_t>(offset));
        if (next != lone_.end() && *next == offset)
            return 1;
        // Ending the view at the next lone byte stops a sequence from forming across it: for E2 82
        // AC with 2 marked lone, offset 0 sees only two bytes and returns 1.
        const size_t end = next == lone_.end() ? bytes_.size() : *next;
        return charLength(p + offset, end - offset);
    }
    return charLength(p + offset, bytes_.size() - offset);
}

// Does the work once per assign. The lookups that use the tables or flags call it first, so none
// of them depends on an earlier call.
void ByteText::index() const
{
    if (indexed_)
        return;
    indexed_ = true;
    lineFeeds_.clear();
    blockStart_.clear();
    charsBefore_.clear();
    const char* base = bytes_.data();
    size_t n = bytes_.size();
    for (size_t i = 0; i < n;) {
        const void* lf = std::memchr(base + i, '\n', n - i);
        if (!lf)
            break;
        size_t at = static_cast<size_t>(static_cast<const char*>(lf) - base);
        lineFeeds_.push_back(static_cast<uint32_t>(at));
        i = at + 1;
    }
    ascii_ = isAscii(base, n);
    // In this case a byte offset is also the character position, and the block tables stay empty;
    // charFromByte and byteFromChar must test the flag before reading them.
    oneCharPerByte_ = enc_ == Encoding::Cp437 || ascii_;
    if (!oneCharPerByte_) {
        // Each block's first character and the characters (UTF-16 units) before it.
        const auto* p = reinterpret_cast<const unsigned char*>(base);
        blockStart_.reserve(n / kBlock + 1);
        charsBefore_.reserve(n / kBlock + 1);
        uint32_t units = 0;
        size_t next = 0;
        for (size_t i = 0; i < n;) {
            // Block k starts at the first character at or after k * 4096, at most three bytes
            // later. With no character longer than four bytes, a block is never skipped.
            if (i >= next) {
                blockStart_.push_back(static_cast<uint32_t>(i));
                charsBefore_.push_back(units);
                next = blockStart_.size() * kBlock;
            }
            if (p[i] < 0x80) {
                ++units;
                ++i;
                continue;
            }
            size_t len = lengthAt(i);
            units += len == 4 ? 2 : 1;
            i += len;
        }
    }
}

bool ByteText::ascii() const
{
    index();
    return ascii_;
}

// The CR LF form adds one CR for each line feed, so its length is the stored size plus the line
// feed count.
size_t ByteText::length(bool crlf) const
{
    if (!crlf)
        return bytes_.size();
    index();
    return bytes_.size() + lineFeeds_.size();
}

// Offsets past the end are clamped. An ipt between a CR and its LF has no byte offset of its own,
// so it returns that of the line feed and sets inPair.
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
        // For "a\nb\nc" the line feeds are at 1 and 3, and the pairs end at 3 and 6. An ipt of 3
        // passes the first pair, leaving lo at 1 and giving byte 2, the "b".
        if (size_t(lineFeeds_[mid]) + mid + 2 <= ipt)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < lineFeeds_.size() && size_t(lineFeeds_[lo]) + lo + 1 == ipt) {
        if (inPair)
            *inPair = true;
        return lineFeeds_[lo];
    }
    return std::min(ipt - lo, bytes_.size());
}

// lower_bound leaves out a line feed at the offset itself, so its byte maps to the CR: in
// "a\nb\nc" offset 3 has one line feed before it and gives 4.
size_t ByteText::iptFromByte(size_t offset, bool crlf) const
{
    offset = std::min(offset, bytes_.size());
    if (!crlf)
        return offset;
    index();
    auto before = std::lower_bound(lineFeeds_.begin(), lineFeeds_.end(), static_cast<uint32_t>(offset));
    return offset + static_cast<size_t>(before - lineFeeds_.begin());
}

size_t ByteText::charFromByte(size_t offset) const
{
    offset = std::min(offset, bytes_.size());
    index();
    if (oneCharPerByte_)
        return offset;
    // The last block may have no entry: if a character starting at 4095 ends the text at 4098,
    // offset 4097 divides to block 1 but only block 0 exists.
    size_t block = std::min(offset / kBlock, blockStart_.size() - 1);
    if (blockStart_[block] > offset)
        --block;  // the offset is inside the character that crosses into the block
    size_t units = charsBefore_[block];
    for (size_t i = blockStart_[block]; i < offset;) {  // an offset inside a character counts it
        size_t len = lengthAt(i);
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return units;
}

// Inverse of charFromByte for positions on a character boundary. A position past the end gives the
// size.
size_t ByteText::byteFromChar(size_t position) const
{
    index();
    if (oneCharPerByte_)
        return std::min(position, bytes_.size());
    size_t n = bytes_.size();
    // Picks the last block whose count doesn't exceed position; the scan then starts at that
    // block's first character, never in the middle of one.
    auto it = std::upper_bound(charsBefore_.begin(), charsBefore_.end(), static_cast<uint32_t>(position));
    size_t block = it == charsBefore_.begin() ? 0 : static_cast<size_t>(it - charsBefore_.begin()) - 1;
    size_t i = blockStart_[block];
    size_t units = charsBefore_[block];
    while (i < n) {
        size_t len = lengthAt(i);
        unsigned u = len == 4 ? 2 : 1;
        // For "a" followed by a four-byte character, position 2 falls on the low surrogate: units
        // is 1 and 1 + 2 exceeds 2, so the result is byte 1, where that character starts.
        if (units == position || units + u > position)  // at it, or inside its surrogate pair
            break;
        units += u;
        i += len;
    }
    return i;
}

// Copies up to max bytes from ipt and returns the count, 0 at the end. A caller can export in
// pieces by advancing ipt by the count, even when a piece ends inside a CR LF pair.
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
    // "a\nb" with max 2 first gives "a\r"; the next call, at ipt 2, starts here with the LF and
    // then adds "b". The zero max was ruled out above, so there is room for this byte.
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
        // Checking for a full buffer here is what keeps the CR below from being written past max
        // when the run ends exactly at the limit.
        if (take < run || !lf || k == max)
            break;
        out[k++] = '\r';
        if (k == max)
            break;
        out[k++] = '\n';
        ++b;
    }
    return k;
}

}  // namespace pm::mle
