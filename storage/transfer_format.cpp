/*
 * Builds and parses a memory block of node entries in pre-order, closed by an end record. Writing
 * runs BeginTransfer, one AppendTransferNode per node, WriteTransferEnd and finally
 * FreeTransferBuffer; transferSize counts the end record from the start, so closing needs no
 * further memory. Parsing yields fields whose names and contents point into the caller's block,
 * which must outlive them.
 */
#include "storage/transfer_format.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "storage/byte_io.h"

// Makes room for `needed` bytes, doubling the allocation so that many small steps cost
// linear time in all.
static bool EnsureCapacity(TransferBuffer& b, size_t needed)
{
    if (needed <= b.capacity)
        return true;
    // With capacity 100, a need of 150 gives 200 and a need of 500 gives 500. Above half of
    // SIZE_MAX doubling would wrap, so it stops at SIZE_MAX.
    size_t grown = b.capacity > SIZE_MAX / 2 ? SIZE_MAX : b.capacity * 2;
    size_t capacity = grown > needed ? grown : needed;
    void* block = std::realloc(b.transferBlock, capacity);
    // A failed realloc keeps the old block, so the exact size can still be tried when doubling
    // asked for too much.
    if (!block && capacity > needed) {
        capacity = needed;
        block = std::realloc(b.transferBlock, capacity);
    }
    if (!block)
        return false;
    size_t cursorOffset = static_cast<size_t>(b.transferCursor - b.transferBlock);
    b.transferBlock = static_cast<uint8_t*>(block);
    b.transferCursor = b.transferBlock + cursorOffset;
    b.capacity = capacity;
    return true;
}

int BeginTransfer(TransferBuffer& b)
{
    // A block already held is not freed here, so a used buffer must go through FreeTransferBuffer
    // first.
    b = TransferBuffer{};
    b.transferBlock = static_cast<uint8_t*>(std::calloc(1, TRANSFER_HEADER_SIZE));
    if (!b.transferBlock)
        return 0;
    b.capacity = TRANSFER_HEADER_SIZE;
    b.transferSize = TRANSFER_HEADER_SIZE;
    b.transferChunk = 0;
    b.transferCursor = b.transferBlock;
    return 1;
}

size_t TransferEntrySize(const NodeFields& f)
{
    return NodeEntrySize(TRANSFER_HEADER_SIZE, TRANSFER_INFO_SIZE, f);
}

// One growth step: transferSize grows by chunk and the cursor is worked out again from the
// block, landing where the end record stood.
static void GrowStep(TransferBuffer& b, size_t chunk)
{
    b.transferChunk = chunk;
    b.transferSize += chunk;
    // For a first entry with header size H and name length 4, transferSize goes from H to 2H + 4
    // and the cursor lands at 2H + 4 - (H + 4) - H = 0, where the end record would have gone.
    b.transferCursor = b.transferBlock + b.transferSize - b.transferChunk - TRANSFER_HEADER_SIZE;
}

