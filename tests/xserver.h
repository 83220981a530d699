// An X server of the test's own (Xvfb on the first free display), stopped with the object,
// for the tests that need real processes sharing a display.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <string>

namespace testsupport {

class XServer {
public:
    static constexpr int kWaitMs = 15000;

    bool start(const QString& screen = QStringLiteral("640x480x24"))
    {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (exe.isEmpty())
            return false;
        // -displayfd picks a free display and writes its number to our pipe once it is up.
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(exe, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), screen});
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
    ~XServer() { stop(); }
    // Ends the server, as a crashed or closed display session ends it under its programs.
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(kWaitMs))
            process_.kill();
        process_.waitForFinished(kWaitMs);
    }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    const QString& display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

// One run of a program on the test's display; closing its input ends a program that
// stays to serve the clipboard.
class DisplayProcess {
public:
    DisplayProcess(const QString& display, const QString& program, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process_.setProcessEnvironment(env);
        process_.start(program, args);
    }
    ~DisplayProcess() { stop(); }

    // True once the program printed "ready" (it serves what it set).
    bool ready()
    {
        while (!output_.contains("ready\n")) {
            if (!process_.waitForReadyRead(XServer::kWaitMs))
                return false;
            output_ += process_.readAllStandardOutput();
        }
        return true;
    }
    // Ends the program; answers all it printed.
    std::string finish()
    {
        stop();
        output_ += process_.readAllStandardOutput();
        return output_.toStdString();
    }
    int exitCode() const { return process_.exitCode(); }
    std::string errors() { return process_.readAllStandardError().toStdString(); }

private:
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(XServer::kWaitMs)) {
            process_.kill();
            process_.waitForFinished(XServer::kWaitMs);
        }
    }
    QProcess process_;
    QByteArray output_;
};

}  // namespace testsupport
