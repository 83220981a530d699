// The entry field window driven by its messages from any input: a text imported in pieces
// and stored untouched is the same bytes in both line-end formats; imports, typing and
// clearing change exactly what they touch; the text limit holds after each of them; the
// selection stays inside the text; a search finds the first place of a piece of the text.
//
// Input: a limit byte (128 + n: a limit of 4n bytes), the first text (length byte, bytes), a
// piece size byte, then operations, each an
// operation byte and its arguments (fuzz/make_seeds.py writes such scripts).
#include <QString>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "platform/pmmle.h"
#include "platform/pmtest.h"
#include "platform/text/mle_text.h"

namespace {


class Field {
public:
    Field()
    {
        hwnd = WinCreateWindow(HWND_DESKTOP, WC_MLE, "", WS_VISIBLE | MLS_VSCROLL | MLS_HSCROLL, 0, 0, 300, 200,
                               NULLHANDLE, HWND_TOP, 259, nullptr, nullptr);
    }
    ~Field()
    {
        WinDestroyWindow(hwnd);
        pmtest::processEvents();
    }
    ULONG send(ULONG msg, MPARAM a = nullptr, MPARAM b = nullptr) { return LONGFROMMR(WinSendMsg(hwnd, msg, a, b)); }
    ULONG send(ULONG msg, LONG a, LONG b) { return send(msg, MPFROMLONG(static_cast<ULONG>(a)), MPFROMLONG(static_cast<ULONG>(b))); }

    // Imports bytes at ipt in pieces of the given size (LF line breaks); answers the bytes taken.
    size_t import(const std::string& bytes, IPT ipt, size_t piece)
    {
        send(MLM_FORMAT, static_cast<LONG>(MLFIE_NOTRANS), 0);
        std::vector<char> buffer(std::max<size_t>(piece, 1));
        send(MLM_SETIMPORTEXPORT, buffer.data(), MPFROMLONG(static_cast<ULONG>(buffer.size())));
        size_t total = 0;
        while (total < bytes.size()) {
            size_t n = std::min(buffer.size(), bytes.size() - total);
            std::memcpy(buffer.data(), bytes.data() + total, n);
            ULONG took = send(MLM_IMPORT, &ipt, MPFROMLONG(static_cast<ULONG>(n)));
            if (took == 0)
                break;
            total += took;
        }
        send(MLM_SETIMPORTEXPORT, nullptr, nullptr);
        return total;
    }
    std::string store(ULONG format)
    {
        send(MLM_FORMAT, static_cast<LONG>(format), 0);
        ULONG length = send(MLM_QUERYTEXTLENGTH);
        std::string out(length, '\0');
        send(MLM_SETIMPORTEXPORT, out.data(), MPFROMLONG(length));
        IPT ipt = 0;
        ULONG count = length;
        ULONG n = length ? send(MLM_EXPORT, &ipt, &count) : 0;
        send(MLM_SETIMPORTEXPORT, nullptr, nullptr);
        out.resize(n);
        send(MLM_FORMAT, static_cast<LONG>(MLFIE_NOTRANS), 0);
        return out;
    }

    HWND hwnd = NULLHANDLE;
};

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

bool ascii(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
bool plainAscii(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t'; });
}
bool validUtf8(const std::string& s)
{
    QByteArray raw(s.data(), static_cast<qsizetype>(s.size()));
    return QString::fromUtf8(raw).toUtf8() == raw;
}
size_t controls(const std::string& s)
{
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        unsigned char b = static_cast<unsigned char>(c);
        return (b < 0x20 && b != '\t' && b != '\n') || b == 0x7F;
    }));
}
// A byte offset where a character starts (or the end), for text that may be UTF-8.
size_t boundary(const std::string& s, size_t at)
{
    at = std::min(at, s.size());
    if (pm::mle::chooseEncoding(s.data(), s.size()) != pm::mle::Encoding::Utf8)
        return at;
    // A stray continuation byte may begin the text: never walk past its start.
    while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

}  // namespace

