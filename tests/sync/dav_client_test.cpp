// The protocol layer against a real Radicale, and against a fake server for the answers a
// real one does not give.
#include <gtest/gtest.h>

#include <cstdio>

#include <map>
#include <set>

#include "sync/dav/dav_client.h"
#include "tests/sync/dav_fake_server.h"
#include "tests/sync/radicale_server.h"

namespace {

using dav::CollectionKind;
using dav::Error;
using testsupport::FakeDavServer;
using testsupport::RadicaleServer;

std::string Card(const std::string& uid, const std::string& name)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:" + name + ";;;;\r\nEND:VCARD\r\n";
}

std::set<std::string> Names(const std::vector<dav::Collection>& cs)
{
    std::set<std::string> out;
    for (const dav::Collection& c : cs)
        out.insert(c.displayName);
    return out;
}

std::set<std::string> Hrefs(const std::vector<dav::Resource>& rs)
{
    std::set<std::string> out;
    for (const dav::Resource& r : rs)
        out.insert(r.href);
    return out;
}

class DavRadicale : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(server.start(&why)) << why;
    }
    std::string path(const std::string& collection, const std::string& name = "") const
    {
        return "/" + server.options().user + "/" + collection + "/" + name;
    }
    RadicaleServer server;
};

TEST_F(DavRadicale, DiscoveryFindsAddressBooksAndTaskListsFromAnyStartingPoint)
{
    ASSERT_TRUE(server.makeAddressBook("contacts", "Contacts"));
    ASSERT_TRUE(server.makeCalendar("tasks", "Tasks", {"VTODO"}));
    ASSERT_TRUE(server.makeCalendar("events", "Events", {"VEVENT"}));
    ASSERT_TRUE(server.makeCalendar("plans", "Plans", {"VEVENT", "VTODO"}));
    struct Case {
        std::string start;
        CollectionKind kind;
        std::set<std::string> names;
    } cases[] = {
        {server.url(), CollectionKind::AddressBook, {"Contacts"}},
        {server.url(), CollectionKind::TaskList, {"Tasks", "Plans"}},
        {server.userUrl(), CollectionKind::AddressBook, {"Contacts"}},
        // Credentials in the address are not the account's: dropped.
        {"http://eve:wrong@127.0.0.1:" + std::to_string(server.port()) + "/", CollectionKind::AddressBook, {"Contacts"}},
        {server.userUrl(), CollectionKind::TaskList, {"Tasks", "Plans"}},
        {server.collectionUrl("contacts"), CollectionKind::AddressBook, {"Contacts"}},
        {server.collectionUrl("tasks"), CollectionKind::TaskList, {"Tasks"}},
        // A calendar without to-dos is not taken: the user's task lists are offered instead.
        {server.collectionUrl("events"), CollectionKind::TaskList, {"Tasks", "Plans"}},
    };
    for (const Case& c : cases) {
        dav::Account a = server.account();
        a.server = c.start;
        std::vector<dav::Collection> found;
        const Error e = dav::Discover(a, c.kind, found);
        ASSERT_FALSE(e) << c.start << ": " << e.message;
        EXPECT_EQ(Names(found), c.names) << c.start;
        const std::map<std::string, std::string> folders = {{"Contacts", "contacts"}, {"Tasks", "tasks"}, {"Plans", "plans"}};
        for (const dav::Collection& col : found) {
            EXPECT_EQ(col.kind, c.kind);
            EXPECT_EQ(col.url, server.collectionUrl(folders.at(col.displayName)));
        }
    }
}

