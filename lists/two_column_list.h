// The two-column list view (class "PMTsyLst2"): two texts under headings the user writes,
// and a date per row. The headings are stored before the rows.
#pragma once

#include "lists/list_view.h"

struct ListRecord {
    RECORDCORE core;
    CDATE rowDate;  // today when added and whenever one of its texts is edited
    PSZ column1Text;
    PSZ column2Text;
};

constexpr USHORT LIST_CMD_FILE = 800;
constexpr USHORT LIST_CMD_SAVE = LIST_CMD_FILE + TABLE_OFFSET_SAVE;
constexpr USHORT LIST_CMD_SORT_1 = 803;
constexpr USHORT LIST_CMD_SORT_2 = 804;
constexpr USHORT LIST_CMD_FONT = 805;
constexpr USHORT LIST_CMD_EDIT = LIST_CMD_FILE + TABLE_OFFSET_EDIT;
constexpr USHORT LIST_CMD_CUT = LIST_CMD_FILE + TABLE_OFFSET_CUT;
constexpr USHORT LIST_CMD_COPY = LIST_CMD_FILE + TABLE_OFFSET_COPY;
constexpr USHORT LIST_CMD_PASTE = LIST_CMD_FILE + TABLE_OFFSET_PASTE;
constexpr USHORT LIST_CMD_ADD = LIST_CMD_FILE + TABLE_OFFSET_ADD;
constexpr USHORT LIST_CMD_DELETE = LIST_CMD_FILE + TABLE_OFFSET_DELETE;
constexpr USHORT LIST_CMD_COLUMN_1 = 816;
constexpr USHORT LIST_CMD_COLUMN_2 = 817;
constexpr USHORT LIST_CMD_END_EDIT = 818;
constexpr USHORT LIST_CMD_COLUMN_TITLES = 845;  // the first heading; Tab goes on to the second
constexpr USHORT LIST_CMD_UNDO = LIST_CMD_FILE + TABLE_OFFSET_UNDO;
constexpr USHORT LIST_CMD_REDO = LIST_CMD_FILE + TABLE_OFFSET_REDO;

// The headings of a list that was never stored.
inline constexpr PCSZ LIST_DEFAULT_TITLE_1 = "Your 1st\ncolumn title\nhere\n(Alt+Left Mouse Button)";
inline constexpr PCSZ LIST_DEFAULT_TITLE_2 = "Your 2nd\ncolumn title\nhere\n(Alt+Left Mouse Button)";

inline constexpr PCSZ LIST_CLASS = "PMTsyLst2";
MRESULT TwoColumnListWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Ascending by column 1 (storage: the command 803, a ULONG) or column 2, byte by byte.
SHORT CompareListColumns(PRECORDCORE a, PRECORDCORE b, PVOID storage);

const ListKind& TwoColumnListKind();
