// The standard font dialog on Qt's own (not the desktop's) font dialog. This machine has
// only outline fonts, so a request for bitmap fonts alone offers every font rather than none.
#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QShowEvent>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <QFontDatabase>
#include <cstring>

#include "controls/dialog_impl.h"
#include "platform/pmfont.h"
#include "platform/pmstddlg.h"
#include "platform/pmtest.h"
#include "text/text_codec.h"
#include "text/translation.h"
#include "window/window_impl.h"

namespace pm {

namespace {

class FontDialog : public QFontDialog {
public:
    FontDialog(QWidget* parent, QWidget* centreOn) : QFontDialog(parent), centreOn_(centreOn) {}

protected:
    void showEvent(QShowEvent* e) override
    {
        QFontDialog::showEvent(e);
        if (centreOn_ && centreOn_->isVisible()) {
            QPoint centre = centreOn_->mapToGlobal(centreOn_->rect().center());
            move(centre - QPoint(width() / 2, height() / 2));
        }
    }

private:
    QPointer<QWidget> centreOn_;
};

std::string boundedString(const char* p, size_t max)
{
    return p ? std::string(p, strnlen(p, max)) : std::string();
}

// The face the record starts from, as bytes.
std::string initialFace(const FONTDLG* fd)
{
    if ((fd->fl & FNTS_INITFROMFATTRS) && fd->fAttrs.szFacename[0])
        return boundedString(fd->fAttrs.szFacename, FACESIZE);
    if (fd->pszFamilyname && fd->usFamilyBufLen)
        return boundedString(fd->pszFamilyname, fd->usFamilyBufLen);
    return std::string();
}

double initialPoints(const FONTDLG* fd)
{
    if (fd->fxPointSize > 0)
        return fd->fxPointSize / 65536.0;
    if (fd->sNominalPointSize > 0)
        return fd->sNominalPointSize / 10.0;
    return 0;
}

USHORT weightClass(int qtWeight)
{
    static const int bounds[] = {150, 250, 350, 550, 650, 750, 850};
    static const USHORT classes[] = {1, 2, 3, FWEIGHT_NORMAL, 6, FWEIGHT_BOLD, 8};
    for (size_t i = 0; i < sizeof(bounds) / sizeof(bounds[0]); ++i)
        if (qtWeight <= bounds[i])
            return classes[i];
    return 9;
}

void copyName(char* out, size_t size, const std::string& name)
{
    if (!out || size == 0)
        return;
    std::string cut = name;
    cutToLimit(cut, size - 1);
    std::memcpy(out, cut.data(), cut.size());
    out[cut.size()] = 0;
}

// Fills the record from the chosen font; face is the name to keep in it.
void fillRecord(FONTDLG* fd, const QFont& font, const std::string& face)
{
    QFontMetrics fm(font);
    QFontInfo info(font);
    FATTRS& fa = fd->fAttrs;
    fa.usRecordLength = sizeof(FATTRS);
    fa.fsSelection = 0;
    if (font.italic())
        fa.fsSelection |= FATTR_SEL_ITALIC;
    if (font.underline())
        fa.fsSelection |= FATTR_SEL_UNDERSCORE;
    if (font.strikeOut())
        fa.fsSelection |= FATTR_SEL_STRIKEOUT;
    if (font.bold())
        fa.fsSelection |= FATTR_SEL_BOLD;
    fa.lMatch = 0;
    std::memset(fa.szFacename, 0, sizeof(fa.szFacename));
    copyName(fa.szFacename, sizeof(fa.szFacename), face);
    fa.idRegistry = 0;
    fa.lMaxBaselineExt = fm.height();
    fa.lAveCharWidth = fm.averageCharWidth();
    fa.fsType = info.fixedPitch() ? FATTR_TYPE_FIXED : 0;
    if (fd->pszFamilyname)
        copyName(fd->pszFamilyname, fd->usFamilyBufLen, face);
    double points = font.pointSizeF() > 0 ? font.pointSizeF() : info.pointSizeF();
    LONG tenths = static_cast<LONG>(std::lround(points * 10));
    fd->sNominalPointSize = static_cast<SHORT>(std::clamp<LONG>(tenths, 0, 0x7FFF));
    fd->fxPointSize = static_cast<FIXED>(std::lround(points * 65536.0));
    fd->usWeight = weightClass(font.weight());
    fd->usWidth = FWIDTH_NORMAL;
    fd->lEmHeight = info.pixelSize();
    fd->lXHeight = fm.xHeight();
    fd->lExternalLeading = fm.leading();
}

LONG runQtFontDialog(HWND hwndOwner, FONTDLG* fd)
{
    QWidget* owner = widgetOf(hwndOwner);
    QWidget* parent = owner ? owner->window() : QApplication::activeWindow();
    FontDialog dlg(parent, (fd->fl & FNTS_CENTER) ? owner : nullptr);
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    if (fd->pszTitle) {
        const std::string title = pm::translatedText(fd->pszTitle);
        dlg.setWindowTitle(decodeBytes(title.data(), title.size()));
    }
    setDialogFrame(&dlg, true);

    std::string face = initialFace(fd);
    double points = initialPoints(fd);
    QFont start = fontFromFace(face.c_str(), 0);
    if (points > 0)
        start.setPointSizeF(points);
    if (fd->fl & FNTS_INITFROMFATTRS) {
        start.setItalic(fd->fAttrs.fsSelection & FATTR_SEL_ITALIC);
        start.setBold(fd->fAttrs.fsSelection & FATTR_SEL_BOLD);
        start.setUnderline(fd->fAttrs.fsSelection & FATTR_SEL_UNDERSCORE);
        start.setStrikeOut(fd->fAttrs.fsSelection & FATTR_SEL_STRIKEOUT);
    }
    // The dialog shows its first style when the font names none it lists ("Oblique" for a
    // plain DejaVu Sans): name the family's own style that matches the weight and slant.
    const QString family = QFontInfo(start).family();
    QString bestStyle;
    int bestDistance = INT_MAX;
    for (const QString& style : QFontDatabase::styles(family)) {
        // The database calls an oblique style upright; the dialog makes it italic.
        const bool slanted = QFontDatabase::italic(family, style) || style.contains(u"Italic") ||
                             style.contains(u"Oblique");
        if (slanted != start.italic())
            continue;
        int distance = std::abs(QFontDatabase::weight(family, style) - start.weight());
        // A condensed or otherwise narrowed style is never the plain one.
        if (style.contains(u"Condensed") || style.contains(u"Narrow") || style.contains(u"Light"))
            distance += 1000;
        if (distance < bestDistance) {
            bestDistance = distance;
            bestStyle = style;
        }
    }
    if (!bestStyle.isEmpty()) {
        start.setFamily(family);
        start.setStyleName(bestStyle);
    }
    dlg.setCurrentFont(start);
    // What the dialog shows for the face: the nearest font when this machine lacks it.
    QString shownFamily = dlg.currentFont().family();

    if (dlg.exec() != QDialog::Accepted)
        return DID_CANCEL;
    QFont chosen = dlg.selectedFont();
    // A face this machine lacks keeps its name while the user keeps the font it stands for.
    // The name carries the chosen style, as face names from elsewhere do, so that whoever
    // applies the font from its name alone shows it.
    bool wasBold = false, wasItalic = false;
    QString base = splitFaceStyle(QString::fromLatin1(face.data(), static_cast<qsizetype>(face.size())), &wasBold,
                                  &wasItalic);
    QString keep = !face.empty() && chosen.family() == shownFamily ? base : chosen.family();
    const bool bold = chosen.weight() >= QFont::DemiBold;
    if (bold)
        keep += QStringLiteral(" Bold");
    if (chosen.italic())
        keep += QStringLiteral(" Italic");
    fillRecord(fd, chosen, keep.toLatin1().toStdString());
    return DID_OK;
}

}  // namespace

}  // namespace pm

using namespace pm;

HWND WinFontDlg(HWND, HWND hwndOwner, FONTDLG* pfntdlg)
{
    // A record shorter than ours cannot be written safely.
    if (!pfntdlg || pfntdlg->cbSize < sizeof(FONTDLG))
        return NULLHANDLE;
    pfntdlg->lSRC = 0;
    if (pmtest::hasResponder()) {
        pmtest::ModalEvent event;
        event.kind = pmtest::ModalEvent::Kind::FontDialog;
        event.owner = hwndOwner;
        event.title = pfntdlg->pszTitle ? pfntdlg->pszTitle : "";
        event.record = pfntdlg;
        ULONG answer = pmtest::respond(event);
        pfntdlg->fAttrs.szFacename[FACESIZE - 1] = 0;
        pfntdlg->lReturn = answer == DID_OK ? DID_OK : DID_CANCEL;
        return TRUE;
    }
    pfntdlg->lReturn = runQtFontDialog(hwndOwner, pfntdlg);
    return TRUE;
}
