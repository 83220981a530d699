// The real program on an X display of the test's own: an address book linked to a Radicale
// address book from its File menu and synced, its title telling the result.
#include <gtest/gtest.h>

#include "tests/real_program.h"
#include "tests/sync/radicale_server.h"
#include "tests/sync/sync_documents.h"

namespace {

class SyncInTheProgram : public testsupport::RealProgramTest {
protected:
    void run(const std::string& shots);
    // With PM_SYNC_SCREENSHOTS naming a folder, the screen as it is now goes there.
    void shoot(const std::string& name)
    {
        if (const char* folder = std::getenv("PM_SYNC_SCREENSHOTS"))
            QProcess::execute(QStringLiteral("import"), {QStringLiteral("-display"), server_.display(), QStringLiteral("-window"),
                                                         QStringLiteral("root"), QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(name) + ".png"});
    }
    // Waits until a card of the address book holds the text (or, held false, none does).
    static bool waitForServer(const testsupport::RadicaleServer& radicale, const std::string& text, bool held = true)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kWaitMs) {
            const std::string body = radicale.request("REPORT", "/anna/contacts/",
                                                      "<?xml version=\"1.0\"?><C:addressbook-query xmlns:D=\"DAV:\" "
                                                      "xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:prop><C:address-data/>"
                                                      "</D:prop></C:addressbook-query>",
                                                      {"Depth: 1"}, "application/xml")
                                         .body;
            if ((body.find(text) != std::string::npos) == held && body.find("multistatus") != std::string::npos)
                return true;
            QThread::msleep(200);
        }
        return false;
    }
};

// Without a window manager, and with one (openbox): the dialog is then a window of its own
// with a title bar, and the focus goes by the manager's rules.
TEST_F(SyncInTheProgram, LinkAnAddressBookFromItsFileMenuAndSync)
{
    run("");
}

TEST_F(SyncInTheProgram, LinkAndSyncUnderAWindowManager)
{
    if (!startWindowManager())
        GTEST_SKIP() << "no openbox";
    run("wm-");
}

void SyncInTheProgram::run(const std::string& shots)
{
    testsupport::RadicaleServer radicale;
    std::string why;
    ASSERT_TRUE(radicale.start(&why)) << why;
    ASSERT_TRUE(radicale.makeAddressBook("contacts", "Friends"));
    const std::string carol = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:carol\r\nFN:Carol Jones\r\nEMAIL:carol@example.org\r\nEND:VCARD\r\n";
    ASSERT_EQ(radicale.put("/anna/contacts/carol.vcf", carol, "text/vcard").status, 201);
    // No secret store here: the password is kept for the run only.
    env_.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    const std::string file = dir_.file("book.tsy");
    testsupport::writeFile(file, synctest::document({synctest::person("Ann Lee")}).b);
    startProgram({QString::fromStdString(file)});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - ")));
    // The outline: past Notes to Contacts, opened.
    clickAt(0.04, 0.105);  // the outline's first entry
    keys({QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    // The view is a window inside the main one: the keys go to it.
    QThread::msleep(800);
    // File: Save, Print, Print preview, the four exports and imports, then Sync with server.
    keys({QStringLiteral("F10"), QStringLiteral("Down")});
    for (int i = 0; i < 7; ++i)
        keys({QStringLiteral("Down")});
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^Sync with Server$")));
    type(QString::fromStdString(radicale.url()));
    keys({QStringLiteral("Tab")});
    type(QStringLiteral("anna"));
    keys({QStringLiteral("Tab")});
    type(QString::fromStdString(radicale.options().password));
    keys({QStringLiteral("Tab"), QStringLiteral("Return")});  // Find collections
    QThread::msleep(1500);
    shoot(shots + "dialog");
    keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")});  // past the choice to Sync

    // The server gets the row from here; the view the card from there.
    EXPECT_TRUE(waitForServer(radicale, "FN:Ann Lee"));
    QThread::msleep(800);
    shoot(shots + "synced");

    // Carol deleted here, then F5: the view knows the row went, and so it goes there.
    keys({QStringLiteral("End"), QStringLiteral("ctrl+d"), QStringLiteral("F5")});
    EXPECT_TRUE(waitForServer(radicale, "FN:Carol Jones", false));
    QThread::msleep(800);
    shoot(shots + "deleted");

    // Closed (its rows kept) and opened again: the view knows its rows from their agreed
    // bytes, so a row deleted before this view's first sync is a deletion too.
    keys({QStringLiteral("ctrl+F4")});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary$"), true));
    keys({QStringLiteral("Return")});  // Yes: the rows are kept
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - ")));
    keys({QStringLiteral("Return")});
    QThread::msleep(800);
    keys({QStringLiteral("Home"), QStringLiteral("ctrl+d"), QStringLiteral("F5")});
    EXPECT_TRUE(waitForServer(radicale, "FN:Ann Lee", false));
}

}  // namespace
