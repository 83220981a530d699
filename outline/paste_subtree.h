// Rebuilding a subtree from a transfer block (the clipboard's subtree format) and inserting
// it into the outline's container.
#pragma once

#include <cstddef>

#include "storage/node.h"

// Checks the whole block first; a bad one sounds the note alarm, changes nothing and
// answers 0. A good one becomes nodes: the first under parent (none: the top level) at
// order (RECORD_FIRST(), RECORD_END() or the sibling to follow), the others beneath it as
// the block says. The nodes keep the block's names, kinds, flags, stamps and contents; those
// whose view was open get UM_OPEN_VIEW sent to the outline client once all are in. When
// memory or an insertion fails half way, everything pasted so far is taken out again, the
// user is told and the answer is 0. The nodes are made on theDocument.container, which container
// must be. pasted, when given, receives the number of nodes inserted.
int PasteSubtree(HWND container, const BYTE* data, ULONG size, NodeRecord* parent, PRECORDCORE order,
                 size_t* pasted = nullptr);

// Memory for the pasted names and contents; tests replace it to make a paste fail half way.
using PasteAllocator = void* (*)(size_t bytes);
void SetPasteAllocator(PasteAllocator allocator);  // null: the ordinary heap
