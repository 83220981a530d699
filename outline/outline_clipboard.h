// The outline's clipboard commands: subtrees in the private format "Ordavo ! Tree".
#pragma once

#include "platform/pmwin.h"

// Whether the clipboard holds data of the format.
BOOL ClipboardHasFormat(HWND window, ULONG format);
// Copy (412) and Cut (411) of the current node's subtree.
void OutlineCopy(BOOL cut);
// Paste (413) as the current node's first child; Paste after (414) as its next sibling.
void OutlinePaste(BOOL after);
