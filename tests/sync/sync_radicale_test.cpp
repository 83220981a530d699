// The sync engine end to end against a real Radicale: the server's side changed with plain
// HTTP requests, its bytes compared after updates from here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "exchange/tables.h"
#include "sync/sync_engine.h"
#include "tests/sync/radicale_server.h"
#include "tests/sync/sync_table.h"

namespace {

using exchange::AddressEntry;
using synctest::nameOf;
using synctest::Table;
using tablesync::Kind;
using tablesync::Row;
using tablesync::TableState;
using testsupport::RadicaleServer;

// The fixed date means that two rows made here differ only in name and phone, so an edit from
// "Ann" to "Anna" changes a single cell.
std::string person(const std::string& name, const std::string& phone = "")
{
    AddressEntry e;
    e.name = name;
    e.phone = phone;
    e.date = {1, 1, 2027};
    return tablesync::AddressRowOf(e);
}

// A phone's card: e-mails, two phones, a photo's worth of other lines.
std::string phoneCard(const std::string& uid, const std::string& name)
{
    // Only the UID, the e-mails and the name vary. The same uid with another name therefore gives
    // a card that differs in FN and N alone, as when a phone renames the contact.
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:" + name +
           ";;;;\r\nEMAIL;TYPE=INTERNET,HOME:" + uid + "@example.org\r\nEMAIL;TYPE=INTERNET,WORK:" + uid +
           "@work.example\r\nTEL;TYPE=CELL:+49 170 1234567\r\nTEL;TYPE=HOME,PREF:+49 30 1234567\r\nCATEGORIES:Friends\r\nEND:VCARD\r\n";
}

// A client that stops the server before its request numbered stopAt (from 1).
class StoppingClient : public dav::CollectionClient {
public:
    // The server is held by reference and must outlive the client; the wrapped client is owned.
    StoppingClient(std::unique_ptr<dav::CollectionClient> c, RadicaleServer& s, long stopAt)
        : c_(std::move(c)), s_(s), stopAt_(stopAt)
    {
    }
    // The comma runs tick() before the call is passed on, so the call numbered stopAt already
    // finds the server gone. The other methods do the same.
    dav::Error list(const std::string& t, dav::Listing& o) override { return tick(), c_->list(t, o); }
    dav::Error fetch(const std::vector<std::string>& h, std::vector<dav::Resource>& o) override { return tick(), c_->fetch(h, o); }
    dav::Error create(const std::string& n, const std::string& b, dav::Resource& o) override { return tick(), c_->create(n, b, o); }
    dav::Error update(const std::string& h, const std::string& e, const std::string& b, std::string& n) override
    {
        return tick(), c_->update(h, e, b, n);
    }
    dav::Error remove(const std::string& h, const std::string& e) override { return tick(), c_->remove(h, e); }
    long requestCount() const override { return c_->requestCount(); }

private:
    void tick()
    {
        // The test is for equality, so the server is stopped once and calls after that number
        // leave it alone. What counts is calls to this client, whatever number of HTTP requests
        // each of them makes.
        if (++calls_ == stopAt_)
            s_.stop();
    }
    std::unique_ptr<dav::CollectionClient> c_;
    RadicaleServer& s_;
    long stopAt_;
    long calls_ = 0;
};

// A client that lets someone else change the server just before its first update.
class MeanwhileClient : public dav::CollectionClient {
public:
    // The callback is run by update() alone, when the engine has done its listing and is about to
    // write, which is the gap this client is there to fill.
    MeanwhileClient(std::unique_ptr<dav::CollectionClient> c, std::function<void()> meanwhile)
        : c_(std::move(c)), meanwhile_(std::move(meanwhile))
    {
    }
    dav::Error list(const std::string& t, dav::Listing& o) override { return c_->list(t, o); }
    dav::Error fetch(const std::vector<std::string>& h, std::vector<dav::Resource>& o) override { return c_->fetch(h, o); }
    dav::Error create(const std::string& n, const std::string& b, dav::Resource& o) override { return c_->create(n, b, o); }
    dav::Error update(const std::string& h, const std::string& e, const std::string& b, std::string& n) override
    {
        // The callback is emptied before it runs, so it runs once. If it ran before each update, a
        // retry after a 412 would meet a newly changed card again.
        if (meanwhile_)
            std::exchange(meanwhile_, nullptr)();
        return c_->update(h, e, b, n);
    }
    dav::Error remove(const std::string& h, const std::string& e) override { return c_->remove(h, e); }
    long requestCount() const override { return c_->requestCount(); }

private:
    std::unique_ptr<dav::CollectionClient> c_;
    std::function<void()> meanwhile_;
};

// Each test gets its own server and an empty state. The state then stays from one sync() to the
// next, which is how a later sync can tell an edit or a deletion from something new.
class SyncRadicale : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(server.start(&why)) << why;
        ASSERT_TRUE(server.makeAddressBook("contacts", "Contacts"));
        // Linked as the dialog does it: the collection found from the server's address.
        std::vector<dav::Collection> found;
        // Discover answers an Error that is true when something failed, so ASSERT_FALSE means
        // success here and for the error of an Outcome.
        ASSERT_FALSE(dav::Discover(server.account(), Kind::AddressBook, found));
        ASSERT_EQ(found.size(), 1u);
        state.link = {server.url(), server.options().user, found[0].url, found[0].displayName, Kind::AddressBook};
    }
    // A stopAt of 0 never stops the server, and an account without a server stands for the
    // fixture's own. Each call opens a new client, so only the state and the table's rows carry
    // over between syncs.
    tablesync::Outcome sync(Table& t, long stopAt = 0, dav::Account account = {}, std::function<void()> meanwhile = nullptr)
    {
        if (account.server.empty())
            account = server.account();
        std::unique_ptr<dav::CollectionClient> client = dav::OpenCollection(account, state.link.collection, Kind::AddressBook);
        if (stopAt)
            client = std::make_unique<StoppingClient>(std::move(client), server, stopAt);
        if (meanwhile)
            client = std::make_unique<MeanwhileClient>(std::move(client), std::move(meanwhile));
        tablesync::SyncOptions o;
        o.uidPrefix = "radicale\x1F";
        tablesync::Outcome out = tablesync::SyncTable(*client, state, t.rows, o);
        // The rows are taken after a failed sync too. Cards created before the stop are already in
        // the state, and take() gives new rows their lasting ids in both places; skipping it would
        // let the rows and the state drift apart.
        t.take(out.rows, state);
        return out;
    }
    std::string path(const std::string& name) const { return "/" + server.options().user + "/contacts/" + name; }
    // The names of the cards on the server, by plain requests.
    std::vector<std::string> serverNames()
    {
        // This asks the server directly and not through the sync's own client, so a mistake in
        // that client can't hide itself in the check.
        const RadicaleServer::Reply r = server.request(
            "REPORT", path(""),
            "<?xml version=\"1.0\"?><C:addressbook-query xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\">"
            "<D:prop><C:address-data/></D:prop></C:addressbook-query>",
            {"Depth: 1"}, "application/xml");
        std::vector<std::string> out;
        // Each name runs from behind "FN:" to the end of its line. With "FN:Dan" at 10 the line
        // ends at 16, and 16 - 10 - 3 gives the 3 characters of Dan.
        for (size_t at = r.body.find("FN:"); at != std::string::npos; at = r.body.find("FN:", at + 3))
            out.push_back(r.body.substr(at + 3, r.body.find_first_of("\r\n", at) - at - 3));
        // Sorted so that the result compares with sortedNames() whatever order the server answers
        // in.
        std::sort(out.begin(), out.end());
        return out;
    }
    RadicaleServer server;
    TableState state;
};

