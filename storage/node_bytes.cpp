/*
 * Cuts pieces from large zeroed blocks and remembers the blocks by address, so that a pointer can
 * later be told from an ordinary heap pointer. Pieces are not freed singly; release hands the
 * whole set to a thread, and the next release or the destructor waits for it.
 */
#include "storage/node_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

NodeBytes theNodeBytes;

namespace {

constexpr size_t kBlock = size_t(1) << 20;
// A piece this large has a block of its own: a shared block's end is not wasted on it.
constexpr size_t kOwnBlock = kBlock / 4;
constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t kSmall = 512;

}  // namespace

void* NodeBytes::allocate(size_t bytes)
{
    // Rounds up to the alignment: with 16, a request of 20 takes 32 bytes and one of 0 takes 16.
    // Near the top of size_t the sum wraps to a small value, which the next test catches.
    const size_t rounded = (std::max<size_t>(bytes, 1) + kAlign - 1) & ~(kAlign - 1);
    if (rounded < bytes)
        return nullptr;
    const int stream = rounded < kSmall ? 0 : 1;
    if (rounded <= left_[stream]) {
        char* p = next_[stream];
        next_[stream] += rounded;
        left_[stream] -= rounded;
        return p;
    }
    // A piece with its own block leaves the stream's free end alone, so later pieces go on filling
    // the shared block.
    const bool own = rounded >= kOwnBlock;
    const size_t size = own ? rounded : kBlock;
    // calloc: a fresh block from the system is zero already and is not written twice.
    auto* begin = static_cast<char*>(std::calloc(1, size));
    if (!begin)
        return nullptr;
    try {
        const Block b{begin, size};
        blocks_.insert(std::upper_bound(blocks_.begin(), blocks_.end(), b,
                                        [](const Block& x, const Block& y) { return x.begin < y.begin; }),
                       b);
    } catch (const std::bad_alloc&) {
        // The list could not grow; an unlisted block would be unknown to owns, so it is given
        // back.
        std::free(begin);
        return nullptr;
    }
    if (!own) {
        next_[stream] = begin + rounded;
        left_[stream] = size - rounded;
    }
    return begin;
}

bool NodeBytes::owns(const void* p) const
{
    if (blocks_.empty() || !p)
        return false;
    const char* c = static_cast<const char*>(p);
    // Finds the first block that begins after p; only the one before it can contain p.
    auto after = std::upper_bound(blocks_.begin(), blocks_.end(), c,
                                  [](const char* x, const Block& b) { return x < b.begin; });
    if (after == blocks_.begin())
        return false;
    const Block& b = *(after - 1);
    return c < b.begin + b.size;
}

NodeBytes::~NodeBytes()
{
    release();
    finishRelease();
}

void NodeBytes::finishRelease()
{
    if (releasing_.joinable())
        releasing_.join();
    going_.clear();
}

void NodeBytes::release()
{
    // Without this reset, the next allocate would cut pieces from blocks being freed.
    next_[0] = next_[1] = nullptr;
    left_[0] = left_[1] = 0;
    if (blocks_.empty())
        return;
    // The earlier thread may still be walking going_, so it must end before the swap.
    finishRelease();
    going_.swap(blocks_);
    // Nothing refers to the blocks any more, and free() may be called from any thread.
    try {
        releasing_ = std::thread([this] {
            for (const Block& b : going_)
                std::free(b.begin);
        });
    } catch (const std::system_error&) {
        // With no thread to be had, the blocks are freed here and the caller waits.
        for (const Block& b : going_)
            std::free(b.begin);
        going_.clear();
    }
}

void* AllocateDocumentBytes(size_t bytes)
{
    return theNodeBytes.allocate(bytes);
}

void FreeNodeBytes(void* p)
{
    if (!theNodeBytes.owns(p))
        std::free(p);
}
