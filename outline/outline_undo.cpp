#include "outline/outline_undo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "outline/outline_window.h"
#include "platform/pmlang.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "storage/document_state.h"
#include "storage/tree_walk.h"

namespace {

// A step's entry in the Edit menu; an entry without a name still reads as one.
std::string entryName(const char* name)
{
    return name && *name ? undo::MenuName(name) : PmText("an entry without a name");
}

undo::History g_history(kOutlineUndoSteps, kOutlineUndoBytes);

NodeRecord* queryRecord(NodeRecord* node, USHORT cmd)
{
    return static_cast<NodeRecord*>(
        PVOIDFROMMR(WinSendMsg(theDocument.container, CM_QUERYRECORD, MPFROMP(node ? &node->core : nullptr),
                               MPFROM2SHORT(cmd, CMA_ITEMORDER))));
}

bool isExpanded(const NodeRecord* node)
{
    return node && (node->core.flRecordAttr & CRA_EXPANDED);
}

void setExpanded(NodeRecord* node, bool on)
{
    if (!node || isExpanded(node) == on)
        return;
    WinSendMsg(theDocument.container, on ? CM_EXPANDTREE : CM_COLLAPSETREE, MPFROMP(&node->core), nullptr);
}

// The current node follows the selection the container leaves.
void currentFromSelection()
{
    theOutline.currentNode = static_cast<NodeRecord*>(PVOIDFROMMR(
        WinSendMsg(theDocument.container, CM_QUERYRECORDEMPHASIS, MPFROMP(RECORD_FIRST()), MPFROMSHORT(CRA_SELECTED))));
}

void makeCurrent(NodeRecord* node)
{
    if (theOutline.currentNode && theOutline.currentNode != node && NodeInOutline(theOutline.currentNode))
        WinSendMsg(theDocument.container, CM_SETRECORDEMPHASIS, MPFROMP(&theOutline.currentNode->core),
                   MPFROM2SHORT(FALSE, CRA_SELECTED));
    WinSendMsg(theDocument.container, CM_SETRECORDEMPHASIS, MPFROMP(&node->core), MPFROM2SHORT(TRUE, CRA_SELECTED));
    theOutline.currentNode = node;
}

// What a node holds in memory, for the history's bound.
std::size_t nodeBytes(const NodeRecord* node)
{
    constexpr std::size_t kRecordOverhead = 64;  // the container's links beside the record
    std::size_t bytes = sizeof(NodeRecord) + kRecordOverhead + sizeof(void*) * 2;
    if (node->core.pszTree)
        bytes += std::strlen(node->core.pszTree) + 1;
    if (node->info)
        bytes += sizeof(NodeInfo) + (node->info->content ? node->info->contentSize : 0);
    return bytes;
}

// A subtree's shape while it is out of the container, breadth first: every node after its
// parent, and siblings in their order, so that appending each under its parent rebuilds it.
struct HeldNode {
    NodeRecord* node;
    size_t parent;  // index in the list (the top has none)
    bool expanded;
};

std::vector<HeldNode> captureSubtree(NodeRecord* top)
{
    std::vector<HeldNode> held{{top, 0, isExpanded(top)}};
    for (size_t i = 0; i < held.size(); ++i)
        for (NodeRecord* c = FirstChild(held[i].node); c; c = NextSibling(c))
            held.push_back({c, i, isExpanded(c)});
    return held;
}

// Puts a captured subtree back under parent after order, opened as it was. On failure
// whatever went in is taken out again.
bool reinsertSubtree(HWND container, const std::vector<HeldNode>& held, NodeRecord* parent, PRECORDCORE order)
{
    if (!InsertNode(container, held[0].node, parent, order))
        return false;
    for (size_t i = 1; i < held.size(); ++i) {
        if (!InsertNode(container, held[i].node, held[held[i].parent].node, RECORD_END())) {
            PRECORDCORE rec = &held[0].node->core;
            WinSendMsg(container, CM_REMOVERECORD, MPFROMP(&rec), MPFROM2SHORT(1, CMA_INVALIDATE));
            return false;
        }
    }
    // Deepest first: opening a node whose parents are still closed lays out nothing.
    for (size_t i = held.size(); i-- > 0;)
        if (held[i].expanded)
            WinSendMsg(container, CM_EXPANDTREE, MPFROMP(&held[i].node->core), nullptr);
    return true;
}

// A subtree that a step moves in and out of the outline. In, the outline owns its nodes;
// out, the step does, and frees them when it goes.
class SubtreeStep final : public undo::Step {
public:
    SubtreeStep(SubtreeVerb verb, NodeRecord* top, bool in)
        : verb_(verb), top_(top), in_(in), container_(theDocument.container),
          name_(entryName(top->core.pszTree))
    {
    }

