/*
 * Keeps a container's records as a tree: allocates, links, queries, sorts and frees them. Each
 * record is preceded in its block by a node holding its links, so either is reached from the other
 * by a fixed offset. A parent's children sit in a ring buffer whose moving base gives a child's
 * row from its stored position. A change checks its input first, then tells the observer, alters
 * the lists and counts, and tells it again. The set of allocated records decides which pointers
 * are believed; the set of selected ones shortens searches.
 */
#include "container/container_records.h"

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pm {

namespace {

// A record block is [RecordNode, padded][RECORDCORE][extra bytes], zero-filled.
constexpr size_t kHeader = (sizeof(RecordNode) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                           alignof(std::max_align_t);

}  // namespace

// ---- ChildList ----

bool ChildList::grow()
{
    // Doubling from 4 (4, 8, 16) keeps the capacity a power of two, as the mask in at() and set()
    // needs. Doubling 2^31 wraps to 0, which the test below refuses.
    uint32_t newCapacity = capacity ? capacity * 2 : 4;
    if (newCapacity < capacity)
        return false;
    auto* fresh = static_cast<RecordNode**>(std::malloc(sizeof(RecordNode*) * newCapacity));
    if (!fresh)
        return false;
    // The rows are unrolled while head and capacity still describe the old ring: row i lands in
    // slot i, so head restarts at 0. Positions and base are untouched, so no child is renumbered.
    for (uint32_t i = 0; i < count; ++i)
        fresh[i] = at(i);
    std::free(ring);
    ring = fresh;
    capacity = newCapacity;
    head = 0;
    return true;
}

bool ChildList::insert(uint32_t row, RecordNode* n)
{
    if (row > count)
        return false;
    // Growing comes before any field changes, so a failed allocation leaves the list as it was.
    if (count == capacity && !grow())
        return false;
    // The shorter side moves. With 6 children and row 1, head and base step back one, the old row
    // 0 is copied to the new front, and the children behind the slot gain a row because base fell,
    // without being touched.
    if (row < count / 2) {
        // Open a slot at the front and move the rows before the new one down by one.
        head = (head - 1) & (capacity - 1);
        --base;
        ++count;
        for (uint32_t i = 0; i < row; ++i) {
            RecordNode* m = at(i + 1);
            set(i, m);
            m->pos = base + i;
        }
    } else {
        ++count;
        for (uint32_t i = count - 1; i > row; --i) {
            RecordNode* m = at(i - 1);
            set(i, m);
            m->pos = base + i;
        }
    }
    set(row, n);
    n->pos = base + row;
    return true;
}

void ChildList::remove(uint32_t row)
{
    if (row >= count)
        return;
    if (row < count / 2) {
        for (uint32_t i = row; i > 0; --i) {
            RecordNode* m = at(i - 1);
            set(i, m);
            m->pos = base + i;
        }
        head = (head + 1) & (capacity - 1);
        ++base;
    } else {
        for (uint32_t i = row; i + 1 < count; ++i) {
            RecordNode* m = at(i + 1);
            set(i, m);
            m->pos = base + i;
        }
    }
    --count;
    if (count == 0) {
        head = 0;
        base = 0;
    }
}

bool ChildList::reserve(uint32_t more)
{
    // Keeps count + more within 2^31 - 1, which the doubling in grow() can reach without wrapping.
    if (more > UINT32_MAX / 2 - count)
        return false;
    while (capacity - count < more)
        if (!grow())
            return false;
    return true;
}

// The caller must have reserved the room: on too little of it, a bad row or an empty run nothing
// happens and nothing is reported.
void ChildList::insertRun(uint32_t row, RecordNode* const* nodes, uint32_t k)
{
    if (k == 0 || row > count || capacity - count < k)
        return;
    // With base 0, 10 children, row 2 and k 3, the two rows in front move instead of the eight
    // behind. Base falls to -3, so the child at position 2, which was row 2, becomes row 5.
    if (row < count - row) {
        // Open k slots at the front and move the rows before them down.
        head = (head - k) & (capacity - 1);
        base -= k;
        count += k;
        for (uint32_t i = 0; i < row; ++i) {
            RecordNode* m = at(i + k);
            set(i, m);
            m->pos = base + i;
        }
    } else {
        count += k;
        for (uint32_t i = count - 1; i >= row + k; --i) {
            RecordNode* m = at(i - k);
            set(i, m);
            m->pos = base + i;
        }
    }
    for (uint32_t j = 0; j < k; ++j) {
        set(row + j, nodes[j]);
        nodes[j]->pos = base + row + j;
    }
}

void ChildList::removeRun(uint32_t row, uint32_t k)
{
    if (k == 0 || row > count || k > count - row)
        return;
    // Compares the rows before the run with those after it. Taking 3 out at row 2 of 10 leaves 2
    // before and 5 after, so rows 0 and 1 are copied to slots 3 and 4; head and base then move up
    // by 3, and they are rows 0 and 1 again.
    if (row < count - row - k) {
        // The rows before the run move up to close it; their numbers stay.
        for (uint32_t i = row; i > 0; --i) {
            RecordNode* m = at(i - 1);
            set(i - 1 + k, m);
            m->pos = base + k + i - 1;
        }
        head = (head + k) & (capacity - 1);
        base += k;
    } else {
        for (uint32_t i = row; i + k < count; ++i) {
            RecordNode* m = at(i + k);
            set(i, m);
            m->pos = base + i;
        }
    }
    count -= k;
    if (count == 0) {
        head = 0;
        base = 0;
    }
}

void ChildList::release()
{
    std::free(ring);
    ring = nullptr;
    capacity = head = count = parents = 0;
    base = 0;
}

// ---- RecordStore ----

RecordStore::RecordStore() = default;

RecordStore::~RecordStore()
{
    clear();
}

// The header's size is a multiple of the strictest alignment, so the record is as well aligned as
// the block itself.
PRECORDCORE RecordStore::recordOf(RecordNode* n)
{
    return reinterpret_cast<PRECORDCORE>(reinterpret_cast<char*>(n) + kHeader);
}

RecordNode* RecordStore::nodeOf(PRECORDCORE r)
{
    return reinterpret_cast<RecordNode*>(reinterpret_cast<char*>(r) - kHeader);
}

// Null for a zero count or a size or count beyond the limits, and also when a block cannot be had
// part way: the records made so far are then freed again.
PRECORDCORE RecordStore::allocate(uint32_t extra, uint32_t count)
{
    if (extra > kMaxExtra || count == 0 || count > kMaxCount)
        return nullptr;
    const size_t bytes = kHeader + sizeof(RECORDCORE) + extra;
    PRECORDCORE first = nullptr;
    PRECORDCORE last = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        void* block = blocks_.allocate(bytes);
        if (!block) {
            while (first) {
                // The link lies in the block about to be freed, so it is read first.
                PRECORDCORE next = first->preccNextRecord;
                freeNode(nodeOf(first));
                first = next;
            }
            return nullptr;
        }
        auto* n = new (block) RecordNode();
        // Kept because freeNode() has to hand back the same number of bytes as was asked for.
        n->extra = extra;
        PRECORDCORE r = recordOf(n);
        r->cb = sizeof(RECORDCORE);
        records_.insert(r);
        if (last)
            last->preccNextRecord = r;
        else
            first = r;
        last = r;
    }
    return first;
}

// The address is looked up in the set before anything behind it is read, so a pointer the store
// does not hold gives null and is not followed.
RecordNode* RecordStore::find(const void* record) const
{
    if (!record || !records_.contains(record))
        return nullptr;
    return nodeOf(static_cast<PRECORDCORE>(const_cast<void*>(record)));
}

RecordNode* RecordStore::findInserted(const void* record) const
{
    RecordNode* n = find(record);
    return n && n->inserted ? n : nullptr;
}

// Everything is checked and the room reserved before the observer hears of it; from beginInsert on
// there is no way to fail.
bool RecordStore::insert(PRECORDCORE first, const RECORDINSERT& ri)
{
    if (ri.cRecordsInsert == 0 || ri.cRecordsInsert > records_.size())
        return false;
    // Every record of the chain must be ours, not yet inserted, and listed once.
    std::vector<RecordNode*> chain;
    chain.reserve(ri.cRecordsInsert);
    // The chain's nodes are not marked inserted until the end, so a chain that loops back on
    // itself shows only by this set.
    PointerSet listed;
    PRECORDCORE r = first;
    for (ULONG i = 0; i < ri.cRecordsInsert; ++i) {
        RecordNode* n = find(r);
        if (!n || n->inserted || listed.contains(n))
            return false;
        listed.insert(n);
        chain.push_back(n);
        r = r->preccNextRecord;
    }
    RecordNode* parent = &root_;
    if (ri.pRecordParent) {
        parent = findInserted(ri.pRecordParent);
        if (!parent)
            return false;
    }
    const uintptr_t order = reinterpret_cast<uintptr_t>(ri.pRecordOrder);
    uint32_t row;
    if (order == CMA_FIRST) {
        row = 0;
    } else if (order == CMA_END) {
        row = parent->kids.count;
    } else {
        // Any other value is the sibling to insert behind. It must be under the same parent, else
        // its row means nothing in this list.
        RecordNode* after = findInserted(ri.pRecordOrder);
        if (!after || after->parent != parent)
            return false;
        row = after->row() + 1;
    }
    if (static_cast<uint64_t>(parent->kids.count) + chain.size() > UINT32_MAX / 2)
        return false;
    // The whole chain in one run: one shift of the other children and one notice to the views.
    if (!parent->kids.reserve(static_cast<uint32_t>(chain.size())))
        return false;
    RecordNode* observedParent = parent == &root_ ? nullptr : parent;
    if (observer_)
        observer_->beginInsert(observedParent, row, static_cast<uint32_t>(chain.size()));
    // Read before the run goes in: parents counts the children that have children, so the
    // grandparent's count rises only when this parent gets its first ones.
    const bool wasEmpty = parent->kids.count == 0;
    parent->kids.insertRun(row, chain.data(), static_cast<uint32_t>(chain.size()));
    if (wasEmpty && parent != &root_)
        ++parent->parent->kids.parents;
    for (RecordNode* n : chain) {
        n->parent = parent;
        n->inserted = true;
        // State bits set while the record was outside the tree are dropped, together with its
        // entry in the selection, so that the two agree.
        recordOf(n)->flRecordAttr &= ~(CRA_SELECTED | CRA_CURSORED | CRA_EXPANDED);
        selected_.erase(n);
        ++inserted_;
    }
    if (observer_)
        observer_->endInsert();
    return true;
}

bool RecordStore::isAncestor(const RecordNode* ancestor, const RecordNode* n) const
{
    for (const RecordNode* p = n->parent; p && p != &root_; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

// The nodes must be the k children from row on, in order. The observer's first call still finds
// them in place. Their own subtrees stay attached and inserted_ is not lowered; forgetSubtree()
// sees to both afterwards.
void RecordStore::detachRun(RecordNode* parent, uint32_t row, RecordNode* const* nodes, uint32_t k)
{
    RecordNode* observedParent = parent == &root_ ? nullptr : parent;
    if (observer_)
        observer_->beginRemove(observedParent, row, k);
    parent->kids.removeRun(row, k);
    for (uint32_t i = 0; i < k; ++i) {
        if (nodes[i]->kids.count)
            --parent->kids.parents;
        nodes[i]->parent = nullptr;
        nodes[i]->inserted = false;
    }
    if (parent->kids.count == 0 && parent != &root_)
        --parent->parent->kids.parents;
    if (observer_)
        observer_->endRemove();
}

void RecordStore::forgetSubtree(RecordNode* n, bool freeThem)
{
    // A top detached from its parent is no longer marked inserted, yet still counted.
    if (!n->inserted)
        --inserted_;
    // Each record after its children, with no list of those still to visit (it would be
    // allocated among the frees, and a subtree can be deep): down through the last child
    // still there, back up through the parent.
    RecordNode* m = n;
    while (m) {
        if (m->kids.count) {
            RecordNode* last = m->kids.at(m->kids.count - 1);
            m->kids.remove(m->kids.count - 1);
            m = last;
            continue;
        }
        // Read before the node may be freed. For the starting node it is null, which ends the walk
        // without climbing into what lies above.
        RecordNode* up = m == n ? nullptr : m->parent;
        if (m->inserted)
            --inserted_;
        m->inserted = false;
        m->parent = nullptr;
        m->kids.release();
        m->belowGeneration = 0;  // its children are gone
        recordOf(m)->flRecordAttr &= ~(CRA_SELECTED | CRA_CURSORED | CRA_EXPANDED);
        selected_.erase(m);
        if (freeThem)
            freeNode(m);
        m = up;
    }
}

// One bad node refuses the whole request before anything changes. Duplicates are allowed: taken
// lets a node through once.
bool RecordStore::remove(const std::vector<RecordNode*>& nodes, bool freeThem)
{
    for (RecordNode* n : nodes)
        if (!n || !n->inserted)
            return false;
    // A record whose ancestor is removed as well goes with that ancestor.
    PointerSet going;
    // Given A, its child B and A again, B is covered by A and the repeat is skipped, leaving A as
    // the one top.
    for (RecordNode* n : nodes)
        going.insert(n);
    std::vector<RecordNode*> tops;
    PointerSet taken;
    for (RecordNode* n : nodes) {
        if (taken.contains(n))
            continue;
        bool covered = false;
        for (const RecordNode* p = n->parent; p && p != &root_; p = p->parent)
            if (going.contains(p)) {
                covered = true;
                break;
            }
        if (!covered) {
            taken.insert(n);
            tops.push_back(n);
        }
    }
    // Neighbours under one parent go out as one run, the last runs first so that the rows
    // of those before them stay as they are.
    std::sort(tops.begin(), tops.end(), [](const RecordNode* a, const RecordNode* b) {
        return a->parent != b->parent ? std::less<const RecordNode*>()(a->parent, b->parent) : a->row() < b->row();
    });
    // Rows 2, 3, 4 and 7 of one parent go as the run 7 and then the run 2 to 4, so two notices
    // cover four records.
    for (size_t end = tops.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && tops[begin - 1]->parent == tops[begin]->parent &&
               tops[begin - 1]->row() + 1 == tops[begin]->row())
            --begin;
        RecordNode* parent = tops[begin]->parent;
        detachRun(parent, tops[begin]->row(), tops.data() + begin, static_cast<uint32_t>(end - begin));
        for (size_t i = begin; i < end; ++i)
            forgetSubtree(tops[i], freeThem);
        if (parent != &root_ && parent->kids.count == 0)
            recordOf(parent)->flRecordAttr &= ~CRA_EXPANDED;
        end = begin;
    }
    return true;
}

void RecordStore::removeAll(bool freeThem)
{
    if (observer_)
        observer_->beginRemoveAll();
    // Every record goes: the selection is forgotten at once.
    selected_ = PointerSet();
    // When no record stays (none is held outside the tree), the blocks go whole.
    const bool whole = freeThem && records_.size() == inserted_;
    // The root's list is read by index and left alone until the loop is over; forgetSubtree() does
    // not touch the list above its starting node.
    for (uint32_t i = 0; i < root_.kids.count; ++i)
        forgetSubtree(root_.kids.at(i), freeThem && !whole);
    root_.kids.release();
    if (whole) {
        records_ = PointerSet();
        blocks_.release();
    }
    if (observer_)
        observer_->endRemoveAll();
}

void RecordStore::freeNode(RecordNode* n)
{
    selected_.erase(n);
    n->kids.release();
    records_.erase(recordOf(n));
    const size_t bytes = kHeader + recordBytes(n);
    n->~RecordNode();
    blocks_.free(n, bytes);
    if (records_.size() == 0)
        blocks_.release();
}

void RecordStore::clear()
{
    // Gathered first, because freeNode() erases from the very set being walked. The order does not
    // matter, as freeing a node follows none of its links.
    std::vector<const void*> all;
    all.reserve(records_.size());
    records_.forEach([&](const void* r) { all.push_back(r); });
    for (const void* r : all)
        freeNode(nodeOf(static_cast<PRECORDCORE>(const_cast<void*>(r))));
    root_.kids.release();
    inserted_ = 0;
    selected_ = PointerSet();
}

ULONG RecordStore::queryTree(CNRTREEENTRY* entries, ULONG capacity) const
{
    struct Place {
        const RecordNode* parent;
        uint32_t row;
    };
    // The stack holds the path down to the current list, so its size less one is the depth: 0 for
    // a top-level record, 1 for its child.
    std::vector<Place> stack{{&root_, 0}};
    ULONG count = 0;
    while (!stack.empty()) {
        Place& p = stack.back();
        if (p.row >= p.parent->kids.count) {
            stack.pop_back();
            continue;
        }
        RecordNode* n = p.parent->kids.at(p.row++);
        // The records lie all over the heap: the next sibling is asked for from memory early.
        if (p.row + 2 < p.parent->kids.count)
            __builtin_prefetch(p.parent->kids.at(p.row + 2));
        if (entries && count < capacity)
            entries[count] = {recordOf(n), static_cast<LONG>(stack.size() - 1), static_cast<BOOL>(n->kids.count ? TRUE : FALSE)};
        ++count;
        if (n->kids.count)
            stack.push_back({n, 0});
    }
    return count;
}

PRECORDCORE RecordStore::query(PRECORDCORE record, USHORT cmd) const
{
    const RecordNode* top = &root_;
    switch (cmd) {
    case CMA_FIRST:
        return top->kids.count ? recordOf(top->kids.at(0)) : nullptr;
    case CMA_LAST:
        return top->kids.count ? recordOf(top->kids.at(top->kids.count - 1)) : nullptr;
    default:
        break;
    }
    RecordNode* n = findInserted(record);
    if (!n)
        return nullptr;
    const RecordNode* p = n->parent;
    switch (cmd) {
    case CMA_NEXT:
        return n->row() + 1 < p->kids.count ? recordOf(p->kids.at(n->row() + 1)) : nullptr;
    case CMA_PREV:
        return n->row() > 0 ? recordOf(p->kids.at(n->row() - 1)) : nullptr;
    case CMA_PARENT:
        return p == &root_ ? nullptr : recordOf(const_cast<RecordNode*>(p));
    case CMA_FIRSTCHILD:
        return n->kids.count ? recordOf(n->kids.at(0)) : nullptr;
    case CMA_LASTCHILD:
        return n->kids.count ? recordOf(n->kids.at(n->kids.count - 1)) : nullptr;
    default:
        return nullptr;
    }
}

RecordNode* RecordStore::nextPreorder(RecordNode* n) const
{
    if (n->kids.count)
        return n->kids.at(0);
    while (n && n != &root_) {
        RecordNode* p = n->parent;
        uint32_t r = n->row();
        if (r + 1 < p->kids.count)
            return p->kids.at(r + 1);
        n = p;
    }
    return nullptr;
}

// The attribute bit and the set change together, since findWithAttr() trusts the set for small
// selections.
void RecordStore::setSelected(RecordNode* n, bool on)
{
    if (on) {
        recordOf(n)->flRecordAttr |= CRA_SELECTED;
        selected_.insert(n);
    } else {
        recordOf(n)->flRecordAttr &= ~CRA_SELECTED;
        selected_.erase(n);
    }
}

bool RecordStore::precedes(const RecordNode* a, const RecordNode* b) const
{
    if (a == b)
        return false;
    // Each path runs from the node up, so the top-level record is at its end and the comparison
    // goes backwards from there. For A/B/C against A/D the paths part at B and D, siblings whose
    // rows decide.
    std::vector<const RecordNode*> pa, pb;
    for (const RecordNode* p = a; p && p != &root_; p = p->parent)
        pa.push_back(p);
    for (const RecordNode* p = b; p && p != &root_; p = p->parent)
        pb.push_back(p);
    // Walk down from the top while the paths agree.
    size_t i = pa.size(), j = pb.size();
    while (i > 0 && j > 0 && pa[i - 1] == pb[j - 1])
        --i, --j;
    if (i == 0)
        return true;   // a is an ancestor of b
    if (j == 0)
        return false;  // b is an ancestor of a
    return pa[i - 1]->row() < pb[j - 1]->row();
}

PRECORDCORE RecordStore::findWithAttr(RecordNode* from, ULONG attr) const
{
    // The selection is usually one record: found without a walk.
    constexpr size_t kFew = 8;
    if (attr == CRA_SELECTED && selected_.size() <= kFew) {
        const RecordNode* best = nullptr;
        selected_.forEach([&](const void* p) {
            const auto* s = static_cast<const RecordNode*>(p);
            // precedes() is false for a node and itself, so from is not found again.
            if (!s->inserted || (from && !precedes(from, s)))
                return;
            if (!best || precedes(s, best))
                best = s;
        });
        return best ? recordOf(const_cast<RecordNode*>(best)) : nullptr;
    }
    RecordNode* n = from ? nextPreorder(from) : (root_.kids.count ? root_.kids.at(0) : nullptr);
    for (; n; n = nextPreorder(n)) {
        PRECORDCORE r = recordOf(n);
        if ((r->flRecordAttr & attr) == attr)
            return r;
    }
    return nullptr;
}

// Each list of siblings is sorted by itself; depths and parents stay. cmp runs in the middle of
// this and must not change the tree, as order holds plain node pointers.
bool RecordStore::sort(PFNCNRSORT cmp, PVOID storage)
{
    if (!cmp)
        return false;
    if (observer_)
        observer_->beginReorder();
    std::vector<RecordNode*> lists{&root_};
    std::vector<RecordNode*> order;
    while (!lists.empty()) {
        RecordNode* p = lists.back();
        lists.pop_back();
        ChildList& kids = p->kids;
        order.clear();
        for (uint32_t i = 0; i < kids.count; ++i) {
            order.push_back(kids.at(i));
            if (kids.at(i)->kids.count)
                lists.push_back(kids.at(i));
        }
        // stable_sort stays inside its range even with an inconsistent comparison.
        std::stable_sort(order.begin(), order.end(), [&](RecordNode* a, RecordNode* b) {
            return cmp(recordOf(a), recordOf(b), storage) < 0;
        });
        // The ring, head and base stay; what is rewritten is who stands in which row, and with it
        // the position.
        for (uint32_t i = 0; i < kids.count; ++i) {
            kids.set(i, order[i]);
            order[i]->pos = kids.base + i;
        }
    }
    if (observer_)
        observer_->endReorder();
    return true;
}

void RecordStore::freeLone(RecordNode* n)
{
    if (n && !findInserted(recordOf(n)))
        freeNode(n);
}

}  // namespace pm
