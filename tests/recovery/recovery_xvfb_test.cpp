// The real program under Xvfb: typing survives kill -9 through the recovery copy, and a
// second copy on the same document is asked before it opens it. Each question is left as a
// screenshot in the build folder (recovery_offer.png, recovery_lock.png).
#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

#include "platform/pmsys.h"
#include "recovery/recovery_files.h"
#include "storage/byte_io.h"
#include "storage/document_format.h"
#include "storage/node.h"
#include "tests/real_program.h"

namespace {

class RecoveryProgram : public testsupport::RealProgramTest {
protected:
    // Waits for a shown window whose title is exactly title; false when none came.
    bool waitForShown(const QString& title)
    {
        const bool shown = focusWindow(QStringLiteral("^") + title + QStringLiteral("$"), true);
        QThread::msleep(200);  // a question takes its keys a little after it is focused
        return shown;
    }
    void screenshot(const char* name)
    {
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
        p.waitForFinished(15000);
    }
    std::string recoveryFolder() const { return dir_.file("state") + "/pmtessary/recovery"; }

    // Starts the program, types into a new page and waits for the recovery copy holding the
    // typing; answers the copy's path (empty when none came).
    std::string typeUntilCopied(const std::string& typing)
    {
        startProgram({});
        if (!waitForShown(QStringLiteral("PM Tessary - \\?")))
            return {};
        keys({QStringLiteral("alt+p"), QStringLiteral("Down"), QStringLiteral("Return")});
        type(QString::fromStdString(typing));
        const std::string copy =
            recoveryFolder() + "/" + RecoveryCopyName(PmHostName(), static_cast<long>(program_.processId()));
        QElapsedTimer t;
        t.start();
        while (!contains(testsupport::readFile(copy), typing) && t.elapsed() < 20000)
            QThread::msleep(200);
        return contains(testsupport::readFile(copy), typing) ? copy : std::string();
    }
};

TEST_F(RecoveryProgram, TypingSurvivesKillNineThroughTheRecoveryCopy)
{
    const std::string copy = typeUntilCopied("an afternoon of notes");
    ASSERT_FALSE(copy.empty()) << "no recovery copy came";

    ::kill(static_cast<pid_t>(program_.processId()), SIGKILL);
    ASSERT_TRUE(program_.waitForFinished(10000));

    startProgram({});
    ASSERT_TRUE(waitForShown(QStringLiteral("PM Tessary"))) << "the copy is offered";
    screenshot("recovery_offer.png");
    keys({QStringLiteral("alt+y")});
    // The recovered document is modified: quitting asks, and Yes saves the typing.
    ASSERT_TRUE(waitForShown(QStringLiteral("PM Tessary - #0")));
    keys({QStringLiteral("ctrl+q")});
    ASSERT_TRUE(waitForShown(QStringLiteral("PM Tessary"))) << "the recovered document counts as modified";
    keys({QStringLiteral("alt+y")});
    ASSERT_TRUE(waitForShown(QStringLiteral("Save as")));
    const std::string path = dir_.file("recovered.TSY");
    keys({QStringLiteral("ctrl+a")});
    type(QString::fromStdString(path));
    keys({QStringLiteral("Return")});
    EXPECT_TRUE(waitForExit());
    EXPECT_TRUE(contains(testsupport::readFile(path), "an afternoon of notes"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(copy))) << "the crashed run's copy went";
}

// A display session that ends under the program (the X server dies) ends it without a crash,
// and what it had not saved stays in its recovery copy for the next start.
TEST_F(RecoveryProgram, TheDisplayGoingAwayEndsTheProgramAndKeepsItsCopy)
{
    const std::string copy = typeUntilCopied("typed before the display went");
    ASSERT_FALSE(copy.empty()) << "no recovery copy came";
    server_.stop();
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit) << program_.readAllStandardError().toStdString();
    EXPECT_TRUE(contains(testsupport::readFile(copy), "typed before the display went"));
}

TEST_F(RecoveryProgram, ASecondCopyOnTheSameDocumentIsAskedAndNoLeavesItAlone)
{
    // The first copy makes the document and keeps it open.
    startProgram({});
    ASSERT_TRUE(waitForShown(QStringLiteral("PM Tessary - \\?")));
    keys({QStringLiteral("alt+f"), QStringLiteral("s")});  // no name yet: Save as
    ASSERT_TRUE(waitForShown(QStringLiteral("Save as")));
    const std::string path = dir_.file("shared.TSY");
    keys({QStringLiteral("ctrl+a")});
    type(QString::fromStdString(path));
    keys({QStringLiteral("Return")});
    waitForFile(path);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(LockPathOf(path)))) << "the first copy holds the lock";

    // A copy that cannot reach the first (another session of the user's) asks.
    QProcess second;
    QProcessEnvironment elsewhere = env_;
    elsewhere.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(dir_.file("other-session")));
    second.setProcessEnvironment(elsewhere);
    second.start(QStringLiteral(PM_BINARY), {QString::fromStdString(path)});
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(waitForShown(QStringLiteral("PM Tessary"))) << "the second copy asks";
    screenshot("recovery_lock.png");
    keys({QStringLiteral("alt+n")});
    EXPECT_TRUE(waitForShown(QStringLiteral("PM Tessary - \\?"))) << "No: a new document instead";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(LockPathOf(path)))) << "the first copy's lock stays";
    second.kill();
    second.waitForFinished(10000);
}

