// The bytes the nodes of an opened document own (information blocks, names, contents) come
// from large blocks handed out in the order they are read, so that closing the document
// gives back a few blocks instead of every node's pieces one at a time, scattered over the
// heap. Each piece is still freed through FreeNodeBytes: a piece in a block is left where it
// is (a renamed node, an edited page) until the blocks go with the document.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

class NodeBytes {
public:
    NodeBytes() = default;
    ~NodeBytes();
    NodeBytes(const NodeBytes&) = delete;
    NodeBytes& operator=(const NodeBytes&) = delete;

    // bytes zeroed bytes, aligned for any node structure; none when memory cannot be had.
    void* allocate(size_t bytes);
    // Whether p lies in one of the blocks.
    bool owns(const void* p) const;
    // Every block given back: only when nothing holds a piece of them. The system takes
    // the pages back on a thread of their own, so that a close does not wait for it.
    void release();

private:
    struct Block {
        char* begin;
        size_t size;
    };
    void finishRelease();

    std::vector<Block> blocks_;  // ordered by address, for owns
    std::vector<Block> going_;   // being given back by releasing_
    std::thread releasing_;
    // Small pieces (information blocks, names) and larger ones (contents) fill blocks of
    // their own, so that a walk over every node's small pieces runs through dense memory.
    char* next_[2] = {};         // the free end of the newest shared block of each
    size_t left_[2] = {};
};

// The blocks of the open document's nodes (DiscardDocument releases them).
extern NodeBytes theNodeBytes;

// For FillNode and CreateNode while a document is read.
void* AllocateDocumentBytes(size_t bytes);

// free() for what a node owns, which may lie in the document's blocks.
void FreeNodeBytes(void* p);