TEST_F(DavRadicale, ListFetchAndConditionalWrites)
{
    ASSERT_TRUE(server.makeAddressBook("contacts", "Contacts"));
    auto client = dav::OpenCollection(server.account(), server.collectionUrl("contacts"), CollectionKind::AddressBook);

    dav::Listing first;
    ASSERT_FALSE(client->list("", first));
    EXPECT_TRUE(first.complete);
    EXPECT_TRUE(first.changed.empty());
    ASSERT_FALSE(first.syncToken.empty());

    dav::Resource anna;
    ASSERT_FALSE(client->create("anna.vcf", Card("anna", "Anna"), anna));
    EXPECT_EQ(anna.href, path("contacts", "anna.vcf"));
    EXPECT_FALSE(anna.etag.empty());
    // The name is taken: a second create must not overwrite it.
    dav::Resource again;
    EXPECT_EQ(client->create("anna.vcf", Card("anna", "Other"), again).kind, Error::Precondition);
    // A name that needs escaping in the path.
    dav::Resource spaced;
    ASSERT_FALSE(client->create("b e&n.vcf", Card("ben", "Ben"), spaced));
    EXPECT_EQ(spaced.href, path("contacts", "b%20e%26n.vcf"));

    // Changed from the server's side meanwhile.
    ASSERT_EQ(server.put(path("contacts", "carl.vcf"), Card("carl", "Carl"), "text/vcard").status, 201);

    dav::Listing since;
    ASSERT_FALSE(client->list(first.syncToken, since));
    EXPECT_FALSE(since.complete);
    EXPECT_EQ(Hrefs(since.changed), (std::set<std::string>{anna.href, spaced.href, path("contacts", "carl.vcf")}));
    EXPECT_TRUE(since.removed.empty());
    EXPECT_NE(since.syncToken, first.syncToken);

    std::vector<dav::Resource> got;
    ASSERT_FALSE(client->fetch({anna.href, spaced.href, path("contacts", "gone.vcf")}, got));
    ASSERT_EQ(got.size(), 2u);   // the one the server does not have is left out
    for (const dav::Resource& r : got) {
        const auto raw = server.get(r.href);
        EXPECT_EQ(r.bytes, raw.body) << r.href;
        EXPECT_EQ(r.etag, raw.etag) << r.href;
    }

    // Writes against a stale etag fail; against the current one they go through.
    const std::string stale = anna.etag;
    std::string newEtag;
    ASSERT_FALSE(client->update(anna.href, anna.etag, Card("anna", "Anna Maria"), newEtag));
    EXPECT_NE(newEtag, stale);
    EXPECT_NE(server.get(anna.href).body.find("Anna Maria"), std::string::npos);
    std::string ignored;
    EXPECT_EQ(client->update(anna.href, stale, Card("anna", "Lost"), ignored).kind, Error::Precondition);
    EXPECT_EQ(client->remove(anna.href, stale).kind, Error::Precondition);
    EXPECT_EQ(server.get(anna.href).status, 200);
    ASSERT_FALSE(client->remove(anna.href, newEtag));
    EXPECT_EQ(server.get(anna.href).status, 404);
    EXPECT_FALSE(client->remove(anna.href, newEtag));   // already gone counts as done

    dav::Listing after;
    ASSERT_FALSE(client->list(since.syncToken, after));
    EXPECT_EQ(after.removed, std::vector<std::string>{anna.href});
    EXPECT_TRUE(after.changed.empty());
    EXPECT_GT(client->requestCount(), 10);
}

TEST_F(DavRadicale, RefusedSyncTokenGivesTheWholeCollection)
{
    ASSERT_TRUE(server.makeCalendar("tasks", "Tasks", {"VTODO"}));
    const std::string todo = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:t1\r\n"
                             "SUMMARY:Call Anna\r\nDTSTAMP:20260101T000000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    ASSERT_EQ(server.put(path("tasks", "t1.ics"), todo, "text/calendar").status, 201);
    auto client = dav::OpenCollection(server.account(), server.collectionUrl("tasks"), CollectionKind::TaskList);
    dav::Listing l;
    ASSERT_FALSE(client->list("http://radicale.org/ns/sync/0000000000000000000000000000000000000000", l));
    EXPECT_TRUE(l.complete);
    EXPECT_EQ(Hrefs(l.changed), std::set<std::string>{path("tasks", "t1.ics")});
    EXPECT_FALSE(l.syncToken.empty());
    std::vector<dav::Resource> got;
    ASSERT_FALSE(client->fetch({path("tasks", "t1.ics")}, got));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, server.get(path("tasks", "t1.ics")).body);
}

