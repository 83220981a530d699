// The container's record tree on its own: the child lists that keep rows without
// renumbering, insertion orders, queries, removal with subtrees, sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/container/container_records.h"

namespace {

using pm::RecordNode;
using pm::RecordStore;

// rc comes first so that record pointers from the store can be cast to Row; key names the record
// in the expected orders.
struct Row {
    RECORDCORE rc;
    int key;
};

class Records : public ::testing::Test {
protected:
    // The record is allocated but not yet in the tree. The store adds the size of RECORDCORE
    // itself, so only the bytes beyond it are asked for.
    Row* make(int key)
    {
        auto* r = reinterpret_cast<Row*>(store.allocate(sizeof(Row) - sizeof(RECORDCORE), 1));
        r->key = key;
        return r;
    }
    // order is RECORD_FIRST, RECORD_END or a sibling after which the new record goes; without a
    // parent it goes to the top level.
    Row* add(int key, Row* parent = nullptr, PRECORDCORE order = RECORD_END())
    {
        Row* r = make(key);
        RECORDINSERT ri{sizeof(RECORDINSERT), order, parent ? &parent->rc : nullptr, TRUE, CMA_TOP, 1};
        EXPECT_TRUE(store.insert(&r->rc, ri));
        return r;
    }
    // Follows CMA_NEXT, which stays among siblings and gives null after the last, so children of
    // children are not listed.
    std::vector<int> children(Row* parent = nullptr)
    {
        std::vector<int> keys;
        PRECORDCORE c = parent ? store.query(&parent->rc, CMA_FIRSTCHILD) : store.query(nullptr, CMA_FIRST);
        for (; c; c = store.query(c, CMA_NEXT))
            keys.push_back(reinterpret_cast<Row*>(c)->key);
        return keys;
    }
    // Every child's row must match its place, whatever moved around it.
    void expectRowsConsistent(const RecordNode* parent)
    {
        uint32_t parents = 0;
        for (uint32_t i = 0; i < parent->kids.count; ++i) {
            ASSERT_EQ(parent->kids.at(i)->row(), i);
            ASSERT_EQ(parent->kids.at(i)->parent, parent);
            parents += parent->kids.at(i)->kids.count ? 1 : 0;
        }
        EXPECT_EQ(parent->kids.parents, parents);
    }
    RecordStore store;
};

TEST_F(Records, AllocationIsZeroFilledChainedAndBounded)
{
    auto* first = store.allocate(40, 3);
    ASSERT_NE(first, nullptr);
    int n = 0;
    for (PRECORDCORE r = first; r; r = r->preccNextRecord, ++n) {
        EXPECT_EQ(r->cb, sizeof(RECORDCORE));
        EXPECT_EQ(r->flRecordAttr, 0u);
        // r + 1 is the first byte behind the record core, where the 40 extra bytes asked for
        // begin.
        const auto* extra = reinterpret_cast<const unsigned char*>(r + 1);
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(extra[i], 0);
        // An allocated record is known to find at once, but to findInserted only when it is in the
        // tree.
        EXPECT_NE(store.find(r), nullptr);
        EXPECT_EQ(store.findInserted(r), nullptr);
    }
    EXPECT_EQ(n, 3);
    // Refusals give null: first for no records at all, then for one more than each limit.
    EXPECT_EQ(store.allocate(0, 0), nullptr);
    EXPECT_EQ(store.allocate(RecordStore::kMaxExtra + 1, 1), nullptr);
    EXPECT_EQ(store.allocate(8, RecordStore::kMaxCount + 1), nullptr);
}

// Records share blocks: a slot freed and handed out again is zero; removing every record
// gives the blocks back only when none is held outside the tree, and one held survives it.
TEST_F(Records, FreedSlotsComeBackZeroAndAHeldRecordOutlivesRemovingAll)
{
    Row* a = add(1);
    // Marks the slot, so that old contents would show if it were handed out again uncleared.
    a->rc.flRecordAttr |= CRA_SELECTED;
    ASSERT_TRUE(store.remove({store.findInserted(&a->rc)}, true));
    auto* again = store.allocate(sizeof(Row) - sizeof(RECORDCORE), 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->flRecordAttr, 0u);
    EXPECT_EQ(reinterpret_cast<Row*>(again)->key, 0);

    Row* held = add(7);
    // Taken out but not freed: held is outside the tree yet still belongs to the store, which must
    // keep its block through removeAll.
    ASSERT_TRUE(store.remove({store.findInserted(&held->rc)}, false));
    Row* parent = add(-1);
    for (int i = 0; i < 5000; ++i)  // more than one block
        add(i, i % 2 ? nullptr : parent);
    store.removeAll(true);
    EXPECT_EQ(store.insertedCount(), 0u);
    // Had the block of held been handed out again, one of these rows could land on it. The checks
    // below look at its key, whether the store still knows it, and whether any new row shares its
    // address.
    std::vector<Row*> fresh;
    for (int i = 0; i < 5000; ++i)
        fresh.push_back(add(100 + i));
    EXPECT_EQ(held->key, 7);
    ASSERT_NE(store.find(&held->rc), nullptr);
    EXPECT_EQ(std::find(fresh.begin(), fresh.end(), held), fresh.end());
    RECORDINSERT ri{sizeof(RECORDINSERT), RECORD_FIRST(), nullptr, TRUE, CMA_TOP, 1};
    ASSERT_TRUE(store.insert(&held->rc, ri));
    EXPECT_EQ(children().front(), 7);

    // Nothing held: the store empties whole and fills again.
    store.removeAll(true);
    EXPECT_EQ(store.find(&held->rc), nullptr);
    add(1);
    // The inner add runs first: 3 goes in behind 1, then 2 goes under 3, so the top level reads 1,
    // 3.
    add(2, add(3));
    EXPECT_EQ(children(), (std::vector<int>{1, 3}));
}

TEST_F(Records, InsertionOrders)
{
    Row* a = add(1);
    add(3);
    add(0, nullptr, RECORD_FIRST());
    // A record passed as the order puts the new one right behind it: 0, 1, 3 becomes 0, 1, 2, 3.
    add(2, nullptr, &a->rc);
    EXPECT_EQ(children(), (std::vector<int>{0, 1, 2, 3}));
    Row* c1 = add(10, a);
    add(12, a);
    add(11, a, &c1->rc);
    add(9, a, RECORD_FIRST());
    EXPECT_EQ(children(a), (std::vector<int>{9, 10, 11, 12}));
    EXPECT_EQ(store.query(&c1->rc, CMA_PARENT), &a->rc);
    EXPECT_EQ(store.query(&a->rc, CMA_PARENT), nullptr);
    EXPECT_EQ(reinterpret_cast<Row*>(store.query(&a->rc, CMA_LASTCHILD))->key, 12);
    EXPECT_EQ(reinterpret_cast<Row*>(store.query(&c1->rc, CMA_PREV))->key, 9);
    EXPECT_EQ(reinterpret_cast<Row*>(store.query(nullptr, CMA_LAST))->key, 3);
    EXPECT_EQ(store.insertedCount(), 8u);
}

TEST_F(Records, InsertRefusesBadInputAndChangesNothing)
{
    Row* a = add(1);
    Row* b = add(2);
    Row* child = add(5, a);
    // loose is a valid record outside the tree, so each case that uses it is refused for the one
    // reason it names.
    Row* loose = make(7);
    Row twin{};  // never allocated by the store
    struct Case {
        const char* what;
        PRECORDCORE record;
        PRECORDCORE order;
        PRECORDCORE parent;
        ULONG count;
    } cases[] = {
        {"already inserted", &a->rc, RECORD_END(), nullptr, 1},
        {"not ours", &twin.rc, RECORD_END(), nullptr, 1},
        {"order under another parent", &loose->rc, &child->rc, nullptr, 1},
        {"parent not inserted", &loose->rc, RECORD_END(), &twin.rc, 1},
        {"no records", &loose->rc, RECORD_END(), nullptr, 0},
        {"chain longer than the records", &loose->rc, RECORD_END(), nullptr, 2},
    };
    for (const Case& c : cases) {
        RECORDINSERT ri{sizeof(RECORDINSERT), c.order, c.parent, TRUE, CMA_TOP, c.count};
        EXPECT_FALSE(store.insert(c.record, ri)) << c.what;
    }
    EXPECT_EQ(children(), (std::vector<int>{1, 2}));
    EXPECT_EQ(children(a), (std::vector<int>{5}));
    // Still a, b and child: the short chain of the last case must not leave its first record
    // behind.
    EXPECT_EQ(store.insertedCount(), 3u);
    (void)b;
}

TEST_F(Records, RowsStayRightWhateverEndChanges)
{
    // Insert and remove at the front, the back and the middle; each child's row must be
    // its place afterwards, since the model hands rows to Qt.
    std::vector<Row*> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back(add(i));
    for (int i = 0; i < 10; ++i)
        add(100 + i, nullptr, RECORD_FIRST());
    add(200, nullptr, &rows[20]->rc);
    add(201, nullptr, &rows[2]->rc);
    expectRowsConsistent(store.root());
    // Checked after each removal rather than once at the end, so a wrong row that a later removal
    // would put right is still caught.
    for (int i : {0, 39, 20, 5, 30}) {
        ASSERT_TRUE(store.remove({store.findInserted(&rows[i]->rc)}, true));
        expectRowsConsistent(store.root());
    }
    std::vector<int> keys = children();
    EXPECT_EQ(keys.size(), 40u + 10u + 2u - 5u);
    EXPECT_EQ(keys.front(), 109);
    EXPECT_EQ(keys.back(), 38);
}

// A chain goes in as one run and neighbours go out as runs: the order is a plain list's, every
// row is its place, and the views hear of each run once, with its size.
TEST_F(Records, ChainsAndNeighboursMoveAsRunsAtEitherSide)
{
    // Writes down the place and size of each run as it is announced. Removing everything has a
    // notice of its own, counted apart.
    struct Notices : pm::RecordObserver {
        std::vector<std::pair<uint32_t, uint32_t>> inserts, removes;
        void beginInsert(RecordNode*, uint32_t row, uint32_t count) override { inserts.push_back({row, count}); }
        void endInsert() override {}
        void beginRemove(RecordNode*, uint32_t row, uint32_t count) override { removes.push_back({row, count}); }
        void endRemove() override {}
        void beginReorder() override {}
        void endReorder() override {}
        int wholeRemovals = 0;
        void beginRemoveAll() override { ++wholeRemovals; }
        void endRemoveAll() override {}
    } notices;
    store.setObserver(&notices);
    // A plain list of keys that is given the same changes as the store; the two must agree after
    // each stage.
    std::vector<int> expected;
    std::vector<Row*> rows;
    for (int i = 0; i < 30; ++i) {
        rows.push_back(add(i));
        expected.push_back(i);
    }
    auto chain = [&](int first, int count, size_t after) {
        auto* head = reinterpret_cast<Row*>(store.allocate(sizeof(Row) - sizeof(RECORDCORE), count));
        int key = first;
        for (PRECORDCORE r = &head->rc; r; r = r->preccNextRecord)
            reinterpret_cast<Row*>(r)->key = key++;
        RECORDINSERT ri{sizeof(RECORDINSERT), &rows[after]->rc, nullptr, TRUE, CMA_TOP, static_cast<ULONG>(count)};
        ASSERT_TRUE(store.insert(&head->rc, ri));
        // insert returns the place of the new key, so adding 1 moves past it and the run keeps its
        // order.
        auto at = std::find(expected.begin(), expected.end(), rows[after]->key) + 1;
        for (int k = 0; k < count; ++k)
            at = expected.insert(at, first + k) + 1;
    };
    notices.inserts.clear();
    chain(100, 5, 3);    // near the front: the rows before move
    chain(200, 7, 25);   // near the back: the rows after move
    // Key 3 is at row 3, so the first run starts at 4. Its 5 rows push key 25 to row 30, so the
    // second starts at 31.
    EXPECT_EQ(notices.inserts, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 5}, {31, 7}}));
    EXPECT_EQ(children(), expected);
    expectRowsConsistent(store.root());

    // Two runs and a lone row, listed out of order.
    std::vector<RecordNode*> going;
    for (int i : {12, 2, 10, 3, 11, 27, 1})
        going.push_back(store.findInserted(&rows[i]->rc));
    for (int i : {12, 2, 10, 3, 11, 27, 1})
        expected.erase(std::find(expected.begin(), expected.end(), i));
    ASSERT_TRUE(store.remove(going, true));
    EXPECT_EQ(children(), expected);
    expectRowsConsistent(store.root());
    // Key 27 is at row 39, behind both runs put in; 10 to 12 are at rows 15 to 17, and 1 to 3 are
    // still at their own numbers. The last run goes first, so the rows of the earlier ones stay
    // valid.
    EXPECT_EQ(notices.removes, (std::vector<std::pair<uint32_t, uint32_t>>{{39, 1}, {15, 3}, {1, 3}}));

    // Everything goes as one notice, nested records too.
    add(500, add(400, rows[5]));
    notices.removes.clear();
    store.removeAll(true);
    EXPECT_EQ(notices.wholeRemovals, 1);
    EXPECT_TRUE(notices.removes.empty());
    EXPECT_EQ(store.insertedCount(), 0u);
    EXPECT_EQ(store.root()->kids.count, 0u);
    // The store outlives notices, which is a local, so it must let go of it before the test ends.
    store.setObserver(nullptr);
}

