/*
 * Syncs a document file without any window: it takes the lock, reads the records, syncs the linked
 * tables one after another and writes the file back once if rows changed. The records are gathered
 * first, those below the root with their place in the outline, because the place names a table's
 * state file. A table's content is cut into rows for SyncTable, and the rows that come back wait
 * in the Record until saveDocument writes them all. A table that fails adds a line to the answer
 * and sets the exit code, and the loop goes on with the next one.
 */
#include "sync/sync_file.h"

#include <cstring>
#include <vector>

#include "lists/address_book.h"
#include "lists/list_exchange.h"
#include "lists/todo_list.h"
#include "platform/pmdos.h"
#include "platform/pmsecret.h"
#include "platform/pmsys.h"
#include "recovery/recovery_files.h"
#include "reminders/due_tasks.h"
#include "storage/document_file_reader.h"
#include "storage/document_format.h"
#include "sync/sync_engine.h"
#include "sync/sync_view.h"

namespace {

using tablesync::Kind;
using tablesync::TableState;

// One record of the file, and the content a sync gave it.
struct Record {
    // Refers to its content by pointer, so copying a Record's fields does not copy the rows.
    NodeFields fields;
    std::string place;  // "0.2.1"; empty for the root
    std::string path;   // "Home / Contacts"
    // Counts only once changed is set, together with newEntries; until then the content in fields
    // stands.
    std::string newContent;
    ULONG newEntries = 0;
    bool changed = false;
};

// The rows of a table's content, each as its bytes; false when they do not all decode.
bool rowsOf(const ListKind& kind, const NodeFields& f, std::vector<tablesync::Row>& rows)
{
    // The rows are decoded only to learn where each one ends; what is kept is the raw bytes. With
    // 50 bytes of content, the first row starts at 50 - 50 = 0, and if decoding it leaves 30, it
    // ends at 20 and bytes 0 to 19 become the row.
    ByteReader in(f.content, f.contentSize);
    for (ULONG i = 0; i < f.entries; ++i) {
        // One buffer serves both kinds, zeroed anew for each row, and is reached only through
        // core.
        union {
            AddressRecord address;
            TodoRecord todo;
        } record{};
        auto* core = reinterpret_cast<PRECORDCORE>(&record);
        const size_t at = f.contentSize - in.remaining();
        if (kind.decodeRow(in, core) != RowRead::Ok)
            return false;
        kind.freeRow(core);
        const size_t end = f.contentSize - in.remaining();
        // The id is 0 because no view is open to give one.
        rows.push_back({0, std::string(reinterpret_cast<const char*>(f.content) + at, end - at)});
    }
    // Bytes left over after the last counted row mean that the count and the content disagree.
    return in.remaining() == 0;
}

std::unique_ptr<dav::CollectionClient> openReal(const tablesync::Link& link, const std::string& password)
{
    dav::Account a{link.server, link.user, password, SyncCaFile(), 30};
    return dav::OpenCollection(a, link.collection, link.kind);
}

// Builds the whole file in memory before the disk is touched, so a record that cannot be encoded
// leaves the document as it was. The header is taken over from the old bytes unchanged, and
// records no sync changed are written from their old fields.
bool saveDocument(const std::string& path, const std::vector<uint8_t>& data, const std::vector<Record>& records,
                  std::string& why)
{
    std::vector<uint8_t> out(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(DOCUMENT_HEADER_SIZE));
    ByteWriter w(out);
    for (const Record& r : records) {
        NodeFields f = r.fields;
        if (r.changed) {
            f.content = reinterpret_cast<const uint8_t*>(r.newContent.data());
            f.contentSize = static_cast<ULONG>(r.newContent.size());
            f.entries = r.newEntries;
        }
        if (!WriteNodeFileRecord(w, f)) {
            why = "a record could not be written";
            return false;
        }
    }
    APIRET rc = NO_ERROR;
    PmSafeFile* file = PmSafeCreate(path.c_str(), &rc);
    if (file) {
        // Pieces of 1 MiB keep each length within a ULONG: 2.5 MiB goes out as 1, 1 and 0.5. The
        // first error ends the loop, and the file is then aborted instead of committed.
        constexpr size_t kPiece = 1 << 20;
        for (size_t at = 0; at < out.size() && rc == NO_ERROR; at += kPiece)
            rc = PmSafeWrite(file, out.data() + at, static_cast<ULONG>(std::min(kPiece, out.size() - at)));
        if (rc == NO_ERROR)
            rc = PmSafeCommit(file);
        else
            PmSafeAbort(file);
    }
    if (rc != NO_ERROR) {
        why = DosErrorText(rc);
        return false;
    }
    return true;
}

}  // namespace

