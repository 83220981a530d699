// The blocks an opened document's nodes take their bytes from: every piece handed out is
// known as theirs (what FreeNodeBytes must leave alone), nothing else is, and a release
// forgets them all.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "storage/node_bytes.h"

namespace {

TEST(NodeBytes, EveryPieceIsOwnedAlignedAndZeroUntilReleased)
{
    NodeBytes bytes;
    void* heap = std::malloc(64);
    EXPECT_FALSE(bytes.owns(heap));
    EXPECT_FALSE(bytes.owns(nullptr));
    // Small and large pieces in turn across many shared blocks, and pieces of blocks of their own.
    std::vector<std::pair<unsigned char*, size_t>> pieces;
    for (size_t i = 0; i < 6000; ++i) {
        const size_t size = i % 997 == 0 ? (size_t(1) << 19) + i : (i % 3 ? 13 + i % 200 : 880);
        auto* p = static_cast<unsigned char*>(bytes.allocate(size));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
        for (size_t k = 0; k < size; k += 61)
            ASSERT_EQ(p[k], 0) << "piece " << i;
        ASSERT_EQ(p[size - 1], 0);
        std::memset(p, 0xA5, size);
        pieces.emplace_back(p, size);
    }
    for (const auto& [p, size] : pieces) {
        ASSERT_TRUE(bytes.owns(p));
        ASSERT_TRUE(bytes.owns(p + size - 1));
    }
    EXPECT_FALSE(bytes.owns(heap));
    bytes.release();
    EXPECT_FALSE(bytes.owns(pieces.front().first));
    EXPECT_FALSE(bytes.owns(pieces.back().first));
    EXPECT_NE(bytes.allocate(10), nullptr) << "usable again";
    std::free(heap);
}

}  // namespace
