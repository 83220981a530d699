// The clipboard's text both ways on any bytes. Set as CF_TEXT, the bytes before the first
// zero come back exactly, with one zero byte after them, other formats stay, and other
// programs read them as UTF-8 when they are UTF-8. Text another program sets (the input as
// UTF-16) is read as its UTF-8 bytes up to its first zero character, zero-terminated.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <string>

#include "fuzz/harness.h"
#include "platform/pmclip.h"
#include "platform/pmdos.h"

namespace {

constexpr HAB kHab = 1;

bool setBlock(ULONG fmt, const void* data, size_t size)
{
    PVOID p = nullptr;
    if (DosAllocSharedMem(&p, nullptr, static_cast<ULONG>(size), PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE) !=
        NO_ERROR)
        return false;
    std::memcpy(p, data, size);
    BOOL ok = WinSetClipbrdData(kHab, p, fmt, CFI_POINTER);
    if (!ok)
        DosFreeMem(p);
    return ok != FALSE;
}

// What CF_TEXT holds now, with its zero byte; empty when there is none.
std::string queryText()
{
    const auto* p = static_cast<const char*>(WinQueryClipbrdData(kHab, CF_TEXT));
    ULONG n = PmQueryClipbrdDataSize(kHab, CF_TEXT);
    return p && n ? std::string(p, n) : std::string();
}

}  // namespace

PM_FUZZ_HARNESS(clipboard_text)
{
    static ATOM other = WinAddAtom(WinQuerySystemAtomTable(), "PM Tessary fuzz other format");
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string text = input.substr(0, input.find('\0'));

    // Ours to the clipboard, beside another format.
    if (!PM_CHECK(WinOpenClipbrd(kHab), "the clipboard does not open"))
        return;
    WinEmptyClipbrd(kHab);
    const char marker[] = "other\0bytes";
    PM_CHECK(setBlock(other, marker, sizeof marker), "a private format is refused");
    std::string block = input;
    block.push_back('\0');  // set as a zero-terminated string
    PM_CHECK(setBlock(CF_TEXT, block.data(), block.size()), "text is refused");
    std::string back = queryText();
    PM_CHECK(back == text + std::string(1, '\0'), "CF_TEXT came back as " + pmfuzz::printable(back));
    const auto* kept = static_cast<const char*>(WinQueryClipbrdData(kHab, other));
    PM_CHECK(kept && PmQueryClipbrdDataSize(kHab, other) == sizeof marker && std::memcmp(kept, marker, sizeof marker) == 0,
             "setting text lost the other format");
    WinCloseClipbrd(kHab);
    const QByteArray utf8(text.data(), static_cast<qsizetype>(text.size()));
    const QString seen = QGuiApplication::clipboard()->text();
    if (QString::fromUtf8(utf8).toUtf8() == utf8)
        PM_CHECK(seen == QString::fromUtf8(utf8), "other programs read UTF-8 text otherwise");
    PM_CHECK(!text.empty() || seen.isEmpty(), "empty text reads as something");

    // Another program's text to us.
    QString theirs(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    if (size >= 2)
        std::memcpy(theirs.data(), data, (size / 2) * 2);
    QGuiApplication::clipboard()->setText(theirs);
    if (!PM_CHECK(WinOpenClipbrd(kHab), "the clipboard does not open"))
        return;
    back = queryText();
    WinCloseClipbrd(kHab);
    QByteArray expected = theirs.toUtf8();
    expected.truncate(expected.indexOf('\0') < 0 ? expected.size() : expected.indexOf('\0'));
    if (theirs.isEmpty())
        PM_CHECK(back.empty() || back == std::string(1, '\0'), "no text reads as some");
    else
        PM_CHECK(back == std::string(expected.constData(), static_cast<size_t>(expected.size())) + std::string(1, '\0'),
                 "another program's text read as " + pmfuzz::printable(back));
}