FileSyncAnswer SyncDocumentFile(const std::string& name, const CollectionOpener& open)
{
    FileSyncAnswer a;
    const std::string path = PmAbsolutePath(name.c_str());
    // Links are resolved for the lock, so that a document reached through a symbolic link meets
    // the same lock as under its own name.
    const std::string lockPath = LockPathOf(PmResolveLinks(path.c_str()));
    LockInfo me{PmUserName(), PmHostName(), PmProcessId(), RecoveryTimeText()};
    LockInfo holder;
    APIRET reason = NO_ERROR;
    const LockResult lock = TakeLockFile(lockPath, me, &holder, &reason);
    if (lock == LockResult::Held) {
        a.err = "pmtessary: " + name + " is open in a running copy (" + holder.user + " on " + holder.host +
                "): close it there first\n";
        a.exitCode = 2;
        return a;
    }
    // Gives the lock back on every return below, but removes the file only if this call took it.
    struct Unlock {
        std::string path;
        bool taken;
        ~Unlock()
        {
            if (taken)
                PmRemoveFile(path.c_str());
        }
    } unlock{lockPath, lock == LockResult::Taken};

    std::vector<uint8_t> data;
    if (APIRET rc = PmReadSmallFile(path.c_str(), size_t{1} << 31, &data); rc != NO_ERROR) {
        a.err = "pmtessary: " + name + ": " + DosErrorText(rc) + "\n";
        a.exitCode = 1;
        return a;
    }
    DocumentReader reader(data.data(), data.size());
    DocumentHeader header;
    if (reader.ReadHeader(header) != HEADER_OK) {
        a.err = "pmtessary: " + name + ": not a PM Tessary document\n";
        a.exitCode = 1;
        return a;
    }
    std::vector<Record> records;
    std::vector<size_t> children;  // per record, the children seen so far
    NodeFields f;
    const RecordStatus status = reader.ForEach(f, [&](const NodeFields& record, const DocumentRecordPlace& place) {
        Record r;
        r.fields = record;
        if (place.index > 0 && !place.topLevel && place.parent < records.size()) {
            const Record& parent = records[place.parent];
            // Children are numbered from 0 in file order: the first child of the root gets "0",
            // and that record's third child gets "0.2". This has to agree with what the view gets
            // from ListPlaceOf, or the two would look for different state files.
            const std::string index = std::to_string(children[place.parent]++);
            r.place = parent.place.empty() ? index : parent.place + "." + index;
            const std::string n = FirstLineOf(reinterpret_cast<const char*>(record.name), record.nameLength);
            r.path = parent.path.empty() ? n : parent.path + " / " + n;
        }
        // Records without a place are added too, since place.parent is used as an index into this
        // vector.
        records.push_back(std::move(r));
        children.push_back(0);
        return true;
    });
    if (status == NODE_RECORD_DAMAGED || records.empty()) {
        a.err = "pmtessary: " + name + ": the document is damaged; it is not synced\n";
        a.exitCode = 1;
        return a;
    }

    const CollectionOpener& opener = open ? open : CollectionOpener(openReal);
    bool anyChanged = false;
    size_t linked = 0;
    for (Record& r : records) {
        const ListKind* kind = r.fields.kind == KIND_ADDRESS_BOOK ? &AddressBookKind()
                               : r.fields.kind == KIND_TODO_LIST  ? &TodoListKind()
                                                                  : nullptr;
        if (!kind || r.place.empty())
            continue;
        // Uses the absolute path with its links unresolved, as the view does, so both find the
        // same state.
        const std::string statePath = tablesync::StatePath(path, r.place);
        TableState state;
        std::string error;
        if (!tablesync::LoadState(statePath, &state, &error)) {
            if (!error.empty()) {
                a.out += r.path + ": " + error + "\n";
                a.exitCode = 1;
            }
            // Without an error text the table is simply not linked, which is no failure.
            continue;
        }
        ++linked;
        std::vector<tablesync::Row> rows;
        if (!rowsOf(*kind, r.fields, rows)) {
            a.out += r.path + ": its rows are damaged; it is not synced.\n";
            a.exitCode = 1;
            continue;
        }
        std::string password;
        // A missing password matters only if the link names a user.
        if (PmSecretLookup(state.link.server, state.link.user, &password) != PM_SECRET_OK && !state.link.user.empty()) {
            a.out += r.path + ": no password for " + state.link.user + " in the desktop's secret store; sync it once in the program.\n";
            a.exitCode = 1;
            continue;
        }
        std::unique_ptr<dav::CollectionClient> client = opener(state.link, password);
        if (!client) {
            a.out += r.path + ": the server's address cannot be used.\n";
            a.exitCode = 1;
            continue;
        }
        tablesync::SyncOptions options;
        options.uidPrefix = RowUidPrefix(records[0].fields.created, r.fields.created);
        options.keepState = [&statePath](const TableState& s, std::string* why) {
            return tablesync::SaveState(statePath, s, why);
        };
        tablesync::Outcome out = tablesync::SyncTable(*client, state, std::move(rows), options);
        a.out += r.path + ": " + out.summary + "\n";
        // A sync that stopped halfway may still have changed rows here, so the error sets the exit
        // code and the rows are taken below all the same.
        if (out.error)
            a.exitCode = 1;
        if (out.changedHere > 0) {
            r.changed = true;
            anyChanged = true;
            for (const tablesync::Row& row : out.rows)
                r.newContent += row.bytes;
            r.newEntries = static_cast<ULONG>(out.rows.size());
        }
    }
    if (linked == 0)
        a.out += name + ": no table of it is linked to a server.\n";
    // All changed tables share this one save; without changed rows the file is not written.
    if (anyChanged) {
        std::string why;
        if (!saveDocument(path, data, records, why)) {
            a.err += "pmtessary: " + name + " could not be saved: " + why + "\n";
            a.exitCode = 1;
        }
    }
    return a;
}
