// The container's record set against a plain std::set under random inserts and erases:
// an erase that shifts the wrong entry back would make a record look freed, or alive.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "platform/container/pointer_set.h"

namespace {

TEST(PointerSet, AgreesWithAnOrderedSetUnderChurn)
{
    // Addresses close together (as calloc gives them) and some far apart and page-aligned.
    std::vector<const void*> pool;
    for (uintptr_t i = 1; i <= 3000; ++i)
        pool.push_back(reinterpret_cast<const void*>(0x10000 + i * 96));
    for (uintptr_t i = 1; i <= 500; ++i)
        pool.push_back(reinterpret_cast<const void*>(i << 20));
    std::mt19937 rng(7);
    pm::PointerSet set;
    std::set<const void*> truth;
    for (int step = 0; step < 60000; ++step) {
        const void* p = pool[rng() % pool.size()];
        if (rng() % 3) {
            set.insert(p);
            truth.insert(p);
        } else {
            set.erase(p);
            truth.erase(p);
        }
        if (step % 997 == 0)
            for (const void* q : pool)
                ASSERT_EQ(set.contains(q), truth.count(q) == 1) << step;
    }
    EXPECT_EQ(set.size(), truth.size());
    size_t seen = 0;
    set.forEach([&](const void* p) {
        ++seen;
        EXPECT_EQ(truth.count(p), 1u);
    });
    EXPECT_EQ(seen, truth.size());
    EXPECT_FALSE(set.contains(nullptr));
}

}  // namespace
