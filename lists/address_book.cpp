/*
 * Supplies the address book's part of a table view: how a row of six owned strings and a date is
 * read, measured, written, created, freed and sorted, and how the edit commands step through its
 * cells. kKind gathers these functions with the column and command tables, and the window
 * procedure hands it to ListViewProc. Reading, measuring and writing must agree on one byte
 * layout: the six strings in order, then the date.
 */
#include "lists/address_book.h"

#include <cstddef>
#include <cstring>

#include "lists/list_exchange.h"
#include "program/clipboard_formats.h"

namespace {

// The cast holds because RECORDCORE is the first member of AddressRecord; the row must have been
// allocated with recordExtra bytes beyond the core.
AddressRecord* rowOf(PRECORDCORE r)
{
    return reinterpret_cast<AddressRecord*>(r);
}

const AddressRecord* rowOf(const RECORDCORE* r)
{
    return reinterpret_cast<const AddressRecord*>(r);
}

// The six texts in their stored order.
struct Texts {
    char** slot[6];
};

Texts textsOf(AddressRecord* a)
{
    return {{&a->nameText, &a->areaCodeText, &a->phoneText, &a->extensionText, &a->addressText, &a->notesText}};
}

constexpr ULONG kTextColumn = CFA_STRING | CFA_HORZSEPARATOR | CFA_SEPARATOR | CFA_TOP;
constexpr ULONG kDateColumn = CFA_DATE | CFA_HORZSEPARATOR | CFA_TOP;

const TableColumn kColumns[] = {
    {"Name", offsetof(AddressRecord, nameText), TableColumn::Text, kTextColumn, 0, &kLeftPaneId},
    {"Area\nCode", offsetof(AddressRecord, areaCodeText), TableColumn::Text, kTextColumn, 0, &kLeftPaneId},
    {"Phone\nNumber", offsetof(AddressRecord, phoneText), TableColumn::Text, kTextColumn, CFA_FITITLEREADONLY,
     &kLeftPaneId},
    {"Ext.", offsetof(AddressRecord, extensionText), TableColumn::Text, kTextColumn, CFA_FITITLEREADONLY, &kRightPaneId},
    {"Address", offsetof(AddressRecord, addressText), TableColumn::Text, kTextColumn, CFA_FITITLEREADONLY,
     &kRightPaneId},
    {"Notes", offsetof(AddressRecord, notesText), TableColumn::Text, kTextColumn, CFA_FITITLEREADONLY, &kRightPaneId},
    {"Date", offsetof(AddressRecord, rowDate), TableColumn::Date, kDateColumn, CFA_FITITLEREADONLY},
};
static_assert(std::size(kColumns) <= TABLE_MAX_COLUMNS);
// Counted from zero: Name is 0, Area Code 1, Phone Number 2.
constexpr ULONG kLastLeftColumn = 2;  // Phone Number

LONG defaultSplit(LONG clientWidth)
{
    // Divides before multiplying, so a width of 403 gives 100 * 3 = 300, not 302.
    return (clientWidth / 4) * 3;
}

// A row is taken whole or not at all: on failure the strings already read are freed and the reader
// goes back to the row's start. If the extension fails, the loop leaves taken at 4, the decrement
// makes it 3, and name, area code and phone are freed; a bad date leaves it at 6, so all six are
// freed.
RowRead decodeRow(ByteReader& in, PRECORDCORE r)
{
    AddressRecord* a = rowOf(r);
    ByteReader start = in;
    Texts t = textsOf(a);
    size_t taken = 0;
    RowRead result = RowRead::Ok;
    for (; taken < 6 && result == RowRead::Ok; ++taken)
        result = TakeString(in, t.slot[taken]);
    if (result == RowRead::Ok) {
        CDATE d{};
        if (ReadDate(in, d))
            a->rowDate = d;
        else
            result = RowRead::Damaged;
    } else {
        --taken;  // the string that failed was not kept
    }
    if (result != RowRead::Ok) {
        FreeStrings(t.slot, taken);
        in = start;
    }
    return result;
}

// Must equal what writeRow puts out, since a caller sizes its buffer with it; the 4 is the date.
size_t rowBytes(const RECORDCORE* r)
{
    const AddressRecord* a = rowOf(r);
    return StringBytes(a->nameText) + StringBytes(a->areaCodeText) + StringBytes(a->phoneText) +
           StringBytes(a->extensionText) + StringBytes(a->addressText) + StringBytes(a->notesText) + 4;
}

void writeRow(const RECORDCORE* r, ByteWriter& out)
{
    const AddressRecord* a = rowOf(r);
    for (const char* s : {a->nameText, a->areaCodeText, a->phoneText, a->extensionText, a->addressText, a->notesText})
        PutString(out, s);
    WriteDate(out, a->rowDate);
}

void freeRow(PRECORDCORE r)
{
    Texts t = textsOf(rowOf(r));
    FreeStrings(t.slot, 6);
}

bool newRow(PRECORDCORE r)
{
    AddressRecord* a = rowOf(r);
    Texts t = textsOf(a);
    for (size_t i = 0; i < 6; ++i) {
        *t.slot[i] = NewEmptyString();
        // A failure at index 2 frees slots 0 and 1, the ones filled so far.
        if (!*t.slot[i]) {
            FreeStrings(t.slot, i);
            return false;
        }
    }
    StampNow(&a->rowDate, nullptr);
    return true;
}

PFIELDINFO column(HWND cnr, PFIELDINFO base, USHORT cmd)
{
    return static_cast<PFIELDINFO>(
        PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYDETAILFIELDINFO, MPFROMP(base), MPFROMSHORT(cmd))));
}