PM_FUZZ_HARNESS(mle_window)
{
    pmfuzz::Input in(data, size);
    uint8_t limitByte = in.byte();
    const LONG limit = limitByte < 128 ? -1 : static_cast<LONG>(limitByte - 128) * 4;
    std::string first = in.bytes(in.byte());
    Field field;
    if (!PM_CHECK(field.hwnd != NULLHANDLE, "no field"))
        return;
    if (first.find('\0') != std::string::npos)
        first.resize(first.find('\0'));  // a text with a zero byte is refused by its owner

    size_t took = field.import(first, 0, 1 + in.byte() % 64);
    PM_CHECK(took == first.size(), "the first text was not taken whole");
    PM_CHECK(field.store(MLFIE_NOTRANS) == first, "an untouched text stored otherwise: " + pmfuzz::printable(first));
    PM_CHECK(field.store(MLFIE_CFTEXT) == withCrLf(first), "an untouched text exported with CR LF otherwise");
    field.send(MLM_SETTEXTLIMIT, limit, 0);
    field.send(MLM_SETCHANGED, FALSE, 0);
    WinSetFocus(HWND_DESKTOP, field.hwnd);

    std::string text = first;
    bool loadedOnly = true;  // no edit yet: the field's encoding is the one of the first text
    for (int step = 0; step < 8 && !in.empty(); ++step) {
        const uint8_t op = in.byte() % 5;
        const size_t at = boundary(text, in.number(static_cast<uint32_t>(text.size() + 1)));
        const std::string before = text;
        std::string what = "step " + std::to_string(step) + " ";
        switch (op) {
        case 0: {  // import a piece at a place
            std::string piece = in.bytes(in.byte() % 32);
            if (piece.find('\0') != std::string::npos)
                piece.resize(piece.find('\0'));
            size_t n = field.import(piece, static_cast<IPT>(at), 1 + in.byte() % 16);
            loadedOnly = false;
            text = field.store(MLFIE_NOTRANS);
            what += "import of " + pmfuzz::printable(piece) + " at " + std::to_string(at) + " into " +
                    pmfuzz::printable(before) + ": ";
            PM_CHECK(limit < 0 || text.size() <= std::max(static_cast<size_t>(limit), before.size()),
                           what + "the limit does not hold: " + std::to_string(text.size()) + " bytes");
            if (ascii(before) || ascii(piece)) {
                // The field keeps the encoding it chose when the text came; where it reads the
                // bytes at `at` as inside a UTF-8 character, the piece goes after that character.
                size_t after = at;
                while (after < before.size() && (static_cast<unsigned char>(before[after]) & 0xC0) == 0x80)
                    ++after;
                std::string expected = before.substr(0, at) + piece.substr(0, n) + before.substr(at);
                std::string moved = before.substr(0, after) + piece.substr(0, n) + before.substr(after);
                PM_CHECK(text == expected || text == moved, what + "stored " + pmfuzz::printable(text));
            }
            // A cut by the limit never splits a character of the piece. (The whole text need
            // not be UTF-8: a page of code page 437 whose bytes happen to read as UTF-8 stores
            // what comes into it as code page 437, and a page that turns UTF-8 keeps its stray
            // bytes as they were.)
            if (n < piece.size() && validUtf8(piece))
                PM_CHECK(validUtf8(piece.substr(0, n)), what + "took a part of a character: " +
                                                            std::to_string(n) + " bytes");
            break;
        }
        case 1: {  // select, then ask
            LONG anchor = static_cast<LONG>(in.number(static_cast<uint32_t>(text.size() + 8)));
            field.send(MLM_SETSEL, anchor, static_cast<LONG>(at));
            ULONG lo = field.send(MLM_QUERYSEL, static_cast<LONG>(MLFQS_MINSEL), 0);
            ULONG hi = field.send(MLM_QUERYSEL, static_cast<LONG>(MLFQS_MAXSEL), 0);
            PM_CHECK(lo <= hi && hi <= text.size(), what + "a selection outside the text");
            break;
        }
        case 2: {  // search for a piece of the text
            size_t len = 1 + in.byte() % 6;
            std::string piece = text.substr(at, len);
            if (piece.empty() || !plainAscii(piece) || piece.find('\n') != std::string::npos || !plainAscii(text))
                break;
            MLE_SEARCHDATA sd{};
            sd.cb = sizeof sd;
            sd.pchFind = piece.data();
            sd.cchFind = static_cast<LONG>(piece.size());
            sd.iptStart = 0;
            sd.iptStop = -1;
            bool found = field.send(MLM_SEARCH, MPFROMLONG(MLFSEARCH_CASESENSITIVE), &sd) != 0;
            PM_CHECK(found && sd.iptStart == static_cast<IPT>(text.find(piece)) &&
                         sd.cchFound == static_cast<LONG>(piece.size()),
                     what + "search for " + pmfuzz::printable(piece) + " in " + pmfuzz::printable(text));
            break;
        }
        case 3: {  // type a character
            static const char* const typed[] = {"a", "Z", " ", "\xE2\x82\xAC", "\xC3\xA9"};
            const char* c = typed[in.byte() % 5];
            field.send(MLM_SETSEL, static_cast<LONG>(at), static_cast<LONG>(at));
            pmtest::typeText(c);
            text = field.store(MLFIE_NOTRANS);
            what += "typing " + pmfuzz::printable(std::string(c)) + " at " + std::to_string(at) + " into " +
                    pmfuzz::printable(before) + ": ";
            PM_CHECK(limit < 0 || text.size() <= static_cast<size_t>(limit) || text == before,
                     what + "the limit does not hold");
            const bool fits = limit < 0 || before.size() + std::strlen(c) <= static_cast<size_t>(limit);
            std::string expected = before;
            if (fits)
                expected.insert(at, c);
            if (std::strlen(c) == 1 && (ascii(before) || validUtf8(before))) {
                PM_CHECK(text == expected, what + "stored " + pmfuzz::printable(text));
            } else if (ascii(before)) {
                // A field that held legacy text before keeps code page 437 where it can; there
                // é takes one byte of the limit.
                std::string legacy = before;
                const bool legacyFits = limit < 0 || before.size() + 1 <= static_cast<size_t>(limit);
                if (legacyFits && std::strcmp(c, "\xC3\xA9") == 0)
                    legacy.insert(at, "\x82");
                PM_CHECK(text == expected || text == legacy, what + "stored " + pmfuzz::printable(text));
            } else if (validUtf8(before) && loadedOnly) {
                PM_CHECK(text == expected, what + "stored " + pmfuzz::printable(text));
            } else {
                PM_CHECK(controls(text) == controls(before), what + "control bytes changed: " + pmfuzz::printable(text));
            }
            loadedOnly = false;
            break;
        }
        case 4: {  // clear a stretch
            size_t to = boundary(text, at + in.byte() % 16);
            field.send(MLM_SETSEL, static_cast<LONG>(at), static_cast<LONG>(to));
            field.send(MLM_CLEAR);
            loadedOnly = false;
            text = field.store(MLFIE_NOTRANS);
            if (ascii(before))
                PM_CHECK(text == before.substr(0, at) + before.substr(to), what + "clearing " + std::to_string(at) +
                                                                                  ".." + std::to_string(to) + " of " +
                                                                                  pmfuzz::printable(before));
            break;
        }
        }
        text = field.store(MLFIE_NOTRANS);
    }
    PM_CHECK(field.send(MLM_QUERYTEXTLENGTH) == text.size(), "the length is not the stored bytes");
    PM_CHECK(field.store(MLFIE_CFTEXT) == withCrLf(text), "the text exported with CR LF differs");
}
