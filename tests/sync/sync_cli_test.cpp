// The real program's `--sync FILE` against Radicale, the password in a gnome-keyring of the
// test's own on a session bus of its own.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>
#include <fstream>

#include "platform/pmsecret.h"
#include "platform/pmsys.h"
#include "sync/sync_state.h"
#include "tests/sync/radicale_server.h"
#include "tests/sync/sync_documents.h"

namespace {

// dbus-run-session with gnome-keyring's secret service on it, its keyring unlocked; the bus
// goes when the object does.
class KeyringBus {
public:
    bool start(std::string* why)
    {
        for (const char* tool : {"dbus-run-session", "gnome-keyring-daemon", "dbus-send"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                *why = std::string("no ") + tool;
                return false;
            }
        const std::string config = dir_.file("bus.conf");
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=" << dir_.path()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                                 "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = QString::fromStdString(dir_.path());
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_RUNTIME_DIR", home);
        env.remove("DISPLAY");
        env.insert("PM_TEST_KEYRING_PASSWORD", "keyring password");
        bus_.setProcessEnvironment(env);
        bus_.start("dbus-run-session",
                   {"--config-file=" + QString::fromStdString(config), "--", "sh", "-c",
                    "echo \"$DBUS_SESSION_BUS_ADDRESS\"; printf %s \"$PM_TEST_KEYRING_PASSWORD\" | gnome-keyring-daemon --unlock --components=secrets "
                    ">/dev/null; i=0; while [ $i -lt 200 ] && ! dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                    "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q true; "
                    "do sleep 0.05; i=$((i+1)); done; echo $$; exec sleep 300"});
        QByteArray out;
        while (out.count('\n') < 2 && bus_.waitForReadyRead(15000))
            out += bus_.readAllStandardOutput();
        const QList<QByteArray> lines = out.split('\n');
        if (lines.size() < 2 || lines[0].isEmpty()) {
            *why = "no bus";
            return false;
        }
        address_ = lines[0].toStdString();
        pid_ = lines[1].toLong();
        return true;
    }
    ~KeyringBus()
    {
        if (pid_ > 0)
            ::kill(static_cast<pid_t>(pid_), SIGTERM);
        bus_.waitForFinished(5000);
    }
    const std::string& address() const { return address_; }

private:
    testsupport::TempDir dir_;
    QProcess bus_;
    std::string address_;
    long pid_ = 0;
};

TEST(SyncCommandLine, SyncsALinkedDocumentWithThePasswordFromTheSecretStore)
{
    testsupport::RadicaleServer radicale;
    std::string why;
    ASSERT_TRUE(radicale.start(&why)) << why;
    ASSERT_TRUE(radicale.makeAddressBook("contacts", "Contacts"));
    ASSERT_EQ(radicale.put("/anna/contacts/carol.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:carol\r\nFN:Carol\r\nEND:VCARD\r\n",
                           "text/vcard")
                  .status,
              201);
    KeyringBus bus;
    if (!bus.start(&why))
        GTEST_SKIP() << why;

    testsupport::TempDir dir;
    const std::string file = dir.file("book.tsy");
    testsupport::writeFile(file, synctest::document({synctest::person("Ann")}).b);
    const std::string state = dir.file("state");
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    tablesync::TableState linked;
    linked.link = {radicale.url(), "anna", radicale.collectionUrl("contacts"), "Contacts", tablesync::Kind::AddressBook};
    ASSERT_TRUE(tablesync::SaveState(tablesync::StatePath(PmAbsolutePath(file.c_str()), "1"), linked, &why)) << why;
    ::unsetenv("XDG_STATE_HOME");

    auto run = [&](bool withStore) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_STATE_HOME", QString::fromStdString(state));
        // Scripts read the output: it stays English where the program speaks German.
        env.insert("LANG", "de_DE.UTF-8");
        env.insert("LANGUAGE", "de");
        if (withStore)
            env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(bus.address()));
        else
            env.remove("DBUS_SESSION_BUS_ADDRESS");
        p.setProcessEnvironment(env);
        p.start(PM_BINARY, {"--sync", QString::fromStdString(file)});
        p.waitForFinished(60000);
        return std::make_pair(p.exitCode(), p.readAllStandardOutput().toStdString());
    };
    // No store: the password cannot be had, and the table is not synced.
    auto [code, out] = run(false);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "Contacts: no password for anna in the desktop's secret store; sync it once in the program.\n");

    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ASSERT_EQ(PmSecretStore(radicale.url(), "anna", radicale.options().password, &why), PM_SECRET_OK) << why;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::tie(code, out) = run(true);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(out, "Contacts: 1 row changed here, 1 on the server.\n");
    const std::vector<unsigned char> saved = testsupport::readFile(file);
    EXPECT_NE(std::search(saved.begin(), saved.end(), std::begin("Carol"), std::end("Carol") - 1), saved.end())
        << "the server's card is a row of the file now";
    EXPECT_NE(radicale.get("/anna/contacts/").body.find("FN:Ann"), std::string::npos) << "and the row a card of the server";
    std::tie(code, out) = run(true);
    EXPECT_EQ(out, "Contacts: Nothing changed.\n");
}

}  // namespace