TEST_F(DavRadicale, WrongPasswordAndStoppedServer)
{
    ASSERT_TRUE(server.makeAddressBook("contacts", "Contacts"));
    dav::Account wrong = server.account();
    wrong.password = "wrong horse";
    std::vector<dav::Collection> found;
    Error e = dav::Discover(wrong, CollectionKind::AddressBook, found);
    EXPECT_EQ(e.kind, Error::AuthRefused);
    EXPECT_NE(e.message.find("127.0.0.1"), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find(wrong.password), std::string::npos) << e.message;
    dav::Listing l;
    EXPECT_EQ(dav::OpenCollection(wrong, server.collectionUrl("contacts"), CollectionKind::AddressBook)->list("", l).kind,
              Error::AuthRefused);

    auto client = dav::OpenCollection(server.account(), server.collectionUrl("contacts"), CollectionKind::AddressBook);
    ASSERT_FALSE(client->list("", l));
    server.stop();
    dav::Resource r;
    e = client->create("a.vcf", Card("a", "A"), r);
    EXPECT_EQ(e.kind, Error::Unreachable) << e.message;
    EXPECT_NE(e.message.find("127.0.0.1"), std::string::npos) << e.message;
    // The same client goes on once the server is back.
    std::string why;
    ASSERT_TRUE(server.start(&why)) << why;
    EXPECT_FALSE(client->create("a.vcf", Card("a", "A"), r));
    dav::Listing after;
    ASSERT_FALSE(client->list(l.syncToken, after));
    EXPECT_EQ(Hrefs(after.changed), std::set<std::string>{r.href});
}

