// The table views: a container in detail view inside a standard frame that the outline
// makes for an address book, a to-do list or a two-column list. What the three share is
// here; each kind describes itself with a ListKind (its columns, row encoding, sort and
// edit commands) and registers a window procedure that hands everything to ListViewProc.
//
// The window keeps nothing of its own: window word 0 holds the node, and the node's
// information block holds the container, the font, the placement, the split bar, the
// changed and editing flags and the encoded rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "lists/row_codec.h"
#include "platform/pmcnr.h"
#include "storage/byte_io.h"
#include "storage/node.h"

// The container that fills a table view.
constexpr ULONG LIST_CONTAINER_ID = 259;

// The pane ids, as constants a column's pUserData can point to.
extern const USHORT kLeftPaneId;
extern const USHORT kRightPaneId;

struct ListSortCommand {
    USHORT command;
    PFNCNRSORT compare;
};

// The places in each kind's command range (600, 700, 800) of the commands every table has.
constexpr USHORT TABLE_OFFSET_SAVE = 2;
constexpr USHORT TABLE_OFFSET_EDIT = 10;  // the Edit menu
constexpr USHORT TABLE_OFFSET_CUT = 11;
constexpr USHORT TABLE_OFFSET_COPY = 12;
constexpr USHORT TABLE_OFFSET_PASTE = 13;
constexpr USHORT TABLE_OFFSET_ADD = 14;
constexpr USHORT TABLE_OFFSET_DELETE = 15;
constexpr USHORT TABLE_OFFSET_UNDO = 20;
constexpr USHORT TABLE_OFFSET_REDO = 21;
constexpr USHORT TABLE_OFFSET_PRINT = 40;  // the File menu
constexpr USHORT TABLE_OFFSET_PRINT_PREVIEW = 41;
constexpr USHORT TABLE_OFFSET_SPELLING = 60;  // the Edit menu's Spelling submenu and its items

// The most columns a kind has: room for what is kept per column while a table is read.
constexpr size_t TABLE_MAX_COLUMNS = 8;

// One column of a table kind, in the order the view shows it. The view, the export and the
// search read a kind's cells and headings through its columns, so they name them alike.
struct TableColumn {
    enum Cell : uint8_t {
        Text,  // a PSZ in the row record
        Date,  // a CDATE
        Mark,  // a PSZ of one sign, a space while not set (the to-do's done mark)
    };
    const char* title;  // the view's heading, a line break where it breaks
    ULONG offset;       // of the cell's field in the row record
    Cell cell;
    ULONG flData;  // the container's attributes of the cells and of the heading
    ULONG flTitle;
    const USHORT* pane = nullptr;  // the pane a walk of the cells opens its edit in
    // The user writes the heading; it is stored before the rows, in column order, and title
    // is the heading of a table never stored.
    bool storedTitle = false;
    const char* spelledTitle = nullptr;  // the title outside the view where the view shows a sign ("?")
};

struct ListKind {
    ULONG kind = 0;  // node kind; also the frame's menu, accelerator table and icon
    ULONG helpPanel = 0;  // extended help of the view
    ATOM (*format)() = nullptr;  // the kind's private clipboard format
    USHORT cmdBase = 0;  // the kind's range; its common commands are at the offsets above
    USHORT cmdSave() const { return cmdBase + TABLE_OFFSET_SAVE; }
    USHORT cmdEditMenu() const { return cmdBase + TABLE_OFFSET_EDIT; }
    USHORT cmdCut() const { return cmdBase + TABLE_OFFSET_CUT; }
    USHORT cmdCopy() const { return cmdBase + TABLE_OFFSET_COPY; }
    USHORT cmdPaste() const { return cmdBase + TABLE_OFFSET_PASTE; }
    USHORT cmdAdd() const { return cmdBase + TABLE_OFFSET_ADD; }
    USHORT cmdDelete() const { return cmdBase + TABLE_OFFSET_DELETE; }
    USHORT cmdUndo() const { return cmdBase + TABLE_OFFSET_UNDO; }
    USHORT cmdRedo() const { return cmdBase + TABLE_OFFSET_REDO; }
    USHORT cmdPrint() const { return cmdBase + TABLE_OFFSET_PRINT; }
    USHORT cmdPrintPreview() const { return cmdBase + TABLE_OFFSET_PRINT_PREVIEW; }
    USHORT cmdSpelling() const { return cmdBase + TABLE_OFFSET_SPELLING; }
    USHORT cmdFont = 0;
    USHORT cmdFirstEdit = 0;  // posted after Add: opens the new row for typing
    std::span<const USHORT> rowCommands = {};      // enabled in the Edit menu only with a selected row
    std::span<const USHORT> editingCommands = {};  // enabled only while a cell is being edited
    std::span<const USHORT> keepEditCommands = {};  // commands that close or move an open edit themselves
    std::span<const ListSortCommand> sorts = {};

    ULONG recordExtra = 0;  // bytes of the kind's fields after the RECORDCORE
    ULONG stampOffset = 0;  // offset in the record of the date a committed cell edit stamps
    bool titlesEditable = false;  // a committed heading edit is kept (and stored with the rows)

