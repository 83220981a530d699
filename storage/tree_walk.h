// The walk over a node and its subtree (and, unless restricted, its following siblings)
// that writes the document, destroys nodes and copies subtrees.
#pragma once

#include <vector>

#include "storage/node.h"

constexpr int WALK_WRITE = 1;
constexpr int WALK_DESTROY = 2;
constexpr int WALK_COPY = 5;
// Open views with changes not yet in their nodes: counted (file: a ULONG) or stored.
constexpr int WALK_COUNT_CHANGED = 6;
constexpr int WALK_STORE_CHANGED = 7;
// Every open view closes as Delete closes it, and the statistics let go; the nodes stay.
constexpr int WALK_CLOSE_VIEWS = 8;

// file: the DocumentSink of a save (WALK_WRITE) or the TransferBuffer of a copy (WALK_COPY).
// Depth -1 restricts the walk to the node and its subtree. Answers 1, or 0 when a step of
// the mode failed (a write or memory); the walk then stops doing its work.
int WalkTree(NodeRecord* node, LONG depth, int mode, void* file);

// The fields of a node as the document file and the transfer buffer carry them, with the
// two computed flags.
NodeFields NodeFieldsOf(const NodeRecord* node, LONG depth, bool hasChildren);

// The whole outline in one query instead of two a node, top to bottom in the walk's order (a
// node, its children, then its next sibling). False when there is no memory for the list.
bool ListOutline(std::vector<CNRTREEENTRY>& tree);

// The walk of a whole outline listed by ListOutline, in its order, for WALK_COUNT_CHANGED,
// WALK_STORE_CHANGED or WALK_DESTROY (which then removes every record at once): for one
// listing that serves two walks. Answers as WalkTree.
int WalkOutline(const std::vector<CNRTREEENTRY>& outline, int mode, void* file);
