// Font metrics of a window's font, and the font record a node takes from them: from the
// presentation parameter of the window or a parent, else the default font.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QWidget>
#include <cstring>
#include <string>

#include "platform/pmfont.h"
#include "platform/pmwin.h"
#include "platform/window/window_impl.h"

namespace {

// Checks the metrics reported for a window's font and where that font comes from: the window's own
// font parameter, else a parent's, else the default. The fixture builds a frame, its client and a
// control in the client, sets fonts with strings such as "10.Helv", and reads the metrics back
// through a presentation space. Most expected sizes are worked out with Qt from the same font, so
// they hold at other screen resolutions too. This procedure leaves every message to the default
// handling, so the fonts seen are the window layer's own doing.
MRESULT plainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinRegisterClass(1, "FontTestClient", plainProc, 0, 4);
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "FontTestClient", "fonts", 0, 0, 4100, &client);
        ASSERT_NE(frame, NULLHANDLE);
        WinSetWindowPos(frame, HWND_TOP, 10, 10, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
        // The control sits in the client, which sits in the frame: this chain is what the test of
        // inherited fonts relies on.
        control = WinCreateWindow(client, "FontTestClient", "", WS_VISIBLE, 0, 0, 100, 30, client, HWND_TOP, 259,
                                  nullptr, nullptr);
        ASSERT_NE(control, NULLHANDLE);
    }
    // Destroying the frame takes the client and the control with it.
    void TearDown() override { WinDestroyWindow(frame); }

    FONTMETRICS metricsOf(HWND hwnd)
    {
        FONTMETRICS fm;
        // Filled with a pattern first, so a field the call forgets shows up as garbage and cannot
        // pass for the zero that several checks expect.
        std::memset(&fm, 0xAB, sizeof fm);
        HPS hps = hwnd == HWND_DESKTOP ? WinGetScreenPS(HWND_DESKTOP) : WinGetPS(hwnd);
        EXPECT_NE(hps, NULLHANDLE);
        EXPECT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
        EXPECT_TRUE(WinReleasePS(hps));
        return fm;
    }

    // The length includes the closing zero: "10.Helv" is 7 characters and goes as 8 bytes. A
    // failed ASSERT here leaves only this helper; the test itself carries on.
    static void setFont(HWND hwnd, const char* nameSize)
    {
        ASSERT_TRUE(WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(nameSize) + 1),
                                    const_cast<char*>(nameSize)));
    }

    HWND frame = NULLHANDLE, client = NULLHANDLE, control = NULLHANDLE;
};

// What a node does with the metrics: the font record and the size in whole points.
SHORT captureFont(HWND hwnd, FATTRS* fat)
{
    HPS hps = WinGetPS(hwnd);
    FONTMETRICS fm;
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    std::memset(fat, 0, sizeof *fat);
    fat->usRecordLength = sizeof(FATTRS);
    fat->fsSelection = fm.fsSelection;
    fat->lMatch = fm.lMatch;
    // Copies the whole array, not just the name, so bytes after the name would end up in the
    // node's record as well.
    std::memcpy(fat->szFacename, fm.szFacename, FACESIZE);
    fat->idRegistry = fm.idRegistry;
    fat->usCodePage = fm.usCodePage;
    fat->lMaxBaselineExt = fm.lMaxBaselineExt;
    fat->lAveCharWidth = fm.lAveCharWidth;
    fat->fsType = fm.fsType;
    fat->fsFontUse = 0;
    // The nominal size is in tenths of a point: 100 gives 10, and 105 gives 10 too, because the
    // division drops the rest.
    return static_cast<SHORT>(fm.sNominalPointSize / 10);
}

struct FaceCase {
    // The point size, a dot, then the face name.
    const char* nameSize;
    const char* face;     // the name the record keeps
    const char* family;   // the real family it shows with
    int points;
    bool fixed;
};

// FontTest is already a test fixture, so only the parameter interface is added to it, not a second
// fixture base.
class FontFaceTest : public FontTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(FontFaceTest, MetricsComeFromThePresentationParameterAndKeepTheName)
{
    const FaceCase& c = GetParam();
    setFont(control, c.nameSize);
    FONTMETRICS fm = metricsOf(control);

    // The expected side: the real family is asked of Qt directly and its numbers are compared with
    // those found through the face name.
    QFont real(c.family);
    real.setPointSize(c.points);
    QFontMetrics qm(real);
    EXPECT_STREQ(fm.szFacename, c.face);
    EXPECT_STREQ(fm.szFamilyname, c.face);
    // Tenths of a point again: a size of 8 is reported as 80.
    EXPECT_EQ(fm.sNominalPointSize, c.points * 10);
    EXPECT_EQ(fm.lMaxBaselineExt, qm.height());
    EXPECT_EQ(fm.lAveCharWidth, qm.averageCharWidth());
    EXPECT_EQ((fm.fsType & FM_TYPE_FIXED) != 0, c.fixed);
    EXPECT_EQ(fm.usCodePage, FONT_CODEPAGE);
    EXPECT_EQ(fm.idRegistry, 0);
    EXPECT_EQ(fm.usWeightClass, FWEIGHT_NORMAL);
    EXPECT_EQ(fm.usWidthClass, FWIDTH_NORMAL);
    EXPECT_EQ(fm.fsSelection, 0);
    EXPECT_GT(fm.lMatch, 0);
    // The record is zero-filled after the name: no bytes of an earlier name leak into it.
    for (size_t i = std::strlen(c.face); i < FACESIZE; ++i)
        EXPECT_EQ(fm.szFacename[i], 0) << i;
}

