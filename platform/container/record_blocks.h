// Where a container's records live: slots of one size cut from blocks that grow with the
// store, handed out in order and reused once freed. Records made one after another (a
// document read, a table loaded) sit side by side, so walking them runs through memory in
// order, and emptying the whole store gives back a few blocks instead of every record.
#pragma once

#include <cstddef>
#include <vector>

namespace pm {

class RecordBlocks {
public:
    RecordBlocks() = default;
    ~RecordBlocks() { release(); }
    RecordBlocks(const RecordBlocks&) = delete;
    RecordBlocks& operator=(const RecordBlocks&) = delete;

    // bytes zeroed bytes aligned for any type; none when memory cannot be had.
    void* allocate(size_t bytes);
    // p from allocate(bytes), with the same bytes; its slot is used again.
    void free(void* p, size_t bytes);
    // Every block given back: only when no slot is in use.
    void release();

private:
    struct Pool {
        size_t slot = 0;          // bytes a slot, rounded to the alignment
        std::vector<void*> blocks;
        size_t nextBlock = 0;     // bytes of the next block (they double up to a limit)
        char* next = nullptr;     // the unused end of the newest block
        size_t left = 0;
        void* freed = nullptr;    // freed slots, each holding the next one's address
    };
    Pool* poolFor(size_t slot);

    std::vector<Pool> pools_;  // one a record size; a container has one or two
};

}  // namespace pm
