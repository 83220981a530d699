// The clipboard on Qt's system clipboard. A private format travels under a MIME type made
// from its atom's name, so the number never leaves the process; plain text is text/plain.
// Setting a format rebuilds the clipboard with every format already there, because Qt
// replaces the whole clipboard on each set.
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/pmclip.h"
#include "platform/pmdos.h"
#include "system/format_mime.h"
#include "text/text_codec.h"

namespace {

// Private formats: this prefix, then the atom name percent-encoded (bytes other than
// letters, digits and "-._~"), which keeps spaces and "!" out of X11 target names.
const char kPrivatePrefix[] = "application/x-pmtessary.format.";
const char kTextMime[] = "text/plain";
// The exact bytes of text set as CF_TEXT, beside its decoded text/plain, so that another
// copy of the program reads back the bytes rather than a re-encoding of them.
const char kTextBytesMime[] = "application/x-pmtessary.text-bytes";

struct Session {
    int opens = 0;
    std::map<ULONG, QByteArray> copies;  // handed out by WinQueryClipbrdData
    std::vector<QByteArray> retired;     // replaced copies, still valid until the close
    bool formatsKnown = false;
    std::vector<ULONG> formats;
};

Session& session()
{
    static Session s;
    return s;
}

QClipboard* systemClipboard()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}

