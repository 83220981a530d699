// Presentation spaces and font metrics on Qt fonts.
#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/pmfont.h"
#include "window/window_impl.h"

namespace {

// Our spaces carry a tag of their own so that they never pass for another kind of space.
constexpr HPS kPsTag = 0x50000000u;
// The counter keeps the low 28 bits, so setting the tag in the bits above never changes the count.
constexpr HPS kPsMask = 0x0FFFFFFFu;

// Live spaces, from handle to window. A space is valid exactly as long as it has an entry here,
// and the entry holds no font: a query looks the font up afresh.
std::unordered_map<HPS, HWND>& spaces()
{
    static std::unordered_map<HPS, HWND> table;
    return table;
}

// Registers a space for the window and returns its handle. The first one is 0x50000001. When the
// count passes 0x0FFFFFFF the mask brings it to 0, which is skipped for 1.
HPS newSpace(HWND hwnd)
{
    static HPS counter = 0;
    counter = (counter + 1) & kPsMask;
    if (counter == 0)
        counter = 1;
    HPS hps = kPsTag | counter;
    spaces()[hps] = hwnd;
    return hps;
}

// The font a window shows and the face name it was asked for. A presentation parameter
// on the window or the nearest parent wins; else the widget's own font (the default).
struct CurrentFont {
    QFont font;
    std::string face;
    int tenths = 0;
    bool fromPresParam = false;
};

// Splits at the first dot, so "10.Helv" gives "Helv". A string without a dot is taken whole as the
// face.
std::string faceOfNameSize(const std::string& nameSize)
{
    size_t dot = nameSize.find('.');
    return dot == std::string::npos ? nameSize : nameSize.substr(dot + 1);
}

// Reads leading digits only: "12.Courier" gives 12 and "Courier" gives 0, which sends currentFont
// to the size of the font itself. The check against 10000 keeps the result at 100009 or less, so
// the caller's multiplication by ten cannot overflow an int.
int pointsOfNameSize(const std::string& nameSize)
{
    int points = 0;
    for (char c : nameSize) {
        if (c < '0' || c > '9' || points > 10000)
            break;
        points = points * 10 + (c - '0');
    }
    return points;
}

int tenthsOf(const QFont& font)
{
    double points = QFontInfo(font).pointSizeF();
    if (points <= 0)
        points = font.pointSizeF();
    if (points <= 0)
        return 0;
    return std::clamp(static_cast<int>(std::lround(points * 10)), 0, 32767);
}

// Starts at the window itself and climbs through its parents until one has a font string. Without
// one, the font comes from the window's own widget, or from the application for the desktop or a
// window without a widget.
CurrentFont currentFont(HWND hwnd)
{
    CurrentFont cur;
    for (pm::Window* w = pm::window(hwnd); w; w = pm::window(w->parent)) {
        if (!w->fontNameSize.empty()) {
            cur.font = pm::fontFromNameSize(w->fontNameSize.c_str());
            cur.face = faceOfNameSize(w->fontNameSize);
            int points = pointsOfNameSize(w->fontNameSize);
            // The requested size is reported, not the one Qt matched: "12.Courier" gives 120
            // tenths. The cap keeps the value within the SHORT that fillMetrics stores.
            cur.tenths = points > 0 ? std::min(points * 10, 32767) : tenthsOf(cur.font);
            cur.fromPresParam = true;
            return cur;
        }
    }
    QWidget* widget = hwnd == HWND_DESKTOP ? nullptr : pm::widgetOf(hwnd);
    cur.font = widget ? widget->font() : QApplication::font();
    // No face was asked for here, so the family Qt resolved the font to stands in for it.
    cur.face = QFontInfo(cur.font).family().toStdString();
    cur.tenths = tenthsOf(cur.font);
    return cur;
}

// Clears the whole field first and copies at most FACESIZE - 1 bytes, so a name that is too long
// is cut and still ends in a zero.
void copyName(CHAR* dest, const std::string& name)
{
    std::memset(dest, 0, FACESIZE);
    size_t n = std::min(name.size(), static_cast<size_t>(FACESIZE - 1));
    std::memcpy(dest, name.data(), n);
}

// The weight and width classes of the 1..9 scale (5 normal, 7 bold), from Qt's.
USHORT weightClass(int qtWeight)
{
    // Each bound reached adds one class. Qt's 400 reaches the first four and gives 5; 700 reaches
    // six and gives 7.
    static const int upper[] = {150, 250, 325, 375, 550, 650, 750, 850};
    USHORT cls = 1;
    for (int u : upper)
        if (qtWeight >= u)
            ++cls;
    return cls;
}

USHORT widthClass(int stretch)
{
    if (stretch <= 0)  // AnyStretch
        return FWIDTH_NORMAL;
    // Counts bounds as weightClass does: a stretch of 100 reaches four of them and gives 5, one of
    // 75 reaches two and gives 3.
    static const int bounds[] = {56, 68, 81, 93, 106, 118, 137, 175};
    USHORT cls = 1;
    for (int b : bounds)
        if (stretch >= b)
            ++cls;
    return cls;
}

// A number for the face that stays the same between runs (FNV-1a, kept positive).
LONG matchNumber(const std::string& face)
{
    // The arithmetic wraps at 32 bits by design of the hash. Only the name goes in, so two sizes
    // of one face share a number, and 0 is replaced by 1 so that it is never the result.
    uint32_t h = 2166136261u;
    for (unsigned char c : face) {
        h ^= c;
        h *= 16777619u;
    }
    h &= 0x7FFFFFFFu;
    return static_cast<LONG>(h == 0 ? 1 : h);
}

// Works from the font and from the requested face and size: both names are the requested face,
// while the measurements are those of the font Qt matched. Fields not set below stay zero from the
// memset.
void fillMetrics(const CurrentFont& cur, FONTMETRICS* fm)
{
    std::memset(fm, 0, sizeof *fm);
    QFontMetrics qm(cur.font);
    QFontInfo info(cur.font);
    copyName(fm->szFamilyname, cur.face);
    copyName(fm->szFacename, cur.face);
    fm->idRegistry = 0;
    fm->usCodePage = FONT_CODEPAGE;
    fm->lMaxAscender = qm.ascent();
    fm->lMaxDescender = qm.descent();
    fm->lMaxBaselineExt = qm.height();
    // With ascent 12, descent 3 and leading 1 the em height is 14; Qt's height is 15, which leaves
    // an internal leading of 1. Negative leading, which some fonts have, counts as 0.
    fm->lEmHeight = qm.ascent() + qm.descent() - std::max(0, qm.leading());
    fm->lInternalLeading = std::max(0, fm->lMaxBaselineExt - fm->lEmHeight);
    fm->lExternalLeading = std::max(0, qm.leading());
    fm->lXHeight = qm.xHeight();
    fm->lLowerCaseAscent = qm.xHeight();
    fm->lLowerCaseDescent = qm.descent();
    fm->lAveCharWidth = qm.averageCharWidth();
    fm->lMaxCharInc = qm.maxWidth();
    fm->lEmInc = qm.horizontalAdvance(QLatin1Char('M'));
    fm->sCharSlope = info.italic() ? 1 : 0;
    // These values stand when there is no primary screen.
    int dpiX = 96, dpiY = 96;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        dpiX = static_cast<int>(screen->logicalDotsPerInchX());
        dpiY = static_cast<int>(screen->logicalDotsPerInchY());
    }
    fm->sXDeviceRes = static_cast<SHORT>(dpiX);
    fm->sYDeviceRes = static_cast<SHORT>(dpiY);
    fm->sFirstChar = 1;
    fm->sLastChar = 254;
    fm->sDefaultChar = '?' - 1;  // offsets from the first character, as the original counts them
    fm->sBreakChar = ' ' - 1;
    fm->sNominalPointSize = static_cast<SHORT>(cur.tenths);
    fm->sMinimumPointSize = 10;
    fm->sMaximumPointSize = 7200;
    fm->fsType = info.fixedPitch() ? FM_TYPE_FIXED : 0;
    if (cur.font.kerning())
        fm->fsType |= FM_TYPE_KERNING;
    fm->fsDefn = FM_DEFN_OUTLINE;
    USHORT sel = 0;
    if (info.italic())
        sel |= FM_SEL_ITALIC;
    if (cur.font.underline())
        sel |= FM_SEL_UNDERSCORE;
    if (cur.font.strikeOut())
        sel |= FM_SEL_STRIKEOUT;
    if (info.bold())
        sel |= FM_SEL_BOLD;
    fm->fsSelection = sel;
    fm->usWeightClass = weightClass(info.weight());
    fm->usWidthClass = widthClass(cur.font.stretch());
    // Multiplying before dividing keeps the precision: a width of 8 gives 16 / 3 = 5.
    fm->lSubscriptXSize = fm->lSuperscriptXSize = fm->lAveCharWidth * 2 / 3;
    fm->lSubscriptYSize = fm->lSuperscriptYSize = fm->lEmHeight * 2 / 3;
    fm->lUnderscoreSize = qm.lineWidth();
    fm->lUnderscorePosition = qm.underlinePos();
    fm->lStrikeoutSize = qm.lineWidth();
    fm->lStrikeoutPosition = qm.strikeOutPos();
    fm->lMatch = matchNumber(cur.face);
}

}  // namespace

