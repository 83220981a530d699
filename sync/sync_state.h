// What a synced table keeps outside the document: its link to a collection on a server and
// what both sides last agreed on. One small file per table in the state folder (sync/),
// named by the document's absolute path and the table's place in the outline, written whole
// through the safe save so that it holds the old state or the new one. The password is never
// part of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sync/table_rows.h"

namespace tablesync {

struct Link {
    std::string server;       // as the person gave it
    std::string user;
    std::string collection;   // the collection's URL
    std::string displayName;
    Kind kind = Kind::AddressBook;
};

// A row and a server resource both sides agreed on.
struct Agreed {
    std::string href;  // empty: dropped (a sync in progress), not written
    std::string etag;
    std::string row;       // the row's bytes as last agreed
    std::string resource;  // the server's bytes as last agreed
    // The row as it was before a sync changed it here, until a sync finds the change in the
    // table: a table matched by bytes that still holds this (the program ended before the
    // document took the change) gets the change again instead of making a new row of it.
    std::string before;
    // While a view is open: the row's id there (ListRowId); 0 when not known. Not stored.
    uint64_t rowId = 0;
};

struct TableState {
    Link link;
    std::string syncToken;
    std::vector<Agreed> rows;
    // The last sync's end and result, for the view's line: "2027-01-02 15:20", "3 rows changed".
    std::string lastTime;
    std::string lastResult;
};

// The bytes of a state and back; false when the bytes are none of ours or damaged (then out
// is untouched).
std::string StateText(const TableState& state);
bool ReadStateText(std::string_view bytes, TableState& out);

// The state file of the table at place ("0.2.1") of the document at documentPath (absolute).
std::string StatePath(const std::string& documentPath, const std::string& place);
// Found: true and *out read; no file: false with *error empty; a damaged file: false with
// *error saying so.
bool LoadState(const std::string& path, TableState* out, std::string* error);
// Writes through the safe save; false with *error when it could not be written.
bool SaveState(const std::string& path, const TableState& state, std::string* error);
// Unlinks: the file goes.
bool RemoveState(const std::string& path);

}  // namespace tablesync
