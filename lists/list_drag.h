// Drag and drop in the table views. A row is dragged to another place in its table (a move;
// a copy with Ctrl) or into another table of its kind, here or in another running copy (a
// copy), carrying the kind's row block as the clipboard does and the row as text for other
// programs; each drop is one Undo step. A file dropped on a view is imported as the File
// menu's Import of it. Anything else is left to the main window.
#pragma once

#include "lists/list_view.h"

// The container's CN_INITDRAG, CN_DRAGOVER, CN_DRAGLEAVE and CN_DROP, answered as the
// container asks.
MRESULT ListDragControl(const ListKind& kind, HWND view, USHORT code, MPARAM mp2);
// DM_DRAGOVER, DM_DROP and UM_TAKE_DROPPED_FILE of the view's own window (beside the rows).
MRESULT ListDropMessage(const ListKind& kind, HWND view, ULONG msg, MPARAM mp1);