// An unknown window gets no space. The desktop passes without a lookup.
HPS WinGetPS(HWND hwnd)
{
    if (hwnd != HWND_DESKTOP && !pm::window(hwnd))
        return NULLHANDLE;
    return newSpace(hwnd);
}

HPS WinGetScreenPS(HWND hwndDesktop)
{
    (void)hwndDesktop;
    return newSpace(HWND_DESKTOP);
}

BOOL WinReleasePS(HPS hps)
{
    // A handle that is unknown or already released gives FALSE.
    return spaces().erase(hps) ? TRUE : FALSE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, FONTMETRICS* pfmMetrics)
{
    auto it = spaces().find(hps);
    if (it == spaces().end() || !pfmMetrics || lMetricsLength <= 0)
        return FALSE;
    HWND hwnd = it->second;
    // The window may have gone since the space was taken: its font is then the default.
    if (hwnd != HWND_DESKTOP && !pm::window(hwnd))
        hwnd = HWND_DESKTOP;
    FONTMETRICS fm;
    fillMetrics(currentFont(hwnd), &fm);
    // The metrics are built in full in a local copy and cut to the caller's length. A shorter
    // structure gets the leading fields, and bytes beyond the size of FONTMETRICS are left
    // untouched.
    size_t n = std::min(static_cast<size_t>(lMetricsLength), sizeof fm);
    std::memcpy(pfmMetrics, &fm, n);
    return TRUE;
}