// Three rounds on one table: a first sync with different entries on each side, then an edit, a
// deletion and an addition on both, then one contact changed on both. Each round needs the state
// the one before it left.
TEST_F(SyncRadicale, LinkAndFirstSyncBothWaysThenChangesOnEachSide)
{
    ASSERT_EQ(server.put(path("carol.vcf"), phoneCard("carol", "Carol"), "text/vcard").status, 201);
    ASSERT_EQ(server.put(path("dan.vcf"), phoneCard("dan", "Dan"), "text/vcard").status, 201);
    Table t;
    t.add(person("Ann", "555-1000"));
    t.add(person("Bob"));
    tablesync::Outcome out = sync(t);
    ASSERT_FALSE(out.error) << out.error.message;
    const std::vector<std::string> four = {"Ann", "Bob", "Carol", "Dan"};
    EXPECT_EQ(t.sortedNames(), four);
    EXPECT_EQ(serverNames(), four);

    // Here: Ann edited, Bob deleted, Eve added. There: Carol edited, Dan deleted, Fay added.
    t.find("Ann")->bytes = person("Anna", "555-1000");
    // Rows are matched by id. Bob's id is still in the state but no longer in the table, which
    // makes him a deletion; Ann kept her id under new bytes, which makes her an edit; Eve gets an
    // id the state has not seen.
    std::erase_if(t.rows, [](const Row& r) { return nameOf(r.bytes) == "Bob"; });
    t.add(person("Eve"));
    // A PUT over a card that exists is answered with 201 here as well, the same as for a new one.
    ASSERT_EQ(server.put(path("carol.vcf"), phoneCard("carol", "Caroline"), "text/vcard").status, 201);
    ASSERT_EQ(server.remove(path("dan.vcf")).status, 200);
    ASSERT_EQ(server.put(path("fay.vcf"), phoneCard("fay", "Fay"), "text/vcard").status, 201);
    out = sync(t);
    ASSERT_FALSE(out.error) << out.error.message;
    // Bob, deleted here, and Dan, deleted there, are gone from both sides; each edit and each
    // addition has reached the other side.
    const std::vector<std::string> after = {"Anna", "Caroline", "Eve", "Fay"};
    EXPECT_EQ(t.sortedNames(), after);
    EXPECT_EQ(serverNames(), after);

    // Both sides change Fay: the server's version is the row, ours beside it.
    for (Row& r : t.rows)
        if (nameOf(r.bytes) == "Fay")
            r.bytes = person("Fay Here");
    // Both sides have now changed the same cell, the name, since the last sync, so the two can't
    // be merged. Keeping both turns four entries into five.
    ASSERT_EQ(server.put(path("fay.vcf"), phoneCard("fay", "Fay There"), "text/vcard").status, 201);
    out = sync(t);
    ASSERT_FALSE(out.error) << out.error.message;
    // The summary has to name the row that was set beside the server's, so the user learns where
    // the extra entry comes from.
    EXPECT_NE(out.summary.find("\"Fay Here\""), std::string::npos) << out.summary;
    const std::vector<std::string> both = {"Anna", "Caroline", "Eve", "Fay Here", "Fay There"};
    EXPECT_EQ(t.sortedNames(), both);
    EXPECT_EQ(serverNames(), both);
    // A further sync with nothing to do shows that the extra row was agreed on as well; otherwise
    // it would be sent or doubled again.
    EXPECT_EQ(sync(t).summary, "Nothing changed.");
}

