/*
 * Turns four format names into atoms of the system atom table and later deletes them again. The
 * atoms live in one shared global, zero wherever nothing is registered.
 */
#include "program/clipboard_formats.h"

#include <initializer_list>

ClipboardFormats clipboardFormats;

void RegisterClipboardFormats()
{
    HATOMTBL atoms = WinQuerySystemAtomTable();
    clipboardFormats.atomTree = WinAddAtom(atoms, "Ordavo ! Tree");
    clipboardFormats.atomAddr = WinAddAtom(atoms, "Ordavo ! Addr");
    clipboardFormats.atomToDo = WinAddAtom(atoms, "Ordavo ! ToDo");
    clipboardFormats.atomLst2 = WinAddAtom(atoms, "Ordavo ! Lst2");
}

void DeleteClipboardFormats()
{
    HATOMTBL atoms = WinQuerySystemAtomTable();
    for (ATOM* a : {&clipboardFormats.atomTree, &clipboardFormats.atomAddr, &clipboardFormats.atomToDo,
                    &clipboardFormats.atomLst2}) {
        // Zero marks an atom not held; resetting each one keeps a second call from deleting it
        // twice.
        if (*a)
            WinDeleteAtom(atoms, *a);
        *a = 0;
    }
}
