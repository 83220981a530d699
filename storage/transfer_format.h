// The subtree transfer buffer of the clipboard: node entries in walk order, closed by a
// 48-byte end record of depth -1. An entry is a 48-byte header and the name, then, only when
// the content size s is not zero, a 108-byte information block and the s content bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pmtypes.h"
#include "storage/node_fields.h"

constexpr size_t TRANSFER_HEADER_SIZE = 48;
constexpr size_t TRANSFER_INFO_SIZE = 108;
constexpr LONG TRANSFER_END_DEPTH = -1;

// The building state of one copy. transferSize grows by exactly what each entry needs, one
// step for the header and name and one for the information block and content; the memory
// behind it grows geometrically (capacity), so a large copy stays linear. After every step
// the last 48 bytes are free for the end record and transferCursor stands at their start.
struct TransferBuffer {
    uint8_t* transferBlock = nullptr;
    size_t transferSize = 0;
    size_t transferChunk = 0;
    uint8_t* transferCursor = nullptr;
    size_t capacity = 0;
    // The end record's unread bytes repeat the last header built.
    uint8_t lastHeader[TRANSFER_HEADER_SIZE] = {};
};

// A 48-byte block, size 48, chunk 0, cursor at its start. 0 when memory cannot be had.
int BeginTransfer(TransferBuffer& buffer);
// Appends one entry; fields.depth is the entry's depth (0 for the copied node). Answers 0,
// leaving the state as it was, when the name lacks its zero byte, the content is missing,
// the size would overflow or memory cannot be had.
int AppendTransferNode(TransferBuffer& buffer, const NodeFields& fields);
// Writes the end record at the cursor without moving it.
void WriteTransferEnd(TransferBuffer& buffer);
void FreeTransferBuffer(TransferBuffer& buffer);

// 0 when the sizes do not fit in size_t.
size_t TransferEntrySize(const NodeFields& fields);

// One entry of a checked block. The first entry goes where the caller pastes; every later
// one goes last under the entry named by parent (an index into the same list).
constexpr size_t TRANSFER_NO_PARENT = SIZE_MAX;
struct TransferEntry {
    NodeFields fields;  // splitBar is not transferred and stays 0
    size_t parent = TRANSFER_NO_PARENT;
};

// Checks the whole block before the caller inserts anything, and answers 1 with the entries
// (views into the block) or 0 for a bad block, with entries emptied. A good block has every
// length within what is left, names ending in their zero byte, one subtree (the first entry
// at depth 0, every later one at a depth whose level above has an entry with children),
// and a whole 48-byte end record. Bytes after the end record are ignored. A block whose
// first header is the end record is good and holds no entry.
int ParseTransferBlock(const uint8_t* data, size_t size, std::vector<TransferEntry>& entries);