TEST_F(SyncRadicale, AnUpdateFromHereKeepsTheCardsOtherLinesByteForByte)
{
    const std::string card = phoneCard("carol", "Carol");
    ASSERT_EQ(server.put(path("carol.vcf"), card, "text/vcard").status, 201);
    // The comparison starts from what the server gives back, not from what was sent, since a
    // server may rewrite a card when it stores it.
    const std::string stored = server.get(path("carol.vcf")).body;
    Table t;
    ASSERT_FALSE(sync(t).error);
    ASSERT_EQ(t.rows.size(), 1u);
    AddressEntry e;
    ASSERT_TRUE(tablesync::AddressEntryOf(t.rows[0].bytes, e));
    EXPECT_NE(e.notes.find("carol@example.org"), std::string::npos) << "the e-mails show in Notes: " << e.notes;
    // The edit goes through the decoded entry, so phone, notes and date return as they came. A row
    // built with person() would change those cells too, and the sync would rightly write more than
    // the name.
    e.name = "Carol Jones";
    t.rows[0].bytes = tablesync::AddressRowOf(e);
    const tablesync::Outcome out = sync(t);
    ASSERT_FALSE(out.error) << out.error.message;
    const std::string now = server.get(path("carol.vcf")).body;
    // Every line but the name's is as the server had it, in the same order.
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        // FN and N both carry the name, so both may change. The rest is compared in raw form, so a
        // refolded, reordered or dropped line fails the test.
        for (const tablesync::ContentLine& l : tablesync::SplitContentLines(text))
            if (l.name != "FN" && l.name != "N")
                out.push_back(std::string(l.raw));
        return out;
    };
    EXPECT_EQ(lines(now), lines(stored)) << now;
    EXPECT_NE(now.find("FN:Carol Jones\r\n"), std::string::npos) << now;
}

