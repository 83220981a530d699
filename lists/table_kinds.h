// The table kind of a node kind, and how its cells and stored headings are read through its
// columns: by the view, and by code that reads table contents without a view.
#pragma once

#include <cstring>

#include "lists/list_view.h"

// The address book's, the to-do list's or the list's description; null for the kinds of
// nodes that hold text.
const ListKind* TableKindOf(ULONG nodeKind);

// A Text or Mark cell's string (null in a row that has none), a Date cell's date.
inline const char* CellText(const TableColumn& column, const RECORDCORE* row)
{
    const char* text = nullptr;
    std::memcpy(&text, reinterpret_cast<const char*>(row) + column.offset, sizeof text);
    return text;
}

inline CDATE CellDate(const TableColumn& column, const RECORDCORE* row)
{
    CDATE date{};
    std::memcpy(&date, reinterpret_cast<const char*>(row) + column.offset, sizeof date);
    return date;
}

// Whether a Mark cell shows its sign.
inline bool CellMarked(const TableColumn& column, const RECORDCORE* row)
{
    const char* sign = CellText(column, row);
    return sign && sign[0] != 0 && sign[0] != ' ';
}

// The headings stored before the rows: titles[i] gets a heap copy of column i's heading for
// each column with a stored title (null for the others), read from content, or the column's
// own title when the table was never stored (no content). A heading that cannot be read is
// the default, as are those after it, and the answer is Damaged: the rows after it cannot be
// read either. NoMemory (also when titles has less room than there are columns): nothing is
// kept.
RowRead TakeStoredTitles(std::span<const TableColumn> columns, ByteReader& content, std::span<char*> titles);