const QMimeData* currentData()
{
    QClipboard* clipboard = systemClipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

// Text bytes as other programs see them: UTF-8 when valid, else code page 437.
QString decodeTextBytes(const QByteArray& bytes)
{
    return pm::decodeBytes(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Bytes up to the first zero, the whole array when there is none.
QByteArray beforeZero(const QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

QString mimeForAtomName(const QByteArray& name)
{
    return QString::fromLatin1(QByteArray(kPrivatePrefix) + name.toPercentEncoding());
}

// The MIME type of a format; empty when the format has none.
QString mimeForFormat(ULONG fmt)
{
    if (fmt == CF_TEXT)
        return QString::fromLatin1(kTextMime);
    const HATOMTBL table = WinQuerySystemAtomTable();
    const ULONG length = WinQueryAtomLength(table, fmt);
    if (length == 0)
        return QString();
    QByteArray name(static_cast<qsizetype>(length) + 1, '\0');
    WinQueryAtomName(table, fmt, name.data(), length + 1);
    name.truncate(length);
    return mimeForAtomName(name);
}

// The private format a MIME type stands for, when its name is in the atom table.
ULONG formatForMime(const QString& mime)
{
    if (!mime.startsWith(QLatin1String(kPrivatePrefix)))
        return 0;
    const QByteArray encoded = mime.mid(static_cast<qsizetype>(std::strlen(kPrivatePrefix))).toLatin1();
    const QByteArray name = QByteArray::fromPercentEncoding(encoded);
    // The name must come back in the one spelling we would make from it.
    if (name.isEmpty() || mimeForAtomName(name) != mime)
        return 0;
    return WinFindAtom(WinQuerySystemAtomTable(), name.constData());
}

bool isX11MetaTarget(const QString& mime)
{
    return mime == QLatin1String("TARGETS") || mime == QLatin1String("MULTIPLE") ||
           mime == QLatin1String("TIMESTAMP") || mime == QLatin1String("SAVE_TARGETS");
}

bool isPlainText(const QString& mime)
{
    return mime == QLatin1String(kTextMime) || mime.startsWith(QLatin1String("text/plain;")) ||
           mime == QLatin1String(kTextBytesMime);
}

// A new clipboard content holding every format of the present one but those `replaced`
// says are about to be set again.
QMimeData* copyOfCurrent(bool (*replaced)(const QString&, const QString&), const QString& ours)
{
    auto* next = new QMimeData;
    const QMimeData* current = currentData();
    if (!current)
        return next;
    // An image is offered in many image/* conversions; copying it once keeps all of them.
    const bool image = current->hasImage();
    if (image)
        next->setImageData(current->imageData());
    for (const QString& mime : current->formats()) {
        if (isX11MetaTarget(mime) || replaced(mime, ours))
            continue;
        if (image && (mime.startsWith(QLatin1String("image/")) || mime == QLatin1String("application/x-qt-image")))
            continue;
        next->setData(mime, current->data(mime));
    }
    return next;
}

void forgetFormats()
{
    session().formatsKnown = false;
    session().formats.clear();
}

// Copies the data of fmt from the clipboard; false when it is not there.
bool fetch(ULONG fmt, QByteArray* bytes)
{
    const QMimeData* data = currentData();
    if (!data)
        return false;
    if (fmt == CF_TEXT) {
        if (!data->hasText())
            return false;
        const QString text = data->text();
        QByteArray exact = data->data(QLatin1String(kTextBytesMime));
        // Our own bytes only while they still are what the text shows.
        QByteArray content = !exact.isEmpty() && decodeTextBytes(exact) == text ? exact : text.toUtf8();
        content = beforeZero(content);
        *bytes = QByteArray(content.constData(), content.size() + 1);  // with its zero byte
        return true;
    }
    const QString mime = mimeForFormat(fmt);
    if (mime.isEmpty() || !data->hasFormat(mime))
        return false;
    const QByteArray raw = data->data(mime);
    *bytes = QByteArray(raw.constData(), raw.size());  // deep: the caller may write into it
    return true;
}

const QByteArray* sessionCopy(ULONG fmt)
{
    Session& s = session();
    if (s.opens == 0)
        return nullptr;
    auto it = s.copies.find(fmt);
    if (it == s.copies.end()) {
        QByteArray bytes;
        if (!fetch(fmt, &bytes))
            return nullptr;
        it = s.copies.emplace(fmt, bytes).first;
    }
    return &it->second;
}

}  // namespace

BOOL WinOpenClipbrd(HAB /*hab*/)
{
    if (!systemClipboard())
        return FALSE;
    ++session().opens;
    return TRUE;
}

BOOL WinCloseClipbrd(HAB /*hab*/)
{
    Session& s = session();
    if (s.opens == 0)
        return FALSE;
    if (--s.opens == 0) {
        s.copies.clear();
        s.retired.clear();
        forgetFormats();
    }
    return TRUE;
}

BOOL WinEmptyClipbrd(HAB /*hab*/)
{
    QClipboard* clipboard = systemClipboard();
    if (session().opens == 0 || !clipboard)
        return FALSE;
    clipboard->clear();
    // What was handed out stays valid until the close, but is no longer the clipboard's data.
    Session& s = session();
    for (auto& copy : s.copies)
        s.retired.push_back(std::move(copy.second));
    s.copies.clear();
    forgetFormats();
    return TRUE;
}

BOOL WinSetClipbrdData(HAB /*hab*/, PVOID pData, ULONG fmt, ULONG rgfFmtInfo)
{
    QClipboard* clipboard = systemClipboard();
    ULONG size = 0;
    if (session().opens == 0 || !clipboard || rgfFmtInfo != CFI_POINTER || !pData ||
        DosQueryMem(pData, &size, nullptr) != NO_ERROR)
        return FALSE;
    const QString mime = mimeForFormat(fmt);
    if (mime.isEmpty())
        return FALSE;
    const QByteArray bytes(static_cast<const char*>(pData), static_cast<qsizetype>(size));
    QMimeData* next;
    if (fmt == CF_TEXT) {
        const QByteArray text = beforeZero(bytes);
        next = copyOfCurrent([](const QString& m, const QString&) { return isPlainText(m); }, mime);
        next->setText(decodeTextBytes(text));
        next->setData(QLatin1String(kTextBytesMime), text);
    } else {
        next = copyOfCurrent([](const QString& m, const QString& ours) { return m == ours; }, mime);
        next->setData(mime, bytes);
    }
    clipboard->setMimeData(next);
    // Qt holds the bytes now; the block is the clipboard's and nobody else frees it.
    DosFreeMem(pData);
    Session& s = session();
    auto it = s.copies.find(fmt);
    if (it != s.copies.end()) {
        s.retired.push_back(std::move(it->second));
        s.copies.erase(it);
    }
    forgetFormats();
    return TRUE;
}

PVOID WinQueryClipbrdData(HAB /*hab*/, ULONG fmt)
{
    const QByteArray* copy = sessionCopy(fmt);
    return copy ? const_cast<char*>(copy->constData()) : nullptr;
}

ULONG PmQueryClipbrdDataSize(HAB /*hab*/, ULONG fmt)
{
    const QByteArray* copy = sessionCopy(fmt);
    return copy ? static_cast<ULONG>(copy->size()) : 0;
}

BOOL WinQueryClipbrdFmtInfo(HAB /*hab*/, ULONG fmt, ULONG* prgfFmtInfo)
{
    if (prgfFmtInfo)
        *prgfFmtInfo = 0;
    const QMimeData* data = currentData();
    if (!data)
        return FALSE;
    const bool present = fmt == CF_TEXT ? data->hasText() : !mimeForFormat(fmt).isEmpty() && data->hasFormat(mimeForFormat(fmt));
    if (!present)
        return FALSE;
    if (prgfFmtInfo)
        *prgfFmtInfo = CFI_POINTER;
    return TRUE;
}

ULONG WinEnumClipbrdFmts(HAB /*hab*/, ULONG fmt)
{
    Session& s = session();
    if (s.opens == 0)
        return 0;
    if (!s.formatsKnown) {
        s.formatsKnown = true;
        if (const QMimeData* data = currentData()) {
            if (data->hasText())
                s.formats.push_back(CF_TEXT);
            for (const QString& mime : data->formats()) {
                const ULONG private_ = formatForMime(mime);
                if (private_ != 0 && std::find(s.formats.begin(), s.formats.end(), private_) == s.formats.end())
                    s.formats.push_back(private_);
            }
        }
    }
    if (fmt == 0)
        return s.formats.empty() ? 0 : s.formats.front();
    const auto it = std::find(s.formats.begin(), s.formats.end(), fmt);
    if (it == s.formats.end() || it + 1 == s.formats.end())
        return 0;
    return *(it + 1);
}

QString pm::mimeForClipboardFormat(ULONG fmt)
{
    return mimeForFormat(fmt);
}

QString pm::textBytesMime()
{
    return QString::fromLatin1(kTextBytesMime);
}
