// The table sync against a local Radicale (the tests' fixture): a first sync of 10,000
// contacts into an empty address book here, and an incremental sync of that book with 10
// changes on each side. Each reports the HTTP requests made and the time spent outside
// them (in the engine: matching, mapping, the state) beside the whole time.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "exchange/tables.h"
#include "sync/sync_engine.h"
#include "tests/sync/radicale_server.h"

namespace {

constexpr int kContacts = 10000;
using Clock = std::chrono::steady_clock;

// Times the calls that go to the server.
class Timed : public dav::CollectionClient {
public:
    // Takes over the client it wraps and passes each call on with the arguments and answer
    // unchanged, so the sync engine runs the same way as without the timing.
    explicit Timed(std::unique_ptr<dav::CollectionClient> c) : c_(std::move(c)) {}
    // Grows over the object's whole life and is never set back, so each timed sync makes a Timed
    // of its own to start from 0.
    double seconds = 0;
    dav::Error list(const std::string& t, dav::Listing& o) override { return time([&] { return c_->list(t, o); }); }
    dav::Error fetch(const std::vector<std::string>& h, std::vector<dav::Resource>& o) override
    {
        return time([&] { return c_->fetch(h, o); });
    }
    dav::Error create(const std::string& n, const std::string& b, dav::Resource& o) override
    {
        return time([&] { return c_->create(n, b, o); });
    }
    dav::Error update(const std::string& h, const std::string& e, const std::string& b, std::string& n) override
    {
        return time([&] { return c_->update(h, e, b, n); });
    }
    dav::Error remove(const std::string& h, const std::string& e) override { return time([&] { return c_->remove(h, e); }); }
    long requestCount() const override { return c_->requestCount(); }

private:
    // Runs one forwarded call and adds its duration to seconds, whether the call succeeded or
    // failed. The engine's own work between calls stays outside the sum.
    template <typename F>
    dav::Error time(F f)
    {
        const auto t0 = Clock::now();
        dav::Error e = f();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        return e;
    }
    std::unique_ptr<dav::CollectionClient> c_;
};

std::string card(int i, const std::string& name)
{
    // The number i fixes the UID, telephone number and e-mail, so writing card(i, ...) again under
    // another name changes only FN and N of the same contact. For i = 7 the UID is c7 and the
    // number ends in 1000007.
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c" + std::to_string(i) + "\r\nFN:" + name + "\r\nN:" + name +
           ";;;;\r\nTEL;TYPE=CELL:+49 170 " + std::to_string(1000000 + i) + "\r\nEMAIL:c" + std::to_string(i) +
           "@example.org\r\nEND:VCARD\r\n";
}

// A server whose address book holds the contacts, put straight into its storage.
struct Server {
    testsupport::RadicaleServer radicale;
    std::string collection;
    bool ready = false;
    Server()
    {
        std::string why;
        // A failure here leaves ready false and collection empty; both benchmarks test ready
        // before they use the server.
        if (!radicale.start(&why) || !radicale.makeAddressBook("contacts", "Contacts"))
            return;
        const std::string folder = radicale.storage() + "/collection-root/" + radicale.options().user + "/contacts/";
        for (int i = 0; i < kContacts; ++i)
            std::ofstream(folder + "c" + std::to_string(i) + ".vcf", std::ios::binary) << card(i, "Person " + std::to_string(i));
        collection = radicale.collectionUrl("contacts");
        // Radicale reads and caches a folder it has not seen at its first listing; that is
        // its own start, not the sync's.
        dav::Listing warm;
        // A dav::Error tests true on failure, so ready becomes true only when this first listing
        // succeeded.
        ready = !open()->list("", warm);
    }
    std::unique_ptr<dav::CollectionClient> open() const
    {
        dav::Account a = radicale.account();
        a.timeoutSeconds = 600;
        return dav::OpenCollection(a, collection, tablesync::Kind::AddressBook);
    }
};

void report(benchmark::State& state, const Timed& client, double total, const tablesync::Outcome& out)
{
    // The counters are assigned, not added up, so after several iterations they show the last one
    // alone.
    state.counters["requests"] = static_cast<double>(client.requestCount());
    // If a sync took 12 s and its calls to the server 9 s, this reports 3 s.
    state.counters["beyond_requests_s"] = total - client.seconds;
    state.counters["rows"] = static_cast<double>(out.rows.size());
}

void BM_FirstSyncOf10000Contacts(benchmark::State& state)
{
    Server server;
    if (!server.ready) {
        state.SkipWithError("radicale could not be started");
        return;
    }
    for (auto _ : state) {
        // An empty state with no rows makes each contact on the server new here, so the sync must
        // bring in all 10,000.
        tablesync::TableState s;
        s.link.collection = server.collection;
        Timed client(server.open());
        const auto t0 = Clock::now();
        tablesync::Outcome out = tablesync::SyncTable(client, s, {}, {});
        const double total = std::chrono::duration<double>(Clock::now() - t0).count();
        if (out.error || out.rows.size() != kContacts)
            state.SkipWithError(out.summary.c_str());
        report(state, client, total, out);
    }
}
// Real time is used because the server works in another process, whose time this process's CPU
// clock would not show.
BENCHMARK(BM_FirstSyncOf10000Contacts)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_IncrementalSyncWith10ChangesOnEachSide(benchmark::State& state)
{
    Server server;
    if (!server.ready) {
        state.SkipWithError("radicale could not be started");
        return;
    }
    tablesync::TableState s;
    s.link.collection = server.collection;
    auto plain = server.open();
    tablesync::Outcome first = tablesync::SyncTable(*plain, s, {}, {});
    std::vector<tablesync::Row> rows = first.rows;
    // Numbers the rows 1, 2, 3 and so on, and gives the matching entry of the state the same
    // number. Rows and state are tied by this id, so both must change together. The nested search
    // makes up to 100 million comparisons, which is why it stays before the timed loop.
    uint64_t next = 1;
    for (auto& r : rows) {
        const uint64_t id = next++;
        for (auto& a : s.rows)
            if (a.rowId == r.id)
                a.rowId = id;
        r.id = id;
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        // Ten cards edited on the server, ten rows edited here.
        for (int i = 0; i < 10; ++i) {
            // The rounds touch separate ranges: round 1 edits cards 120 to 129 on the server and
            // rows 5020 to 5029 here, round 2 cards 140 to 149 and rows 5040 to 5049.
            const int n = 100 + i + round * 20;
            server.radicale.put("/" + server.radicale.options().user + "/contacts/c" + std::to_string(n) + ".vcf",
                                card(n, "Changed there " + std::to_string(round)), "text/vcard");
            exchange::AddressEntry e;
            // The row is decoded, renamed and encoded again. Only its bytes change; the state s is
            // not told of the edit.
            tablesync::AddressEntryOf(rows[static_cast<size_t>(5000 + i + round * 20)].bytes, e);
            e.name += " changed here";
            rows[static_cast<size_t>(5000 + i + round * 20)].bytes = tablesync::AddressRowOf(e);
        }
        Timed client(server.open());
        state.ResumeTiming();
        const auto t0 = Clock::now();
        tablesync::Outcome out = tablesync::SyncTable(client, s, rows, {});
        const double total = std::chrono::duration<double>(Clock::now() - t0).count();
        // Exactly ten changes must be found on each side; any other count means the sync timed was
        // not the one intended.
        if (out.error || out.changedHere != 10 || out.changedThere != 10)
            state.SkipWithError(out.summary.c_str());
        // The state was brought forward by the sync, so the next round has to start from the rows
        // that belong to it.
        rows = out.rows;
        report(state, client, total, out);
    }
}
BENCHMARK(BM_IncrementalSyncWith10ChangesOnEachSide)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

PM_BENCHMARK_MAIN();
