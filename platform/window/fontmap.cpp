// Font names: "points.face" presentation parameters and face names from documents made
// elsewhere, mapped to fonts this machine has.
#include <QFont>
#include <QFontDatabase>
#include <QWidget>
#include <cstring>

#include "window/window_impl.h"

namespace pm {

namespace {

// Maps the face names to DejaVu families for font matching. Only the plain names are listed, so
// styled ones must lose their style words first.
void installSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString sans = "DejaVu Sans", serif = "DejaVu Serif", mono = "DejaVu Sans Mono";
    QFont::insertSubstitution("Helv", sans);
    QFont::insertSubstitution("Helvetica", sans);
    QFont::insertSubstitution("System Proportional", sans);
    QFont::insertSubstitution("WarpSans", sans);
    QFont::insertSubstitution("Tms Rmn", serif);
    QFont::insertSubstitution("Times New Roman", serif);
    QFont::insertSubstitution("Courier", mono);
    QFont::insertSubstitution("System VIO", mono);
    QFont::insertSubstitution("System Monospaced", mono);
}

}  // namespace

// Face names from elsewhere carry their style: "Helv Bold", "Tms Rmn Bold Italic". When the
// whole name is no family here, the style words become the font's weight and slant.
QString splitFaceStyle(QString name, bool* bold, bool* italic)
{
    installSubstitutions();
    if (QFontDatabase::hasFamily(name))
        return name;
    // Style words come off the end one at a time, each with its leading space: "Tms Rmn Bold
    // Italic" loses " Italic" (7 characters), then " Bold" (5), leaving "Tms Rmn" with both flags
    // set. The flags are only ever set to true, so the caller must start them at false.
    for (;;) {
        if (name.endsWith(" Bold")) {
            *bold = true;
            name.chop(5);
        } else if (name.endsWith(" Italic")) {
            *italic = true;
            name.chop(7);
        } else if (name.endsWith(" Oblique")) {
            *italic = true;
            name.chop(8);
        } else {
            return name;
        }
    }
}

QFont fontFromFace(const char* face, int points)
{
    installSubstitutions();
    QFont f;
    if (face && *face) {
        bool bold = false, italic = false;
        // The length is capped at FACESIZE, so a face that fills its whole field without a closing
        // zero isn't read past its end.
        QString name = QString::fromLatin1(face, static_cast<qsizetype>(strnlen(face, FACESIZE))).trimmed();
        name = splitFaceStyle(name, &bold, &italic);
        if (!name.isEmpty())
            f.setFamily(name);
        if (bold)
            f.setBold(true);
        if (italic)
            f.setItalic(true);
    }
    // Zero or a negative size leaves the default font's size in place.
    if (points > 0)
        f.setPointSize(points);
    return f;
}

QFont fontFromNameSize(const char* nameSize)
{
    if (!nameSize)
        return QFont();
    // "12.Helv" splits at the first dot into 12 points and the face "Helv". Without a dot the
    // whole string is the face and the size stays at the default.
    const char* dot = std::strchr(nameSize, '.');
    int points = 0;
    for (const char* p = nameSize; dot && p < dot; ++p) {
        // One character that isn't a digit discards the size, but the face after the dot is still
        // used.
        if (*p < '0' || *p > '9') {
            points = 0;
            break;
        }
        points = points * 10 + (*p - '0');
        // Stops long digit runs before the int can overflow; the value never gets beyond 10009.
        if (points > 1000)
            break;
    }
    return fontFromFace(dot ? dot + 1 : nameSize, points);
}

void applyFont(Window* w)
{
    if (!w || !w->widget)
        return;
    // An empty name means no font was set, and a default QFont lets the widget inherit its font
    // again.
    if (w->fontNameSize.empty())
        w->widget->setFont(QFont());
    else
        w->widget->setFont(fontFromNameSize(w->fontNameSize.c_str()));
}

}  // namespace pm

using namespace pm;

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam)
{
    Window* w = window(hwnd);
    if (!w || id != PP_FONTNAMESIZE || !pbParam)
        return FALSE;
    const char* p = static_cast<const char*>(pbParam);
    // Reads up to a zero byte or cbParam bytes, whichever comes first, so the value needn't be
    // terminated.
    w->fontNameSize.assign(p, strnlen(p, cbParam));
    applyFont(w);
    // Sent after the font is stored and applied, so a handler that asks for it sees the new one.
    WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
    return TRUE;
}

ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG, ULONG* pulId, ULONG cbBuf, PVOID pbBuf, ULONG)
{
    Window* w = window(hwnd);
    if (!w || id1 != PP_FONTNAMESIZE || w->fontNameSize.empty() || !pbBuf || cbBuf == 0)
        return 0;
    // One byte is kept for the closing zero, which is why an empty buffer is turned away above.
    // With "12.Helvetica" and 8 bytes, n is 7: the caller gets "12.Helv" and the result 8, which
    // counts the zero.
    size_t n = std::min<size_t>(w->fontNameSize.size(), cbBuf - 1);
    std::memcpy(pbBuf, w->fontNameSize.data(), n);
    static_cast<char*>(pbBuf)[n] = 0;
    if (pulId)
        *pulId = id1;
    return static_cast<ULONG>(n + 1);
}
