// A D-Bus session bus of the test's own (dbus-run-session), with only what the test starts on
// it; the bus and all on it go with the object. KeyringBus puts gnome-keyring's secret
// service on one, its keyring files in a temporary folder, unlocked with a test password.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <csignal>
#include <fstream>
#include <string>

#include "tests/test_support.h"

namespace testsupport {

class SessionBus {
public:
    // setup: shell commands run on the bus first; service: the command the bus's last process
    // becomes (empty: it only waits). config: a bus configuration file, empty for the default.
    bool start(const QProcessEnvironment& env, const QString& setup, const QString& service, const std::string& config,
               std::string* why)
    {
        QStringList args;
        if (!config.empty())
            args << QStringLiteral("--config-file=") + QString::fromStdString(config);
        args << QStringLiteral("--") << QStringLiteral("sh") << QStringLiteral("-c")
             << QStringLiteral("echo \"$DBUS_SESSION_BUS_ADDRESS\"; ") + setup + QStringLiteral("echo $$; exec ") +
                    (service.isEmpty() ? QStringLiteral("sleep 300") : service);
        bus_.setProcessEnvironment(env);
        bus_.start(QStringLiteral("dbus-run-session"), args);
        QByteArray out;
        while (out.count('\n') < 2 && bus_.waitForReadyRead(15000))
            out += bus_.readAllStandardOutput();
        const QList<QByteArray> lines = out.split('\n');
        if (lines.size() < 2 || lines[0].isEmpty()) {
            *why = "dbus-run-session gave no bus: " + bus_.readAllStandardError().toStdString();
            return false;
        }
        address_ = lines[0].toStdString();
        pid_ = lines[1].toLong();
        return true;
    }
    ~SessionBus()
    {
        if (pid_ > 0)
            ::kill(static_cast<pid_t>(pid_), SIGTERM);  // the bus goes with its last process
        bus_.waitForFinished(5000);
    }
    const std::string& address() const { return address_; }
    long pid() const { return pid_; }
    QProcess& process() { return bus_; }

private:
    QProcess bus_;
    std::string address_;
    long pid_ = 0;
};

// A bus that starts no service by itself, with gnome-keyring's secret service on it
// (withKeyring) or nothing.
class KeyringBus {
public:
    static constexpr const char* kPassword = "keyring password";

    bool start(bool withKeyring, std::string* why)
    {
        for (const char* tool : {"dbus-run-session", "dbus-send", "gnome-keyring-daemon"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                *why = std::string("no ") + tool + " (Debian: dbus, gnome-keyring)";
                return false;
            }
        const std::string config = dir_.file("bus.conf");
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=" << dir_.path()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = QString::fromStdString(dir_.path());
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("PM_TEST_KEYRING_PASSWORD"), QString::fromLatin1(kPassword));
        // The daemon goes to the background before its service is on the bus: up once the
        // name has its owner.
        const QString keyring =
            withKeyring ? QStringLiteral("printf %s \"$PM_TEST_KEYRING_PASSWORD\" | "
                                         "gnome-keyring-daemon --unlock --components=secrets >/dev/null; i=0; "
                                         "while [ $i -lt 200 ] && ! dbus-send --session --print-reply "
                                         "--dest=org.freedesktop.DBus /org/freedesktop/DBus "
                                         "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets "
                                         "| grep -q true; do sleep 0.05; i=$((i+1)); done; ")
                        : QString();
        return bus_.start(env, keyring, QString(), config, why);
    }
    const std::string& address() const { return bus_.address(); }

private:
    TempDir dir_;
    SessionBus bus_;
};

}  // namespace testsupport