TEST_F(Records, RemovalTakesTheSubtreeAndForgetsIt)
{
    Row* a = add(1);
    Row* b = add(2);
    Row* c = add(3, a);
    Row* d = add(4, c);
    ASSERT_TRUE(store.remove({store.findInserted(&a->rc)}, true));
    EXPECT_EQ(children(), (std::vector<int>{2}));
    EXPECT_EQ(store.insertedCount(), 1u);
    // The descendants are gone along with a, and a query on a record the store no longer knows
    // answers null.
    for (Row* gone : {a, c, d}) {
        EXPECT_EQ(store.find(gone), nullptr);
        EXPECT_EQ(store.query(&gone->rc, CMA_NEXT), nullptr);
        EXPECT_EQ(store.query(&gone->rc, CMA_FIRSTCHILD), nullptr);
    }
    // Without freeing, the record stays ours and can go in again.
    ASSERT_TRUE(store.remove({store.findInserted(&b->rc)}, false));
    EXPECT_NE(store.find(&b->rc), nullptr);
    RECORDINSERT ri{sizeof(RECORDINSERT), RECORD_END(), nullptr, TRUE, CMA_TOP, 1};
    EXPECT_TRUE(store.insert(&b->rc, ri));
    EXPECT_EQ(children(), (std::vector<int>{2}));
}

