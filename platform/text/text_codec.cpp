// Text is bytes. For display, bytes that are UTF-8 (but for a few stray bytes, shown as
// Windows-1252) are read as UTF-8; anything else as code page 437, the code page of the
// documents of the legacy program. The rule is the entry field's (text/mle_text.h).
#include <QString>
#include <QStringDecoder>
#include <string>

#include "platform/pmtext.h"
#include "text/mle_text.h"
#include "text/text_codec.h"

namespace pm {

namespace {

// Upper half of code page 437.
const char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// True only when the whole run is well-formed UTF-8. Stateless keeps the decoder from holding back
// an unfinished character for a next call, so a character cut off at the end counts as an error.
bool validUtf8(const char* data, size_t length)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs when the result is turned into a QString, so s is needed although it is
    // not read: hasError means nothing before.
    QString s = decoder(QByteArrayView(data, static_cast<qsizetype>(length)));
    return !decoder.hasError();
}

}  // namespace

// Gives exactly one UTF-16 unit per byte, so positions in the text are byte offsets. Control bytes
// stay control characters.
QString decodeCp437(const char* data, size_t length)
{
    QString out;
    out.resize(static_cast<qsizetype>(length));
    for (size_t i = 0; i < length; ++i) {
        // Unsigned, since a negative char would index before the table.
        unsigned char c = static_cast<unsigned char>(data[i]);
        out[static_cast<qsizetype>(i)] = c < 0x80 ? QChar(c) : QChar(kCp437High[c - 0x80]);
    }
    return out;
}

// Replaces out. On false it holds only the characters before the one without a byte, so callers
// must drop it.
bool encodeCp437(const QString& text, std::string& out)
{
    out.clear();
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        // The place in the table gives the byte: "é" is at index 2 and becomes 0x82.
        int found = -1;
        for (int i = 0; i < 128; ++i)
            if (kCp437High[i] == u) {
                found = i;
                break;
            }
        if (found < 0)
            return false;
        out.push_back(static_cast<char>(0x80 + found));
    }
    return true;
}

bool isValidUtf8(const char* data, size_t length)
{
    return validUtf8(data, length);
}

QString decodeBytes(const char* data, size_t length)
{
    if (!data || length == 0)
        return QString();
    return mle::decodePlain(data, length, mle::chooseEncoding(data, length));
}

// The encoding follows the original bytes, not the edited text. ASCII originals have no legacy
// characters to keep and go to UTF-8.
std::string encodeAs(const QString& text, const std::string& original)
{
    std::string out;
    if (!mle::isAscii(original.data(), original.size()) &&
        mle::chooseEncoding(original.data(), original.size()) == mle::Encoding::Cp437 && encodeCp437(text, out))
        return out;
    // encodeText builds a new string, so what a failed encodeCp437 left in out is not used.
    return encodeText(text);
}

std::string encodeText(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

}  // namespace pm

// Takes either case, so 'b' and 'B' both give 11; -1 means no hexadecimal digit.
int PmHexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The answer is UTF-8 even for code page 437 bytes, so it is for showing: the original bytes
// cannot in general be had back from it.
std::string PmDisplayUtf8(const char* data, size_t length)
{
    return pm::encodeText(pm::decodeBytes(data, length));
}
