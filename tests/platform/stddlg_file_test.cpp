// The standard file dialog: answered by the test responder, and Qt's dialog driven as a
// person would (patterns typed into the name field, a name that does not exist yet).
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "platform/pmstddlg.h"
#include "platform/pmtest.h"
#include "platform/pmwin.h"
#include "tests/test_support.h"

namespace {

// Calls WinFileDlg in two ways: with a responder that answers in the dialog's place, or with the
// real QFileDialog operated by a queued callback. openRecord builds the FILEDLG for a call, and
// the answer comes back in that same record as lReturn and szFullFile. The call returns only when
// the dialog has ended, so runDriven queues its callback first, and the callback must finish by
// accepting or rejecting. The fixture clears the responder before and after each test, so one
// test's answer cannot replace the real dialog in another.
FILEDLG openRecord(const char* title, const std::string& file)
{
    FILEDLG fd;
    // Zeroing leaves the list of file kinds null, and keeps szFullFile terminated, since strncpy
    // below stops one byte short of its end.
    std::memset(&fd, 0, sizeof fd);
    fd.cbSize = sizeof fd;
    fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
    fd.pszTitle = const_cast<PSZ>(title);
    fd.pszOKButton = const_cast<PSZ>("OK");
    fd.usDlgId = 9000;
    std::strncpy(fd.szFullFile, file.c_str(), sizeof fd.szFullFile - 1);
    // Stands for no answer yet; the refusal test expects to find it unchanged.
    fd.lReturn = -1;
    return fd;
}

// Runs the real dialog; drive is called once it is up.
HWND runDriven(FILEDLG& fd, std::function<void(QFileDialog*)> drive)
{
    // The timer fires only when an event loop runs, which here is the dialog's own inside
    // WinFileDlg, so the dialog is already the active modal widget.
    QTimer::singleShot(0, [drive] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda, which keeps drive from being called with a null
        // dialog.
        ASSERT_TRUE(dlg) << "no file dialog came up";
        drive(dlg);
    });
    return WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd);
}

// Finds the name field by the object name Qt gives it in its own, non-native dialog.
void typeAndAccept(QFileDialog* dlg, const QString& text)
{
    auto* field = dlg->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(field);
    field->setText(text);
    // accept is protected in QFileDialog, so it is called by name through the meta-object. The
    // direct connection runs it before returning, so the caller can look at the dialog's state
    // right afterwards.
    QMetaObject::invokeMethod(dlg, "accept", Qt::DirectConnection);
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override { pmtest::clearResponder(); }
    void TearDown() override { pmtest::clearResponder(); }
};

TEST_F(FileDialogTest, TheResponderAnswersCancelOrAPath)
{
    FILEDLG fd = openRecord("Open", "*.TSY");
    pmtest::setResponder([](pmtest::ModalEvent& e) -> ULONG {
        EXPECT_EQ(e.kind, pmtest::ModalEvent::Kind::FileDialog);
        EXPECT_EQ(e.title, "Open");
        EXPECT_STREQ(static_cast<FILEDLG*>(e.record)->szFullFile, "*.TSY");
        return DID_CANCEL;
    });
    // A cancelled dialog still returns a handle; NULLHANDLE is kept for a refused record, and
    // lReturn tells cancel from OK.
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd), NULLHANDLE);
    EXPECT_EQ(fd.lReturn, static_cast<LONG>(DID_CANCEL));

    // The longest path the system allows fits whole.
    const std::string longPath = "/" + std::string(CCHMAXPATH - 2, 'p');
    pmtest::setResponder([&](pmtest::ModalEvent& e) -> ULONG {
        auto* rec = static_cast<FILEDLG*>(e.record);
        // The slash and CCHMAXPATH - 2 letters make CCHMAXPATH - 1 characters; the extra byte
        // copied is the terminating NUL, which brings it to CCHMAXPATH.
        std::memcpy(rec->szFullFile, longPath.c_str(), longPath.size() + 1);
        return DID_OK;
    });
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd), NULLHANDLE);
    EXPECT_EQ(fd.lReturn, static_cast<LONG>(DID_OK));
    EXPECT_EQ(std::string(fd.szFullFile), longPath);
}

TEST_F(FileDialogTest, AMissingOrShortRecordIsRefusedUntouched)
{
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr), NULLHANDLE);
    FILEDLG fd = openRecord("Open", "*.TSY");
    // One byte short is enough to be refused.
    fd.cbSize = sizeof fd - 1;
    bool asked = false;
    // Shows that the size is checked before the responder is asked, as lReturn alone could not
    // tell.
    pmtest::setResponder([&](pmtest::ModalEvent&) -> ULONG {
        asked = true;
        return DID_OK;
    });
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd), NULLHANDLE);
    EXPECT_FALSE(asked);
    EXPECT_EQ(fd.lReturn, -1);
}