TEST(DavTls, TrustedCaWorksAndAnUntrustedCertificateNamesHostAndFingerprint)
{
    RadicaleServer server({.tls = true});
    std::string why;
    ASSERT_TRUE(server.start(&why)) << why;
    ASSERT_TRUE(server.makeAddressBook("contacts", "Contacts"));
    dav::Account a = server.account();
    // A user@host name means https on that host.
    a.server = a.user + "@127.0.0.1:" + std::to_string(server.port());
    std::vector<dav::Collection> found;
    Error e = dav::Discover(a, CollectionKind::AddressBook, found);
    ASSERT_FALSE(e) << e.message;
    ASSERT_EQ(Names(found), std::set<std::string>{"Contacts"});
    dav::Listing l;
    ASSERT_FALSE(dav::OpenCollection(a, found[0].url, CollectionKind::AddressBook)->list("", l));

    a.caFile.clear();   // the system's store does not know the test's CA
    e = dav::Discover(a, CollectionKind::AddressBook, found);
    EXPECT_EQ(e.kind, Error::Certificate);
    EXPECT_NE(e.message.find("127.0.0.1"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find(server.fingerprint()), std::string::npos) << e.message << " / " << server.fingerprint();
    EXPECT_EQ(e.message.find(a.password), std::string::npos);
    e = dav::OpenCollection(a, found.empty() ? server.collectionUrl("contacts") : found[0].url, CollectionKind::AddressBook)
            ->list("", l);
    EXPECT_EQ(e.kind, Error::Certificate);
}

// ---- Against the fake server ----

std::string Multistatus(const std::string& inner, const std::string& token = "")
{
    return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">" + inner +
           (token.empty() ? "" : "<d:sync-token>" + token + "</d:sync-token>") + "</d:multistatus>";
}

std::string Member(const std::string& href, const std::string& etag)
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag +
           "</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

dav::Account FakeAccount(const FakeDavServer& fake)
{
    dav::Account a;
    a.server = fake.url();
    a.user = "anna";
    a.password = "correct horse";
    a.timeoutSeconds = 5;
    return a;
}

TEST(DavFake, PlainHttpElsewhereIsRefusedWithoutSendingAnything)
{
    FakeDavServer target([](const FakeDavServer::Request&) { return FakeDavServer::Answer(207, Multistatus("")); });
    const std::string port = std::to_string(target.port());
    // This computer, but not by one of the names plain http may go to: treated as elsewhere.
    const std::string elsewhere = "http://[::ffff:127.0.0.1]:" + port + "/dav/";
    FakeDavServer redirecting([&](const FakeDavServer::Request&) {
        return FakeDavServer::Answer(301, "", {"Location: " + elsewhere});
    });
    struct Case {
        std::string url;
        long requests;   // those the redirecting server got
    } cases[] = {{elsewhere, 0}, {"ftp://127.0.0.1:" + port + "/", 0}, {redirecting.url("/dav/"), 1}};
    for (const Case& c : cases) {
        dav::Account a = FakeAccount(target);
        a.server = c.url;
        auto client = dav::OpenCollection(a, c.url, CollectionKind::AddressBook);
        dav::Listing l;
        const Error e = client->list("", l);
        EXPECT_EQ(e.kind, Error::Refused) << c.url;
        EXPECT_FALSE(e.message.empty());
        EXPECT_EQ(client->requestCount(), c.requests) << c.url;
        std::vector<dav::Collection> found;
        EXPECT_TRUE(dav::Discover(a, CollectionKind::AddressBook, found)) << c.url;
    }
    EXPECT_EQ(target.connections(), 0);
}

TEST(DavFake, HttpsIsNeverRedirectedToPlainHttp)
{
    // The plain http target is on this computer, where plain http may go otherwise.
    FakeDavServer plain([](const FakeDavServer::Request&) { return FakeDavServer::Answer(207, Multistatus("", "t")); });
    testsupport::TempDir dir;
    const std::string cert = dir.file("cert.pem"), key = dir.file("key.pem");
    ASSERT_EQ(testsupport::RunTool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                    "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                                    "-addext", "subjectAltName=IP:127.0.0.1"}),
              0);
    // openssl's test server answers the one connection with these bytes, whatever is asked.
    const int port = testsupport::FreePort();
    const std::string answer = "HTTP/1.1 301 Moved\\r\\nLocation: " + plain.url("/dav/") +
                               "\\r\\nContent-Length: 0\\r\\nConnection: close\\r\\n\\r\\n";
    const std::string command = "printf '" + answer + "' | (cat; sleep 2) | timeout 20 openssl s_server -accept 127.0.0.1:" +
                                std::to_string(port) + " -cert " + cert + " -key " + key + " -naccept 1 2>&1";   // ACCEPT: listening
    FILE* server = ::popen(command.c_str(), "r");
    ASSERT_TRUE(server);
    char line[256];
    while (std::fgets(line, sizeof line, server) && std::string(line).rfind("ACCEPT", 0) != 0) {
    }
    dav::Account a = FakeAccount(plain);
    a.caFile = cert;
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/dav/";
    auto client = dav::OpenCollection(a, url, CollectionKind::AddressBook);
    dav::Listing l;
    const Error e = client->list("", l);
    ::pclose(server);
    EXPECT_EQ(e.kind, Error::Refused) << e.message;
    EXPECT_NE(e.message.find("without encryption"), std::string::npos) << e.message;
    EXPECT_EQ(client->requestCount(), 1);
    EXPECT_EQ(plain.connections(), 0);
}

TEST(DavFake, UnreadableAnswersAreMalformed)
{
    const std::string cases[] = {
        "",
        "not xml at all",
        "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/a</d:href>",   // cut short
        "<multistatus><response><href>/a</href></response></multistatus>",   // no namespace
        "<d:multistatus xmlns:d=\"urn:not-dav\"/>",
        Multistatus("<d:response><d:propstat><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>", "t"),
        // Entities: expanded they would be huge, or read a local file.
        "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>&c;</d:href>"
        "</d:response><d:sync-token>t</d:sync-token></d:multistatus>",
        "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><d:multistatus xmlns:d=\"DAV:\">"
        "<d:response><d:href>&x;</d:href></d:response><d:sync-token>t</d:sync-token></d:multistatus>",
        std::string(20000, '<'),
        "<d:multistatus xmlns:d=\"DAV:\">" + std::string(5000, '\0') + "</d:multistatus>",
    };
    for (const std::string& body : cases) {
        FakeDavServer fake([&](const FakeDavServer::Request&) { return FakeDavServer::Answer(207, body); });
        auto client = dav::OpenCollection(FakeAccount(fake), fake.url("/c/"), CollectionKind::AddressBook);
        dav::Listing l;
        const Error e = client->list("", l);
        EXPECT_EQ(e.kind, Error::Malformed) << testing::PrintToString(body.substr(0, 60)) << ": " << e.message;
        EXPECT_TRUE(l.changed.empty());
        std::vector<dav::Collection> found;
        EXPECT_EQ(dav::Discover(FakeAccount(fake), CollectionKind::AddressBook, found).kind, Error::Malformed);
    }
    // Good XML, but a list of changes must end with the token to go on from.
    FakeDavServer fake([](const FakeDavServer::Request&) {
        return FakeDavServer::Answer(207, Multistatus(Member("/c/a.vcf", "\"1\"")));
    });
    dav::Listing l;
    EXPECT_EQ(dav::OpenCollection(FakeAccount(fake), fake.url("/c/"), CollectionKind::AddressBook)->list("", l).kind,
              Error::Malformed);
}

TEST(DavFake, WriteStatusesGiveTheirKind)
{
    struct Case {
        int status;
        std::string body;
        Error::Kind update, remove;
    } cases[] = {
        {412, "", Error::Precondition, Error::Precondition},
        {507, "", Error::InsufficientStorage, Error::InsufficientStorage},
        {403, "<d:error xmlns:d=\"DAV:\"><d:quota-not-exceeded/></d:error>", Error::InsufficientStorage,
         Error::InsufficientStorage},
        {403, "", Error::Refused, Error::Refused},
        {401, "", Error::AuthRefused, Error::AuthRefused},
        {404, "", Error::NotFound, Error::None},   // deleting what is gone is done
        {500, "", Error::Refused, Error::Refused},
        {204, "", Error::None, Error::None},
    };
    for (const Case& c : cases) {
        FakeDavServer fake([&](const FakeDavServer::Request&) { return FakeDavServer::Answer(c.status, c.body); });
        auto client = dav::OpenCollection(FakeAccount(fake), fake.url("/c/"), CollectionKind::TaskList);
        std::string etag;
        const Error u = client->update("/c/t.ics", "\"1\"", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", etag);
        EXPECT_EQ(u.kind, c.update) << c.status << ": " << u.message;
        EXPECT_EQ(u.kind != Error::None, !u.message.empty());
        EXPECT_EQ(client->remove("/c/t.ics", "\"1\"").kind, c.remove) << c.status;
    }
    // The conditions travel with the writes.
    FakeDavServer fake([](const FakeDavServer::Request&) { return FakeDavServer::Answer(201, "", {"ETag: \"7\""}); });
    auto client = dav::OpenCollection(FakeAccount(fake), fake.url("/c/"), CollectionKind::TaskList);
    dav::Resource made;
    ASSERT_FALSE(client->create("t.ics", "x", made));
    EXPECT_EQ(made.etag, "\"7\"");
    std::string etag;
    // A href naming another host is still written on the collection's own server.
    ASSERT_FALSE(client->update("https://elsewhere.example/c/t.ics", "\"7\"", "y", etag));
    ASSERT_FALSE(client->remove("/c/t.ics", "\"8\""));
    // Without a version nothing is written.
    EXPECT_EQ(client->update("/c/t.ics", "", "z", etag).kind, Error::Precondition);
    EXPECT_EQ(client->remove("/c/t.ics", "").kind, Error::Precondition);
    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].path, "/c/t.ics");
    EXPECT_EQ(requests[0].header("If-None-Match"), "*");
    EXPECT_EQ(requests[0].header("Content-Type"), "text/calendar; charset=utf-8");
    EXPECT_EQ(requests[1].header("If-Match"), "\"7\"");
    EXPECT_EQ(requests[2].method, "DELETE");
    EXPECT_EQ(requests[2].header("If-Match"), "\"8\"");
}

