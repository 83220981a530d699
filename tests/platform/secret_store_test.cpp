// The secret store against a real gnome-keyring on a session bus of the test's own (its
// keyring files in a temporary folder, unlocked with a test password), against a bus with
// no secret service on it, and without any bus.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/pmsecret.h"
#include "tests/test_support.h"

namespace {

// A session bus that starts no service by itself, so that only what the test runs is on it.
class TestBus {
public:
    // withKeyring: gnome-keyring's secret service runs on it, its login keyring unlocked.
    bool start(bool withKeyring, std::string* why)
    {
        for (const char* tool : {"dbus-run-session", "gnome-keyring-daemon"})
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
        bus_.setProcessEnvironment(env);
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
        env.insert(QStringLiteral("PM_TEST_KEYRING_PASSWORD"), QStringLiteral("keyring password"));
        bus_.setProcessEnvironment(env);
        bus_.start(QStringLiteral("dbus-run-session"),
                   {QStringLiteral("--config-file=") + QString::fromStdString(config), QStringLiteral("--"),
                    QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("echo \"$DBUS_SESSION_BUS_ADDRESS\"; ") + keyring +
                        QStringLiteral("echo $$; exec sleep 300")});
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
    ~TestBus()
    {
        if (pid_ > 0)
            ::kill(static_cast<pid_t>(pid_), SIGTERM);   // the bus and the keyring go with it
        bus_.waitForFinished(5000);
    }
    const std::string& address() const { return address_; }

private:
    testsupport::TempDir dir_;
    QProcess bus_;
    std::string address_;
    long pid_ = 0;
};

void UseBus(const std::string& address)
{
    if (address.empty())
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

const std::string kServer = "https://dav.example.org/";

TEST(SecretStore, KeepsReplacesAndForgetsPasswordsByServerAndUser)
{
    TestBus bus;
    std::string why;
    ASSERT_TRUE(bus.start(true, &why)) << why;
    UseBus(bus.address());

    std::string password;
    EXPECT_EQ(PmSecretLookup(kServer, "anna", &password, &why), PM_SECRET_NOT_FOUND) << why;
    ASSERT_EQ(PmSecretStore(kServer, "anna", "first secret", &why), PM_SECRET_OK) << why;
    ASSERT_EQ(PmSecretStore(kServer, "anna", "zweites Geheimnis äöü", &why), PM_SECRET_OK) << why;
    ASSERT_EQ(PmSecretStore(kServer, "ben", "ben's", &why), PM_SECRET_OK) << why;
    ASSERT_EQ(PmSecretLookup(kServer, "anna", &password, &why), PM_SECRET_OK) << why;
    EXPECT_EQ(password, "zweites Geheimnis äöü");
    // Server and user both pick the entry.
    EXPECT_EQ(PmSecretLookup("https://other.example.org/", "anna", &password), PM_SECRET_NOT_FOUND);
    EXPECT_EQ(PmSecretLookup(kServer, "ann", &password), PM_SECRET_NOT_FOUND);

    EXPECT_EQ(PmSecretForget(kServer, "anna", &why), PM_SECRET_OK) << why;
    EXPECT_EQ(PmSecretForget(kServer, "anna"), PM_SECRET_NOT_FOUND);
    password.clear();
    EXPECT_EQ(PmSecretLookup(kServer, "anna", &password), PM_SECRET_NOT_FOUND);
    EXPECT_TRUE(password.empty());
    ASSERT_EQ(PmSecretLookup(kServer, "ben", &password), PM_SECRET_OK);
    EXPECT_EQ(password, "ben's");
}

TEST(SecretStore, SaysSoWhenThereIsNoStore)
{
    TestBus bus;
    std::string why;
    ASSERT_TRUE(bus.start(false, &why)) << why;
    testsupport::TempDir runtime;   // no bus socket in it
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // No bus, a bus that is gone, a bus without the service (last: libsecret keeps the
    // connection it made).
    for (const std::string& address : {std::string(), "unix:path=" + runtime.file("gone"), bus.address()}) {
        UseBus(address);
        std::string password = "untouched";
        EXPECT_EQ(PmSecretStore(kServer, "anna", "secret", &why), PM_SECRET_NO_STORE) << address << ": " << why;
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(PmSecretLookup(kServer, "anna", &password), PM_SECRET_NO_STORE) << address;
        EXPECT_EQ(password, "untouched");
        EXPECT_EQ(PmSecretForget(kServer, "anna"), PM_SECRET_NO_STORE) << address;
    }
}

}  // namespace