TEST_F(Records, RemovingTheLastChildClearsExpanded)
{
    Row* a = add(1);
    Row* c = add(2, a);
    // The flag is set straight on the record. The store clears it itself when the last child goes,
    // so a childless record is not left marked as open.
    a->rc.flRecordAttr |= CRA_EXPANDED;
    ASSERT_TRUE(store.remove({store.findInserted(&c->rc)}, true));
    EXPECT_FALSE(a->rc.flRecordAttr & CRA_EXPANDED);
}

// Each list knows how many of its children have children, as records come and go at every
// level: a view shows a list with none by copying it.
TEST_F(Records, ListsCountTheirChildrenWithChildren)
{
    auto expectCounted = [&] {
        std::vector<const RecordNode*> lists{store.root()};
        while (!lists.empty()) {
            const RecordNode* p = lists.back();
            lists.pop_back();
            uint32_t parents = 0;
            for (uint32_t i = 0; i < p->kids.count; ++i) {
                parents += p->kids.at(i)->kids.count ? 1 : 0;
                lists.push_back(p->kids.at(i));
            }
            ASSERT_EQ(p->kids.parents, parents);
        }
    };
    // Once built, the root's list counts 2, a and b, and a's list counts 1, which is c; d is still
    // a leaf.
    Row* a = add(1);
    Row* b = add(2);
    Row* c = add(3, a);
    Row* d = add(4, a);
    Row* e = add(5, c);
    add(6, b);
    // Nodes are looked up before the removal, which may free the rows. With freeThem false the
    // records can go in again.
    auto gone = [&](std::vector<Row*> rows, bool freeThem = true) {
        std::vector<RecordNode*> nodes;
        for (Row* r : rows)
            nodes.push_back(store.findInserted(&r->rc));
        ASSERT_TRUE(store.remove(nodes, freeThem));
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"built", [] {}},
        {"a leaf gets a child", [&] { add(7, d); }},
        {"a parent's only child goes", [&] { gone({e}); }},
        {"a parent goes with its subtree", [&] { gone({b}); }},
        {"a run of parents and a leaf", [&] {
             // The new child brings the count in a's list back to 2, c and d. Taking both leaves a
             // childless, so that count falls to 0 and so does the root's, b being gone already.
             add(8, c);
             gone({c, d}, false);
         }},
        {"a child under a record that came back", [&] {
             // c was removed without being freed, so its pointer is still good and it can return
             // under a.
             RECORDINSERT ri{sizeof(RECORDINSERT), RECORD_END(), &a->rc, TRUE, CMA_TOP, 1};
             ASSERT_TRUE(store.insert(&c->rc, ri));
             add(9, c);
         }},
        {"everything", [&] { store.removeAll(true); }},
    };
    for (const auto& [what, change] : steps) {
        SCOPED_TRACE(what);
        change();
        expectCounted();
    }
}

