// The outline's clipboard commands: Cut (411), Copy (412), Paste (413) and Paste after (414)
// move whole subtrees through the clipboard under the subtree format (clipboardFormats.atomTree).
#pragma once

#include "platform/pmwin.h"
#include "storage/node.h"

// Whether format is among the formats on the clipboard now.
BOOL ClipboardHasFormat(HWND window, ULONG format);

// Puts a copy of size bytes on the clipboard under format, as a shared block of exactly
// that size; the other formats stay. FALSE when memory or the clipboard cannot be had.
BOOL PutClipboardBlock(HWND window, ULONG format, const void* data, ULONG size);

// Copies the current node's subtree to the clipboard, keeping the other formats there;
// with cut, then deletes it (command 415 to the outline), only once the copy is there.
void OutlineCopy(BOOL cut);

// Pastes a subtree block (the transfer format) under parent (none: the top level) at order
// (RECORD_FIRST(), RECORD_END() or the sibling to follow) as Paste does: one step of the
// history, and the document changed. FALSE when nothing was pasted.
BOOL PasteSubtreeBlock(const BYTE* data, ULONG size, NodeRecord* parent, PRECORDCORE order);

// Pastes the clipboard's subtree as the current node's first child, or with after as its
// next sibling. Nothing happens when the clipboard holds no subtree.
void OutlinePaste(BOOL after);
