// The sync engine against an in-memory collection: the rules of a two-way sync, the
// failures mid-way, and what an update keeps of the server's resource.
#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "exchange/tables.h"
#include "sync/sync_engine.h"
#include "sync/table_rows.h"
#include "tests/sync/sync_fake_collection.h"
#include "tests/test_support.h"
#include "text/translation.h"
#include "tests/sync/sync_table.h"

namespace {

using exchange::AddressEntry;
using exchange::TaskEntry;
using synctest::FakeCollection;
using tablesync::Kind;
using synctest::nameOf;
using synctest::Table;
using tablesync::Row;
using tablesync::TableState;

// Drives the sync engine through whole syncs and compares the table, the server's cards, the kept
// state and the summary afterwards. A Syncer holds what lasts from one sync to the next, the fake
// server and the state, while each test owns its table. The usual path is a first sync to make
// both sides agree, then a change on one side or both, then a second sync whose result is checked.
// Failures and foreign changes are set on the fake server before that second sync.
constexpr CDATE kDay{15, 3, 2024};

// The date is fixed, so equal arguments give equal bytes and rows can be compared as strings. The
// whole row is built anew: putting person("Robert") in place of Bob's row also empties the phone
// that came from his card.
std::string person(const std::string& name, const std::string& phone = "", const std::string& notes = "")
{
    AddressEntry e;
    e.name = name;
    e.phone = phone;
    e.notes = notes;
    e.date = kDay;
    return tablesync::AddressRowOf(e);
}

// A card as a phone writes it: more than a row holds, folded, two phones.
std::string card(const std::string& uid, const std::string& name, const std::string& phone = "555-0100")
{
    // The phone given goes into the second TEL line, the one marked pref; the cell number before
    // it is fixed. The last field is folded: a line break and one space are taken out when it is
    // read, so "seventy-fi" and "ve" join again.
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:" + name +
           ";;;;\r\nEMAIL;TYPE=work:" + uid + "@example.org\r\nTEL;TYPE=cell:555-0199\r\nTEL;TYPE=home,pref:" + phone +
           "\r\nX-PHONE-APP-FIELD:a long value that the phone folded because it goes past seventy-fi\r\n ve octets\r\nEND:VCARD\r\n";
}

// One side of a test's story: the server, the state the engine reads and updates, and the last
// outcome. The state carries over between calls of sync, so a second call sees only what changed
// since the first. The table is passed in and takes the rows of the outcome back.
struct Syncer {
    FakeCollection server;
    TableState state;
    std::vector<TableState> kept;
    tablesync::Outcome last;
    Syncer()
    {
        state.link.collection = "http://127.0.0.1/book/";
        state.link.kind = Kind::AddressBook;
    }
    // A sync of the table as a view does it: the rows the sync added get ids of the view's.
    void sync(Table& t)
    {
        tablesync::SyncOptions o;
        o.uidPrefix = "test\x1F";
        o.keepEveryMs = 0;
        // Each state the engine hands over is copied, so a test can later go back to one from the
        // middle of a sync, as if the program had ended there.
        o.keepState = [this](const TableState& s, std::string*) {
            kept.push_back(s);
            return true;
        };
        last = tablesync::SyncTable(server, state, t.rows, o);
        // The table is given the state as well as the rows, because both hold row ids and these
        // have to agree at the next sync.
        t.take(last.rows, state);
    }
    // The document saved and opened again, or a copy without a view: no ids.
    void forgetIds(Table& t)
    {
        // Ids are cleared on both sides, in the state and in the table; with only one cleared, the
        // other would still point at rows by ids that no longer exist.
        for (auto& a : state.rows)
            a.rowId = 0;
        for (Row& r : t.rows)
            r.id = 0;
        // Going through the text form leaves in the state just what a file would bring back.
        ASSERT_TRUE(tablesync::ReadStateText(tablesync::StateText(state), state));
    }
    // The names come sorted, since the map is ordered by href and not by name. A resource that
    // cannot be read as a card shows up as "?", so it makes a comparison fail instead of vanishing
    // from it.
    std::vector<std::string> serverNames() const
    {
        std::vector<std::string> out;
        for (const auto& [href, item] : server.items) {
            std::string row;
            out.push_back(tablesync::RowOfResource(Kind::AddressBook, item.bytes, row) ? nameOf(row) : "?");
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    const std::string& bytesOf(const std::string& name)
    {
        for (const auto& [href, item] : server.items) {
            std::string row;
            if (tablesync::RowOfResource(Kind::AddressBook, item.bytes, row) && nameOf(row) == name)
                return item.bytes;
        }
        static const std::string none;
        return none;
    }
};

// Takes its argument by value, so the caller's list keeps its order.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST(SyncEngine, FirstSyncGoesBothWaysAndASecondFindsNothing)
{
    Syncer s;
    s.server.put("carol.vcf", card("carol", "Carol"));
    Table t;
    t.add(person("Ann", "555-1000"));
    t.add(person("Bob"));
    s.sync(t);
    EXPECT_FALSE(s.last.error) << s.last.error.message;
    EXPECT_EQ(t.names(), (std::vector<std::string>{"Ann", "Bob", "Carol"}));
    EXPECT_EQ(s.serverNames(), (std::vector<std::string>{"Ann", "Bob", "Carol"}));
    EXPECT_EQ(s.state.rows.size(), 3u);
    // Carol is the one row that came in; Ann and Bob are the two cards that went out.
    EXPECT_EQ(s.last.summary, "1 row changed here, 2 on the server.");

    // The fake counts requests over its whole life, so only the difference tells what the second
    // sync cost.
    const long before = s.server.requests;
    s.sync(t);
    EXPECT_EQ(s.last.summary, "Nothing changed.");
    EXPECT_EQ(s.server.requests - before, 1) << "a listing, nothing else";
    EXPECT_EQ(t.rows.size(), 3u);
}

// Both sides start from two agreed rows, Ann and Bob (Bob's card made on the server with more
// than a row holds); each case changes one side or both and syncs.
TEST(SyncEngine, RowsChangedOnEitherOrBothSides)
{
    // A null here or there means that this side does nothing, and a null summaryHas leaves the
    // summary unchecked. The order in rowsAfter counts, as it is the table's own; serverAfter is
    // sorted before it is compared.
    struct Case {
        const char* what;
        void (*here)(Table&);
        void (*there)(Syncer&);
        bool withoutIds;  // the table was closed (or changed by another program) in between
        std::vector<std::string> rowsAfter;
        std::vector<std::string> serverAfter;
        const char* summaryHas;
    };
    // The rules the cases pin down: a change on one side goes to the other; the same cell changed
    // differently on both sides gives two rows; an edit wins over a deletion. Without ids an
    // edited row cannot be told from a new one, so Robert is added and Bob comes back, and a
    // deletion is not noticed, so Bob returns there too.
    const Case cases[] = {
        {"edited here", [](Table& t) { t.find("Bob")->bytes = person("Robert"); }, nullptr, false,
         {"Ann", "Robert"}, {"Ann", "Robert"}, "0 rows changed here, 1 on the server"},
        {"edited there", nullptr, [](Syncer& s) { s.server.put("bob.vcf", card("bob", "Bobby")); }, false,
         {"Ann", "Bobby"}, {"Ann", "Bobby"}, "1 row changed here, 0 on the server"},
        {"edited on both sides", [](Table& t) { t.find("Bob")->bytes = person("Robert"); },
         [](Syncer& s) { s.server.put("bob.vcf", card("bob", "Bobby")); }, false,
         {"Ann", "Bobby", "Robert"}, {"Ann", "Bobby", "Robert"}, "yours kept beside the server's: \"Robert\""},
        {"different cells edited on each side",
         [](Table& t) {
             // Only the address changes here, while the server changes the name. The two do not
             // meet in one cell, so they merge into a single row, and each side counts one change.
             AddressEntry e;
             tablesync::AddressEntryOf(t.find("Bob")->bytes, e);
             e.address = "1 Main Street";
             t.find("Bob")->bytes = tablesync::AddressRowOf(e);
         },
         [](Syncer& s) { s.server.put("bob.vcf", card("bob", "Bobby")); }, false, {"Ann", "Bobby"}, {"Ann", "Bobby"},
         "1 row changed here, 1 on the server"},
        {"the same edit on both sides", [](Table& t) { tablesync::RowOfResource(Kind::AddressBook, card("bob", "Bobby"), t.find("Bob")->bytes); },
         [](Syncer& s) { s.server.put("bob.vcf", card("bob", "Bobby")); }, false,
         {"Ann", "Bobby"}, {"Ann", "Bobby"}, nullptr},
        {"deleted here", [](Table& t) { std::erase_if(t.rows, [](const Row& r) { return nameOf(r.bytes) == "Bob"; }); },
         nullptr, false, {"Ann"}, {"Ann"}, "0 rows changed here, 1 on the server"},
        {"cut and pasted here (a new record, the same row)",
         [](Table& t) {
             // The row is copied before the erase, which would leave the pointer bob dangling. The
             // copy gets a fresh id but the same bytes, and the bytes alone have to be enough to
             // find its card again.
             Row* bob = t.find("Bob");
             Row moved{t.next++, bob->bytes};
             std::erase_if(t.rows, [](const Row& r) { return nameOf(r.bytes) == "Bob"; });
             t.rows.insert(t.rows.begin(), moved);
         },
         nullptr, false, {"Bob", "Ann"}, {"Ann", "Bob"}, "Nothing changed"},
        {"deleted there", nullptr, [](Syncer& s) { s.server.erase("/book/bob.vcf"); }, false, {"Ann"}, {"Ann"},
         "1 row changed here, 0 on the server"},
        {"deleted here, edited there", [](Table& t) { std::erase_if(t.rows, [](const Row& r) { return nameOf(r.bytes) == "Bob"; }); },
         [](Syncer& s) { s.server.put("bob.vcf", card("bob", "Bobby")); }, false, {"Ann", "Bobby"}, {"Ann", "Bobby"}, nullptr},
        {"edited here, deleted there", [](Table& t) { t.find("Bob")->bytes = person("Robert"); },
         [](Syncer& s) { s.server.erase("/book/bob.vcf"); }, false, {"Ann", "Robert"}, {"Ann", "Robert"}, nullptr},
        {"edited by a program that knows no sync", [](Table& t) { t.find("Bob")->bytes = person("Robert"); }, nullptr, true,
         {"Ann", "Robert", "Bob"}, {"Ann", "Bob", "Robert"}, nullptr},
        {"deleted in a table without ids", [](Table& t) { std::erase_if(t.rows, [](const Row& r) { return nameOf(r.bytes) == "Bob"; }); },
         nullptr, true, {"Ann", "Bob"}, {"Ann", "Bob"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Syncer s;
        s.server.put("bob.vcf", card("bob", "Bob"));
        Table t;
        t.add(person("Ann"));
        // This sync makes the two sides agree: Ann goes up and Bob comes down behind her.
        s.sync(t);
        ASSERT_EQ(t.names(), (std::vector<std::string>{"Ann", "Bob"}));
        // The ids go before the change is made, so the change falls on a table that was already
        // reopened.
        if (c.withoutIds)
            s.forgetIds(t);
        if (c.here)
            c.here(t);
        if (c.there)
            c.there(s);
        s.sync(t);
        EXPECT_FALSE(s.last.error) << s.last.error.message;
        EXPECT_EQ(t.names(), c.rowsAfter);
        EXPECT_EQ(s.serverNames(), sorted(c.serverAfter));
        if (c.summaryHas)
            EXPECT_NE(s.last.summary.find(c.summaryHas), std::string::npos) << s.last.summary;
        // Both sides agree now: a further sync changes nothing.
        s.sync(t);
        // A conflict or a returning row must be settled in one sync; if something were left over,
        // this further one would report it. The state then has one entry for each row of the
        // table.
        EXPECT_EQ(s.last.summary, "Nothing changed.");
        EXPECT_EQ(s.state.rows.size(), t.rows.size());
    }
}

// The summary a sync ends with: in English as it always read (also where no catalogue is
// loaded, as under LANG=C), and in German whole sentences with each count's own form; the
// protocol's messages likewise.
TEST(SyncEngine, TheSummaryComesInTheUsersLanguage)
{
    // Each text is made by a function and not stored, because it is called twice, once before and
    // once after the German catalogue is installed, and the message has to be formed under the
    // language of the moment.
    struct Case {
        const char* what;
        std::string (*text)();
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {"a first sync",
         [] {
             Syncer s;
             s.server.put("carol.vcf", card("carol", "Carol"));
             Table t;
             t.add(person("Ann"));
             t.add(person("Bob"));
             s.sync(t);
             return s.last.summary;
         },
         "1 row changed here, 2 on the server.", "1 Zeile hier geändert, 2 auf dem Server."},
        {"nothing to do",
         [] {
             Syncer s;
             Table t;
             s.sync(t);
             return s.last.summary;
         },
         "Nothing changed.", "Es hat sich nichts geändert."},
        {"seven rows changed on both sides, one resource no card",
         [] {
             Syncer s;
             const char* names[] = {"Ann", "Bob", "Cid", "Dora", "Eve", "Fay", "Gil"};
             Table t;
             for (const char* n : names)
                 t.add(person(n));
             s.sync(t);
             // Seven rows are edited here and their seven cards there, in the same cell. Each
             // conflict counts twice here, the server's version and the row kept beside it, and
             // once on the server: 14 and 7. Of the seven names five are listed, and the rest
             // become "2 more".
             for (Row& r : t.rows)
                 r.bytes = person(nameOf(r.bytes) + " here");
             // The loop walks a copy of the items, so the puts inside it do not touch what it is
             // reading.
             for (const auto& [href, item] : std::map(s.server.items))
                 if (href != "/book/junk.vcf") {
                     std::string row;
                     tablesync::RowOfResource(Kind::AddressBook, item.bytes, row);
                     // The fake puts its base before a name, so the href is cut down to the part
                     // after the last slash; that way the existing card is replaced and no second
                     // one made.
                     s.server.put(href.substr(href.rfind('/') + 1), card("x", nameOf(row) + " there"));
                 }
             // A calendar in an address book cannot become a row; it is only counted in the last
             // sentence of the summary.
             s.server.put("junk.vcf", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
             s.sync(t);
             return s.last.summary;
         },
         "14 rows changed here, 7 on the server. Changed on both sides, yours kept beside the server's: \"Eve here\", "
         "\"Dora here\", \"Cid here\", \"Ann here\", \"Bob here\" and 2 more. 1 resource holds no card and stayed as it was.",
         "14 Zeilen hier geändert, 7 auf dem Server. Auf beiden Seiten geändert, Ihre Fassung neben der des Servers "
         "behalten bei: „Eve here“, „Dora here“, „Cid here“, „Ann here“, „Bob here“ und 2 weitere. 1 Ressource enthält "
         "keine Karte und blieb unverändert."},
        {"a stop at once",
         [] {
             Syncer s;
             // The first request is the listing, so nothing has been done yet when it fails.
             s.server.failAt = 1;
             Table t;
             t.add(person("Ann"));
             s.sync(t);
             return s.last.summary;
         },
         "Stopped: The server 127.0.0.1 does not answer. Before the stop nothing changed.",
         "Abgebrochen: The server 127.0.0.1 does not answer. Bis zum Abbruch hat sich nichts geändert."},
        {"a stop mid-way",
         [] {
             Syncer s;
             // The listing is request 1 and the first new card request 2; the third request fails,
             // which leaves one change on the server.
             s.server.failAt = 3;
             Table t;
             for (const char* n : {"Ann", "Bob", "Cid"})
                 t.add(person(n));
             s.sync(t);
             return s.last.summary;
         },
         "Stopped: The server 127.0.0.1 does not answer. Before the stop 0 rows changed here, 1 on the server.",
         "Abgebrochen: The server 127.0.0.1 does not answer. Bis zum Abbruch wurden hier 0 Zeilen geändert und 1 auf "
         "dem Server."},
        {"the protocol's refusal of an unencrypted address, which a stop's summary carries",
         [] {
             // The fake collection has no such refusal, so this message is taken from the protocol
             // layer directly.
             std::vector<dav::Collection> found;
             dav::Account a{"http://example.org/dav/", "anna", "secret"};
             return dav::Discover(a, dav::CollectionKind::AddressBook, found).message;
         },
         "The connection to example.org would not be encrypted, and the password would be readable on the way: use an "
         "https:// address (plain http only to this computer).",
         "Die Verbindung zu example.org wäre nicht verschlüsselt, und das Passwort wäre unterwegs lesbar: Verwenden Sie "
         "eine https://-Adresse (einfaches http nur zu diesem Computer)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text(), c.english) << c.what;

    // A false return is the expected result for the C locale: the texts in the code are the
    // English ones.
    QTranslator none;
    EXPECT_FALSE(pm::loadProgramTranslation(none, QLocale::c())) << "English has no catalogue";
    QTranslator de;
    ASSERT_TRUE(pm::loadProgramTranslation(de, QLocale(QStringLiteral("de_DE"))));
    QCoreApplication::installTranslator(&de);
    for (const Case& c : cases)
        EXPECT_EQ(c.text(), c.german) << c.what;
    // Later tests in this process compare English summaries, so the translator has to be taken out
    // again.
    QCoreApplication::removeTranslator(&de);
}

// The expected card is the original with one line exchanged, and the whole text is compared. The
// cell phone, the mail address and the folded field therefore have to come back byte for byte,
// folding included.
TEST(SyncEngine, AnUpdateFromHereKeepsEveryLineTheRowDoesNotOwn)
{
    Syncer s;
    const std::string original = card("bob", "Bob");
    s.server.put("bob.vcf", original);
    Table t;
    s.sync(t);
    ASSERT_EQ(t.rows.size(), 1u);
    AddressEntry e;
    ASSERT_TRUE(tablesync::AddressEntryOf(t.rows[0].bytes, e));
    // A phone number is spread over three cells of the row. The other two are emptied, so the
    // number written is just 555-0111.
    e.areaCode.clear();
    e.phone = "555-0111";
    e.extension.clear();
    t.rows[0].bytes = tablesync::AddressRowOf(e);
    s.sync(t);
    const std::string after = s.server.items["/book/bob.vcf"].bytes;
    std::string expected = original;
    const std::string pref = "TEL;TYPE=home,pref:555-0100\r\n";
    const size_t at = expected.find(pref);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, pref.size(), "TEL;VALUE=text:555-0111\r\n");
    EXPECT_EQ(after, expected) << "only the preferred phone's line is new";
}

// Syncer is set up for address books, so this test calls SyncTable itself with a state linked as a
// task list. The first sync, with no rows, brings the to-do in; the second sends the edited one
// back.
TEST(SyncEngine, AToDoUpdatedFromHereKeepsItsAlarmAndOtherLines)
{
    const std::string original =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VTODO\r\nUID:t1\r\nDTSTAMP:20240301T100000Z\r\n"
        "SUMMARY:Call Ann\r\nDTSTART;VALUE=DATE:20240301\r\nPRIORITY:1\r\nCATEGORIES:Home\r\nSTATUS:NEEDS-ACTION\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Call Ann\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    FakeCollection server("/tasks/");
    server.put("t1.ics", original);
    TableState state;
    state.link.collection = "http://127.0.0.1/tasks/";
    state.link.kind = Kind::TaskList;
    tablesync::SyncOptions o;
    tablesync::Outcome first = tablesync::SyncTable(server, state, {}, o);
    ASSERT_EQ(first.rows.size(), 1u);
    TaskEntry task;
    ASSERT_TRUE(tablesync::TaskEntryOf(first.rows[0].bytes, task));
    EXPECT_EQ(task.task, "Call Ann");
    task.task = "Call Ann back";
    task.done = true;
    task.completed = kDay;
    std::vector<Row> rows = {{1, tablesync::TaskRowOf(task)}};
    // This does by hand what the table does in the other tests: row and state entry get the same
    // id. Without it the edited task would look like a new row and not like a change to t1.ics.
    state.rows[0].rowId = 1;
    tablesync::Outcome second = tablesync::SyncTable(server, state, rows, o);
    ASSERT_FALSE(second.error) << second.error.message;
    const std::string after = server.items["/tasks/t1.ics"].bytes;
    for (const char* kept : {"PRIORITY:1\r\n", "CATEGORIES:Home\r\n", "DTSTAMP:20240301T100000Z\r\n",
                             "DTSTART;VALUE=DATE:20240301\r\n",
                             "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Call Ann\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"})
        EXPECT_NE(after.find(kept), std::string::npos) << kept << " in\n" << after;
    EXPECT_NE(after.find("SUMMARY:Call Ann back"), std::string::npos) << after;
    EXPECT_NE(after.find("STATUS:COMPLETED"), std::string::npos) << after;
    // The old status has to be replaced; a second STATUS line beside it would not do.
    EXPECT_EQ(after.find("NEEDS-ACTION"), std::string::npos) << after;
    // The search text ends before the last digit of the day, so 20240314 passes as well as
    // 20240315.
    EXPECT_NE(after.find("COMPLETED:2024031"), std::string::npos) << after;
}

// A stop after any request, the request itself lost or reaching the server with its answer
// lost, or the program ending there (the table as before the sync, the state as last kept):
// the next sync ends with both sides the same and nothing twice.
TEST(SyncEngine, AStopAtAnyRequestThenASecondSyncDuplicatesNothing)
{
    // AnswerLost and ProgramEnded both let the failing request reach the server; ProgramEnded also
    // throws away what the sync did to the table.
    enum Mode { NotSent, AnswerLost, ProgramEnded };
    for (Mode mode : {NotSent, AnswerLost, ProgramEnded})
        for (long failAt = 1; failAt <= 12; ++failAt) {
            SCOPED_TRACE("request " + std::to_string(failAt) + ", mode " + std::to_string(mode));
            Syncer s;
            s.server.put("bob.vcf", card("bob", "Bob"));
            s.server.put("cid.vcf", card("cid", "Cid"));
            Table t;
            t.add(person("Ann"));
            s.sync(t);
            ASSERT_FALSE(s.last.error);
            // By the second sync there is one of each kind of work to do: an edit, a deletion and
            // three new rows here, an edit and a new card there.
            t.find("Ann")->bytes = person("Anna");
            std::erase_if(t.rows, [](const Row& r) { return nameOf(r.bytes) == "Cid"; });
            for (const char* n : {"Dora", "Eve", "Fay"})
                t.add(person(n));
            s.server.put("bob.vcf", card("bob", "Bobby"));
            s.server.put("gil.vcf", card("gil", "Gil"));
            // failAt counts from the server's first request, so the requests already made are
            // added: after 5 of them, failAt 1 means request 6.
            s.server.failAt = s.server.requests + failAt;
            s.server.failApplied = mode != NotSent;
            // The copy is taken after the user's changes and before the sync, which is the table a
            // program that ended would find in its file.
            const Table before = t;
            // Only the states kept during the interrupted sync may be chosen from below.
            s.kept.clear();
            s.sync(t);
            if (s.last.error)
                EXPECT_EQ(s.last.summary.rfind("Stopped: The server 127.0.0.1 does not answer.", 0), 0u) << s.last.summary;
            const bool ended = mode == ProgramEnded && s.last.error;
            if (ended) {
                // The last state kept before the stop's own.
                ASSERT_GE(s.kept.size(), 1u);
                // With three states kept, the second is taken; with a single one there is no
                // earlier state, so that one has to do.
                s.state = s.kept.size() >= 2 ? s.kept[s.kept.size() - 2] : TableState(s.kept[0]);
                t = before;
                s.forgetIds(t);
            }
            // Every request from failAt on fails, so the failure must be switched off before the
            // sync that recovers.
            s.server.failAt = 0;
            s.sync(t);
            EXPECT_FALSE(s.last.error);
            const std::vector<std::string> both = {"Anna", "Bobby", "Dora", "Eve", "Fay", "Gil"};
            if (!ended) {
                EXPECT_EQ(sorted(t.names()), both);
            } else {
                // Without the view's ids, what the stop left unsent is seen as in any sync of a
                // table reopened: the edit of Ann a new row (Ann comes back), Cid's deletion
                // unknown (Cid comes back). Nothing is lost, nothing is there twice.
                std::vector<std::string> got = sorted(t.names());
                // In a sorted list equal names stand side by side, so adjacent_find finds any
                // duplicate.
                EXPECT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << ::testing::PrintToString(got);
                for (const std::string& n : both)
                    EXPECT_TRUE(std::count(got.begin(), got.end(), n)) << n;
                for (const std::string& n : got)
                    EXPECT_TRUE(std::count(both.begin(), both.end(), n) || n == "Ann" || n == "Cid") << n;
            }
            EXPECT_EQ(s.serverNames(), sorted(t.names()));
            EXPECT_EQ(s.state.rows.size(), t.rows.size());
        }
}

TEST(SyncEngine, SomeoneElsesChangeBeforeOurWriteIsMergedAndKept)
{
    Syncer s;
    s.server.put("bob.vcf", card("bob", "Bob"));
    Table t;
    s.sync(t);
    t.find("Bob")->bytes = person("Robert");
    // The fake changes the card just before it looks at our update, so the etag sent is out of
    // date and the answer is 412. It does so once only, and the engine's next try can succeed.
    s.server.changedMeanwhile.insert("/book/bob.vcf");
    s.sync(t);
    EXPECT_FALSE(s.last.error) << s.last.error.message;
    EXPECT_EQ(t.names(), (std::vector<std::string>{"Robert"}));
    const std::string& bytes = s.server.items["/book/bob.vcf"].bytes;
    EXPECT_NE(bytes.find("FN:Robert"), std::string::npos) << bytes;
    // The foreign line belongs to no cell of the row, so there is no conflict: one row remains,
    // and the card carries both changes.
    EXPECT_NE(bytes.find("X-OTHER:changed"), std::string::npos) << bytes;
}

TEST(SyncEngine, RowsSortedOrReopenedBetweenSyncsAreTheSameRows)
{
    for (bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "saved and reopened" : "sorted");
        Syncer s;
        Table t;
        for (const char* n : {"Cid", "Ann", "Bob"})
            t.add(person(n));
        s.sync(t);
        // Each row keeps its id while it moves. In the reopened round the ids are gone as well,
        // and the rows have to be recognised by their bytes.
        std::sort(t.rows.begin(), t.rows.end(), [](const Row& a, const Row& b) { return a.bytes < b.bytes; });
        if (reopened)
            s.forgetIds(t);
        // This sync also ties the rows to their cards again after a reopening, so the edit of Bob
        // below replaces his card and Bob does not come back beside Bobby.
        s.sync(t);
        EXPECT_EQ(s.last.summary, "Nothing changed.");
        EXPECT_EQ(t.names(), (std::vector<std::string>{"Ann", "Bob", "Cid"}));
        // An edit after it is still the row's own.
        t.find("Bob")->bytes = person("Bobby");
        s.sync(t);
        EXPECT_EQ(s.serverNames(), (std::vector<std::string>{"Ann", "Bobby", "Cid"}));
    }
}

TEST(SyncEngine, AServerWithoutSyncTokensIsComparedByEtags)
{
    Syncer s;
    // Without a token the fake lists all its items each time. An edit then shows only as a
    // different etag, and a deletion only as an href missing from the list.
    s.server.offersSyncToken = false;
    s.server.put("bob.vcf", card("bob", "Bob"));
    Table t;
    t.add(person("Ann"));
    s.sync(t);
    s.server.put("bob.vcf", card("bob", "Bobby"));
    // The engine chose the name of Ann's card itself, so her href is found as the one of the two
    // entries that is not Bob's.
    s.server.erase(s.state.rows[0].href == "/book/bob.vcf" ? s.state.rows[1].href : s.state.rows[0].href);
    s.sync(t);
    EXPECT_EQ(t.names(), (std::vector<std::string>{"Bobby"}));
    EXPECT_EQ(s.state.syncToken, "");
}

TEST(SyncEngine, StateTextRoundTripsAndRefusesDamage)
{
    TableState st;
    st.link = {"https://dav.example.org/", "anna", "https://dav.example.org/anna/book/", "Contacts", Kind::TaskList};
    st.syncToken = "http://radicale.org/ns/sync/1";
    // The length is given because the row holds a zero byte: without it the string would end after
    // "row", at 3 bytes and not 11. The space in the href, the quotes in the etag and the line
    // breaks test the text form in the same way.
    st.rows.push_back({"/a b.ics", "\"e1\"", std::string("row\0\n bytes", 11), "BEGIN:VCALENDAR\r\n", "old row", 7});
    const std::string text = tablesync::StateText(st);
    EXPECT_EQ(text.find("anna-password"), std::string::npos);
    TableState back;
    ASSERT_TRUE(tablesync::ReadStateText(text, back));
    EXPECT_EQ(back.link.collection, st.link.collection);
    EXPECT_EQ(back.link.kind, Kind::TaskList);
    EXPECT_EQ(back.syncToken, st.syncToken);
    ASSERT_EQ(back.rows.size(), 1u);
    EXPECT_EQ(back.rows[0].row, st.rows[0].row);
    EXPECT_EQ(back.rows[0].rowId, 0u) << "ids belong to a view, not to the file";
    // The text is cut off at 0, 7, 14 bytes and so on, as a file written only in part would be.
    for (size_t cut = 0; cut < text.size(); cut += 7) {
        // The target starts with one row in it, so a refused read that had already cleared it
        // would show as 0 rows.
        TableState damaged = back;
        if (tablesync::ReadStateText(text.substr(0, cut), damaged))
            EXPECT_LE(damaged.rows.size(), 1u);
        else
            EXPECT_EQ(damaged.rows.size(), 1u) << "untouched";
    }
}

}  // namespace
