// Finding typed text in stored bytes. Plain ASCII text, the bulk of most documents, is
// searched as bytes (its case folding is ASCII's); any other text is decoded by the
// windows' rule and searched as characters, with the match mapped back to bytes.
#include <QChar>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "platform/pmlang.h"
#include "platform/pmtext.h"
#include "platform/pmtypes.h"
#include "text/mle_text.h"
#include "text/text_codec.h"

namespace {

using pm::mle::Encoding;

bool asciiWordChar(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Marks count as word characters so that a combining accent after a letter does not end the word.
bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

// Simple case folding per code point, which keeps the length in UTF-16 units.
void foldInPlace(QString& s)
{
    // The kept length matters to findAll: it searches the folded text but maps the positions found
    // through an index of the unfolded bytes.
    char16_t* p = reinterpret_cast<char16_t*>(s.data());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = p[i];
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                p[i] = static_cast<char16_t>(c + 32);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            char32_t cp = QChar::surrogateToUcs4(c, p[i + 1]);
            char32_t f = QChar::toCaseFolded(cp);
            // A folded form that no longer needs a pair is not written, since it would shorten the
            // text; the original pair stays.
            if (QChar::requiresSurrogates(f)) {
                p[i] = QChar::highSurrogate(f);
                p[i + 1] = QChar::lowSurrogate(f);
            }
            ++i;
            continue;
        }
        char32_t f = QChar::toCaseFolded(char32_t(c));
        if (!QChar::requiresSurrogates(f))
            p[i] = static_cast<char16_t>(f);
    }
}

unsigned char asciiFold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

}  // namespace

// Set up by the constructor and only read afterwards. An empty needle is the sign that there is
// nothing to find, also after a bad expression.
struct PmTextFinder::Impl {
    bool caseSensitive;
    bool wholeWords;
    QString needle;          // folded without case
    std::string asciiNeedle; // the needle's bytes when it is ASCII (folded without case); else empty
    bool needleAscii = false;
    bool regex = false;
    QRegularExpression expression;  // valid, or the finder is empty
    std::string error;

    // Calls found with each non-empty match of the expression and the match itself.
    template <typename F>
    void eachMatch(const char* data, size_t length, bool* utf8, F&& found) const;
};

// Decodes the whole text, runs the expression over it and gives found each match as a byte range
// along with the match object, which replaceAll needs for its groups. The search ends as soon as
// found answers false.
template <typename F>
void PmTextFinder::Impl::eachMatch(const char* data, size_t length, bool* utf8, F&& found) const
{
    const bool ascii = pm::mle::isAscii(data, length);
    const Encoding enc = ascii ? Encoding::Utf8 : pm::mle::chooseEncoding(data, length);
    if (utf8)
        *utf8 = enc == Encoding::Utf8;
    const QString text = pm::mle::decodePlain(data, length, enc);
    // Code page 437 and ASCII have one character per byte.
    pm::mle::ByteText bytes;
    // Only UTF-8 text with bytes above 0x7F needs the index; elsewhere byteAt returns the position
    // unchanged.
    const bool mapped = !ascii && enc == Encoding::Utf8;
    if (mapped)
        bytes.assign(std::string(data, length), enc);
    auto byteAt = [&](qsizetype i) { return mapped ? bytes.byteFromChar(static_cast<size_t>(i)) : static_cast<size_t>(i); };
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // An expression such as "x*" also matches between characters; dropping those means that
        // callers get no empty range.
        if (m.capturedLength() == 0)
            continue;
        if (!found(PmFound{byteAt(m.capturedStart()), byteAt(m.capturedEnd())}, m))
            return;
    }
}

