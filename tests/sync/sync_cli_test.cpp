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
#include "tests/session_bus.h"
#include "tests/sync/radicale_server.h"
#include "tests/sync/sync_documents.h"

namespace {

using testsupport::KeyringBus;

// Runs the built program as a child process on a document whose address book is linked to a
// collection on a live server, and judges it by exit code, output, file and server. The
// preparation has to come first: a card on the server, the keyring, the document, and the saved
// link in a state directory that the child is given too. Three runs follow: without the secret
// store, with it, and once more with nothing left to do.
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
    // Where no keyring can be started the case is skipped, not failed.
    KeyringBus bus;
    if (!bus.start(true, &why))
        GTEST_SKIP() << why;

    testsupport::TempDir dir;
    const std::string file = dir.file("book.tsy");
    testsupport::writeFile(file, synctest::document({synctest::person("Ann")}).b);
    // StatePath and SaveState run in this process, so XDG_STATE_HOME points here while they do.
    // The child gets the same directory from run(), or it would not find the link.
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
    // The password is filed under the server's address and the user name, the same two values the
    // link holds.
    ASSERT_EQ(PmSecretStore(radicale.url(), "anna", radicale.options().password, &why), PM_SECRET_OK) << why;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::tie(code, out) = run(true);
    EXPECT_EQ(code, 0) << out;
    // Carol's card comes in as a row, and Ann's row goes out as a card.
    EXPECT_EQ(out, "Contacts: 1 row changed here, 1 on the server.\n");
    const std::vector<unsigned char> saved = testsupport::readFile(file);
    EXPECT_NE(std::search(saved.begin(), saved.end(), std::begin("Carol"), std::end("Carol") - 1), saved.end())
        << "the server's card is a row of the file now";
    EXPECT_NE(radicale.get("/anna/contacts/").body.find("FN:Ann"), std::string::npos) << "and the row a card of the server";
    std::tie(code, out) = run(true);
    EXPECT_EQ(out, "Contacts: Nothing changed.\n");
}

}  // namespace
