// The standard file dialog on Qt's own (not the desktop's) file dialog.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QLineEdit>
#include <QShowEvent>
#include <cstring>

#include "controls/dialog_impl.h"
#include "platform/pmstddlg.h"
#include "platform/pmtest.h"
#include "text/text_codec.h"
#include "text/translation.h"
#include "window/window_impl.h"

namespace pm {

namespace {

bool isPattern(const QString& name)
{
    return name.contains(u'*') || name.contains(u'?') || name.contains(u'[');
}

// A name with wildcards typed into the file name field filters the list instead of being
// chosen; the open kind takes a name that does not exist yet.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* parent, QWidget* centreOn) : QFileDialog(parent), centreOn_(centreOn) {}

    QLineEdit* nameField() const { return findChild<QLineEdit*>("fileNameEdit"); }

    void accept() override
    {
        QLineEdit* field = nameField();
        QString typed = field ? field->text().trimmed() : QString();
        if (isPattern(typed)) {
            int slash = typed.lastIndexOf(u'/');
            if (slash >= 0) {
                setDirectory(QDir(directory()).absoluteFilePath(typed.left(slash + 1)));
                typed = typed.mid(slash + 1);
            }
            setNameFilter(typed);
            field->setText(typed);
            field->selectAll();
            return;
        }
        QFileDialog::accept();
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QFileDialog::showEvent(e);
        if (centreOn_ && centreOn_->isVisible()) {
            QPoint centre = centreOn_->mapToGlobal(centreOn_->rect().center());
            move(centre - QPoint(width() / 2, height() / 2));
        }
    }

private:
    QPointer<QWidget> centreOn_;
};

// The record's kinds of files and all files; the one that holds the initial pattern first.
QStringList fileFilters(const FILEDLG* fd, const QString& pattern)
{
    QStringList filters;
    // A type's text is translated with its pattern in it ("Textdateien (*.TXT)").
    for (PAPSZ p = fd->papszITypeList; p && *p; ++p) {
        const std::string shown = pm::translatedText(*p);
        filters << decodeBytes(shown.data(), shown.size());
    }
    const QString allFiles = QString::fromStdString(pm::translatedText("All files (*)"));
    const bool all = pattern == QStringLiteral("*") || pattern == QStringLiteral("*.*");
    if (isPattern(pattern) && !all) {
        bool found = false;
        for (int i = 0; i < filters.size() && !found; ++i) {
            const QString inner = filters[i].section(u'(', 1).section(u')', 0, 0);
            if (inner.split(u' ', Qt::SkipEmptyParts).contains(pattern, Qt::CaseInsensitive)) {
                filters.move(i, 0);
                found = true;
            }
        }
        if (!found)
            filters.prepend(pattern);
    }
    if (all)
        filters.prepend(allFiles);
    else
        filters << allFiles;
    return filters;
}

QString fromBytes(const char* data, size_t n)
{
    return QFile::decodeName(QByteArray(data, static_cast<qsizetype>(n)));
}

QString recordText(PCSZ text, const char* fallback)
{
    const std::string shown = pm::translatedText(text ? text : fallback);
    return decodeBytes(shown.data(), shown.size());
}

LONG runQtFileDialog(HWND hwndOwner, FILEDLG* fd)
{
    QWidget* owner = widgetOf(hwndOwner);
    QWidget* parent = owner ? owner->window() : QApplication::activeWindow();
    FileDialog dlg(parent, (fd->fl & FDS_CENTER) ? owner : nullptr);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setWindowTitle(recordText(fd->pszTitle, ""));
    setDialogFrame(&dlg, true);
    dlg.setLabelText(QFileDialog::Accept, recordText(fd->pszOKButton, "OK"));
    // Whole names, sizes and dates at the default size: the columns take what they need.
    dlg.setViewMode(QFileDialog::Detail);
    if (auto* tree = dlg.findChild<QTreeView*>("treeView")) {
        QHeaderView* header = tree->header();
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    dlg.resize(820, 520);

    QString given = fromBytes(fd->szFullFile, strnlen(fd->szFullFile, CCHMAXPATH));
    int slash = given.lastIndexOf(u'/');
    QString dir = slash >= 0 ? given.left(slash + 1) : QString();
    QString name = slash >= 0 ? given.mid(slash + 1) : given;
    // Without a folder, the user's home: the working folder is wherever the program was
    // started from, which means nothing to the person choosing.
    dlg.setDirectory(dir.isEmpty() ? QDir::homePath() : QDir(dir).absolutePath());
    QStringList filters = fileFilters(fd, name);
    dlg.setNameFilters(filters);
    dlg.selectNameFilter(filters.first());
    // A pattern is the filter, never a name to type over.
    const QString shown = isPattern(name) ? QString() : name;
    if (QLineEdit* field = dlg.nameField()) {
        field->setText(shown);
        field->selectAll();
    } else if (!shown.isEmpty()) {
        dlg.selectFile(shown);
    }

    if (dlg.exec() != QDialog::Accepted)
        return DID_CANCEL;
    QStringList files = dlg.selectedFiles();
    if (files.isEmpty())
        return DID_CANCEL;
    QByteArray path = QFile::encodeName(QDir::cleanPath(files.first()));
    if (static_cast<size_t>(path.size()) >= CCHMAXPATH) {
        fd->lSRC = FDS_ERR_PATH_TOO_LONG;
        return DID_ERROR;
    }
    std::memcpy(fd->szFullFile, path.constData(), static_cast<size_t>(path.size()));
    fd->szFullFile[path.size()] = 0;
    return DID_OK;
}

}  // namespace

}  // namespace pm

using namespace pm;

HWND WinFileDlg(HWND, HWND hwndOwner, FILEDLG* pfild)
{
    // A record shorter than ours cannot be written safely.
    if (!pfild || pfild->cbSize < sizeof(FILEDLG))
        return NULLHANDLE;
    pfild->lSRC = FDS_SUCCESSFUL;
    if (pmtest::hasResponder()) {
        pmtest::ModalEvent event;
        event.kind = pmtest::ModalEvent::Kind::FileDialog;
        event.owner = hwndOwner;
        event.title = pfild->pszTitle ? pfild->pszTitle : "";
        event.record = pfild;
        ULONG answer = pmtest::respond(event);
        pfild->szFullFile[CCHMAXPATH - 1] = 0;
        pfild->lReturn = answer == DID_OK ? DID_OK : DID_CANCEL;
        return TRUE;
    }
    pfild->lReturn = runQtFileDialog(hwndOwner, pfild);
    return TRUE;
}