TEST_F(Records, PreorderSearchCrossesCollapsedSubtrees)
{
    Row* a = add(1);
    Row* a1 = add(11, a);
    add(111, a1);
    Row* b = add(2);
    // Nothing is open in this tree, so the search has to go by its structure, not by what a view
    // would show.
    store.setSelected(store.findInserted(&a1->rc), true);
    store.setSelected(store.findInserted(&b->rc), true);
    std::vector<int> order;
    for (RecordNode* n = store.root()->kids.at(0); n; n = store.nextPreorder(n))
        order.push_back(reinterpret_cast<Row*>(RecordStore::recordOf(n))->key);
    EXPECT_EQ(order, (std::vector<int>{1, 11, 111, 2}));
    // Null starts from the beginning; otherwise the search begins behind the record given, so
    // passing in each find walks through them all.
    PRECORDCORE first = store.findWithAttr(nullptr, CRA_SELECTED);
    EXPECT_EQ(first, &a1->rc);
    EXPECT_EQ(store.findWithAttr(store.findInserted(first), CRA_SELECTED), &b->rc);
    EXPECT_EQ(store.findWithAttr(store.findInserted(&b->rc), CRA_SELECTED), nullptr);
    // From a record that is not selected, and once one of them is no longer.
    EXPECT_EQ(store.findWithAttr(store.findInserted(&a->rc), CRA_SELECTED), &a1->rc);
    store.setSelected(store.findInserted(&a1->rc), false);
    EXPECT_FALSE(a1->rc.flRecordAttr & CRA_SELECTED);
    EXPECT_EQ(store.findWithAttr(nullptr, CRA_SELECTED), &b->rc);
}

