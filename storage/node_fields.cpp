/*
 * Works out entry sizes, stamps and parents for the formats that carry nodes, so that they follow
 * the same rules. Names are pointed at, not copied, so the string must outlive the fields.
 */
#include "storage/node_fields.h"

#include "storage/byte_io.h"

#include "storage/node_flags.h"

#include <cstring>
#include <new>

int SetNodeName(NodeFields& fields, const char* name)
{
    if (!name)
        return 0;
    size_t length = std::strlen(name);
    // The zero byte is counted too, so 0xFFFFFFFE is the longest length whose count still fits;
    // "abc" gives 4.
    if (length >= 0xFFFFFFFFu)
        return 0;
    fields.name = reinterpret_cast<const uint8_t*>(name);
    fields.nameLength = static_cast<ULONG>(length + 1);
    return 1;
}

bool ParentTable::Place(LONG depth, ULONG flags, size_t index, Position& position)
{
    if (depth < 0)
        return false;
    size_t d = static_cast<size_t>(depth);
    Position found;
    if (d == 0) {
        found.topLevel = true;
    } else {
        // For depths 0, 1, 2, 1, where records 0 and 1 have children, the parents are none, 0, 1
        // and 0.
        if (d - 1 >= entries_.size() || !entries_[d - 1].filled)
            return false;
        found.parent = entries_[d - 1].index;
        found.parentFlags = entries_[d - 1].flags;
    }
    if (flags & NF_HAS_CHILDREN) {
        // d is at most the table's length here, so the table grows by one level at a time.
        if (d >= entries_.size()) {
            try {
                entries_.resize(d + 1);
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        entries_[d] = Entry{index, flags, true};
    }
    position = found;
    return true;
}

void WriteStamp(ByteWriter& out, const NodeStamp& stamp)
{
    WriteDate(out, stamp.date);
    WriteTime(out, stamp.time);
}

bool ReadStamp(ByteReader& in, NodeStamp& stamp)
{
    return ReadDate(in, stamp.date) && ReadTime(in, stamp.time);
}

size_t NodeEntrySize(size_t fixedSize, size_t contentExtra, const NodeFields& fields)
{
    size_t size = fixedSize + static_cast<size_t>(fields.nameLength);
    if (fields.contentSize == 0)
        return size;
    size_t extra = contentExtra + static_cast<size_t>(fields.contentSize);
    // A sum below contentExtra has wrapped. With 48 fixed bytes, 110 extra, a 4-byte name and 10
    // content bytes the size is 52 + 120 = 172.
    if (extra < contentExtra || size > SIZE_MAX - extra)
        return 0;
    return size + extra;
}