TEST_F(SyncRadicale, AToDoWithAnAlarmUpdatedFromHereKeepsItsOtherLines)
{
    ASSERT_TRUE(server.makeCalendar("tasks", "Tasks", {"VTODO"}));
    const std::string todo =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VTODO\r\nUID:t1\r\nDTSTAMP:20240301T100000Z\r\n"
        "SUMMARY:Call Ann\r\nPRIORITY:1\r\nCATEGORIES:Home\r\nSTATUS:NEEDS-ACTION\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
        "DESCRIPTION:Call Ann\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    const std::string href = "/" + server.options().user + "/tasks/t1.ics";
    ASSERT_EQ(server.put(href, todo, "text/calendar").status, 201);
    const std::string stored = server.get(href).body;
    TableState tasks;
    // The tasks have a state of their own, because the fixture's is linked to the contacts.
    tasks.link = {server.url(), server.options().user, server.collectionUrl("tasks"), "Tasks", Kind::TaskList};
    auto client = dav::OpenCollection(server.account(), tasks.link.collection, Kind::TaskList);
    // No rows here and none agreed, so the to-do on the server comes in as the only row.
    tablesync::Outcome first = tablesync::SyncTable(*client, tasks, {}, {});
    ASSERT_FALSE(first.error) << first.error.message;
    ASSERT_EQ(first.rows.size(), 1u);
    exchange::TaskEntry task;
    ASSERT_TRUE(tablesync::TaskEntryOf(first.rows[0].bytes, task));
    task.done = true;
    task.completed = {2, 1, 2027};
    // The test does by hand what Table::take does: the row that came in gets a lasting id, 1, in
    // the state, and the next call passes the row under that id. With different ids it would look
    // like one row deleted and another added.
    tasks.rows[0].rowId = 1;
    const tablesync::Outcome second = tablesync::SyncTable(*client, tasks, {{1, tablesync::TaskRowOf(task)}}, {});
    ASSERT_FALSE(second.error) << second.error.message;
    const std::string now = server.get(href).body;
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        // Ticking off a task may touch only these two lines. The alarm, the category and even
        // DTSTAMP have to come back unchanged.
        for (const tablesync::ContentLine& l : tablesync::SplitContentLines(text))
            if (l.name != "STATUS" && l.name != "COMPLETED")
                out.push_back(std::string(l.raw));
        return out;
    };
    EXPECT_EQ(lines(now), lines(stored)) << now;
    EXPECT_NE(now.find("STATUS:COMPLETED"), std::string::npos) << now;
}

TEST_F(SyncRadicale, AChangeThereBetweenTheListingAndOurWriteIsMergedNotLost)
{
    ASSERT_EQ(server.put(path("carol.vcf"), phoneCard("carol", "Carol"), "text/vcard").status, 201);
    Table t;
    ASSERT_FALSE(sync(t).error);
    AddressEntry e;
    ASSERT_TRUE(tablesync::AddressEntryOf(t.rows[0].bytes, e));
    e.name = "Carol Jones";
    t.rows[0].bytes = tablesync::AddressRowOf(e);
    // The phone adds a category while we write: our PUT meets a 412, and the two changes,
    // in different cells, are both kept.
    std::string changed = phoneCard("carol", "Carol");
    // Added as a second CATEGORIES line ahead of the end, so the card then has both Friends and
    // Family while its name stays Carol.
    changed.insert(changed.find("END:VCARD"), "CATEGORIES:Family\r\n");
    // The callback runs after the listing and just before the first update, so the update names a
    // version of the card the server no longer has.
    const tablesync::Outcome out = sync(t, 0, {}, [&] { server.put(path("carol.vcf"), changed, "text/vcard"); });
    ASSERT_FALSE(out.error) << out.error.message;
    const std::string now = server.get(path("carol.vcf")).body;
    EXPECT_NE(now.find("FN:Carol Jones"), std::string::npos) << now;
    EXPECT_NE(now.find("CATEGORIES:Family"), std::string::npos) << now;
    // A merge leaves one row. Two would mean that the change was handled as a conflict, with a
    // copy set beside it.
    EXPECT_EQ(t.rows.size(), 1u);
}

