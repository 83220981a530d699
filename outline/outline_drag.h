// Drag and drop in the outline: an entry is dragged with its subtree, carried as Cut and
// Copy carry it (the subtree block, with the entries' names as text for other programs), and
// dropped onto an entry (its last child) or before or after one at that entry's level.
// Within the document a plain drop moves the entry and a drop with Ctrl copies it; a drop
// from another running copy is a copy. Each drop is one step of the history.
#pragma once

#include "platform/pmwin.h"
#include "storage/node.h"

// The container's drag notifications (CN_INITDRAG, CN_DRAGOVER, CN_DRAGLEAVE, CN_DROP);
// answers as those notifications are answered.
MRESULT OutlineDragNotification(USHORT code, MPARAM mp2);

// Where a drop beside record (CDP_ON, CDP_BEFORE, CDP_AFTER) puts an entry: under parent
// after prev (none: first). FALSE for a place where no entry goes: beside the top entry,
// before it, or nowhere.
BOOL OutlineDropPlace(NodeRecord* record, USHORT place, NodeRecord** parent, NodeRecord** prev);
