// An X server of the test's own (Xvfb on the first free display), stopped with the object,
// for the tests that need real processes sharing a display.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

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

}  // namespace testsupport