// A pipe planted as the lock holds nothing up: the window comes, the question shows, and
// Yes opens the document. What the start did about the lock is on standard error.
TEST_F(RecoveryProgram, APipePlantedAsTheLockIsAskedAboutAndYesOpensTheDocument)
{
    const std::string path = dir_.file("planted.TSY");
    std::vector<uint8_t> document;
    ByteWriter out(document);
    WriteDocumentHeader(out, DocumentHeader{});
    NodeFields root;
    root.kind = KIND_ROOT;
    SetNodeName(root, "#0");
    WriteNodeFileRecord(out, root);
    testsupport::writeFile(path, std::vector<unsigned char>(document.begin(), document.end()));
    ASSERT_EQ(mkfifo(LockPathOf(path).c_str(), 0600), 0);
    startProgram({QString::fromStdString(path)});
    ASSERT_TRUE(waitForError("pmtessary: the lock beside " + path + " is held: asking whether to open it anyway"));
    ASSERT_TRUE(waitForShown(QStringLiteral("PM Tessary"))) << "the question shows";
    // The main window may still be titled as the question is, before its document is in:
    // Yes goes to each such window until the document's title shows.
    bool opened = false;
    for (int tries = 0; tries < 5 && !opened; ++tries) {
        const QString ids = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 QStringLiteral("^PM Tessary$")});
        for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
            xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
            QThread::msleep(300);
            keys({QStringLiteral("alt+y")});
        }
        opened = focusWindow(QStringLiteral("^PM Tessary - #0$"), true);
    }
    EXPECT_TRUE(opened);
    struct stat st {};
    EXPECT_TRUE(lstat(LockPathOf(path).c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the pipe is not ours to remove";
}

// A start that cannot reach its display, or goes on without a recovery folder, says why on
// standard error; one without a display ends with status 1, not an abort.
TEST_F(RecoveryProgram, AStartThatFailsOrGoesOnWithoutAPartSaysWhy)
{
    const std::string file = dir_.file("a file");
    testsupport::writeFile(file, {'x'});
    env_.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(file + "/state"));
    startProgram({});
    ASSERT_TRUE(waitForShown(QStringLiteral("PM Tessary - \\?"))) << "the program goes on";
    EXPECT_TRUE(waitForError("pmtessary: the recovery folder " + file + "/state/pmtessary/recovery cannot be made: "));
    stopProgram();

    env_.insert(QStringLiteral("DISPLAY"), QStringLiteral(":1999"));
    startProgram({});
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 1);
    EXPECT_TRUE(waitForError("pmtessary: the window system could not be reached (DISPLAY=:1999, "));
}

// Under a window manager: a second start on the document that the running copy has open
// brings that copy forward (here out of being minimized) and ends, asking nothing.
TEST_F(RecoveryProgram, ASecondStartOnTheOpenDocumentBringsTheRunningCopyForward)
{
    if (!startWindowManager())
        GTEST_SKIP() << "no window manager (openbox) to bring a window forward under";

    const std::string path = dir_.file("open.TSY");
    startProgram({});
    ASSERT_TRUE(waitForShown(QStringLiteral("PM Tessary - \\?")));
    keys({QStringLiteral("alt+f"), QStringLiteral("s")});
    ASSERT_TRUE(waitForShown(QStringLiteral("Save as")));
    keys({QStringLiteral("ctrl+a")});
    type(QString::fromStdString(path));
    keys({QStringLiteral("Return")});
    waitForFile(path);
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - "), true));
    const QString main = focused_;
    xdo({QStringLiteral("windowminimize"), QStringLiteral("--sync"), main});
    QThread::msleep(500);

    QProcess second;
    second.setProcessEnvironment(env_);
    second.setWorkingDirectory(QString::fromStdString(dir_.path()));
    second.start(QStringLiteral(PM_BINARY), {QStringLiteral("open.TSY")});  // relative: the same file
    ASSERT_TRUE(second.waitForFinished(20000)) << "the second start ends by itself";
    EXPECT_EQ(second.exitCode(), 0);
    QThread::msleep(1000);
    const QString visible = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 QStringLiteral("^PM Tessary")});
    EXPECT_EQ(visible.split('\n', Qt::SkipEmptyParts), QStringList{main}) << "the first copy's window, shown, and no other";
    EXPECT_EQ(xdo({QStringLiteral("getactivewindow")}), main);
    screenshot("second_start.png");
}

}  // namespace