// Begin, Next and Previous edit walk the text cells of the selected row from Name on.
bool command(HWND view, NodeRecord* node, USHORT cmd)
{
    NodeInfo* info = node->info;
    HWND cnr = info->viewControl;
    switch (cmd) {
    case ADDR_CMD_BEGIN_EDIT: {
        PRECORDCORE row = SelectedRow(cnr);
        if (!row || info->viewEditing)
            return true;
        info->editColumn = column(cnr, nullptr, CMA_FIRST);
        OpenCellEdit(cnr, row, info->editColumn, CID_LEFTDVWND);
        return true;
    }
    case ADDR_CMD_NEXT_EDIT:
    case ADDR_CMD_PREVIOUS_EDIT: {
        if (!info->viewEditing)
            return true;
        WinSendMsg(cnr, CM_CLOSEEDIT, nullptr, nullptr);
        // Closing the edit sends messages that can reach other code, so the binding is checked
        // again before info is read.
        if (!ListStillBound(view, node) || !info->editColumn)
            return true;
        PRECORDCORE row = SelectedRow(cnr);
        PFIELDINFO next = column(cnr, info->editColumn, cmd == ADDR_CMD_NEXT_EDIT ? CMA_NEXT : CMA_PREV);
        // Stepping past either end gives null, which clears the remembered column and opens no
        // cell; a column without user data names no pane and opens none either.
        info->editColumn = next;
        if (row && next && next->pUserData)
            OpenCellEdit(cnr, row, next, *static_cast<const USHORT*>(next->pUserData));
        return true;
    }
    case ADDR_CMD_END_EDIT:
        WinSendMsg(cnr, CM_CLOSEEDIT, nullptr, nullptr);
        return true;
    default:
        return ListExchangeCommand(AddressBookKind(), view, node, cmd);
    }
}

// A function rather than a value, so the constant table yields the atom as it stands at each call.
ATOM format()
{
    return clipboardFormats.atomAddr;
}

const USHORT kRowCommands[] = {ADDR_CMD_CUT, ADDR_CMD_COPY, ADDR_CMD_DELETE, ADDR_CMD_BEGIN_EDIT};
const USHORT kEditingCommands[] = {ADDR_CMD_NEXT_EDIT, ADDR_CMD_PREVIOUS_EDIT, ADDR_CMD_END_EDIT};
const ListSortCommand kSorts[] = {{ADDR_CMD_SORT, CompareAddressNames}};

const ListKind kKind = {
    .kind = KIND_ADDRESS_BOOK,
    .helpPanel = 274,
    .format = format,
    .cmdBase = ADDR_CMD_FILE,
    .cmdFont = ADDR_CMD_FONT,
    .cmdFirstEdit = ADDR_CMD_BEGIN_EDIT,
    .rowCommands = kRowCommands,
    .editingCommands = kEditingCommands,
    .keepEditCommands = kEditingCommands,  // they close or move the edit themselves
    .sorts = kSorts,
    .recordExtra = sizeof(AddressRecord) - sizeof(RECORDCORE),
    .stampOffset = offsetof(AddressRecord, rowDate),
    .columns = kColumns,
    .lastLeftColumn = kLastLeftColumn,
    .tabMovesEditColumn = true,
    .defaultSplit = defaultSplit,
    .decodeRow = decodeRow,
    .rowBytes = rowBytes,
    .writeRow = writeRow,
    .freeRow = freeRow,
    .newRow = newRow,
    .command = command,
};

}  // namespace

// A row without a name compares as an empty one, ahead of names with text. strcmp may return any
// int, so the result is reduced to -1, 0 or 1 before the narrowing to SHORT could change its sign.
SHORT CompareAddressNames(PRECORDCORE a, PRECORDCORE b, PVOID)
{
    const int c = std::strcmp(rowOf(a)->nameText ? rowOf(a)->nameText : "", rowOf(b)->nameText ? rowOf(b)->nameText : "");
    return static_cast<SHORT>(c < 0 ? -1 : c > 0 ? 1 : 0);
}

const ListKind& AddressBookKind()
{
    return kKind;
}

MRESULT AddressBookWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return ListViewProc(kKind, hwnd, msg, mp1, mp2);
}
