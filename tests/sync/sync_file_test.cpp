// The command line's sync of a document file: the linked tables synced, the file saved
// only when rows changed, and a document open in a running copy refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "exchange/tables.h"
#include "platform/pmsys.h"
#include "recovery/recovery_files.h"
#include "storage/document_file_reader.h"
#include "storage/node.h"
#include "sync/sync_file.h"
#include "tests/storage/layout_bytes.h"
#include "tests/sync/sync_documents.h"
#include "tests/sync/sync_fake_collection.h"
#include "tests/test_support.h"

namespace {

using layout::Bytes;
using synctest::document;
using synctest::person;

// Hands the calls to a collection the test keeps across runs.
class Forward : public dav::CollectionClient {
public:
    // The collection is only borrowed: each run may destroy the Forward it was given, while the
    // FakeCollection on the test's stack lives on with its cards and its request count.
    explicit Forward(synctest::FakeCollection& c) : c_(c) {}
    dav::Error list(const std::string& t, dav::Listing& o) override { return c_.list(t, o); }
    dav::Error fetch(const std::vector<std::string>& h, std::vector<dav::Resource>& o) override { return c_.fetch(h, o); }
    dav::Error create(const std::string& n, const std::string& b, dav::Resource& o) override { return c_.create(n, b, o); }
    dav::Error update(const std::string& h, const std::string& e, const std::string& b, std::string& n) override
    {
        return c_.update(h, e, b, n);
    }
    dav::Error remove(const std::string& h, const std::string& e) override { return c_.remove(h, e); }
    long requestCount() const override { return c_.requestCount(); }

private:
    synctest::FakeCollection& c_;
};

// The address book's row count in the file.
ULONG contactsIn(const std::string& file)
{
    const std::vector<unsigned char> bytes = testsupport::readFile(file);
    // The reader gets a bare pointer into bytes, so bytes has to outlive it.
    DocumentReader reader(bytes.data(), bytes.size());
    DocumentHeader header;
    EXPECT_EQ(reader.ReadHeader(header), HEADER_OK);
    // A document without an address book record counts as 0 rows.
    ULONG entries = 0;
    NodeFields f;
    reader.ForEach(f, [&](const NodeFields& r, const DocumentRecordPlace&) {
        if (r.kind == KIND_ADDRESS_BOOK)
            entries = r.entries;
        return true;
    });
    return entries;
}

// The four runs share one file and one server and build on each other: not linked, first sync,
// nothing new, server failing. Moving one changes what the later ones start from.
TEST(SyncFile, SyncsTheLinkedTablesAndSavesOnlyWhenRowsChanged)
{
    testsupport::TempDir dir;
    setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
    const std::string file = dir.file("book.tsy");
    testsupport::writeFile(file, document({person("Ann"), person("Bob")}).b);
    synctest::FakeCollection server;
    server.put("carol.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:carol\r\nFN:Carol\r\nEND:VCARD\r\n");
    // Each run gets a new Forward onto the same server, so what one run stored there is what the
    // next one finds.
    auto opener = [&](const tablesync::Link&, const std::string&) { return std::make_unique<Forward>(server); };

    // Not linked yet: said, nothing written.
    FileSyncAnswer a = SyncDocumentFile(file, opener);
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.out, file + ": no table of it is linked to a server.\n");

    // The state has a link but no agreed rows, so the next run is a first sync in which both
    // sides' entries are new.
    tablesync::TableState linked;
    linked.link = {"http://127.0.0.1/", "", "http://127.0.0.1/book/", "Book", tablesync::Kind::AddressBook};
    std::string why;
    // This has to be the place where SyncDocumentFile looks, the absolute path with the table's
    // "1", or the run would again say that no table is linked.
    ASSERT_TRUE(tablesync::SaveState(tablesync::StatePath(PmAbsolutePath(file.c_str()), "1"), linked, &why)) << why;
    a = SyncDocumentFile(file, opener);
    EXPECT_EQ(a.exitCode, 0) << a.err;
    // Carol comes in as the 1 row changed here, Ann and Bob go out as the 2 on the server, so both
    // sides end with 3.
    EXPECT_EQ(a.out, "Contacts: 1 row changed here, 2 on the server.\n");
    EXPECT_EQ(contactsIn(file), 3u);
    EXPECT_EQ(server.items.size(), 3u);
    EXPECT_FALSE(PmQueryFileIdentity(LockPathOf(file).c_str()).exists) << "the lock goes";

    // These bytes are the measure for the next two runs: neither one that finds nothing new nor
    // one that fails may alter the file.
    const std::vector<unsigned char> saved = testsupport::readFile(file);
    a = SyncDocumentFile(file, opener);
    EXPECT_EQ(a.out, "Contacts: Nothing changed.\n");
    EXPECT_EQ(testsupport::readFile(file), saved);

    // The count goes on across runs, so one more than the requests so far is the first request of
    // the next run.
    server.failAt = server.requests + 1;
    a = SyncDocumentFile(file, opener);
    // A sync that stopped ends with 1 and tells why in out, under the table's name; a refused
    // document ends with 2 and tells it in err.
    EXPECT_EQ(a.exitCode, 1);
    EXPECT_NE(a.out.find("Contacts: Stopped: The server 127.0.0.1 does not answer."), std::string::npos) << a.out;
    EXPECT_EQ(testsupport::readFile(file), saved);
    unsetenv("XDG_STATE_HOME");
}

TEST(SyncFile, ADocumentOpenInARunningCopyIsRefused)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("open.tsy");
    testsupport::writeFile(file, document({person("Ann")}).b);
    // The running copy: a process of this machine that is alive (our parent).
    const std::string lock = LockText({PmUserName(), PmHostName(), static_cast<long>(getppid()), "2027-01-02 10:00"});
    // The lock lies where SyncDocumentFile looks for it and names this user and host, with a live
    // process other than the one that syncs.
    testsupport::writeFile(LockPathOf(file), std::vector<unsigned char>(lock.begin(), lock.end()));
    // The refusal has to come before any connection is opened, so merely calling the opener fails
    // the test.
    const FileSyncAnswer a = SyncDocumentFile(file, [](const tablesync::Link&, const std::string&) {
        ADD_FAILURE() << "no server is asked";
        return std::unique_ptr<dav::CollectionClient>();
    });
    EXPECT_EQ(a.exitCode, 2);
    EXPECT_NE(a.err.find("is open in a running copy"), std::string::npos) << a.err;
    // The lock belongs to the other process; a refused run that removed it would let the next run
    // write to a document still open there.
    EXPECT_TRUE(PmQueryFileIdentity(LockPathOf(file).c_str()).exists) << "its lock stays";
}

}  // namespace