// storage carries the direction: with -1, comparing 30 with 10 gives -1, so 30 goes first. Equal
// keys give 0 either way.
SHORT byKey(PRECORDCORE p1, PRECORDCORE p2, PVOID storage)
{
    int a = reinterpret_cast<Row*>(p1)->key;
    int b = reinterpret_cast<Row*>(p2)->key;
    int dir = *static_cast<int*>(storage);
    return static_cast<SHORT>(a < b ? -dir : a > b ? dir : 0);
}

SHORT alwaysLess(PRECORDCORE, PRECORDCORE, PVOID)
{
    // Says of any two records that each comes before the other, which no order can satisfy.
    return -1;
}

TEST_F(Records, SortEveryLevelWithTheCallersValue)
{
    Row* top = add(5);
    add(1);
    add(3);
    for (int k : {30, 10, 20})
        add(k, top);
    int descending = -1;
    ASSERT_TRUE(store.sort(byKey, &descending));
    EXPECT_EQ(children(), (std::vector<int>{5, 3, 1}));
    EXPECT_EQ(children(top), (std::vector<int>{30, 20, 10}));
    int ascending = 1;
    ASSERT_TRUE(store.sort(byKey, &ascending));
    EXPECT_EQ(children(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(children(top), (std::vector<int>{10, 20, 30}));
    expectRowsConsistent(store.root());
    // A comparison that contradicts itself leaves every record in place, once.
    ASSERT_TRUE(store.sort(alwaysLess, nullptr));
    // No particular order is expected here, so the keys are sorted before they are compared; what
    // counts is that none is lost or doubled.
    std::vector<int> keys = children();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<int>{1, 3, 5}));
}

}  // namespace