PmTextFinder::PmTextFinder(const char* typed, size_t length, bool caseSensitive, bool wholeWords, bool regex)
    : impl_(new Impl{})
{
    impl_->caseSensitive = caseSensitive;
    impl_->wholeWords = wholeWords;
    impl_->needle = QString::fromUtf8(typed, static_cast<qsizetype>(length));
    if (regex) {
        impl_->regex = true;
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (!caseSensitive)
            options |= QRegularExpression::CaseInsensitiveOption;
        QRegularExpression plain(impl_->needle, options);
        // The typed expression is tested before it is wrapped for whole words, so the reported
        // position refers to what the user typed. It counts from 0 and is shown from 1.
        if (!impl_->needle.isEmpty() && !plain.isValid()) {
            // Qt's reason comes in the user's language from Qt's own catalogue.
            impl_->error = PmText("The expression is wrong at character %1: %2.",
                                  {std::to_string(plain.patternErrorOffset() + 1), plain.errorString().toStdString()});
            impl_->needle.clear();
            return;
        }
        // The group makes both \b apply to the whole expression: "cat|dog" would otherwise become
        // "\bcat" or "dog\b". Being non-capturing, it leaves the numbers of the user's own groups
        // as they are.
        impl_->expression = wholeWords ? QRegularExpression("\\b(?:" + impl_->needle + ")\\b", options) : plain;
        return;
    }
    if (!caseSensitive)
        foldInPlace(impl_->needle);
    // The ASCII test comes after folding because folding can lead into ASCII: the Kelvin sign
    // U+212A folds to "k" and must then be found in plain ASCII text.
    QByteArray utf8 = impl_->needle.toUtf8();
    impl_->needleAscii = pm::mle::isAscii(utf8.constData(), static_cast<size_t>(utf8.size()));
    if (impl_->needleAscii)
        impl_->asciiNeedle.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
}

PmTextFinder::~PmTextFinder()
{
    delete impl_;
}

bool PmTextFinder::empty() const
{
    return impl_->needle.isEmpty();
}

const std::string& PmTextFinder::error() const
{
    return impl_->error;
}

