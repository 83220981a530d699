// The Undo history of each open table view, and the steps the frame records in it.
//
// A row is known to its steps by its record: a record that a change takes out of the
// container is not freed but held by the step that took it, so the steps recorded after it
// can name the rows they touched by pointer, and Undo puts back the same records. A step
// frees what it holds when it leaves the history; the history goes with the view.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "lists/list_view.h"
#include "undo/undo_history.h"

// The bounds of one view's history. A sort of 100,000 rows holds 800 KB, a deleted row
// its strings.
constexpr std::size_t LIST_UNDO_STEPS = 1000;
constexpr std::size_t LIST_UNDO_BYTES = 32u << 20;

struct ListHistory {
    ListHistory(const ListKind& kind, HWND container)
        : kind(kind), container(container), steps(LIST_UNDO_STEPS, LIST_UNDO_BYTES)
    {
    }
    const ListKind& kind;
    HWND container;
    undo::History steps;
    // What contentKept was at the save point: back there, a store keeps the loaded bytes again.
    ULONG keptAtSave = 0;
};

// Made as the view loads; false without memory. Dropped, with what its steps hold, while the
// view's container is still there.
bool OpenListHistory(HWND view, const ListKind& kind, HWND container);
void DropListHistory(HWND view);
// The view's history, or none.
ListHistory* ListHistoryOf(HWND view);

// How Undo and Redo name a row: its first text cell as a menu shows it ("Ann Lee"), or
// "a blank row".
std::string RowMenuName(const ListKind& kind, const RECORDCORE* row);

// ---- Recording, after the change has been made ----

// A step of a kind's own (the done mark, a date). None: the change could not be recorded
// (no memory), and the history before it goes, since it no longer leads to this state.
void RecordListStep(HWND view, std::unique_ptr<undo::Step> step);

// Rows that now stand together in the container, in order, after a change put them there
// (Add, Paste, an import) or rows it took out (Delete, Cut), with the row before the first of
// them (none: they are or were the first). Rows taken out are held from now on.
// selectOnInsert: putting them back selects the first, as the change left it.
void RecordRowsInserted(HWND view, std::vector<PRECORDCORE> rows, PRECORDCORE before, const char* name,
                        bool selectOnInsert);
void RecordRowsRemoved(HWND view, std::vector<PRECORDCORE> rows, PRECORDCORE before, const char* name);

// A row moved to another place in the order: it stood after from and now stands after to
// (none: first).
void RecordRowMoved(HWND view, PRECORDCORE row, PRECORDCORE from, PRECORDCORE to);

// A sort: the order the rows had before it. Redo sorts again, which gives the same order.
void RecordSort(HWND view, std::vector<PRECORDCORE> before, const ListSortCommand& sort);

// A committed edit of a cell (row) or a heading (no row), recorded as the text is given its
// new block (of newBytes): the text it replaced, which the step now owns, and the row's stamp
// as it was before the edit stamped it (none: no stamp).
void RecordTextEdit(HWND view, PRECORDCORE row, PFIELDINFO field, char* replaced, std::size_t newBytes,
                    const CDATE* stampBefore);

// ---- Row operations the frame and the steps share ----

// Inserts the rows, in their order, after the given row (none: first) in one insertion, so
// that many rows cost one pass over the table: all or none.
bool InsertListRowsAfter(HWND container, PRECORDCORE* rows, std::size_t count, PRECORDCORE after);
// Takes rows out of the container without freeing them; false when one is not in it.
bool RemoveListRows(HWND container, PRECORDCORE* rows, std::size_t count);
// Takes the row out and puts it back after another (none: first); false, with the row
// where it was, when it cannot.
bool MoveListRow(HWND container, PRECORDCORE row, PRECORDCORE after);

// The table after a change of many rows at once (a sync), as one Undo step named name
// ("sync of 3 rows"): the rows in their new order, each a row of the container kept as it
// is (bytes null), a row of the container whose cells become bytes' row, or a new row from
// bytes (row null). Rows of the container not named go. All or nothing: false when a row
// does not decode or memory runs out, and the table is as it was. *rows (when given) gets
// the records in the new order.
struct ListRowAfter {
    PRECORDCORE row = nullptr;
    const BYTE* bytes = nullptr;
    std::size_t size = 0;
};
bool RewriteListRows(HWND view, const std::vector<ListRowAfter>& after, const char* name, std::vector<PRECORDCORE>* rows);

// Frees a row that is not in the container: its strings, then the record.
void FreeHeldRow(const ListKind& kind, HWND container, PRECORDCORE row);
// The row before this one, or none.
PRECORDCORE RowBefore(HWND container, PRECORDCORE row);
