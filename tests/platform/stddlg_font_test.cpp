// The standard font dialog: answered by the test responder, and Qt's dialog accepted as it
// came up or with another font chosen.
#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QListView>
#include <QTimer>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "platform/pmfont.h"
#include "platform/pmstddlg.h"
#include "platform/pmtest.h"
#include "platform/pmwin.h"

namespace {

// Each test prepares a record, runs WinFontDlg on it and checks the font description written back.
// A responder can answer in place of the dialog; otherwise a timer callback accepts Qt's dialog,
// with or without choosing another font first. The fixture clears the responder around each test
// so that the driven ones reach the real dialog. The family buffer sits beside the FONTDLG because
// the dialog writes through a pointer to it, and its tail is filled with a known letter so that a
// write past the stated length shows.
struct Record {
    FONTDLG fd;
    char family[40];  // 32 bytes offered to the dialog, the rest a guard
};

// Sizes are in tenths of a point, so 100 asks for 10 points. The zeroing must come first, or it
// would wipe the guard bytes.
void prepare(Record& r, const char* face, SHORT tenths)
{
    std::memset(&r, 0, sizeof r);
    std::memset(r.family + 32, 'G', sizeof r.family - 32);
    FONTDLG& fd = r.fd;
    fd.cbSize = sizeof fd;
    fd.pszTitle = const_cast<PSZ>("Select Font");
    fd.pszFamilyname = r.family;
    fd.usFamilyBufLen = 32;
    // Differs from most of the faces passed in, so a test can see that the font came from fAttrs,
    // as FNTS_INITFROMFATTRS asks, and that this buffer was rewritten.
    std::strcpy(r.family, "DejaVu Sans");
    fd.fl = FNTS_CENTER | FNTS_INITFROMFATTRS | FNTS_BITMAPONLY;
    fd.clrFore = CLR_BLACK;
    fd.clrBack = CLR_WHITE;
    fd.sNominalPointSize = tenths;
    fd.usDlgId = 9000;
    fd.fAttrs.usRecordLength = sizeof(FATTRS);
    std::strncpy(fd.fAttrs.szFacename, face, FACESIZE - 1);
    fd.fAttrs.lMaxBaselineExt = 15;
    fd.lReturn = -1;
}

HWND runDriven(FONTDLG& fd, std::function<void(QFontDialog*)> drive)
{
    // Must be queued before WinFontDlg blocks. It runs in the dialog's event loop, and drive has
    // to close the dialog for the call to return.
    QTimer::singleShot(0, [drive] {
        auto* dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dlg) << "no font dialog came up";
        drive(dlg);
    });
    return WinFontDlg(HWND_DESKTOP, HWND_DESKTOP, &fd);
}

// A real fixed-pitch family with a bold face (the desktop's aliases are not families).
QString monoFamily()
{
    // Qt quietly substitutes another font for a missing family, which would make the name checks
    // fail for the wrong reason. An empty result tells the caller to skip.
    const QString name = "DejaVu Sans Mono";
    return QFontDatabase::families().contains(name) ? name : QString();
}

// A responder left set would answer the driven tests before Qt's dialog could appear.
class FontDialogTest : public ::testing::Test {
protected:
    void SetUp() override { pmtest::clearResponder(); }
    void TearDown() override { pmtest::clearResponder(); }
};

