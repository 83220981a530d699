// The program's own resources: menus, accelerator tables and icons, registered by id at
// start-up from plain data, and found again by the window system when a frame or a
// WinLoad* call asks for them.
#pragma once

#include <vector>

#include "platform/pmwin.h"

struct MENUITEMDEF {
    USHORT id;
    const char* text;  // "~" marks the mnemonic, "\t" starts the key text
    USHORT style;      // MIS_TEXT, MIS_SUBMENU, MIS_SEPARATOR
    USHORT attr;       // MIA_DISABLED, MIA_CHECKED
    std::vector<MENUITEMDEF> items;  // the submenu of a MIS_SUBMENU item
};

void PmAddMenuResource(ULONG id, std::vector<MENUITEMDEF> items);
const std::vector<MENUITEMDEF>* PmFindMenuResource(ULONG id);

void PmAddAccelResource(ULONG id, std::vector<ACCEL> table);
const std::vector<ACCEL>* PmFindAccelResource(ULONG id);

// Icons are XPM images (arrays of C strings).
void PmAddIconResource(ULONG id, const char* const* xpm);
const char* const* PmFindIconResource(ULONG id);