int AppendTransferNode(TransferBuffer& b, const NodeFields& f)
{
    if (!b.transferBlock || !NameIsTerminated(f.name, f.nameLength) || (f.contentSize != 0 && !f.content))
        return 0;
    size_t entry = TransferEntrySize(f);
    if (entry == 0 || b.transferSize > SIZE_MAX - entry)
        return 0;
    // All the memory for the entry first, so a failure leaves the state as it was.
    if (!EnsureCapacity(b, b.transferSize + entry))
        return 0;

    GrowStep(b, TRANSFER_HEADER_SIZE + f.nameLength);
    // Built in lastHeader because WriteTransferEnd copies it for the end record.
    ByteWriter header(b.lastHeader, sizeof b.lastHeader);
    header.I32(f.depth);
    header.U32(f.kind);
    header.U32(f.flags);
    header.U32(f.reserved);
    WriteStamp(header, f.created);
    WriteStamp(header, f.written);
    WriteStamp(header, f.accessed);
    header.U32(f.nameLength);
    header.U32(f.contentSize);
    std::memcpy(b.transferCursor, b.lastHeader, TRANSFER_HEADER_SIZE);
    b.transferCursor += TRANSFER_HEADER_SIZE;
    std::memcpy(b.transferCursor, f.name, f.nameLength);
    b.transferCursor += f.nameLength;

    if (f.contentSize != 0) {
        // EnsureCapacity already covered this second step, and the cursor comes out just behind
        // the name.
        GrowStep(b, TRANSFER_INFO_SIZE + f.contentSize);
        ByteWriter info(b.transferCursor, TRANSFER_INFO_SIZE);
        WritePlacement(info, f.placement);
        WriteFont(info, f.font);
        info.I16(f.pointSize);
        // ReadEntryBody skips these two bytes; both sides must keep the same field order.
        info.Zeros(2);
        info.U32(f.infoFlags);
        info.U32(f.spare);
        info.U32(f.entries);
        b.transferCursor += TRANSFER_INFO_SIZE;
        std::memcpy(b.transferCursor, f.content, f.contentSize);
        b.transferCursor += f.contentSize;
    }
    return 1;
}

void WriteTransferEnd(TransferBuffer& b)
{
    if (!b.transferBlock)
        return;
    // The cursor stays put, so a later append writes over this end record. Everything in it but
    // the depth repeats the last node's header.
    std::memcpy(b.transferCursor, b.lastHeader, TRANSFER_HEADER_SIZE);
    ByteWriter depth(b.transferCursor, 4);
    depth.I32(TRANSFER_END_DEPTH);
}

void FreeTransferBuffer(TransferBuffer& b)
{
    std::free(b.transferBlock);
    b = TransferBuffer{};
}

// Reads one entry after its depth; false when anything runs past the block.
static bool ReadEntryBody(ByteReader& in, NodeFields& f)
{
    if (!in.U32(f.kind) || !in.U32(f.flags) || !in.U32(f.reserved) || !ReadStamp(in, f.created) ||
        !ReadStamp(in, f.written) || !ReadStamp(in, f.accessed) || !in.U32(f.nameLength) ||
        !in.U32(f.contentSize))
        return false;
    if (!in.View(f.nameLength, f.name) || !NameIsTerminated(f.name, f.nameLength))
        return false;
    if (f.contentSize == 0)
        return true;
    return ReadPlacement(in, f.placement) && ReadFont(in, f.font) && in.I16(f.pointSize) && in.Skip(2) &&
           in.U32(f.infoFlags) && in.U32(f.spare) && in.U32(f.entries) && in.View(f.contentSize, f.content);
}

static int ParseEntries(const uint8_t* data, size_t size, std::vector<TransferEntry>& entries)
{
    ByteReader in(data, size);
    ParentTable parents;
    for (size_t index = 0;; ++index) {
        // Every header, the end record's included, is whole.
        if (in.remaining() < TRANSFER_HEADER_SIZE)
            return 0;
        TransferEntry e;
        in.I32(e.fields.depth);
        // Tested before the subtree rule, so a block holding just an end record is valid and gives
        // no entries. Bytes after the end record are not looked at.
        if (e.fields.depth == TRANSFER_END_DEPTH)
            return 1;
        // One subtree: only the first entry stands at depth 0.
        if ((index == 0) != (e.fields.depth == 0))
            return 0;
        if (!ReadEntryBody(in, e.fields))
            return 0;
        ParentTable::Position where;
        if (!parents.Place(e.fields.depth, e.fields.flags, index, where))
            return 0;
        e.parent = where.topLevel ? TRANSFER_NO_PARENT : where.parent;
        try {
            entries.push_back(e);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
}

int ParseTransferBlock(const uint8_t* data, size_t size, std::vector<TransferEntry>& entries)
{
    entries.clear();
    if (ParseEntries(data, size, entries))
        return 1;
    // Entries read before the failure are dropped, so the caller gets a whole subtree or an empty
    // list.
    entries.clear();
    return 0;
}