TEST(DavFake, LargeEntriesAreReadWhole)
{
    // A contact with a photo of some megabytes, more than the XML library takes in one text by default.
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:big\r\nFN:Big\r\nPHOTO;ENCODING=b;TYPE=JPEG:";
    for (int line = 0; line < 160000; ++line)
        card += std::string(74, 'A') + "\r\n ";
    card += "A\r\nEND:VCARD\r\n";
    const std::string answer = Multistatus(
        "<d:response><d:href>/c/big.vcf</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag>"
        "<card:address-data xmlns:card=\"urn:ietf:params:xml:ns:carddav\">" + card + "</card:address-data></d:prop>"
        "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>");
    FakeDavServer fake([&](const FakeDavServer::Request&) { return FakeDavServer::Answer(207, answer); });
    std::vector<dav::Resource> got;
    const Error e = dav::OpenCollection(FakeAccount(fake), fake.url("/c/"), CollectionKind::AddressBook)->fetch({"/c/big.vcf"}, got);
    ASSERT_FALSE(e) << e.message;
    ASSERT_EQ(got.size(), 1u);
    EXPECT_GT(card.size(), 10000000u);
    EXPECT_TRUE(got[0].bytes == card);
}

TEST(DavFake, StalledServerTimesOut)
{
    FakeDavServer fake([](const FakeDavServer::Request&) { return std::string(); });
    dav::Account a = FakeAccount(fake);
    a.timeoutSeconds = 1;
    dav::Listing l;
    const Error e = dav::OpenCollection(a, fake.url("/c/"), CollectionKind::AddressBook)->list("", l);
    EXPECT_EQ(e.kind, Error::Timeout) << e.message;
}

