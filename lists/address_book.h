// The address book view (class "PMTsyAddr"): a name, an area code, a phone number, an
// extension, an address, notes and a date per row.
#pragma once

#include "lists/list_view.h"

struct AddressRecord {
    RECORDCORE core;
    PSZ nameText;
    PSZ areaCodeText;
    PSZ phoneText;
    PSZ extensionText;
    PSZ addressText;
    PSZ notesText;
    CDATE rowDate;  // today when added and whenever one of its cells is edited
};

constexpr USHORT ADDR_CMD_FILE = 600;
constexpr USHORT ADDR_CMD_SAVE = ADDR_CMD_FILE + TABLE_OFFSET_SAVE;
constexpr USHORT ADDR_CMD_SORT = 603;
constexpr USHORT ADDR_CMD_FONT = 604;
constexpr USHORT ADDR_CMD_EDIT = ADDR_CMD_FILE + TABLE_OFFSET_EDIT;
constexpr USHORT ADDR_CMD_CUT = ADDR_CMD_FILE + TABLE_OFFSET_CUT;
constexpr USHORT ADDR_CMD_COPY = ADDR_CMD_FILE + TABLE_OFFSET_COPY;
constexpr USHORT ADDR_CMD_PASTE = ADDR_CMD_FILE + TABLE_OFFSET_PASTE;
constexpr USHORT ADDR_CMD_ADD = ADDR_CMD_FILE + TABLE_OFFSET_ADD;
constexpr USHORT ADDR_CMD_DELETE = ADDR_CMD_FILE + TABLE_OFFSET_DELETE;
constexpr USHORT ADDR_CMD_BEGIN_EDIT = 616;
constexpr USHORT ADDR_CMD_NEXT_EDIT = 617;
constexpr USHORT ADDR_CMD_PREVIOUS_EDIT = 618;
constexpr USHORT ADDR_CMD_END_EDIT = 619;
constexpr USHORT ADDR_CMD_SYNC_LINK = 670;  // File menu: Sync with server...
constexpr USHORT ADDR_CMD_SYNC_NOW = 671;
constexpr USHORT ADDR_CMD_UNDO = ADDR_CMD_FILE + TABLE_OFFSET_UNDO;
constexpr USHORT ADDR_CMD_REDO = ADDR_CMD_FILE + TABLE_OFFSET_REDO;

inline constexpr PCSZ ADDRESS_CLASS = "PMTsyAddr";
MRESULT AddressBookWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Ascending by name, byte by byte as unsigned values.
SHORT CompareAddressNames(PRECORDCORE a, PRECORDCORE b, PVOID storage);

// The kind as the frame uses it; also for the tests of its rows.
const ListKind& AddressBookKind();
