// A subtree copied in one running copy of the program and pasted in another, on an X
// display of the test's own (Xvfb): first between two copies of the clipboard code in a
// helper program (open views, and the text another program left on the clipboard), then
// between two runs of the program itself, typed at with xdotool.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "app/application.h"
#include "document/document.h"
#include "platform/pmtest.h"
#include "tests/outline/outline_fixture.h"
#include "tests/test_support.h"
#include "tests/xserver.h"

namespace {

#ifndef PM_SUBTREE_PEER
#define PM_SUBTREE_PEER ""
#endif
#ifndef PM_BINARY
#define PM_BINARY ""
#endif

constexpr int kWaitMs = 15000;

using testsupport::XServer;

// One run of the helper program on the test's display.
class Peer : public testsupport::DisplayProcess {
public:
    Peer(const QString& display, const QStringList& args)
        : DisplayProcess(display, QString::fromUtf8(PM_SUBTREE_PEER), args)
    {
    }
};

// The lines between a marker line and "ready" (or the end).
std::string section(const std::string& out, const std::string& marker)
{
    const size_t at = out.find(marker + "\n");
    if (at == std::string::npos)
        return "(no " + marker + ")";
    const size_t from = at + marker.size() + 1;
    const size_t to = out.find("ready\n", from);
    return out.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

TEST(SubtreeTwoProcesses, CopyInOneCopyPasteInAnother)
{
    if (std::string(PM_SUBTREE_PEER).empty())
        GTEST_SKIP() << "the helper program was not built";
    XServer server;
    if (!server.start())
        GTEST_SKIP() << "no Xvfb to run on";

    Peer other(server.display(), {QStringLiteral("text"), QStringLiteral("from another program")});
    ASSERT_TRUE(other.ready()) << other.errors();
    Peer copier(server.display(), {QStringLiteral("copy")});
    ASSERT_TRUE(copier.ready()) << copier.errors();
    // The program that put the text there goes away; its text lives on beside the subtree.
    other.finish();

    Peer paster(server.display(), {QStringLiteral("paste")});
    const std::string pasted = paster.finish();
    EXPECT_EQ(paster.exitCode(), 0) << paster.errors();
    const std::string expected = section(copier.finish(), "expect");
    ASSERT_NE(expected.find("view 'Travel"), std::string::npos) << expected;
    EXPECT_EQ(section(pasted, "pasted"), expected + "text kept\n");
}

// ---- The program itself, driven from the keyboard as a person would ----

QProcessEnvironment displayEnvironment(const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// Runs a program on the display to its end; its output, or empty after the wait.
std::string runOn(const QString& display, const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(displayEnvironment(display));
    p.start(program, args);
    if (!p.waitForFinished(kWaitMs)) {
        p.kill();
        p.waitForFinished(kWaitMs);
        return std::string();
    }
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput().toStdString();
}

// Polls until ready() holds or the wait is over.
template <typename Ready>
bool waitFor(Ready ready)
{
    QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        if (ready())
            return true;
        QThread::msleep(100);
    }
    return false;
}

class RunningProgram {
public:
    RunningProgram(const QString& display, const std::string& document) : display_(display)
    {
        process_.setProcessEnvironment(displayEnvironment(display));
        process_.start(QString::fromUtf8(PM_BINARY), {QString::fromStdString(document)});
    }
    ~RunningProgram()
    {
        process_.kill();
        process_.waitForFinished(kWaitMs);
    }
    // Its main window, once shown, given the keyboard focus; false when none came up.
    bool focus()
    {
        const QString pid = QString::number(process_.processId());
        std::string window;
        waitFor([&] {
            // --all: the window must match both; by default xdotool takes either.
            window = runOn(display_, QStringLiteral("xdotool"),
                           {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--pid"), pid, QStringLiteral("--name"), QStringLiteral("PM Tessary")});
            return !window.empty();
        });
        window = window.substr(0, window.find('\n'));
        if (window.empty()) {
            // What the program said about its start is what tells why no window came.
            std::cerr << "no main window came; the program "
                      << (process_.state() != QProcess::NotRunning ? std::string("is running")
                                                                    : "ended with exit code " +
                                                                          std::to_string(process_.exitCode()))
                      << "; its standard error:\n"
                      << process_.readAllStandardError().toStdString() << std::endl;
            return false;
        }
        runOn(display_, QStringLiteral("xdotool"),
              {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromStdString(window)});
        return true;
    }
    void keys(const QStringList& keys)
    {
        for (const QString& k : keys) {
            runOn(display_, QStringLiteral("xdotool"), {QStringLiteral("key"), k});
            QThread::msleep(300);
        }
    }

private:
    QString display_;
    QProcess process_;
};

// The description of the root's first child in a document, read by this process.
std::string firstSubtreeOf(const std::string& document, std::vector<std::string>* topLevel = nullptr)
{
    std::string name = "pmtessary";
    std::string file = document;
    char* argv[] = {name.data(), file.data()};
    // The copy that saved it may still run and hold its lock: this one only reads it.
    pmtest::setResponder([](pmtest::ModalEvent& e) -> ULONG {
        return e.kind == pmtest::ModalEvent::Kind::MessageBox ? MBID_YES : DID_CANCEL;
    });
    const bool started = StartApplication(2, argv);
    pmtest::clearResponder();
    if (!started)
        return "(not started)";
    pmtest::processEvents();
    NodeRecord* first = theDocument.rootNode ? FirstChild(theDocument.rootNode) : nullptr;
    std::string described = first ? outlinetest::Describe(first) : "(no child)";
    if (topLevel)
        *topLevel = outlinetest::ChildNames(theDocument.rootNode);
    theDocument.documentModified = FALSE;
    StopApplication();
    pmtest::processEvents();
    return described;
}

// Saves two documents made here: a root alone, and a root with a subtree of several kinds,
// contents and stamps, shown collapsed (so that its expansion reads back the same).
void makeDocuments(const std::string& empty, const std::string& full)
{
    std::string name = "pmtessary";
    char* argv[] = {name.data()};
    ASSERT_TRUE(StartApplication(1, argv));
    pmtest::processEvents();
    ASSERT_NE(theDocument.rootNode, nullptr);
    ASSERT_EQ(SaveDocument(mainWindow.mainClient, empty.c_str()), 1);

    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    auto add = [](NodeRecord* parent, ULONG kind, const char* title, const std::string& content) {
        NodeRecord* node = CreateNode(parent, kind, TRUE, TRUE);
        SetNodeNameBytes(node, title, std::strlen(title));
        if (!content.empty()) {
            node->info->content = static_cast<BYTE*>(std::malloc(content.size()));
            std::memcpy(node->info->content, content.data(), content.size());
            node->info->contentSize = static_cast<ULONG>(content.size());
            node->info->entries = 1;
        }
        node->written = NodeStamp{CDATE{2, 1, 1994}, CTIME{9, 8, 7, 0}};
        return node;
    };
    NodeRecord* top = add(theDocument.rootNode, KIND_BOOK, "Trip \xe2\x9c\x93", "Notes\r\nsecond line\r\n");
    NodeRecord* day = add(top, KIND_PAGE, "Day one", bytes);
    add(day, KIND_SECTION, "Morning", "");
    add(top, KIND_LIST, "Packing", std::string("rows\0\1", 6));
    WinSendMsg(theDocument.container, CM_COLLAPSETREE, MPFROMP(&day->core), nullptr);
    WinSendMsg(theDocument.container, CM_COLLAPSETREE, MPFROMP(&top->core), nullptr);
    ASSERT_EQ(SaveDocument(mainWindow.mainClient, full.c_str()), 1);
    theDocument.documentModified = FALSE;
    StopApplication();
    pmtest::processEvents();
}

// Copy (Ctrl+Insert) in one running program, Paste (Shift+Insert) and Save in another:
// the second document then holds the same subtree as the first.
TEST(SubtreeTwoProcesses, TheProgramCopiesInOneCopyAndPastesInAnother)
{
    if (std::string(PM_BINARY).empty() || std::string(PM_SUBTREE_PEER).empty())
        GTEST_SKIP() << "the programs were not built";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "no xdotool to type with";
    XServer server;
    if (!server.start())
        GTEST_SKIP() << "no Xvfb to run on";
    testsupport::TempDir dir;
    const std::string source = dir.file("source.tsy");
    const std::string target = dir.file("target.tsy");
    makeDocuments(target, source);
    const std::string original = firstSubtreeOf(source);
    ASSERT_NE(original.find("'Morning'"), std::string::npos) << original;

    RunningProgram copier(server.display(), source);
    ASSERT_TRUE(copier.focus());
    // The root is selected after opening: Down selects its first child, which is copied.
    copier.keys({QStringLiteral("Down"), QStringLiteral("ctrl+Insert")});
    ASSERT_TRUE(waitFor([&] {
        int code = -1;
        runOn(server.display(), QString::fromUtf8(PM_SUBTREE_PEER), {QStringLiteral("has-tree")}, &code);
        return code == 0;
    })) << "no subtree reached the clipboard";

    const QDateTime saved = QFileInfo(QString::fromStdString(target)).lastModified();
    const qint64 size = QFileInfo(QString::fromStdString(target)).size();
    RunningProgram paster(server.display(), target);
    ASSERT_TRUE(paster.focus());
    // Paste under the root, then File, Save.
    paster.keys({QStringLiteral("shift+Insert"), QStringLiteral("alt+f"), QStringLiteral("s")});
    ASSERT_TRUE(waitFor([&] {
        QFileInfo now(QString::fromStdString(target));
        return now.size() != size || now.lastModified() != saved;
    })) << "the pasting copy did not save";

    std::vector<std::string> topLevel;
    EXPECT_EQ(firstSubtreeOf(target, &topLevel), original);
    EXPECT_EQ(topLevel, std::vector<std::string>{"Trip \xe2\x9c\x93"});
}

}  // namespace
