// Everything of a node that the document file and the transfer buffer carry, as plain data,
// apart from the node model. Writers read the name and content through the two pointers;
// readers point them into the bytes they were given, so the views live as long as those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pmtypes.h"

struct NodeStamp {
    CDATE date{};
    CTIME time{};
};

class ByteWriter;
class ByteReader;

// A stamp as the file and the transfer buffer hold it: the date word, then the time word.
void WriteStamp(ByteWriter& out, const NodeStamp& stamp);
bool ReadStamp(ByteReader& in, NodeStamp& stamp);

struct NodeFields {
    LONG depth = 0;
    ULONG kind = 0;
    ULONG flags = 0;
    ULONG reserved = 0;
    NodeStamp created;
    NodeStamp written;
    NodeStamp accessed;
    // nameLength bytes, counting the zero byte that ends them.
    const uint8_t* name = nullptr;
    ULONG nameLength = 0;
    ULONG contentSize = 0;

    // The rest travels only when contentSize is not zero; a reader leaves it zero otherwise,
    // and the caller keeps the values a new node gets.
    ULONG entries = 0;
    const uint8_t* content = nullptr;  // contentSize bytes
    ULONG infoFlags = 0;
    ULONG spare = 0;
    SWP placement{};
    FATTRS font{};
    SHORT pointSize = 0;
    LONG splitBar = 0;  // the document file keeps it; the transfer buffer does not
};

// Points name and nameLength at a zero-terminated string, its zero byte included.
// Answers 0 for a missing name or one too long for a 32-bit length.
int SetNodeName(NodeFields& fields, const char* name);

// The size of a node's entry in a format whose fixed part is fixedSize bytes and whose
// content travels with contentExtra bytes more; 0 when it does not fit in size_t.
size_t NodeEntrySize(size_t fixedSize, size_t contentExtra, const NodeFields& fields);

// A name as the readers hand it over: at least one byte, the last one zero.
inline bool NameIsTerminated(const uint8_t* name, ULONG length)
{
    return name && length >= 1 && name[length - 1] == 0;
}

// Where each record goes when a tree is rebuilt from records in pre-order: for each depth,
// the most recent record of that depth whose flags say it has children. A depth with no
// such record at the level above has no parent, which only damaged data can hold.
class ParentTable {
public:
    struct Position {
        bool topLevel = false;  // depth 0: no parent
        size_t parent = 0;      // record index of the parent when not topLevel
        ULONG parentFlags = 0;  // the parent's stored flags
    };

    // Places record `index` of depth `depth` and stored `flags`; then, when it has children,
    // it becomes its level's entry. Answers false, changing nothing, for a negative depth or
    // one with no entry at the level above.
    bool Place(LONG depth, ULONG flags, size_t index, Position& position);

private:
    struct Entry {
        size_t index = 0;
        ULONG flags = 0;
        bool filled = false;
    };
    std::vector<Entry> entries_;
};
