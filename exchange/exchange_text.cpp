/*
 * Checks outside bytes for UTF-8 and converts them, splits text into numbered lines, handles dates
 * and words the import results. characterLength alone decides what counts as UTF-8: validation and
 * mending both walk the text with it, and the bytes it rejects go through the Windows-1252
 * conversion. The views returned here point into the caller's bytes or into the caller's
 * `converted` string, which must outlive them. The line readers keep their position between calls,
 * and LostItems gathers the counts that ImportSummary puts into a sentence.
 */
#include "exchange/exchange_text.h"

#include <cstring>
#include <ctime>

#include "platform/pmlang.h"

namespace exchange {

namespace {

// Windows-1252 0x80..0x9F; the five unassigned bytes as their C1 control code points,
// which is what Latin-1 makes of them.
const char16_t kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough here, since the callers pass table entries or single byte values, all
// below 0x10000. The euro sign 0x20AC, for instance, becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

// The length of the UTF-8 character at p (at most n bytes there), or 0 when none begins there.
size_t characterLength(const unsigned char* p, size_t n)
{
    // The first byte is read unchecked, so n must be at least 1; the callers' loop conditions see
    // to that.
    const unsigned b = p[0];
    if (b < 0x80)
        return 1;
    size_t len;
    uint32_t min;
    uint32_t c;
    // C0 and C1 could begin only overlong forms of ASCII, and 80 to BF only continue a character,
    // so none of them is accepted as a first byte.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        min = 0x80;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        min = 0x800;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        min = 0x10000;
        c = b & 0x07;
    } else {
        return 0;
    }
    // A character cut off by the end of the text counts as none, and the bytes past the end are
    // not touched.
    if (n < len)
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        c = c << 6 | (p[k] & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80 gives
    // 0x110000, past the last code point, and the surrogates are no characters in UTF-8.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return len;
}

bool IsValidUtf8(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t i = 0; i < s.size();) {
        const size_t len = characterLength(p + i, s.size() - i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string MendUtf8(std::string_view s)
{
    if (IsValidUtf8(s))
        return std::string(s);
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        const size_t len = characterLength(p + i, s.size() - i);
        // Only one byte is given up, so a good character right after it is still found: in C3 28
        // the C3 is converted alone and the 28 stays a parenthesis.
        if (len == 0) {
            out += Windows1252ToUtf8(s.substr(i, 1));
            ++i;
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out.push_back(ch);
        else if (b < 0xA0)
            appendUtf8(out, kHigh1252[b - 0x80]);
        else
            appendUtf8(out, b);
    }
    return out;
}

std::string_view WithoutBom(std::string_view bytes)
{
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0)
        bytes.remove_prefix(3);
    return bytes;
}

std::string_view Utf8TextOf(std::string_view bytes, std::string& converted)
{
    std::string_view text = WithoutBom(bytes);
    // All or nothing, unlike MendUtf8: a single bad byte makes the whole text Windows-1252, so a
    // C3 A9 elsewhere in it becomes two characters. `converted` is left alone when the text is
    // UTF-8.
    if (IsValidUtf8(text))
        return text;
    converted = Windows1252ToUtf8(text);
    return converted;
}

std::string WithoutControls(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '\r') {
            out.push_back('\n');
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else if (c == '\t' || c == '\n' || (c >= 0x20 && c != 0x7F)) {
            // Bytes from 0x80 up come here too, so multi-byte characters pass through whole.
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

size_t LineOfZeroByte(std::string_view bytes)
{
    const void* zero = std::memchr(bytes.data(), 0, bytes.size());
    if (!zero)
        return 0;
    const size_t at = static_cast<size_t>(static_cast<const char*>(zero) - bytes.data());
    size_t line = 1;
    // A CR before an LF is not counted, because the LF after it is; this keeps the numbers equal
    // to those of LineReader.
    for (size_t i = 0; i < at; ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    return line;
}

// A line end closes its line and opens no empty one after it: "a\n" gives one line, "a\n\n" gives
// two.
bool LineReader::next(Line& line)
{
    if (pos_ >= text_.size())
        return false;
    size_t i = pos_;
    while (i < text_.size() && text_[i] != '\r' && text_[i] != '\n')
        ++i;
    line = {text_.substr(pos_, i - pos_), ++count_};
    if (i < text_.size())
        i += text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n' ? 2 : 1;
    pos_ = i;
    return true;
}

bool UnfoldedLines::next(std::string& out, size_t& number)
{
    // `ahead_` is filled here on the first call; later it already holds the line that ended the
    // previous unfolding.
    if (!have_ && !(have_ = lines_.next(ahead_)))
        return false;
    out.assign(ahead_.text);
    number = ahead_.number;
    // Reads on until a line that is no continuation, which stays in `ahead_` for the next call.
    // "SUMMARY:ab", " c", "DUE:1" give "SUMMARY:abc" with number 1, then "DUE:1" with number 3.
    while ((have_ = lines_.next(ahead_)) && !ahead_.text.empty() && (ahead_.text[0] == ' ' || ahead_.text[0] == '\t'))
        out.append(ahead_.text.substr(1));
    return true;
}

bool DateSet(const CDATE& d)
{
    // A partly filled date counts as set, so WriteTodoCalendar can count it as nonexistent instead
    // of passing over it.
    return d.year != 0 || d.month != 0 || d.day != 0;
}

bool DateValid(int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

CDATE MakeDate(int year, int month, int day)
{
    // Nothing is checked and the casts narrow silently, so values from outside go through
    // DateValid first.
    CDATE d{};
    d.year = static_cast<USHORT>(year);
    d.month = static_cast<UCHAR>(month);
    d.day = static_cast<UCHAR>(day);
    return d;
}

std::string IsoDate(const CDATE& d)
{
    if (!DateSet(d))
        return std::string();
    char text[16];
    // The remainders hold the fields to 4, 2 and 2 digits, so the ten characters fit the buffer
    // whatever the date contains.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(d.year) % 10000u,
                  static_cast<unsigned>(d.month) % 100u, static_cast<unsigned>(d.day) % 100u);
    return text;
}

CDATE LocalDateOfUtc(int year, int month, int day, int hour, int minute, int second)
{
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    // timegm reads the fields as UTC, whatever the local zone. 23:30 on 15 March becomes 16 March
    // two hours east; if a conversion fails, the date is kept as given.
    const time_t moment = timegm(&utc);
    std::tm local{};
    if (moment == static_cast<time_t>(-1) || !localtime_r(&moment, &local))
        return MakeDate(year, month, day);
    return MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void LostItems::add(const char* one, const char* many, size_t count)
{
    // A zero count makes no item, so empty() stays true until something is really lost.
    if (count == 0)
        return;
    // Kinds are matched by the singular's text, not its address, so equal literals from different
    // places add up. Only the pointers are stored: the strings must outlive this object.
    for (Item& i : items_)
        if (std::strcmp(i.one, one) == 0) {
            i.count += count;
            return;
        }
    items_.push_back({one, many, count});
}

size_t LostItems::count(const char* one) const
{
    for (const Item& i : items_)
        if (std::strcmp(i.one, one) == 0)
            return i.count;
    return 0;
}

size_t LostItems::total() const
{
    size_t n = 0;
    for (const Item& i : items_)
        n += i.count;
    return n;
}

std::string LostItems::text() const
{
    std::string out;
    // The last kind wraps all that came before it, so a translation can place its own "and": "3
    // photos, 5 events and 1 alarm".
    for (size_t k = 0; k < items_.size(); ++k) {
        const Item& i = items_[k];
        const std::string item = std::to_string(i.count) + " " + PmTextN(i.count, i.one, i.many);
        if (k == 0)
            out = item;
        else if (k + 1 == items_.size())
            out = PmText("%1 and %2", {out, item});
        else
            out += ", " + item;
    }
    return out;
}

std::string RowUid(std::string_view seed)
{
    // Two 64-bit FNV-1a hashes of the seed from different starting points: no secret to
    // keep, only an even spread, and the same value on every machine.
    uint64_t h[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
    for (uint64_t& v : h)
        for (char c : seed) {
            v ^= static_cast<unsigned char>(c);
            // The product wraps modulo 2^64, as the hash needs. Changing a constant or a step here
            // would give known rows new UIDs.
            v *= 0x100000001b3ull;
            v ^= v >> 29;  // the low bits of plain FNV spread poorly over short seeds
        }
    unsigned char b[16];
    // Shifting takes the high byte first on any machine, so the byte order does not depend on the
    // processor.
    for (int i = 0; i < 8; ++i) {
        b[i] = static_cast<unsigned char>(h[0] >> (56 - 8 * i));
        b[8 + i] = static_cast<unsigned char>(h[1] >> (56 - 8 * i));
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x80);  // version 8
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // the RFC's variant
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Dashes before these bytes give the groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        out.push_back(kHex[b[i] >> 4]);
        out.push_back(kHex[b[i] & 15]);
    }
    return out;
}

std::string ImportSummary(size_t count, const char* one, const char* many, const LostItems& lost,
                          const LostItems& inNotes)
{
    // The noun is inflected by its own count first, while the clauses below choose their form by
    // the total over all kinds.
    std::string out = PmText("%1 imported", {std::to_string(count) + " " + PmTextN(count, one, many)});
    // English says "went" and "could" of one thing and of many; other languages need not.
    if (!inNotes.empty())
        out += PmTextN(inNotes.total(), "; %1 went into Notes", "; %1 went into Notes", {inNotes.text()});
    if (!lost.empty())
        out += PmTextN(lost.total(), "; %1 could not be kept", "; %1 could not be kept", {lost.text()});
    return out + ".";
}

}  // namespace exchange
