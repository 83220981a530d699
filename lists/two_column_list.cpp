/*
 * Supplies the shared list view with a table of two texts and a date per row, whose two text
 * headings can be edited and are stored too. The headings live in the container's first two
 * columns, where headerBytes sizes them, writeHeader writes them and freeColumns frees them.
 * decodeRow and newRow give a record its heap strings, which stay with it until freeRow; rowBytes
 * has to agree with what writeRow puts out. kKind ties all this to ListViewProc.
 */
#include "lists/two_column_list.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "lists/list_exchange.h"
#include "program/clipboard_formats.h"

namespace {

ListRecord* rowOf(PRECORDCORE r)
{
    return reinterpret_cast<ListRecord*>(r);
}

const ListRecord* rowOf(const RECORDCORE* r)
{
    return reinterpret_cast<const ListRecord*>(r);
}

constexpr ULONG kTextColumn = CFA_STRING | CFA_SEPARATOR | CFA_HORZSEPARATOR | CFA_TOP;
const TableColumn kColumns[] = {
    {.title = LIST_DEFAULT_TITLE_1,
     .offset = offsetof(ListRecord, column1Text),
     .cell = TableColumn::Text,
     .flData = kTextColumn,
     .flTitle = 0,
     .storedTitle = true},
    {.title = LIST_DEFAULT_TITLE_2,
     .offset = offsetof(ListRecord, column2Text),
     .cell = TableColumn::Text,
     .flData = kTextColumn,
     .flTitle = 0,
     .storedTitle = true},
    {"Date", offsetof(ListRecord, rowDate), TableColumn::Date, CFA_DATE | CFA_HORZSEPARATOR | CFA_TOP,
     CFA_FITITLEREADONLY},
};
static_assert(std::size(kColumns) <= TABLE_MAX_COLUMNS);

LONG defaultSplit(LONG clientWidth)
{
    return clientWidth / 2;
}

PFIELDINFO column(HWND cnr, PFIELDINFO base, USHORT cmd)
{
    return static_cast<PFIELDINFO>(
        PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYDETAILFIELDINFO, MPFROMP(base), MPFROMSHORT(cmd))));
}

const char* titleOf(PFIELDINFO f)
{
    return f && f->pTitleData ? static_cast<const char*>(f->pTitleData) : "";
}

// Has to walk the same columns as writeHeader, as the size is worked out apart from the writing.
// Headings "A" and "To" take 2 + 3 = 5 bytes; a missing one still takes its zero byte.
size_t headerBytes(HWND cnr)
{
    PFIELDINFO c1 = column(cnr, nullptr, CMA_FIRST);
    PFIELDINFO c2 = c1 ? column(cnr, c1, CMA_NEXT) : nullptr;
    return StringBytes(titleOf(c1)) + StringBytes(titleOf(c2));
}

void writeHeader(HWND cnr, ByteWriter& out)
{
    PFIELDINFO c1 = column(cnr, nullptr, CMA_FIRST);
    PFIELDINFO c2 = c1 ? column(cnr, c1, CMA_NEXT) : nullptr;
    PutString(out, titleOf(c1));
    PutString(out, titleOf(c2));
}

// Only the first two headings are freed: they are the ones marked storedTitle, for which
// TakeStoredTitles makes heap copies. The slot is emptied, so a second call frees nothing.
void freeColumns(HWND cnr)
{
    PFIELDINFO c1 = column(cnr, nullptr, CMA_FIRST);
    PFIELDINFO c2 = c1 ? column(cnr, c1, CMA_NEXT) : nullptr;
    for (PFIELDINFO f : {c1, c2})
        if (f) {
            std::free(f->pTitleData);
            f->pTitleData = nullptr;
        }
}

// Nothing reaches the record until both texts and the date are read. If the date is cut short, the
// two strings already taken are freed and the reader returns to the row's start.
RowRead decodeRow(ByteReader& in, PRECORDCORE r)
{
    ListRecord* l = rowOf(r);
    ByteReader start = in;
    char* text1 = nullptr;
    char* text2 = nullptr;
    RowRead result = TakeString(in, &text1);
    if (result == RowRead::Ok)
        result = TakeString(in, &text2);
    CDATE d{};
    if (result == RowRead::Ok && !ReadDate(in, d))
        result = RowRead::Damaged;
    if (result != RowRead::Ok) {
        std::free(text1);
        std::free(text2);
        in = start;
        return result;
    }
    l->column1Text = text1;
    l->column2Text = text2;
    l->rowDate = d;
    return RowRead::Ok;
}

// The date takes 4 bytes: texts "ab" and "" make 3 + 1 + 4 = 8.
size_t rowBytes(const RECORDCORE* r)
{
    const ListRecord* l = rowOf(r);
    return StringBytes(l->column1Text) + StringBytes(l->column2Text) + 4;
}