    ~SubtreeStep() override
    {
        if (!in_)
            freeHeld();
    }

    std::string name() const override
    {
        switch (verb_) {
        case SubtreeVerb::Add: return PmText("add of %1", {name_});
        case SubtreeVerb::Paste: return PmText("paste of %1", {name_});
        case SubtreeVerb::Delete: return PmText("delete of %1", {name_});
        default: return PmText("cut of %1", {name_});
        }
    }
    std::size_t bytes() const override { return bytes_; }
    bool undo() override { return insertion() ? takeOut(false) : putIn(); }
    bool redo() override { return insertion() ? putIn() : takeOut(false); }

    bool insertion() const { return verb_ == SubtreeVerb::Add || verb_ == SubtreeVerb::Paste; }

    // Counts the subtree's memory, once: the bound needs a cost that does not change.
    void measure()
    {
        bytes_ = sizeof(*this);
        std::vector<NodeRecord*> pending{top_};
        while (!pending.empty()) {
            NodeRecord* n = pending.back();
            pending.pop_back();
            bytes_ += nodeBytes(n) + sizeof(HeldNode);
            for (NodeRecord* c = FirstChild(n); c; c = NextSibling(c))
                pending.push_back(c);
        }
    }

    // Out of the outline, as Delete takes a subtree: what open views hold that their nodes do
    // not is stored first, so that Undo brings it back, and then every view closes.
    bool takeOut(bool first)
    {
        if (!in_ || !NodeInOutline(top_))
            return false;
        NodeRecord* parent = ParentOf(top_);
        NodeRecord* prev = queryRecord(top_, CMA_PREV);
        WalkTree(top_, -1, WALK_STORE_CHANGED, nullptr);
        try {
            capture();
        } catch (const std::bad_alloc&) {
            held_.clear();
            return false;
        }
        parent_ = parent;
        prev_ = prev;
        parentExpandedIn_ = isExpanded(parent);
        WalkTree(top_, -1, WALK_CLOSE_VIEWS, nullptr);
        PRECORDCORE rec = &top_->core;
        WinSendMsg(theDocument.container, CM_REMOVERECORD, MPFROMP(&rec), MPFROM2SHORT(1, CMA_INVALIDATE));
        in_ = false;
        // The parent as the change left it: closed when its last child went.
        if (first)
            parentExpandedOut_ = isExpanded(parent);
        else if (parent && FirstChild(parent))
            setExpanded(parent, parentExpandedOut_);
        if (theDocument.rootNode && theDocument.rootNode->info) {
            ULONG& entries = theDocument.rootNode->info->entries;
            entries -= std::min(entries, countsOnRoot_);
        }
        currentFromSelection();
        theDocument.documentModified = TRUE;
        return true;
    }

    bool putIn()
    {
        if (in_ || held_.empty())
            return false;
        // Everything after this step was undone: its place is as it was, unless the
        // document is not the one it was recorded in.
        if ((parent_ && !NodeInOutline(parent_)) || (prev_ && (!NodeInOutline(prev_) || ParentOf(prev_) != parent_)))
            return false;
        if (!reinsertSubtree(container_, held_, parent_, prev_ ? &prev_->core : RECORD_FIRST()))
            return false;
        in_ = true;
        setExpanded(parent_, parentExpandedIn_);
        held_.clear();
        held_.shrink_to_fit();
        if (theDocument.rootNode && theDocument.rootNode->info)
            theDocument.rootNode->info->entries += countsOnRoot_;
        makeCurrent(top_);
        StatisticsNodeChanged(top_);
        theDocument.documentModified = TRUE;
        return true;
    }

    SubtreeVerb verb_;
    NodeRecord* top_;
    bool in_;
    HWND container_;
    std::string name_;
    NodeRecord* parent_ = nullptr;
    NodeRecord* prev_ = nullptr;  // none: first among its siblings
    bool parentExpandedIn_ = false;
    bool parentExpandedOut_ = false;
    ULONG countsOnRoot_ = 0;
    std::size_t bytes_ = 0;

private:
    void capture() { held_ = captureSubtree(top_); }

