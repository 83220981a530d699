// The document file, byte by byte: a 139-byte header, then one record per node in pre-order
// until the data ends. No count, no terminator, no checksum.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pmtypes.h"
#include "storage/byte_io.h"
#include "storage/node_fields.h"

constexpr ULONG DOCUMENT_VERSION = 101;
constexpr size_t DOCUMENT_MAGIC_SIZE = 5;
constexpr char DOCUMENT_MAGIC[DOCUMENT_MAGIC_SIZE + 1] = "PMTSY";  // stored without the zero
constexpr size_t DOCUMENT_HEADER_SIZE = 139;
// A record without content is 48 + n bytes, with content 158 + n + s.
constexpr size_t NODE_RECORD_BASE_SIZE = 48;
constexpr size_t NODE_RECORD_CONTENT_EXTRA = 110;

struct DocumentHeader {
    ULONG version = DOCUMENT_VERSION;
    SWP mainPlacement{};
    SWP outlinePlacement{};
    FATTRS outlineFont{};
    SHORT outlinePointSize = 0;
};

void WriteDocumentHeader(ByteWriter& out, const DocumentHeader& header);

enum HeaderStatus {
    HEADER_OK,
    HEADER_NOT_DOCUMENT,  // the first five bytes are not the magic (a shorter file never is)
    HEADER_TRUNCATED,     // the magic is there but the data ends inside the header
};
// Any version is accepted.
HeaderStatus ReadDocumentHeader(ByteReader& in, DocumentHeader& header);

// 0 when the sizes do not fit in size_t (never on a 64-bit machine).
size_t NodeFileRecordSize(const NodeFields& fields);
// Writes one record. Answers 0, writing nothing, when the name lacks its zero byte or the
// content is missing; and 0 when the writer failed.
int WriteNodeFileRecord(ByteWriter& out, const NodeFields& fields);

enum RecordStatus {
    NODE_RECORD_OK,
    NODE_RECORD_END,      // no byte left where a record would start
    NODE_RECORD_DAMAGED,  // truncated, a name without its zero byte, a size larger than what is left
};
// Why a record is damaged, for whoever tells a person where a file went wrong.
enum RecordDamage {
    DAMAGE_NONE,
    DAMAGE_TRUNCATED,  // the data ends inside the record, or a size in it reaches past the end
    DAMAGE_NAME,       // the name lacks its zero byte
    DAMAGE_DEPTH,      // a depth with no parent at the level above (or a negative one)
};
// Reads one record from the reader's position. The name and content views point into the
// reader's span. On damage nothing outside the span has been read, the position is
// meaningless and *why (when given) says what was wrong.
RecordStatus ReadNodeFileRecord(ByteReader& in, NodeFields& fields, RecordDamage* why = nullptr);

// Reads a whole document span: the header, then the records with where each one goes.
// Placement: a depth-0 record goes to the top level, any other one last under the record
// named by `parent`. Expansion: a record is expanded when it and its parent are stored as
// expanded; the root (the first record) needs only its own flag, other top-level records
// are never expanded.
struct DocumentRecordPlace {
    size_t index = 0;  // 0 for the root
    bool topLevel = false;
    size_t parent = 0;  // record index, when not topLevel
    bool expand = false;
};

// The record loop of a reader with Next(fields, place), over a span or a file alike.
template <class Reader, class Each>
RecordStatus ForEachRecord(Reader& reader, NodeFields& fields, Each&& each)
{
    for (;;) {
        fields = NodeFields{};
        DocumentRecordPlace place;
        const RecordStatus status = reader.Next(fields, place);
        if (status != NODE_RECORD_OK)
            return status;
        if (!each(fields, place))
            return NODE_RECORD_OK;
    }
}

class DocumentReader {
public:
    DocumentReader(const uint8_t* data, size_t size) : in_(data, size) {}

    HeaderStatus ReadHeader(DocumentHeader& header) { return ReadDocumentHeader(in_, header); }
    // Goes on in another span, whose first byte is where the next record starts; the records
    // read so far still place the ones that follow.
    void Continue(const uint8_t* data, size_t size) { in_ = ByteReader(data, size); }
    // NODE_RECORD_DAMAGED also for a depth that has no parent at the level above. A document with
    // a header and NODE_RECORD_END or NODE_RECORD_DAMAGED at index 0 has no root.
    RecordStatus Next(NodeFields& fields, DocumentRecordPlace& place);
    // Reads the records that follow the header, handing each with its place to each (which
    // answers false to stop), until the end or a damaged record. Answers what ended it:
    // NODE_RECORD_END, NODE_RECORD_DAMAGED (fields then holds what was read of that record),
    // or NODE_RECORD_OK when each stopped.
    template <class Each>
    RecordStatus ForEach(NodeFields& fields, Each&& each)
    {
        return ForEachRecord(*this, fields, each);
    }

    size_t recordsRead() const { return count_; }
    size_t offset() const { return in_.position(); }
    // After NODE_RECORD_DAMAGED: what was wrong, and where the damaged record starts.
    RecordDamage damage() const { return damage_; }
    size_t damageOffset() const { return damageOffset_; }

private:
    ByteReader in_;
    ParentTable parents_;
    size_t count_ = 0;
    RecordDamage damage_ = DAMAGE_NONE;
    size_t damageOffset_ = 0;
};
