// Presentation spaces and font metrics. A presentation space here only names the window
// whose font it describes: GpiQueryFontMetrics reports the font the window shows (its
// PP_FONTNAMESIZE presentation parameter, inherited from its parents, else the default font).
#pragma once

#include "platform/pmtypes.h"

// Selection flags, shared by FONTMETRICS.fsSelection and FATTRS.fsSelection, so that a
// record filled from metrics keeps its meaning.
constexpr USHORT FM_SEL_ITALIC = 0x0001;
constexpr USHORT FM_SEL_UNDERSCORE = 0x0002;
constexpr USHORT FM_SEL_OUTLINE = 0x0008;
constexpr USHORT FM_SEL_STRIKEOUT = 0x0010;
constexpr USHORT FM_SEL_BOLD = 0x0020;
constexpr USHORT FATTR_SEL_ITALIC = FM_SEL_ITALIC;
constexpr USHORT FATTR_SEL_UNDERSCORE = FM_SEL_UNDERSCORE;
constexpr USHORT FATTR_SEL_OUTLINE = FM_SEL_OUTLINE;
constexpr USHORT FATTR_SEL_STRIKEOUT = FM_SEL_STRIKEOUT;
constexpr USHORT FATTR_SEL_BOLD = FM_SEL_BOLD;

// Type flags (fsType), likewise shared.
constexpr USHORT FM_TYPE_FIXED = 0x0001;
constexpr USHORT FM_TYPE_KERNING = 0x0004;
constexpr USHORT FATTR_TYPE_FIXED = FM_TYPE_FIXED;
constexpr USHORT FATTR_TYPE_KERNING = FM_TYPE_KERNING;

// Definition flags (fsDefn): every font of this system is an outline font.
constexpr USHORT FM_DEFN_OUTLINE = 0x0001;

// Weight and width classes run from 1 to 9; 5 is the normal one.
constexpr USHORT FWEIGHT_NORMAL = 5;
constexpr USHORT FWEIGHT_BOLD = 7;
constexpr USHORT FWIDTH_NORMAL = 5;

// The code page that text is shown in when it is not UTF-8.
constexpr USHORT FONT_CODEPAGE = 437;

struct FONTMETRICS {
    CHAR szFamilyname[FACESIZE];  // the family asked for (a legacy name stays as it was)
    CHAR szFacename[FACESIZE];    // the face asked for; with no presentation parameter, the real family
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    LONG lMaxBaselineExt;         // ascent plus descent, in pels
    SHORT sCharSlope;
    SHORT sXDeviceRes;            // pels per inch
    SHORT sYDeviceRes;
    SHORT sFirstChar;
    SHORT sLastChar;
    SHORT sDefaultChar;
    SHORT sBreakChar;
    SHORT sNominalPointSize;      // tenths of a point
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT fsType;                // FM_TYPE_*
    USHORT fsDefn;                // FM_DEFN_*
    USHORT fsSelection;           // FM_SEL_*
    USHORT usWeightClass;         // 1 to 9
    USHORT usWidthClass;          // 1 to 9
    LONG lSubscriptXSize;
    LONG lSubscriptYSize;
    LONG lSuperscriptXSize;
    LONG lSuperscriptYSize;
    LONG lUnderscoreSize;
    LONG lUnderscorePosition;
    LONG lStrikeoutSize;
    LONG lStrikeoutPosition;
    LONG lMatch;                  // a number for the face, the same in every run
};

// A presentation space for the window's font; NULLHANDLE for a dead window.
HPS WinGetPS(HWND hwnd);
// The screen's presentation space (the default font). hwndDesktop is HWND_DESKTOP.
HPS WinGetScreenPS(HWND hwndDesktop);
BOOL WinReleasePS(HPS hps);
// Fills up to lMetricsLength bytes of the record; FALSE for an unknown space.
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, FONTMETRICS* pfmMetrics);