    void freeHeld()
    {
        // A container already gone freed the records itself.
        if (!WinIsWindow(mainWindow.hab, container_))
            return;
        std::vector<PRECORDCORE> records;
        records.reserve(std::min<size_t>(held_.size(), 65535));
        auto flush = [&] {
            if (!records.empty())
                WinSendMsg(container_, CM_FREERECORD, MPFROMP(records.data()),
                           MPFROMSHORT(static_cast<USHORT>(records.size())));
            records.clear();
        };
        for (const HeldNode& h : held_) {
            FreeNodeBlocks(h.node);
            records.push_back(&h.node->core);
            if (records.size() == 65535)
                flush();
        }
        flush();
        held_.clear();
    }

    std::vector<HeldNode> held_;
};

SubtreeStep* g_lastRemoval = nullptr;  // the latest Delete, which a Cut names as its own

class RenameStep final : public undo::Step {
public:
    RenameStep(NodeRecord* node, const char* oldName, const NodeStamp& oldWritten) : node_(node)
    {
        names_[0] = oldName ? oldName : "";
        names_[1] = node->core.pszTree ? node->core.pszTree : "";
        written_[0] = oldWritten;
        written_[1] = node->written;
    }
    // By the name it gave, for Undo and Redo alike: "rename of Letters".
    std::string name() const override { return PmText("rename of %1", {entryName(names_[1].c_str())}); }
    std::size_t bytes() const override { return sizeof(*this) + names_[0].size() + names_[1].size(); }
    bool undo() override { return apply(0); }
    bool redo() override { return apply(1); }

private:
    bool apply(int which) { return SetNameAsRename(node_, names_[which], written_[which]); }

    NodeRecord* node_;
    std::string names_[2];
    NodeStamp written_[2];
};

// Whether parent, prev is a place where top could stand: both in the outline, prev among
// parent's children, and parent not within top's own subtree.
bool placeFor(NodeRecord* top, NodeRecord* parent, NodeRecord* prev)
{
    if (!NodeInOutline(top) || (parent && !NodeInOutline(parent)))
        return false;
    if (prev && (prev == top || !NodeInOutline(prev) || ParentOf(prev) != parent))
        return false;
    for (NodeRecord* p = parent; p; p = ParentOf(p))
        if (p == top)
            return false;
    return true;
}

// Takes top out and puts it in under parent after prev (none: first), the same nodes with
// their subtree as it was. Open views stay open: they belong to the nodes, not the place.
// When the new place cannot be had, top goes back where it was.
bool relocate(NodeRecord* top, NodeRecord* parent, NodeRecord* prev)
{
    if (!placeFor(top, parent, prev))
        return false;
    NodeRecord* oldParent = ParentOf(top);
    NodeRecord* oldPrev = queryRecord(top, CMA_PREV);
    std::vector<HeldNode> held;
    try {
        held = captureSubtree(top);
    } catch (const std::bad_alloc&) {
        return false;
    }
    PRECORDCORE rec = &top->core;
    WinSendMsg(theDocument.container, CM_REMOVERECORD, MPFROMP(&rec), MPFROM2SHORT(1, CMA_INVALIDATE));
    if (!reinsertSubtree(theDocument.container, held, parent, prev ? &prev->core : RECORD_FIRST())) {
        reinsertSubtree(theDocument.container, held, oldParent, oldPrev ? &oldPrev->core : RECORD_FIRST());
        makeCurrent(top);
        return false;
    }
    makeCurrent(top);
    theDocument.documentModified = TRUE;
    return true;
}

// A subtree moved from one place to another: the same nodes, contents and stamps, only
// the place and the two parents' opening change.
class MoveStep final : public undo::Step {
public:
    // Made once the move is done; openedBefore is the two parents' opening before it (the
    // move itself may close the old parent).
    MoveStep(NodeRecord* top, NodeRecord* fromParent, NodeRecord* fromPrev, const bool openedBefore[2])
        : top_(top), name_(entryName(top->core.pszTree))
    {
        places_[0] = {fromParent, fromPrev};
        places_[1] = {ParentOf(top), queryRecord(top, CMA_PREV)};
        for (int p = 0; p < 2; ++p) {
            expanded_[0][p] = openedBefore[p];
            expanded_[1][p] = isExpanded(places_[p].parent);
        }
    }
    std::string name() const override { return PmText("move of %1", {name_}); }
    std::size_t bytes() const override { return sizeof(*this) + name_.size(); }
    bool undo() override { return apply(0); }
    bool redo() override { return apply(1); }

private:
    bool apply(int side)
    {
        if (!relocate(top_, places_[side].parent, places_[side].prev))
            return false;
        for (int p = 0; p < 2; ++p)
            if (places_[p].parent && FirstChild(places_[p].parent))
                setExpanded(places_[p].parent, expanded_[side][p]);
        return true;
    }