// The old face names stand beside the DejaVu families they are shown with, so these fonts must be
// installed. The last row gives the missing name as the family too, so Qt's own fallback picks the
// font on the expected side.
INSTANTIATE_TEST_SUITE_P(
    Faces, FontFaceTest,
    ::testing::Values(FaceCase{"10.Helv", "Helv", "DejaVu Sans", 10, false},
                      FaceCase{"12.Courier", "Courier", "DejaVu Sans Mono", 12, true},
                      FaceCase{"8.Tms Rmn", "Tms Rmn", "DejaVu Serif", 8, false},
                      FaceCase{"10.System VIO", "System VIO", "DejaVu Sans Mono", 10, true},
                      FaceCase{"14.DejaVu Sans", "DejaVu Sans", "DejaVu Sans", 14, false},
                      // A face this machine lacks falls back to the nearest font and keeps its name.
                      FaceCase{"11.Nowhere Grotesk 77", "Nowhere Grotesk 77", "Nowhere Grotesk 77", 11, false}));

TEST_F(FontTest, StyleWordsOfAFaceNameBecomeItsWeightAndSlant)
{
    struct Case {
        const char* nameSize;
        USHORT selection;
        USHORT weight;
    } cases[] = {{"10.Helv Bold", FM_SEL_BOLD, FWEIGHT_BOLD},
                 {"10.Tms Rmn Italic", FM_SEL_ITALIC, FWEIGHT_NORMAL},
                 {"10.Courier Bold Italic", FM_SEL_BOLD | FM_SEL_ITALIC, FWEIGHT_BOLD},
                 {"10.Helv", 0, FWEIGHT_NORMAL}};
    // All rows use the same control, so the last one, plain Helv, also proves that bold and italic
    // from the rows before do not stick.
    for (const Case& c : cases) {
        setFont(control, c.nameSize);
        FONTMETRICS fm = metricsOf(control);
        // Skips the size and the dot; this works because every size in the table has two digits.
        EXPECT_STREQ(fm.szFacename, c.nameSize + 3);  // the name stays whole in the record
        EXPECT_EQ(fm.fsSelection, c.selection) << c.nameSize;
        EXPECT_EQ(fm.usWeightClass, c.weight) << c.nameSize;
    }
}

TEST_F(FontTest, DejaVuSansTenPointHasTheMeasuredMetrics)
{
    setFont(client, "10.DejaVu Sans");
    FONTMETRICS fm = metricsOf(client);
    // Measured at 96 dpi: these are what documents made here carry.
    if (fm.sYDeviceRes == 96) {
        // The ascender and descender below add up to it: 12 + 3 = 15. At another resolution none
        // of the four is compared.
        EXPECT_EQ(fm.lMaxBaselineExt, 15);
        EXPECT_EQ(fm.lAveCharWidth, 7);
        EXPECT_EQ(fm.lMaxAscender, 12);
        EXPECT_EQ(fm.lMaxDescender, 3);
    }
}

TEST_F(FontTest, WithoutAParameterTheDefaultFontIsReportedByItsRealFamily)
{
    FONTMETRICS fm = metricsOf(control);
    QFont def = pm::widgetOf(control)->font();
    QFontInfo info(def);
    // QFontInfo tells the font really in use, while QFont would only repeat the name that was
    // asked for.
    EXPECT_EQ(std::string(fm.szFacename), info.family().toStdString());
    EXPECT_EQ(fm.sNominalPointSize, qRound(info.pointSizeF() * 10));
    EXPECT_EQ(fm.lMaxBaselineExt, QFontMetrics(def).height());
    EXPECT_EQ(fm.lAveCharWidth, QFontMetrics(def).averageCharWidth());

    // The desktop is no window with a font of its own, so the application's font is expected.
    FONTMETRICS screen = metricsOf(HWND_DESKTOP);
    EXPECT_STREQ(screen.szFacename, QFontInfo(QApplication::font()).family().toStdString().c_str());
    EXPECT_GT(screen.sNominalPointSize, 0);
}

TEST_F(FontTest, AParentsParameterReachesItsControlsUntilAControlHasItsOwn)
{
    // Set on the frame only: the client is one level below it and the control two.
    setFont(frame, "12.Courier");
    EXPECT_STREQ(metricsOf(client).szFacename, "Courier");
    EXPECT_STREQ(metricsOf(control).szFacename, "Courier");
    EXPECT_EQ(metricsOf(control).sNominalPointSize, 120);

    setFont(control, "9.Helv");
    EXPECT_STREQ(metricsOf(control).szFacename, "Helv");
    EXPECT_EQ(metricsOf(control).sNominalPointSize, 90);
    // A control's own font must not travel up to its parent.
    EXPECT_STREQ(metricsOf(client).szFacename, "Courier");
}

