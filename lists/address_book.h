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
constexpr USHORT ADDR_CMD_SAVE = 602;
constexpr USHORT ADDR_CMD_SORT = 603;
constexpr USHORT ADDR_CMD_FONT = 604;
constexpr USHORT ADDR_CMD_EDIT = 610;
constexpr USHORT ADDR_CMD_CUT = 611;
constexpr USHORT ADDR_CMD_COPY = 612;
constexpr USHORT ADDR_CMD_PASTE = 613;
constexpr USHORT ADDR_CMD_ADD = 614;
constexpr USHORT ADDR_CMD_DELETE = 615;
constexpr USHORT ADDR_CMD_BEGIN_EDIT = 616;
constexpr USHORT ADDR_CMD_NEXT_EDIT = 617;
constexpr USHORT ADDR_CMD_PREVIOUS_EDIT = 618;
constexpr USHORT ADDR_CMD_END_EDIT = 619;
constexpr USHORT ADDR_CMD_UNDO = 620;
constexpr USHORT ADDR_CMD_REDO = 621;

inline constexpr PCSZ ADDRESS_CLASS = "PMTsyAddr";
MRESULT AddressBookWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Ascending by name, byte by byte as unsigned values.
SHORT CompareAddressNames(PRECORDCORE a, PRECORDCORE b, PVOID storage);

// The kind as the frame uses it; also for the tests of its rows.
const ListKind& AddressBookKind();