TEST_F(FontDialogTest, TheResponderFillsTheRecordOrCancels)
{
    Record r;
    prepare(r, "Helv", 100);
    pmtest::setResponder([](pmtest::ModalEvent& e) -> ULONG {
        EXPECT_EQ(e.kind, pmtest::ModalEvent::Kind::FontDialog);
        EXPECT_EQ(e.title, "Select Font");
        auto* fd = static_cast<FONTDLG*>(e.record);
        std::memset(fd->fAttrs.szFacename, 'x', FACESIZE);  // no terminator: the dialog adds one
        fd->sNominalPointSize = 120;
        return DID_OK;
    });
    EXPECT_NE(WinFontDlg(HWND_DESKTOP, HWND_DESKTOP, &r.fd), NULLHANDLE);
    EXPECT_EQ(r.fd.lReturn, static_cast<LONG>(DID_OK));
    EXPECT_EQ(r.fd.sNominalPointSize, 120);
    // The last of the FACESIZE bytes becomes the terminator, so one x is lost.
    EXPECT_EQ(std::string(r.fd.fAttrs.szFacename), std::string(FACESIZE - 1, 'x'));

    // The same record is used again: lReturn holds DID_OK from the first run, so the check below
    // proves that a cancel overwrites it.
    pmtest::setResponder([](pmtest::ModalEvent&) -> ULONG { return DID_CANCEL; });
    WinFontDlg(HWND_DESKTOP, HWND_DESKTOP, &r.fd);
    EXPECT_EQ(r.fd.lReturn, static_cast<LONG>(DID_CANCEL));
}

TEST_F(FontDialogTest, AMissingOrShortRecordIsRefused)
{
    EXPECT_EQ(WinFontDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr), NULLHANDLE);
    Record r;
    prepare(r, "Helv", 100);
    // Too small to cover the structure, so the call must fail before writing anything; lReturn
    // keeps the -1 from prepare.
    r.fd.cbSize = 8;
    EXPECT_EQ(WinFontDlg(HWND_DESKTOP, HWND_DESKTOP, &r.fd), NULLHANDLE);
    EXPECT_EQ(r.fd.lReturn, -1);
}

TEST_F(FontDialogTest, AFaceThisMachineLacksKeepsItsNameWhenTheFontIsKept)
{
    for (const char* face : {"Helv", "Tms Rmn", "No Such Font Anywhere"}) {
        Record r;
        prepare(r, face, 100);
        int families = 0;
        HWND ran = runDriven(r.fd, [&](QFontDialog* dlg) {
            // Bitmap fonts alone would be none here: every font is offered instead.
            for (QListView* list : dlg->findChildren<QListView*>())
                families = std::max(families, list->model() ? list->model()->rowCount() : 0);
            // Accepted without a selection, so whatever font Qt displays in place of the missing
            // face must not find its way into the record.
            QMetaObject::invokeMethod(dlg, "accept", Qt::DirectConnection);
        });
        EXPECT_NE(ran, NULLHANDLE);
        EXPECT_GT(families, 0) << face;
        EXPECT_EQ(r.fd.lReturn, static_cast<LONG>(DID_OK)) << face;
        EXPECT_STREQ(r.fd.fAttrs.szFacename, face);
        EXPECT_STREQ(r.family, face);
        EXPECT_EQ(r.fd.sNominalPointSize, 100) << face;
        // Written as a number rather than sizeof(FATTRS), so a change in the structure's layout
        // fails here too.
        EXPECT_EQ(r.fd.fAttrs.usRecordLength, 56);
        EXPECT_GT(r.fd.fAttrs.lMaxBaselineExt, 0);
        EXPECT_GT(r.fd.fAttrs.lAveCharWidth, 0);
    }
}