// Calls found for each match from left to right, without overlaps, until it answers false. *utf8
// is set before the first call and stays true for ASCII or empty input; PmDisplayUtf8Part takes
// that value.
void PmTextFinder::findAll(const char* data, size_t length, bool (*found)(void*, PmFound), void* context,
                           bool* utf8) const
{
    const Impl& m = *impl_;
    if (utf8)
        *utf8 = true;
    if (m.needle.isEmpty() || !data || length == 0)
        return;
    if (m.regex) {
        m.eachMatch(data, length, utf8, [&](PmFound f, const QRegularExpressionMatch&) { return found(context, f); });
        return;
    }
    if (pm::mle::isAscii(data, length)) {
        // ASCII text folds only to ASCII: a needle that does not fold to ASCII is not in it.
        if (!m.needleAscii || m.asciiNeedle.size() > length)
            return;
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        const auto* n = reinterpret_cast<const unsigned char*>(m.asciiNeedle.data());
        const size_t nl = m.asciiNeedle.size();
        const unsigned char first = n[0];
        // The needle is already in lower case here, so only a first byte from a to z has a second
        // form to look for.
        const bool both = !m.caseSensitive && first >= 'a' && first <= 'z';
        const unsigned char other = both ? static_cast<unsigned char>(first - 32) : first;
        // With 10 bytes and a needle of 3 this is 8, so the last candidate is 7. The size test
        // above keeps the subtraction from wrapping.
        const size_t last = length - nl + 1;  // candidates begin before this
        // The next candidate of either case, each kept until passed, so a rare case is not
        // looked for again at every candidate of the common one.
        auto next = [&](unsigned char byte, size_t from) -> size_t {
            // last doubles as the answer for "no more candidates", so the smaller of nextA and
            // nextB can be taken without a special case.
            if (from >= last)
                return last;
            const void* f = std::memchr(p + from, byte, last - from);
            return f ? static_cast<size_t>(static_cast<const unsigned char*>(f) - p) : last;
        };
        size_t at = 0;
        size_t nextA = next(first, 0);
        size_t nextB = both ? next(other, 0) : last;
        // For "ab" without case in "Abcab", last is 4, nextA is 3 and nextB is 0. The match at 0
        // moves at to 2; only nextB is behind and is looked up again, giving 4, while nextA still
        // holds 3, the second match.
        while (at < last) {
            if (nextA < at)
                nextA = next(first, at);
            if (both && nextB < at)
                nextB = next(other, at);
            const size_t i = nextA < nextB ? nextA : nextB;
            if (i >= last)
                return;
            bool same = true;
            // Starts at 1, as memchr has already matched the first byte in either case.
            for (size_t k = 1; k < nl; ++k) {
                unsigned char x = m.caseSensitive ? p[i + k] : asciiFold(p[i + k]);
                if (x != n[k]) {
                    same = false;
                    break;
                }
            }
            if (same && m.wholeWords &&
                ((i > 0 && asciiWordChar(p[i - 1])) || (i + nl < length && asciiWordChar(p[i + nl]))))
                same = false;
            if (same) {
                if (!found(context, PmFound{i, i + nl}))
                    return;
                // Going on after the match keeps matches apart: "aa" in "aaaa" is found at 0 and
                // 2. After a failure the search moves one byte only, since a match may begin
                // inside the failed candidate.
                at = i + nl;
            } else {
                at = i + 1;
            }
        }
        return;
    }
    const Encoding enc = pm::mle::chooseEncoding(data, length);
    if (utf8)
        *utf8 = enc == Encoding::Utf8;
    QString text = pm::mle::decodePlain(data, length, enc);
    if (!m.caseSensitive)
        foldInPlace(text);
    pm::mle::ByteText bytes;
    // Built from the original bytes, not from the folded text, so the offsets are those of the
    // caller's data.
    if (enc == Encoding::Utf8)
        bytes.assign(std::string(data, length), enc);
    const qsizetype nl = m.needle.size();
    qsizetype at = 0;
    for (;;) {
        // Both sides are already folded when case does not count, so the exact comparison serves
        // both settings.
        qsizetype i = text.indexOf(m.needle, at, Qt::CaseSensitive);
        if (i < 0)
            return;
        bool whole = !m.wholeWords || ((i == 0 || !wordChar(text[i - 1])) && (i + nl >= text.size() || !wordChar(text[i + nl])));
        if (whole) {
            PmFound f{};
            if (enc == Encoding::Cp437) {
                f = {static_cast<size_t>(i), static_cast<size_t>(i + nl)};
            } else {
                f = {bytes.byteFromChar(static_cast<size_t>(i)), bytes.byteFromChar(static_cast<size_t>(i + nl))};
            }
            if (!found(context, f))
                return;
            at = i + nl;
        } else {
            at = i + 1;
        }
    }
}

// Runs findAll with a callback that stops at the first match. *match is written only when the
// answer is true.
bool PmTextFinder::findFirst(const char* data, size_t length, PmFound* match) const
{
    bool any = false;
    struct Ctx {
        PmFound* match;
        bool* any;
    } ctx{match, &any};
    // findAll takes a plain function pointer, so the lambda may capture nothing and reaches its
    // results through ctx.
    findAll(
        data, length,
        [](void* c, PmFound f) {
            auto* x = static_cast<Ctx*>(c);
            *x->match = f;
            *x->any = true;
            return false;
        },
        &ctx);
    return any;
}

