// A synced table's rows and the server's resources: a row (in the stored encoding of its
// kind, the bytes the view and the document hold) read as a vCard's or a to-do's entry, a
// new resource made from a row, a row made from a resource, and a resource updated from a
// changed row. Pure: bytes in, bytes out.
//
// What a row owns of a resource, and so what an update from here may change:
//   address book: FN and N (the name), the preferred TEL, the preferred ADR, NOTE, REV
//   to-do list:   SUMMARY, DTSTART / CREATED / DUE / DURATION (the dates), STATUS, COMPLETED
// Every other content line of the server's resource stays as it was, byte for byte.
// A row made from a resource shows what an import shows: its Notes hold the NOTE and the
// labelled lines of the other properties (e-mails, other phones...); only the plain note goes
// back (as NOTE), the labelled lines are the server's.
#pragma once

#include <string>
#include <string_view>

#include "exchange/tables.h"
#include "sync/dav/dav_client.h"

namespace tablesync {

using Kind = dav::CollectionKind;

// The row's cells as an entry (texts in UTF-8); false when the bytes are no whole row.
bool AddressEntryOf(std::string_view row, exchange::AddressEntry& out);
bool TaskEntryOf(std::string_view row, exchange::TaskEntry& out);
// An entry in the row encoding (texts stored as UTF-8; a row without a date gets today's).
std::string AddressRowOf(const exchange::AddressEntry& entry);
std::string TaskRowOf(const exchange::TaskEntry& entry);

// A fresh resource (vCard 4.0, or a calendar holding one VTODO) for a row, with that UID;
// empty when the row does not decode.
std::string NewResource(Kind kind, std::string_view row, const std::string& uid);
// The row a resource shows; false when it holds no card or to-do (then out is untouched).
bool RowOfResource(Kind kind, std::string_view resource, std::string& out);
// The server's resource with the properties that differ between the rows agreed and now
// rewritten from now, and every other line kept.
std::string UpdatedResource(Kind kind, std::string_view server, std::string_view agreedRow, std::string_view row);

// Both sides changed a row agreed as base: ours and theirs (the server's, as a row) merged
// cell by cell. A cell changed on one side only takes that side's value; the date a row is
// stamped with takes the later one. False when a cell changed on both sides to different
// values (then merged is untouched), or a row does not decode.
bool MergeRows(Kind kind, std::string_view base, std::string_view ours, std::string_view theirs, std::string& merged);

// What names a row in its UID seed: a card's name, a task's entry date and task.
std::string RowNaming(Kind kind, std::string_view row);

// The content lines of a vCard or iCalendar text with their folding: each logical line's
// bytes as they stand (with its line end) and its unfolded text.
struct ContentLine {
    std::string_view raw;
    std::string text;
    std::string name;  // upper case, without a group ("item1.TEL" -> "TEL")
};
std::vector<ContentLine> SplitContentLines(std::string_view text);

}  // namespace tablesync