TEST_F(FontTest, TheParameterChangesTheFontTheControlShows)
{
    QFont before = pm::widgetOf(control)->font();
    setFont(control, "14.Courier");
    QFont after = pm::widgetOf(control)->font();
    EXPECT_NE(before, after);
    // The widget's font has to resolve to the real family; the name Courier lives on only in the
    // metrics.
    EXPECT_EQ(QFontInfo(after).family(), "DejaVu Sans Mono");
    EXPECT_EQ(QFontInfo(after).pointSize(), 14);
    // The metrics follow what the control shows.
    EXPECT_EQ(metricsOf(control).lMaxBaselineExt, QFontMetrics(after).height());
}

TEST_F(FontTest, ACapturedFontRecordCarriesTheFieldsOfTheMetrics)
{
    setFont(client, "10.Helv");
    FATTRS fat;
    SHORT points = captureFont(client, &fat);
    EXPECT_EQ(points, 10);
    // The size of the whole record; a field added to it or padded differently would change this
    // number.
    EXPECT_EQ(fat.usRecordLength, 56);
    EXPECT_STREQ(fat.szFacename, "Helv");
    EXPECT_EQ(fat.fsSelection, 0);
    EXPECT_EQ(fat.idRegistry, 0);
    EXPECT_EQ(fat.usCodePage, 437);
    // The expected height comes from the same conversion of the name and size that the window
    // layer offers.
    EXPECT_EQ(fat.lMaxBaselineExt, QFontMetrics(pm::fontFromNameSize("10.Helv")).height());
    EXPECT_EQ(fat.lAveCharWidth, QFontMetrics(pm::fontFromNameSize("10.Helv")).averageCharWidth());
    EXPECT_EQ(fat.fsType & FM_TYPE_FIXED, 0);
    EXPECT_EQ(fat.fsFontUse, 0);

    // The match number names the face: the same face gives the same number (also in
    // another run, it is not a counter), another face another number.
    FATTRS again, other;
    captureFont(client, &again);
    EXPECT_EQ(again.lMatch, fat.lMatch);
    setFont(client, "10.Courier");
    captureFont(client, &other);
    EXPECT_NE(other.lMatch, fat.lMatch);
    EXPECT_NE(other.fsType & FM_TYPE_FIXED, 0);
}

TEST_F(FontTest, SpacesOfDeadWindowsAndReleasedSpacesAreRefused)
{
    HWND gone = WinCreateWindow(client, "FontTestClient", "", 0, 0, 0, 10, 10, client, HWND_TOP, 1, nullptr, nullptr);
    // Taken while the window still exists; afterwards no new space can be had for it, but this one
    // stays valid until released.
    HPS early = WinGetPS(gone);
    ASSERT_NE(early, NULLHANDLE);
    WinDestroyWindow(gone);
    EXPECT_EQ(WinGetPS(gone), NULLHANDLE);
    FONTMETRICS fm;
    // A space taken before the window went still answers, with the default font.
    EXPECT_TRUE(GpiQueryFontMetrics(early, sizeof fm, &fm));
    EXPECT_TRUE(WinReleasePS(early));
    // A space can be released once; after that its handle is refused for queries as well.
    EXPECT_FALSE(WinReleasePS(early));
    EXPECT_FALSE(GpiQueryFontMetrics(early, sizeof fm, &fm));
    EXPECT_FALSE(GpiQueryFontMetrics(NULLHANDLE, sizeof fm, &fm));
    EXPECT_FALSE(GpiQueryFontMetrics(0x12345, sizeof fm, &fm));
}

TEST_F(FontTest, AShortRecordLengthFillsOnlyThatMuch)
{
    setFont(control, "10.Helv");
    // Eight bytes more than the record, so a write past its end would be noticed too. The buffer
    // is aligned because it is passed as a FONTMETRICS.
    alignas(FONTMETRICS) unsigned char buf[sizeof(FONTMETRICS) + 8];
    std::memset(buf, 0xCD, sizeof buf);
    HPS hps = WinGetPS(control);
    ASSERT_TRUE(GpiQueryFontMetrics(hps, 40, reinterpret_cast<FONTMETRICS*>(buf)));
    // Five bytes: the four letters and the closing zero. The record starts with a name, so 40
    // bytes are enough to see it.
    EXPECT_EQ(std::memcmp(buf, "Helv", 5), 0);
    for (size_t i = 40; i < sizeof buf; ++i)
        ASSERT_EQ(buf[i], 0xCD) << i;
    // A length of zero is refused rather than taken as nothing to do.
    EXPECT_FALSE(GpiQueryFontMetrics(hps, 0, reinterpret_cast<FONTMETRICS*>(buf)));
    WinReleasePS(hps);
}

}  // namespace