TEST_F(FontDialogTest, AnotherChosenFontIsDescribedInTheRecord)
{
    Record r;
    prepare(r, "Helv", 100);
    const QString mono = monoFamily();
    if (mono.isEmpty())
        GTEST_SKIP() << "no DejaVu Sans Mono on this machine";
    HWND ran = runDriven(r.fd, [&](QFontDialog* dlg) {
        QFont f(mono);
        // 14 points must come back in two forms: 140 in tenths, and 14 as the integer part of the
        // fixed-point fxPointSize.
        f.setPointSize(14);
        f.setBold(true);
        dlg->setCurrentFont(f);
        QMetaObject::invokeMethod(dlg, "accept", Qt::DirectConnection);
    });
    EXPECT_NE(ran, NULLHANDLE);
    ASSERT_EQ(r.fd.lReturn, static_cast<LONG>(DID_OK));
    const std::string family = mono.toStdString();
    EXPECT_EQ(std::string(r.fd.fAttrs.szFacename), family + " Bold") << "the name carries the style";
    EXPECT_EQ(r.fd.sNominalPointSize, 140);
    EXPECT_EQ(FIXEDINT(r.fd.fxPointSize), 14);
    EXPECT_TRUE(r.fd.fAttrs.fsSelection & FATTR_SEL_BOLD);
    EXPECT_TRUE(r.fd.fAttrs.fsType & FATTR_TYPE_FIXED);
    EXPECT_EQ(r.fd.usWeight, FWEIGHT_BOLD);
    // A bigger font reports a bigger line height than the 10-point one asked for.
    EXPECT_GT(r.fd.fAttrs.lMaxBaselineExt, 15);
}

TEST_F(FontDialogTest, TheFamilyBufferIsNeverOverrun)
{
    Record r;
    prepare(r, "Helv", 100);
    // Four bytes hold three characters and the terminator, so "DejaVu Sans Mono" is cut to "Dej".
    // The guard is refilled from offset 4 to match the smaller length.
    r.fd.usFamilyBufLen = 4;
    std::memset(r.family + 4, 'G', sizeof r.family - 4);
    const QString mono = monoFamily();
    if (mono.isEmpty())
        GTEST_SKIP() << "no DejaVu Sans Mono on this machine";
    runDriven(r.fd, [&](QFontDialog* dlg) {
        // Another font is chosen so that the dialog has a new, longer family name to write into
        // the short buffer.
        dlg->setCurrentFont(QFont(mono, 10));
        QMetaObject::invokeMethod(dlg, "accept", Qt::DirectConnection);
    });
    ASSERT_EQ(r.fd.lReturn, static_cast<LONG>(DID_OK));
    EXPECT_EQ(std::string(r.family), mono.toStdString().substr(0, 3));
    for (size_t i = 4; i < sizeof r.family; ++i)
        EXPECT_EQ(r.family[i], 'G');
}

// OK without touching anything answers the font the dialog was given: face, style and size.
TEST_F(FontDialogTest, OkWithoutAChangeKeepsTheFontInUse)
{
    struct Case {
        const char* face;
        USHORT selection;
        SHORT tenths;
    };
    // The style is given twice, in the face name and in the selection flags, and both must come
    // back. "Helv" covers a face that may have to be substituted on screen, at a size other than
    // 10 points.
    const Case cases[] = {
        {"DejaVu Sans", 0, 100},
        {"DejaVu Serif", 0, 90},
        {"DejaVu Sans Bold", FATTR_SEL_BOLD, 120},
        {"DejaVu Sans Italic", FATTR_SEL_ITALIC, 140},
        {"DejaVu Sans Mono Bold Italic", FATTR_SEL_BOLD | FATTR_SEL_ITALIC, 110},
        {"Helv", 0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        Record r;
        prepare(r, c.face, c.tenths);
        // Set after prepare, which zeroes the whole record.
        r.fd.fAttrs.fsSelection = c.selection;
        runDriven(r.fd, [](QFontDialog* dlg) { QMetaObject::invokeMethod(dlg, "accept", Qt::DirectConnection); });
        ASSERT_EQ(r.fd.lReturn, static_cast<LONG>(DID_OK));
        EXPECT_STREQ(r.fd.fAttrs.szFacename, c.face);
        // Masked to bold and italic, so other selection flags do not affect the comparison.
        EXPECT_EQ(r.fd.fAttrs.fsSelection & (FATTR_SEL_BOLD | FATTR_SEL_ITALIC), c.selection);
        EXPECT_EQ(r.fd.sNominalPointSize, c.tenths);
    }
}

}  // namespace