TEST(DavFake, DigestChallengeIsAnswered)
{
    FakeDavServer fake([](const FakeDavServer::Request& r) {
        if (r.header("Authorization").rfind("Digest ", 0) != 0)
            return FakeDavServer::Answer(401, "", {"WWW-Authenticate: Digest realm=\"dav\", nonce=\"n1\", qop=\"auth\""});
        return FakeDavServer::Answer(207, Multistatus(Member("/c/a.vcf", "\"1\""), "t1"));
    });
    dav::Listing l;
    const Error e = dav::OpenCollection(FakeAccount(fake), fake.url("/c/"), CollectionKind::AddressBook)->list("", l);
    ASSERT_FALSE(e) << e.message;
    EXPECT_EQ(Hrefs(l.changed), std::set<std::string>{"/c/a.vcf"});
    const std::string digest = fake.requests().back().header("Authorization");
    EXPECT_NE(digest.find("username=\"anna\""), std::string::npos) << digest;
    EXPECT_EQ(digest.find("correct horse"), std::string::npos);
}

TEST(DavFake, ListingWithoutSyncCollectionAndCutShort)
{
    // No sync-collection: the etags of the members, the collection and sub-collections left out.
    const std::string members =
        Multistatus("<d:response><d:href>/c/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/></d:resourcetype>"
                    "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
                    "<d:response><d:href>/c/sub/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/>"
                    "</d:resourcetype><d:getetag>\"s\"</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
                    "</d:propstat></d:response>" +
                    Member("/c/a.vcf", "\"1\"") + Member("http://127.0.0.1/c/b%2Dx.vcf", " \"2\" "));
    FakeDavServer plain([&](const FakeDavServer::Request& r) {
        return r.method == "REPORT" ? FakeDavServer::Answer(501, "") : FakeDavServer::Answer(207, members);
    });
    auto client = dav::OpenCollection(FakeAccount(plain), plain.url("/c/"), CollectionKind::AddressBook);
    for (int round = 0; round < 2; ++round) {
        dav::Listing l;
        ASSERT_FALSE(client->list("", l));
        EXPECT_TRUE(l.complete);
        EXPECT_TRUE(l.syncToken.empty());
        ASSERT_EQ(l.changed.size(), 2u);
        EXPECT_EQ(l.changed[0].href, "/c/a.vcf");
        EXPECT_EQ(l.changed[1].href, "/c/b-x.vcf");
        EXPECT_EQ(l.changed[1].etag, "\"2\"");
    }
    EXPECT_EQ(client->requestCount(), 3);   // the sync-collection is not asked for again

    // A server error is no answer about sync-collection: the listing fails, nothing else is tried.
    FakeDavServer failing([](const FakeDavServer::Request&) { return FakeDavServer::Answer(503, ""); });
    auto once = dav::OpenCollection(FakeAccount(failing), failing.url("/c/"), CollectionKind::AddressBook);
    dav::Listing none;
    EXPECT_EQ(once->list("t0", none).httpStatus, 503);
    EXPECT_EQ(failing.requests().size(), 1u);

    // A sync answer cut short (507 on the collection) is continued with the token it gave.
    FakeDavServer cut([](const FakeDavServer::Request& r) {
        if (r.body.find("<d:sync-token>t1</d:sync-token>") != std::string::npos)
            return FakeDavServer::Answer(
                207, Multistatus(Member("/c/b.vcf", "\"2\"") +
                                     "<d:response><d:href>/c/a.vcf</d:href><d:status>HTTP/1.1 404 Not Found</d:status>"
                                     "</d:response>",
                                 "t2"));
        return FakeDavServer::Answer(
            207, Multistatus(Member("/c/a.vcf", "\"1\"") +
                                 "<d:response><d:href>/c/</d:href><d:status>HTTP/1.1 507 Insufficient Storage</d:status>"
                                 "</d:response>",
                             "t1"));
    });
    auto more = dav::OpenCollection(FakeAccount(cut), cut.url("/c/"), CollectionKind::AddressBook);
    dav::Listing l;
    ASSERT_FALSE(more->list("t0", l));
    EXPECT_EQ(l.syncToken, "t2");
    EXPECT_FALSE(l.complete);
    EXPECT_EQ(Hrefs(l.changed), std::set<std::string>{"/c/b.vcf"});
    EXPECT_EQ(l.removed, std::vector<std::string>{"/c/a.vcf"});
}

}  // namespace