// decodeRow reads in this order: both texts, then the date, unlike a to-do row, which begins with
// its dates.
void writeRow(const RECORDCORE* r, ByteWriter& out)
{
    const ListRecord* l = rowOf(r);
    PutString(out, l->column1Text);
    PutString(out, l->column2Text);
    WriteDate(out, l->rowDate);
}

void freeRow(PRECORDCORE r)
{
    ListRecord* l = rowOf(r);
    char** slots[] = {&l->column1Text, &l->column2Text};
    FreeStrings(slots, 2);
}

bool newRow(PRECORDCORE r)
{
    ListRecord* l = rowOf(r);
    l->column1Text = NewEmptyString();
    l->column2Text = NewEmptyString();
    if (!l->column1Text || !l->column2Text) {
        freeRow(r);
        return false;
    }
    StampNow(&l->rowDate, nullptr);
    return true;
}

// Column 1 and Column 2 open the selected row's cell; End edit has nothing of its own to do,
// since every command ends an open edit first.
bool command(HWND view, NodeRecord* node, USHORT cmd)
{
    NodeInfo* info = node->info;
    HWND cnr = info->viewControl;
    switch (cmd) {
    case LIST_CMD_COLUMN_1:
    case LIST_CMD_COLUMN_2: {
        PRECORDCORE row = SelectedRow(cnr);
        // Without a selected row, with an edit already open or with no edit column there is
        // nothing to open; the command still counts as handled.
        if (!row || info->viewEditing || !info->editColumn)
            return true;
        // The left window ends with column 0 (lastLeftColumn), so the first text opens there and
        // the second, the field after editColumn, in the right one.
        if (cmd == LIST_CMD_COLUMN_1)
            OpenCellEdit(cnr, row, info->editColumn, CID_LEFTDVWND);
        else
            OpenCellEdit(cnr, row, column(cnr, info->editColumn, CMA_NEXT), CID_RIGHTDVWND);
        return true;
    }
    case LIST_CMD_END_EDIT:
        return true;
    case LIST_CMD_COLUMN_TITLES: {
        // The keyboard's way to the headings, which a pointer reaches with Alt and a click.
        if (info->viewEditing)
            return true;
        CNREDITDATA ed{};
        ed.cb = sizeof ed;
        ed.hwndCnr = cnr;
        ed.pFieldInfo = column(cnr, nullptr, CMA_FIRST);
        WinSendMsg(cnr, CM_OPENEDIT, MPFROMP(&ed), nullptr);
        return true;
    }
    default:
        return ListExchangeCommand(TwoColumnListKind(), view, node, cmd);
    }
}

ATOM format()
{
    return clipboardFormats.atomLst2;
}

const USHORT kRowCommands[] = {LIST_CMD_CUT, LIST_CMD_COPY, LIST_CMD_DELETE, LIST_CMD_COLUMN_1, LIST_CMD_COLUMN_2};
const ListSortCommand kSorts[] = {{LIST_CMD_SORT_1, CompareListColumns}, {LIST_CMD_SORT_2, CompareListColumns}};

const ListKind kKind = {
    .kind = KIND_LIST,
    .helpPanel = 276,
    .format = format,
    .cmdBase = LIST_CMD_FILE,
    .cmdFont = LIST_CMD_FONT,
    .cmdFirstEdit = LIST_CMD_COLUMN_1,
    .rowCommands = kRowCommands,
    .sorts = kSorts,
    .recordExtra = sizeof(ListRecord) - sizeof(RECORDCORE),
    .stampOffset = offsetof(ListRecord, rowDate),
    .titlesEditable = true,
    .columns = kColumns,
    .lastLeftColumn = 0,
    .editColumn = 0,  // Column 1 opens it, Column 2 the next one
    .defaultSplit = defaultSplit,
    .headerBytes = headerBytes,
    .writeHeader = writeHeader,
    .freeColumns = freeColumns,
    .decodeRow = decodeRow,
    .rowBytes = rowBytes,
    .writeRow = writeRow,
    .freeRow = freeRow,
    .newRow = newRow,
    .command = command,
};

}  // namespace

// Texts compare byte by byte, so "Zebra" comes before "apple", and a null text counts as empty.
// Without storage the first column decides; a command other than LIST_CMD_SORT_1 takes the second.
SHORT CompareListColumns(PRECORDCORE a, PRECORDCORE b, PVOID storage)
{
    const bool first = !storage || *static_cast<const ULONG*>(storage) == LIST_CMD_SORT_1;
    const char* x = first ? rowOf(a)->column1Text : rowOf(a)->column2Text;
    const char* y = first ? rowOf(b)->column1Text : rowOf(b)->column2Text;
    const int c = std::strcmp(x ? x : "", y ? y : "");
    // strcmp may answer with any int, so it is reduced to -1, 0 or 1 first: narrowing a value such
    // as 65536 to SHORT would give 0.
    return static_cast<SHORT>(c < 0 ? -1 : c > 0 ? 1 : 0);
}

const ListKind& TwoColumnListKind()
{
    return kKind;
}

MRESULT TwoColumnListWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return ListViewProc(kKind, hwnd, msg, mp1, mp2);
}
