// The entry field's text on any bytes: shown and stored back untouched it is the same bytes;
// what is shown holds no character the editor would take for a line or frame mark; the
// index maps insertion points, characters and bytes both ways and exports the text in
// both line-end formats; text copied out and pasted back in shows the same, and text pasted
// from another program keeps its control characters as many as it had.
#include <QString>
#include <algorithm>
#include <string>

#include "fuzz/harness.h"
#include "platform/text/mle_text.h"

using namespace pm::mle;

namespace {

bool isControl(unsigned c) { return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F; }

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

std::string exportAll(const ByteText& t, bool crlf)
{
    std::string out(t.length(crlf), '\0');
    size_t n = t.exportFrom(0, crlf, out.data(), out.size());
    out.resize(n);
    return out;
}

// The shown text as the field's Copy puts it on the clipboard: each marked character as what
// it stands for.
QString toClipboard(const Shown& shown)
{
    QString out = shown.text;
    for (const Mark& m : shown.marks)
        if (m.at < static_cast<uint32_t>(out.size()))
            out[m.at] = clipboardChar(m.value, out[m.at]);
    return out;
}

}  // namespace

PM_FUZZ_HARNESS(mle_text)
{
    pmfuzz::Input in(data, size);
    const uint8_t probe = in.byte();  // which insertion points to try
    const std::string bytes = in.rest();
    const Encoding enc = chooseEncoding(bytes.data(), bytes.size());
    const Shown decoded = decode(bytes.data(), bytes.size(), enc);
    const QString& shown = decoded.text;

    std::string back;
    PM_CHECK(encode(decoded, enc, back), "shown text cannot be stored");
    PM_CHECK(back == bytes, "untouched text stored as " + pmfuzz::printable(back));
    // The messages are made only for a character that breaks a check: this loop is hot.
    for (QChar c : shown) {
        char16_t u = c.unicode();
        // The editor breaks the line at U+2028 and U+2029 and takes U+FDD0 and U+FDD1 for frames.
        if (isControl(u) || u == '\r' || u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1) {
            PM_CHECK(false, "shown text holds U+" + QString::number(u, 16).toStdString());
            break;
        }
    }
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    PM_CHECK(enc == Encoding::Utf8 || QString::fromUtf8(raw).toUtf8() != raw,
             "valid UTF-8 shown as code page 437: " + pmfuzz::printable(bytes));

    ByteText t;
    t.assign(bytes, enc);
    size_t feeds = 0;
    for (char c : bytes)
        feeds += c == '\n';
    PM_CHECK(t.length(false) == bytes.size() && t.length(true) == bytes.size() + feeds, "lengths");
    PM_CHECK(exportAll(t, false) == bytes, "export without CR");
    const std::string crlf = exportAll(t, true);
    PM_CHECK(crlf == withCrLf(bytes), "export with CR LF");
    PM_CHECK(crlfToLf(crlf) == bytes, "CR LF back to LF");
    PM_CHECK(t.charFromByte(bytes.size()) == static_cast<size_t>(shown.size()), "characters of the whole text");
    const size_t step = std::max<size_t>(1 + probe % 61, bytes.size() / 64);  // some 64 places at most
    for (size_t b = 0; b <= bytes.size(); b += step) {
        bool boundary = enc == Encoding::Cp437 || b == bytes.size() || (static_cast<uint8_t>(bytes[b]) & 0xC0) != 0x80;
        if (!boundary)
            continue;
        std::string at = " at byte " + std::to_string(b);
        for (bool withCr : {false, true})
            PM_CHECK(t.byteFromIpt(t.iptFromByte(b, withCr), withCr) == b, "insertion point and byte" + at);
        size_t ch = t.charFromByte(b);
        PM_CHECK(ch == static_cast<size_t>(decode(bytes.data(), b, enc).text.size()), "characters before" + at);
        PM_CHECK(t.byteFromChar(ch) == b, "character and byte" + at);
    }

    // Copied out and pasted back into the same field. CR LF, and the line and paragraph
    // separators, are line breaks to other programs: they paste back as such.
    const QString copied = toClipboard(decoded);
    if (!copied.contains(QLatin1Char('\r')) && !copied.contains(QChar(0x2028)) && !copied.contains(QChar(0x2029)))
        PM_CHECK(fromClipboard(copied, enc).text == shown, "copied text pastes back otherwise");

    // The bytes as another program's text, pasted into a UTF-8 field.
    const QString theirs = QString::fromUtf8(raw);
    const Shown pasted = fromClipboard(theirs, Encoding::Utf8);
    std::string stored;
    if (PM_CHECK(encode(pasted, Encoding::Utf8, stored), "pasted text cannot be stored")) {
        int had[128] = {}, kept[128] = {};
        for (qsizetype i = 0; i < theirs.size(); ++i) {
            char16_t c = theirs[i].unicode();
            bool pairedCr = c == '\r' && i + 1 < theirs.size() && theirs[i + 1] == QLatin1Char('\n');
            if (c < 128 && isControl(c) && !pairedCr)
                ++had[c];
        }
        for (char c : stored)
            if (static_cast<unsigned char>(c) < 128 && isControl(static_cast<unsigned char>(c)))
                ++kept[static_cast<unsigned char>(c)];
        bool same = true;
        for (int c = 0; c < 128; ++c)
            same = same && had[c] == kept[c];
        PM_CHECK(same, "pasted text changed its control characters: " + pmfuzz::printable(stored));
    }
}
