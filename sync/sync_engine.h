// The two-way sync of one table with its collection on a server, over the protocol layer's
// CollectionClient. Pure of windows: the rows come in as their bytes with the ids the open
// view gives them, and go out as the table after the sync; the host (the view, the command
// line) puts them in place and keeps the state.
//
// The rules, row by row:
//   changed here only             -> written there (If-Match)
//   changed there only            -> changed here
//   changed on both sides         -> in different cells: both changes kept in the row (and
//                                    ours written there); in the same cell: the server's
//                                    version becomes the row, ours is added beside it as a
//                                    new row (and so goes there too)
//   deleted on one side, changed on the other -> the change wins
//   deleted here                  -> deleted there, only for a row agreed before and known
//                                    to be gone (the open view saw it go, and no row just
//                                    like it came in: a cut and paste moves a row)
//   a row here no agreed row matches (a new one, or one changed by a program that knows
//   nothing of the sync)          -> new: it goes there as a new resource, and the agreed
//                                    row it may have been comes back from the server
//   412 on a write                -> fetched again and merged by the same rules
// A failure stops the sync where it is; everything agreed so far is kept in the state, and
// the next sync goes on from there. Steps are so made that one repeated after a stop finds
// itself done: a resource the server already holds as the row is takes the row's place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sync/dav/dav_client.h"
#include "sync/sync_state.h"

namespace tablesync {

struct Row {
    uint64_t id = 0;  // the view's id of the row; 0: none (a table without a view)
    std::string bytes;
};

// Rows the sync adds get ids from here up, numbered in the order added; the host gives them
// their real ids as it inserts them (and puts those into the state's rowId).
constexpr uint64_t kNewRowIds = uint64_t{1} << 62;

struct Outcome {
    std::vector<Row> rows;  // the table after the sync, in order
    size_t changedHere = 0;    // rows here edited, added or removed
    size_t changedThere = 0;   // resources written, made or deleted
    std::vector<std::string> bothChanged;  // the names of rows kept beside the server's version
    size_t unreadable = 0;  // resources that hold no card or to-do, left alone
    dav::Error error;       // what stopped the sync (kind None: it ran to the end)
    // "3 rows changed here, 1 on the server." and what happened beside it.
    std::string summary;
};

struct SyncOptions {
    // What each new row's UID is made from: the document's and the table's stamps (see
    // RowUids); the row's naming text and a number follow it.
    std::string uidPrefix;
    // Called when the state has changed and should be kept; answers false (with a reason)
    // when it could not be written, which stops the sync.
    std::function<bool(const TableState&, std::string*)> keepState;
    // Least time between two writes of the state in between steps (the last one is always
    // written): a repeated step finds itself done, so a stop loses nothing written before.
    long keepEveryMs = 500;
};

Outcome SyncTable(dav::CollectionClient& client, TableState& state, std::vector<Row> rows, const SyncOptions& options);

// The name of a row in messages: its name or task, "a blank row".
std::string RowLabel(Kind kind, std::string_view row);

}  // namespace tablesync
