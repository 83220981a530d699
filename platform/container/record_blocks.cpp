/*
 * Hands out zeroed, aligned slots and keeps one pool for each rounded slot size. A request takes
 * the pool's most recently freed slot first, then the unused end of its newest block, and only
 * then a new block from calloc. Freed slots form a linked list stored in the slots themselves, so
 * the blocks go back to the system only through release.
 */
#include "container/record_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pm {

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);
// A small container (a dialog's list) takes little; a large one grows to blocks of this.
constexpr size_t kFirstBlock = 4096;
constexpr size_t kLargestBlock = size_t(1) << 20;

// The pointer size is the floor because a freed slot holds the next one's address. With 16-byte
// alignment, 20 bytes give 32 and 1 byte gives 16.
size_t slotOf(size_t bytes)
{
    return (std::max(bytes, sizeof(void*)) + kAlign - 1) & ~(kAlign - 1);
}

}  // namespace

RecordBlocks::Pool* RecordBlocks::poolFor(size_t slot)
{
    for (Pool& p : pools_)
        if (p.slot == slot)
            return &p;
    try {
        pools_.emplace_back();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    pools_.back().slot = slot;
    pools_.back().nextBlock = kFirstBlock;
    return &pools_.back();
}

void* RecordBlocks::allocate(size_t bytes)
{
    const size_t slot = slotOf(bytes);
    Pool* pool = poolFor(slot);
    if (!pool)
        return nullptr;
    if (pool->freed) {
        void* p = pool->freed;
        // The link has to be read out before the memset clears it along with the rest of the slot.
        std::memcpy(&pool->freed, p, sizeof(void*));
        std::memset(p, 0, slot);
        return p;
    }
    if (pool->left < slot) {
        const size_t size = std::max(pool->nextBlock, slot);
        // calloc: a block fresh from the system is zero already.
        auto* block = static_cast<char*>(std::calloc(1, size));
        if (!block)
            return nullptr;
        try {
            pool->blocks.push_back(block);
        } catch (const std::bad_alloc&) {
            std::free(block);
            return nullptr;
        }
        pool->next = block;
        pool->left = size;
        pool->nextBlock = std::min(pool->nextBlock * 2, kLargestBlock);
    }
    void* p = pool->next;
    pool->next += slot;
    pool->left -= slot;
    return p;
}

void RecordBlocks::free(void* p, size_t bytes)
{
    if (!p)
        return;
    Pool* pool = poolFor(slotOf(bytes));
    if (!pool)
        return;  // cannot happen: the pool made the slot
    std::memcpy(p, &pool->freed, sizeof(void*));
    pool->freed = p;
}

void RecordBlocks::release()
{
    for (Pool& p : pools_)
        for (void* b : p.blocks)
            std::free(b);
    pools_.clear();
}

}  // namespace pm
