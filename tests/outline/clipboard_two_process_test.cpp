// A subtree copied in one running copy of the program and pasted in another, on an X
// display of the test's own (Xvfb), with the text another program left on the clipboard.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

#ifndef PM_SUBTREE_PEER
#define PM_SUBTREE_PEER ""
#endif

constexpr int kWaitMs = 15000;

class XServer {
public:
    bool start()
    {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (exe.isEmpty())
            return false;
        // -displayfd picks a free display and writes its number once the server is up.
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(exe, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("800x600x24")});
        if (!process_.waitForStarted(kWaitMs))
            return false;
        QByteArray out;
        while (!out.contains('\n') && process_.waitForReadyRead(kWaitMs))
            out += process_.readAllStandardOutput();
        bool number = false;
        out.trimmed().toInt(&number);
        if (!number)
            return false;
        display_ = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
        return true;
    }
    ~XServer()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(kWaitMs))
            process_.kill();
        process_.waitForFinished(kWaitMs);
    }
    const QString& display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

// One running copy on the test's display.
class Peer {
public:
    Peer(const QString& display, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process_.setProcessEnvironment(env);
        process_.start(QString::fromUtf8(PM_SUBTREE_PEER), args);
    }
    ~Peer() { finish(); }

    // The output up to "ready", once the copy serves its clipboard.
    bool ready()
    {
        while (!output_.contains("ready\n")) {
            if (!process_.waitForReadyRead(kWaitMs))
                return false;
            output_ += process_.readAllStandardOutput();
        }
        return true;
    }
    // Closing its input ends a serving copy; answers all it printed.
    std::string finish()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            if (!process_.waitForFinished(kWaitMs)) {
                process_.kill();
                process_.waitForFinished(kWaitMs);
            }
        }
        output_ += process_.readAllStandardOutput();
        return output_.toStdString();
    }
    int exitCode() const { return process_.exitCode(); }
    std::string errors() { return process_.readAllStandardError().toStdString(); }

private:
    QProcess process_;
    QByteArray output_;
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

}  // namespace