// The fixture starts a server without TLS, so this test sets up its own and links straight to the
// known collection instead of searching for it.
TEST(SyncRadicaleTls, ASyncOverTlsWithTheTestsCa)
{
    RadicaleServer server({.tls = true});
    std::string why;
    ASSERT_TRUE(server.start(&why)) << why;
    ASSERT_TRUE(server.makeAddressBook("contacts", "Contacts"));
    TableState state;
    state.link = {server.url(), "anna", server.collectionUrl("contacts"), "Contacts", Kind::AddressBook};
    auto client = dav::OpenCollection(server.account(), state.link.collection, Kind::AddressBook);
    const tablesync::Outcome out = tablesync::SyncTable(*client, state, {{1, person("Ann")}}, {});
    ASSERT_FALSE(out.error) << out.error.message;
    EXPECT_EQ(state.rows.size(), 1u);
    // Without the CA the certificate does not verify: the sync stops and names the host.
    dav::Account untrusted = server.account();
    // Only the CA is taken away; address, user and password stay right, so the refusal can come
    // from nothing but the certificate.
    untrusted.caFile.clear();
    auto refused = dav::OpenCollection(untrusted, state.link.collection, Kind::AddressBook);
    const tablesync::Outcome stopped = tablesync::SyncTable(*refused, state, {{1, person("Ann")}}, {});
    EXPECT_EQ(stopped.error.kind, dav::Error::Certificate);
    EXPECT_NE(stopped.summary.find("127.0.0.1"), std::string::npos) << stopped.summary;
    // The row agreed on in the first sync is still in the state. Had the failure dropped it, the
    // next good sync would take Ann for new on both sides.
    EXPECT_EQ(state.rows.size(), 1u);
}

TEST_F(SyncRadicale, AWrongPasswordOrAServerStoppedMidSyncLosesNothing)
{
    Table t;
    for (const char* n : {"Ann", "Bob", "Cid", "Dora"})
        t.add(person(n));
    dav::Account wrong = server.account();
    // The account still names its server, so sync() uses it as it is and does not replace it with
    // the fixture's own.
    wrong.password = "wrong";
    tablesync::Outcome out = sync(t, 0, wrong);
    EXPECT_EQ(out.error.kind, dav::Error::AuthRefused) << out.error.message;
    EXPECT_EQ(out.summary.find("wrong"), std::string::npos) << "the password is never in a message";
    // Nothing reached the server, so nothing may count as agreed. A row wrongly noted here would
    // later look as if it had been deleted on the server.
    EXPECT_TRUE(state.rows.empty());
    EXPECT_EQ(t.rows.size(), 4u);

    // The listing and two of the four new cards get there; then the server goes.
    out = sync(t, 4);
    // Call 1 is the listing, calls 2 and 3 create two cards, and call 4 finds the server stopped.
    EXPECT_EQ(out.error.kind, dav::Error::Unreachable) << out.error.message;
    EXPECT_NE(out.summary.find("Stopped:"), std::string::npos) << out.summary;
    std::string why;
    // The same server object is started again, and the table and the state stay as the broken sync
    // left them, so the next sync has to finish the work and not begin anew.
    ASSERT_TRUE(server.start(&why)) << why;
    out = sync(t);
    ASSERT_FALSE(out.error) << out.error.message;
    const std::vector<std::string> all = {"Ann", "Bob", "Cid", "Dora"};
    EXPECT_EQ(t.sortedNames(), all);
    // Each name appears once: the two cards that had arrived were recognised and not created a
    // second time.
    EXPECT_EQ(serverNames(), all);
    EXPECT_EQ(state.rows.size(), 4u);
}

}  // namespace