    struct Place {
        NodeRecord* parent;
        NodeRecord* prev;
    };
    NodeRecord* top_;
    std::string name_;
    Place places_[2];
    bool expanded_[2][2] = {};  // [before, after][old parent, new parent]
};

class IconStep final : public undo::Step {
public:
    explicit IconStep(bool shown) : shown_(shown) {}
    std::string name() const override { return shown_ ? "show icons" : "hide icons"; }
    std::size_t bytes() const override { return sizeof(*this); }
    bool undo() override { return apply(!shown_); }
    bool redo() override { return apply(shown_); }

private:
    static bool apply(bool shown)
    {
        if (!theDocument.rootNode)
            return false;
        theDocument.rootNode->flags =
            shown ? (theDocument.rootNode->flags | NF_SHOW_ICONS) : (theDocument.rootNode->flags & ~NF_SHOW_ICONS);
        SetOutlineView(CV_TREE | CA_TREELINE | (shown ? CV_ICON : CV_TEXT));
        theDocument.documentModified = TRUE;
        return true;
    }
    bool shown_;
};

// The outline's font lives in the root, and choosing it does not mark the document:
// neither do its Undo and Redo.
class FontStep final : public undo::Step {
public:
    FontStep(const FATTRS& oldFont, SHORT oldPoints)
    {
        fonts_[0] = oldFont;
        points_[0] = oldPoints;
        fonts_[1] = theDocument.rootNode->info->font;
        points_[1] = theDocument.rootNode->info->pointSize;
    }
    std::string name() const override { return "outline font"; }
    std::size_t bytes() const override { return sizeof(*this); }
    bool undo() override { return apply(0); }
    bool redo() override { return apply(1); }

private:
    bool apply(int which)
    {
        if (!theDocument.rootNode || !theDocument.rootNode->info)
            return false;
        theDocument.rootNode->info->font = fonts_[which];
        theDocument.rootNode->info->pointSize = points_[which];
        ApplyOutlineFont();
        return true;
    }
    FATTRS fonts_[2];
    SHORT points_[2];
};

void record(std::unique_ptr<undo::Step> step)
{
    g_lastRemoval = nullptr;
    g_history.record(std::move(step));
}

}  // namespace

undo::History& OutlineHistory()
{
    return g_history;
}

void ClearOutlineHistory()
{
    g_lastRemoval = nullptr;
    g_history.clear();
}

BOOL OutlineUndo()
{
    g_lastRemoval = nullptr;
    if (g_history.undo())
        return TRUE;
    WinAlarm(HWND_DESKTOP, WA_NOTE);
    return FALSE;
}

BOOL OutlineRedo()
{
    g_lastRemoval = nullptr;
    if (g_history.redo())
        return TRUE;
    WinAlarm(HWND_DESKTOP, WA_NOTE);
    return FALSE;
}

std::string OutlineUndoMenuText(bool redo)
{
    const undo::Step* step = redo ? g_history.nextRedo() : g_history.nextUndo();
    return undo::ItemText(redo, step ? step->name() : std::string());
}

BOOL RemoveSubtreeUndoably(NodeRecord* node, SubtreeVerb verb)
{
    if (!node || node == theDocument.rootNode || !NodeInOutline(node))
        return FALSE;
    std::unique_ptr<SubtreeStep> step;
    try {
        step = std::make_unique<SubtreeStep>(verb, node, true);
        step->measure();
    } catch (const std::bad_alloc&) {
        step.reset();
    }
    if (step && step->bytes() > g_history.maxBytes()) {
        // More than the history may hold: the older steps go as they would with it, and the
        // subtree goes for good at once.
        step.reset();
        ClearOutlineHistory();
    }
    if (theDocument.rootNode && theDocument.rootNode->info && theDocument.rootNode->info->entries && step)
        step->countsOnRoot_ = 1;  // the root counts a Delete as one node, whatever its size
    if (!step || !step->takeOut(true)) {
        // Too big, or no memory to hold it: the subtree goes for good, as before Undo.
        WalkTree(node, -1, WALK_DESTROY, nullptr);
        currentFromSelection();
        if (theDocument.rootNode && theDocument.rootNode->info && theDocument.rootNode->info->entries)
            --theDocument.rootNode->info->entries;
        theDocument.documentModified = TRUE;
        return TRUE;
    }
    SubtreeStep* kept = step.get();
    // A step bigger than the whole bound is freed with its nodes at once.
    record(std::move(step));
    if (g_history.nextUndo() == kept)
        g_lastRemoval = kept;
    return TRUE;
}

