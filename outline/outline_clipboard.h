// The outline's clipboard commands: Cut (411), Copy (412), Paste (413) and Paste after (414)
// move whole subtrees through the clipboard under the subtree format (clipboardFormats.atomTree).
#pragma once

#include "platform/pmwin.h"

// Whether format is among the formats on the clipboard now.
BOOL ClipboardHasFormat(HWND window, ULONG format);

// Puts a copy of size bytes on the clipboard under format, as a shared block of exactly
// that size; the other formats stay. FALSE when memory or the clipboard cannot be had.
BOOL PutClipboardBlock(HWND window, ULONG format, const void* data, ULONG size);

// Copies the current node's subtree to the clipboard, keeping the other formats there;
// with cut, then deletes it (command 415 to the outline), only once the copy is there.
void OutlineCopy(BOOL cut);

// Pastes the clipboard's subtree as the current node's first child, or with after as its
// next sibling. Nothing happens when the clipboard holds no subtree.
void OutlinePaste(BOOL after);