    std::span<const TableColumn> columns = {};
    ULONG lastLeftColumn = 0;  // the left pane's last column
    LONG editColumn = -1;  // the column the node's editColumn names once loaded; -1: none
    bool tabMovesEditColumn = false;  // the kind walks its cells from editColumn: Tab moves it too
    // Split bar of a node never stored, from the client's width; null: the stored one.
    LONG (*defaultSplit)(LONG clientWidth) = nullptr;
    // The bytes before the rows when stored (the list's titles), read from the container.
    size_t (*headerBytes)(HWND container) = nullptr;
    void (*writeHeader)(HWND container, ByteWriter& out) = nullptr;
    // Frees what the columns own (the list's titles) while the container still holds them.
    void (*freeColumns)(HWND container) = nullptr;
    // One row, the same bytes in the content and on the clipboard.
    RowRead (*decodeRow)(ByteReader& in, PRECORDCORE row) = nullptr;  // on failure the row owns nothing
    size_t (*rowBytes)(const RECORDCORE* row) = nullptr;
    void (*writeRow)(const RECORDCORE* row, ByteWriter& out) = nullptr;
    void (*freeRow)(PRECORDCORE row) = nullptr;  // leaves no pointer to freed memory
    bool (*newRow)(PRECORDCORE row) = nullptr;  // Add's values; false: no memory

    // The kind's own commands and notifications; null where it has none. command answers
    // whether it handled the command.
    bool (*command)(HWND view, NodeRecord* node, USHORT cmd) = nullptr;
    void (*enter)(HWND view, NodeRecord* node, PRECORDCORE row) = nullptr;  // After the rows are loaded, and as the view goes: what the kind keeps in the node.
    bool (*loaded)(HWND view, NodeRecord* node) = nullptr;
    void (*released)(NodeRecord* node) = nullptr;
    // Rows decoded into the view by a paste or an import, before they go in: what the view
    // shows of them beyond their bytes (the decoder also serves readers without a view).
    void (*rowsAdded)(std::span<const PRECORDCORE> rows) = nullptr;
    // The kind's own items of the Edit menu, as it opens (menu bar) or is built (pop-up).
    void (*initEditMenu)(HWND view, NodeRecord* node, HWND menu) = nullptr;
};

MRESULT ListViewProc(const ListKind& kind, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The rows of the container in item order. Measure: the bytes of their encoding, nothing
// written. Write: the encoding into buffer (at least the measured bytes), the rows written.
constexpr int LIST_MEASURE = 0;
constexpr int LIST_WRITE = 1;
uint64_t EncodeListContent(HWND container, int mode, const ListKind& kind, BYTE* buffer);

// ---- For the kinds ----

NodeRecord* ListNodeOf(HWND view);
// The selected row, or none.
PRECORDCORE SelectedRow(HWND container);
// A change to the rows or titles: the view and the document are modified, and the loaded
// content is no longer what the view shows.
void MarkViewChanged(NodeInfo* info);
// Opens an in-place edit of the row's cell in that column and pane.
BOOL OpenCellEdit(HWND container, PRECORDCORE row, PFIELDINFO column, USHORT paneId);
// What is being typed in a cell is committed, as before any command on the rows; false
// when the view went with it.
bool CommitListEdit(HWND view, NodeRecord* node);
// Whether the view is still open on that node after a modal call.
bool ListStillBound(HWND view, NodeRecord* node);

// Where inserted rows go: after the selected row (at the end without one), or, given, after
// that row (none: first).
struct RowPlace {
    bool given = false;
    PRECORDCORE after = nullptr;
};

// A number for a row record that stays with it for the life of its view, across sorts,
// edits and Undo, and is never given to another record in this run: what a sync knows the
// rows by. Live: the record has not been freed (it may be out of the container, held by
// Undo); false for 0 and for the rows of a view that went.
uint64_t ListRowId(const RECORDCORE* row);
bool ListRowIdLive(uint64_t id);
// A record is freed: its id goes with it.
void ForgetListRowId(const RECORDCORE* row);

// The table sync (sync/) registers its commands here at start-up: command answers whether
// it handled cmd (any open cell edit is committed before it is asked).
struct TableSyncHandler {
    bool (*command)(const ListKind& kind, HWND view, NodeRecord* node, USHORT cmd) = nullptr;
    // After a view's rows are loaded: the sync learns them and the title shows the last sync.
    void (*viewLoaded)(HWND view, NodeRecord* node) = nullptr;
};
void SetTableSyncHandler(const TableSyncHandler& handler);

// Inserts count rows of the view's kind, decoded from bytes in the rows' stored encoding (as
// a row is on the clipboard; a list's headings are not part of it), in their order at the
// place, as one Undo step named by step ("paste", "import", "drop").
// The selection stays; the view is changed. All or nothing: when the bytes do not hold count
// whole rows (Damaged; bytes after the last row are not read; a window that is no table view
// answers Damaged too) or memory runs out (NoMemory), nothing is inserted, nothing is said
// and the view is as it was.
RowRead InsertListRows(HWND view, const BYTE* bytes, size_t size, ULONG count, const char* step,
                       RowPlace place = {});
