// The container's record tree: allocation, the parent / child / sibling links, insertion,
// removal, queries and sorting. No Qt here: the model over it is told of every change
// through RecordObserver, before and after, so that Qt's views stay consistent.
#pragma once

#include <cstdint>
#include <vector>

#include "container/pointer_set.h"
#include "container/record_blocks.h"
#include "platform/pmcnr.h"

namespace pm {

struct RecordNode;

// The children of one node in display order. A ring buffer with a moving base number, so
// that inserting or removing at either end is constant time and a child's row is
// (its position number - base) without renumbering the others.
struct ChildList {
    RecordNode** ring = nullptr;
    uint32_t capacity = 0;  // a power of two, or 0
    uint32_t head = 0;
    uint32_t count = 0;
    // How many of these children have children of their own (kept by RecordStore): none, and
    // showing them all is a copy of the list.
    uint32_t parents = 0;
    int64_t base = 0;

    RecordNode* at(uint32_t row) const { return ring[(head + row) & (capacity - 1)]; }
    void set(uint32_t row, RecordNode* n) { ring[(head + row) & (capacity - 1)] = n; }
    bool insert(uint32_t row, RecordNode* n);
    void remove(uint32_t row);
    // Room for `more` children beyond those there, so that inserting them cannot fail.
    bool reserve(uint32_t more);
    // k children put in at row, or taken out from row, with one shift of the others: a run
    // costs the shorter side of the list once, not once per child.
    void insertRun(uint32_t row, RecordNode* const* nodes, uint32_t k);
    void removeRun(uint32_t row, uint32_t k);
    void release();

private:
    bool grow();
};

struct RecordNode {
    RecordNode* parent = nullptr;  // the store's root for top-level records; null when not inserted
    ChildList kids;
    int64_t pos = 0;               // position number inside parent->kids
    uint32_t extra = 0;            // bytes after the RECORDCORE
    bool inserted = false;
    // The width of the row's icon and name in the tree view, when measured in that view's
    // generation (NameColumn): kept so that showing the row again measures nothing.
    int32_t nameWidth = 0;
    uint32_t nameGeneration = 0;
    // The widest row of the subtree below the record, as it shows when the record is open,
    // when counted in that generation (NameColumn); a record that leaves the tree loses it.
    int32_t belowWidth = 0;
    uint32_t belowGeneration = 0;
    // The tree view's: the row's place among the shown rows when last numbered, and whether
    // it is open there (equal to the view's generation; a reset closes every row at once).
    uint32_t viewRow = 0;
    uint32_t viewOpen = 0;

    uint32_t row() const { return static_cast<uint32_t>(pos - parent->kids.base); }
};

class RecordObserver {
public:
    virtual ~RecordObserver() = default;
    // parent is null for the top level; count rows from row.
    virtual void beginInsert(RecordNode* parent, uint32_t row, uint32_t count) = 0;
    virtual void endInsert() = 0;
    virtual void beginRemove(RecordNode* parent, uint32_t row, uint32_t count) = 0;
    virtual void endRemove() = 0;
    virtual void beginReorder() = 0;
    virtual void endReorder() = 0;
    // Every record goes: one notice, whatever their number and depth.
    virtual void beginRemoveAll() = 0;
    virtual void endRemoveAll() = 0;
};

class RecordStore {
public:
    RecordStore();
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    void setObserver(RecordObserver* o) { observer_ = o; }

    static constexpr uint32_t kMaxExtra = 65535;
    static constexpr uint32_t kMaxCount = 65535;
    // count zero-filled records chained by preccNextRecord, or null.
    PRECORDCORE allocate(uint32_t extra, uint32_t count);

    // A record this store allocated and still holds (inserted or not), or null.
    RecordNode* find(const void* record) const;
    // The inserted records in pre-order, up to capacity of them into entries; answers how
    // many there are.
    ULONG queryTree(CNRTREEENTRY* entries, ULONG capacity) const;
    RecordNode* findInserted(const void* record) const;
    static PRECORDCORE recordOf(RecordNode* n);
    static RecordNode* nodeOf(PRECORDCORE r);
    // The size of the record block, RECORDCORE included.
    static size_t recordBytes(const RecordNode* n) { return sizeof(RECORDCORE) + n->extra; }

    // Inserts count records chained from first; false (and nothing inserted) on bad input.
    bool insert(PRECORDCORE first, const RECORDINSERT& ri);
    // Removes the records with their subtrees; false (nothing removed) if one is not inserted.
    bool remove(const std::vector<RecordNode*>& nodes, bool freeThem);
    void removeAll(bool freeThem);
    // Frees one record that was never inserted.
    void freeLone(RecordNode* n);
    // Frees everything, inserted or not, without telling the observer.
    void clear();

    PRECORDCORE query(PRECORDCORE record, USHORT cmd) const;
    // The next record in pre-order after from (null: from the start) with all bits of attr.
    PRECORDCORE findWithAttr(RecordNode* from, ULONG attr) const;
    // Selection goes through here, so that asking for the selected records need not walk them all.
    void setSelected(RecordNode* n, bool on);
    // Whether a comes before b in pre-order; both inserted.
    bool precedes(const RecordNode* a, const RecordNode* b) const;
    RecordNode* nextPreorder(RecordNode* n) const;
    bool sort(PFNCNRSORT cmp, PVOID storage);

    RecordNode* root() { return &root_; }
    const RecordNode* root() const { return &root_; }
    bool isTop(const RecordNode* n) const { return n == &root_; }
    uint32_t insertedCount() const { return inserted_; }
    bool isAncestor(const RecordNode* ancestor, const RecordNode* n) const;

private:
    void detachRun(RecordNode* parent, uint32_t row, RecordNode* const* nodes, uint32_t k);
    void forgetSubtree(RecordNode* n, bool freeThem);
    void freeNode(RecordNode* n);

    RecordNode root_;
    RecordBlocks blocks_; // where the records live
    PointerSet records_;  // every record allocated and not yet freed
    PointerSet selected_; // the records with CRA_SELECTED
    uint32_t inserted_ = 0;
    RecordObserver* observer_ = nullptr;
};

}  // namespace pm
