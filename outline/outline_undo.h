// The outline's Undo and Redo: one history of the document's outline changes (Add, Name,
// Delete, Cut, Paste, Paste after, the moves, Icon, Font), kept across saves and dropped when the
// document closes.
//
// A change is recorded as a step after it is made. Steps that move a subtree in or out of
// the outline keep the nodes themselves, never a copy: a subtree taken out (deleted, or an
// added one undone) stays allocated with its names and contents, owned by its step, and is
// freed when that step leaves the history.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "storage/node.h"
#include "undo/undo_history.h"

// The history's bounds: the oldest steps leave first.
constexpr std::size_t kOutlineUndoSteps = 100;
constexpr std::size_t kOutlineUndoBytes = std::size_t{64} << 20;

undo::History& OutlineHistory();

// Drops every step and frees the subtrees they hold. Called before the document's nodes go.
void ClearOutlineHistory();

// Undo or Redo the latest step; FALSE (and an alarm) when there is none or it cannot be
// made now.
BOOL OutlineUndo();
BOOL OutlineRedo();

// The menu texts of the Edit menu's two items: "~Undo delete of Letters\tCtrl+Z", or the
// bare "~Undo\tCtrl+Z" when there is nothing to undo.
std::string OutlineUndoMenuText(bool redo);

enum class SubtreeVerb { Add, Paste, Delete, Cut };

// Takes node and its subtree out of the outline as Delete (or Cut) does: changed open views
// are stored first, every open view closes, and the subtree is held by a new step. When the
// step cannot be kept the nodes are freed, as a Delete without Undo would. FALSE when node
// is the root or not in the outline.
BOOL RemoveSubtreeUndoably(NodeRecord* node, SubtreeVerb verb);

// Cut copies, then deletes: the step the Delete of top recorded becomes a cut.
void MarkLatestRemovalAsCut(NodeRecord* top);

// Records that top and its subtree were put into the outline by Add or Paste. parentWasExpanded
// is the parent's expansion before; countsOnRoot is what the change added to the root's
// count of entries.
void RecordSubtreeInsertion(NodeRecord* top, SubtreeVerb verb, bool parentWasExpanded, ULONG countsOnRoot);

// Moves node and its subtree under parent (none: the top level) after prev (none: first
// among parent's children), the same nodes with their contents, stamps and open views, as
// one step ("move of Letters"). FALSE, and nothing changes, when node is the root, the
// place is within node's own subtree or not in the outline, or node stands there already.
BOOL MoveSubtreeUndoably(NodeRecord* node, NodeRecord* parent, NodeRecord* prev);

// Records a committed rename: the node's name and written stamp before it.
void RecordRename(NodeRecord* node, const char* oldName, const NodeStamp& oldWritten);

// Gives node this name and written stamp as a rename does, shown everywhere it is shown.
// FALSE when the node is not in the outline or there is no memory.
BOOL SetNameAsRename(NodeRecord* node, const std::string& name, const NodeStamp& written);

// Records a step someone else made (Replace across the document), as one step of the history.
void RecordOutlineStep(std::unique_ptr<undo::Step> step);

// Records that Icon turned the root's icons on or off.
void RecordIconToggle();

// Records that the outline's font changed from oldFont, oldPoints to what the root holds now.
void RecordOutlineFont(const FATTRS& oldFont, SHORT oldPoints);