namespace {

// The typed replacement with the groups of the match in place of \0 to \9.
std::string expandGroups(const QString& with, const QRegularExpressionMatch& m)
{
    QString out;
    for (qsizetype i = 0; i < with.size(); ++i) {
        const QChar c = with[i];
        if (c == u'\\' && i + 1 < with.size()) {
            const QChar n = with[i + 1];
            // isDigit also accepts digits of other scripts; the second test keeps the group number
            // within 0 to 9. Only one digit is read, so \12 is group 1 followed by "2". A group
            // that took no part in the match inserts nothing.
            if (n.isDigit() && n.unicode() < 0x80) {
                out += m.captured(n.unicode() - u'0');
                ++i;
                continue;
            }
            // Two backslashes give one, which is how a backslash before a digit can be typed.
            // Before another character a backslash stays as it is.
            if (n == u'\\') {
                out += c;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return pm::encodeText(out);
}

}  // namespace

// Changes nothing itself: it hands each place and its new text to found, which can stop the run by
// answering false. Backslash groups are expanded only for expressions; otherwise the replacement
// is passed on literally.
void PmTextFinder::replaceAll(const char* data, size_t length, const char* with, size_t withLength,
                              bool (*found)(void*, PmFound, const std::string&), void* context) const
{
    const Impl& m = *impl_;
    if (m.needle.isEmpty() || !data || length == 0)
        return;
    if (m.regex) {
        const QString typed = QString::fromUtf8(with, static_cast<qsizetype>(withLength));
        m.eachMatch(data, length, nullptr, [&](PmFound f, const QRegularExpressionMatch& match) {
            return found(context, f, expandGroups(typed, match));
        });
        return;
    }
    struct Ctx {
        std::string text;
        bool (*found)(void*, PmFound, const std::string&);
        void* context;
    } ctx{std::string(with, withLength), found, context};
    findAll(
        data, length,
        [](void* c, PmFound f) {
            auto* x = static_cast<Ctx*>(c);
            return x->found(x->context, f, x->text);
        },
        &ctx);
}

// Builds the new text from the kept stretches and the replacements, which are UTF-8. Code page 437
// text stays so when every replacement can be written in it; a single one that cannot turns the
// whole result into UTF-8. The places must be in ascending order, as one that begins before the
// end of the last is skipped.
std::string PmReplacePlaces(const char* data, size_t length, const PmPlace* places, size_t count)
{
    const bool cp437 = !pm::mle::isAscii(data, length) &&
                       pm::mle::chooseEncoding(data, length) == Encoding::Cp437;
    std::vector<std::string> texts;
    texts.reserve(count);
    bool fits = cp437;
    // Ends at the first text that does not fit, leaving texts shorter than count; it is read below
    // only when all of them fitted.
    for (size_t i = 0; i < count && fits; ++i) {
        std::string bytes;
        fits = pm::encodeCp437(QString::fromUtf8(places[i].text.data(), static_cast<qsizetype>(places[i].text.size())),
                               bytes);
        texts.push_back(std::move(bytes));
    }
    // Kept bytes of legacy text that turns UTF-8 are its characters in UTF-8.
    auto kept = [&](size_t from, size_t to) {
        if (!cp437 || fits)
            return std::string(data + from, to - from);
        return pm::encodeText(pm::decodeCp437(data + from, to - from));
    };
    std::string out;
    out.reserve(length);
    size_t at = 0;
    // In "abcdef", replacing 1 to 3 by "X" and 4 to 5 by "YY" gives "a", "X", "d", "YY" and, after
    // the loop, "f": "aXdYYf".
    for (size_t i = 0; i < count; ++i) {
        const PmFound& f = places[i].at;
        if (f.begin < at || f.end > length || f.end < f.begin)
            continue;  // not a place of this text
        out += kept(at, f.begin);
        out += cp437 && fits ? texts[i] : places[i].text;
        at = f.end;
    }
    out += kept(at, length);
    return out;
}

// The encoding is passed in because a part judged alone could be read differently from the whole
// text. The caller keeps begin and end within the data; an empty or reversed range gives an empty
// string.
std::string PmDisplayUtf8Part(const char* data, size_t begin, size_t end, bool utf8)
{
    if (!data || end <= begin)
        return std::string();
    QString s = pm::mle::decodePlain(data + begin, end - begin, utf8 ? Encoding::Utf8 : Encoding::Cp437);
    QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}