TEST_F(FileDialogTest, ATypedPatternFiltersAndTheOpenKindTakesANewName)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("a.tsy"), {1});
    testsupport::writeFile(dir.file("b.TSY"), {1});
    testsupport::writeFile(dir.file("c.txt"), {1});
    FILEDLG fd = openRecord("Save as", dir.path() + "/*.TSY");
    // Copied out inside the callback, because the dialog's state is wanted after WinFileDlg has
    // returned.
    QStringList filterAfterPattern;
    bool openAfterPattern = false;
    QString okText, title;
    HWND ran = runDriven(fd, [&](QFileDialog* dlg) {
        title = dlg->windowTitle();
        okText = dlg->labelText(QFileDialog::Accept);
        // Both sides go through canonicalPath so that a temporary folder reached by a symbolic
        // link still compares equal.
        EXPECT_EQ(QDir(dlg->directory()).canonicalPath(), QDir(QString::fromStdString(dir.path())).canonicalPath());
        EXPECT_EQ(dlg->nameFilters(), (QStringList{"*.TSY", "All files (*)"}));
        // The first accept only swaps the filter and leaves the dialog open; the second, with a
        // plain name, ends it. new.tsy does not exist, yet the record's FDS_OPEN_DIALOG kind must
        // take it.
        typeAndAccept(dlg, "*.txt");
        openAfterPattern = dlg->isVisible();
        filterAfterPattern = dlg->nameFilters();
        typeAndAccept(dlg, "new.tsy");
    });
    EXPECT_NE(ran, NULLHANDLE);
    EXPECT_EQ(title, "Save as");
    EXPECT_EQ(okText, "OK");
    EXPECT_TRUE(openAfterPattern) << "a pattern must not be taken as the chosen name";
    EXPECT_EQ(filterAfterPattern, QStringList{"*.txt"});
    EXPECT_EQ(fd.lReturn, static_cast<LONG>(DID_OK));
    QFileInfo chosen(QString::fromUtf8(fd.szFullFile));
    EXPECT_TRUE(chosen.isAbsolute());
    EXPECT_EQ(chosen.fileName(), "new.tsy");
    EXPECT_EQ(chosen.dir().canonicalPath(), QDir(QString::fromStdString(dir.path())).canonicalPath());
}

// Without a folder the dialog starts in the home folder, not the working one; a name is in the
// field ready to be typed over, a pattern only filters.
TEST_F(FileDialogTest, StartsAtHomeWithTheGivenNameInTheField)
{
    testsupport::TempDir dir;
    struct Case {
        std::string initial;
        QString folder;
        QString field;
    };
    // The initial path is split at its last slash: the front part gives the folder, and the rest
    // goes into the field only if it is no pattern. home.TSY need not exist for that.
    const Case cases[] = {
        {"*.TSY", QDir::homePath(), ""},
        {"Letters.vcf", QDir::homePath(), "Letters.vcf"},
        {dir.path() + "/home.TSY", QString::fromStdString(dir.path()), "home.TSY"},
        {dir.path() + "/*.csv", QString::fromStdString(dir.path()), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        FILEDLG fd = openRecord("Save as", c.initial);
        QString folder, field;
        runDriven(fd, [&](QFileDialog* dlg) {
            folder = QDir(dlg->directory()).canonicalPath();
            if (auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit"))
                field = edit->text();
            // Without this the dialog would stay up and runDriven would not return.
            dlg->reject();
        });
        EXPECT_EQ(folder, QDir(c.folder).canonicalPath());
        EXPECT_EQ(field, c.field);
    }
}

TEST_F(FileDialogTest, CancellingTheRealDialogChangesNoPath)
{
    testsupport::TempDir dir;
    FILEDLG fd = openRecord("Open", dir.path() + "/*.TSY");
    // A copy, since the call could write into the record's own buffer.
    const std::string before = fd.szFullFile;
    runDriven(fd, [](QFileDialog* dlg) { dlg->reject(); });
    EXPECT_EQ(fd.lReturn, static_cast<LONG>(DID_CANCEL));
    EXPECT_EQ(std::string(fd.szFullFile), before);
}

// The record's kinds of files and all files are offered; the initial pattern picks the one
// shown first.
TEST_F(FileDialogTest, OffersTheRecordsKindsOfFilesAndAllFiles)
{
    // Writable arrays, because the list holds non-const PSZ pointers; a null pointer ends each
    // list.
    char documents[] = "PM Tessary documents (*.TSY)";
    char text[] = "Text files (*.TXT)";
    PSZ documentList[] = {documents, nullptr};
    PSZ textList[] = {text, nullptr};
    struct Case {
        PSZ* list;
        const char* initial;
        QStringList offered;
    };
    // The first entry offered is also the one expected to be selected. "*.*" therefore moves "All
    // files (*)" to the front, and with no list at all "*.DAT" becomes a filter of its own.
    const Case cases[] = {
        {documentList, "*.TSY", {"PM Tessary documents (*.TSY)", "All files (*)"}},
        {textList, "*.TXT", {"Text files (*.TXT)", "All files (*)"}},
        {textList, "*.*", {"All files (*)", "Text files (*.TXT)"}},
        {nullptr, "*.DAT", {"*.DAT", "All files (*)"}},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        FILEDLG fd = openRecord("Open", dir.path() + "/" + c.initial);
        // Replaces the null that openRecord left; the last case puts null back to stand for a
        // record without kinds.
        fd.papszITypeList = c.list;
        QStringList offered;
        QString selected;
        runDriven(fd, [&](QFileDialog* dlg) {
            offered = dlg->nameFilters();
            selected = dlg->selectedNameFilter();
            dlg->reject();
        });
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(selected, c.offered.first());
    }
}

}  // namespace