void MarkLatestRemovalAsCut(NodeRecord* top)
{
    if (g_lastRemoval && g_lastRemoval->top_ == top && g_history.nextUndo() == g_lastRemoval)
        g_lastRemoval->verb_ = SubtreeVerb::Cut;
    g_lastRemoval = nullptr;
}

void RecordSubtreeInsertion(NodeRecord* top, SubtreeVerb verb, bool parentWasExpanded, ULONG countsOnRoot)
{
    if (!top)
        return;
    try {
        auto step = std::make_unique<SubtreeStep>(verb, top, true);
        step->measure();
        step->parentExpandedOut_ = parentWasExpanded;
        step->countsOnRoot_ = countsOnRoot;
        record(std::move(step));
    } catch (const std::bad_alloc&) {
        // Without memory for the step, what came before cannot be undone in order either.
        ClearOutlineHistory();
    }
}

void RecordRename(NodeRecord* node, const char* oldName, const NodeStamp& oldWritten)
{
    if (!node)
        return;
    try {
        record(std::make_unique<RenameStep>(node, oldName, oldWritten));
    } catch (const std::bad_alloc&) {
        ClearOutlineHistory();
    }
}

BOOL SetNameAsRename(NodeRecord* node, const std::string& name, const NodeStamp& written)
{
    if (!NodeInOutline(node) || !SetNodeNameBytes(node, name.data(), name.size()))
        return FALSE;
    node->written = written;
    PRECORDCORE rec = &node->core;
    WinSendMsg(theDocument.container, CM_INVALIDATERECORD, MPFROMP(&rec), MPFROM2SHORT(1, 0));
    if (node->info && node->info->viewWindow)
        WinSetWindowText(node->info->viewWindow, node->core.pszTree);
    if (node == theDocument.rootNode)
        ShowRootInTitle();
    StatisticsNodeChanged(node);
    theDocument.documentModified = TRUE;
    return TRUE;
}

void RecordOutlineStep(std::unique_ptr<undo::Step> step)
{
    if (!step)
        return;
    try {
        record(std::move(step));
    } catch (const std::bad_alloc&) {
        ClearOutlineHistory();
    }
}

void RecordIconToggle()
{
    if (!theDocument.rootNode)
        return;
    try {
        record(std::make_unique<IconStep>((theDocument.rootNode->flags & NF_SHOW_ICONS) != 0));
    } catch (const std::bad_alloc&) {
        ClearOutlineHistory();
    }
}

void RecordOutlineFont(const FATTRS& oldFont, SHORT oldPoints)
{
    if (!theDocument.rootNode || !theDocument.rootNode->info)
        return;
    try {
        record(std::make_unique<FontStep>(oldFont, oldPoints));
    } catch (const std::bad_alloc&) {
        ClearOutlineHistory();
    }
}

BOOL MoveSubtreeUndoably(NodeRecord* node, NodeRecord* parent, NodeRecord* prev)
{
    if (!node || node == theDocument.rootNode || !placeFor(node, parent, prev))
        return FALSE;
    NodeRecord* fromParent = ParentOf(node);
    NodeRecord* fromPrev = queryRecord(node, CMA_PREV);
    if (fromParent == parent && fromPrev == prev)
        return FALSE;
    const bool opened[2] = {isExpanded(fromParent), isExpanded(parent)};
    if (!relocate(node, parent, prev))
        return FALSE;
    // The entry stays in sight where it went.
    setExpanded(parent, true);
    try {
        record(std::make_unique<MoveStep>(node, fromParent, fromPrev, opened));
    } catch (const std::bad_alloc&) {
        ClearOutlineHistory();
    }
    return TRUE;
}
