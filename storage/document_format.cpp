/*
 * Writes and reads the document file: one header, then node records one after another until the
 * bytes end. Records carry a depth instead of a parent, and DocumentReader::Next works out each
 * node's parent and expansion through its ParentTable, so records must be read in file order. The
 * read functions fill a local copy and hand it over only on success, so a failed read leaves the
 * caller's struct as it was.
 */
#include "storage/document_format.h"

#include <cstring>

#include "storage/node_flags.h"

// After the magic come 4 + 36 + 36 + 56 + 2 = 134 bytes, in the order ReadDocumentHeader expects.
void WriteDocumentHeader(ByteWriter& out, const DocumentHeader& header)
{
    out.Bytes(DOCUMENT_MAGIC, DOCUMENT_MAGIC_SIZE);
    out.U32(header.version);
    WritePlacement(out, header.mainPlacement);
    WritePlacement(out, header.outlinePlacement);
    WriteFont(out, header.outlineFont);
    out.I16(header.outlinePointSize);
}

HeaderStatus ReadDocumentHeader(ByteReader& in, DocumentHeader& header)
{
    uint8_t magic[DOCUMENT_MAGIC_SIZE];
    // Input too short for the magic counts as no document; only a shortage after it is reported as
    // truncated.
    if (!in.Bytes(magic, sizeof magic) || std::memcmp(magic, DOCUMENT_MAGIC, sizeof magic) != 0)
        return HEADER_NOT_DOCUMENT;
    DocumentHeader h;
    // The version is only read here, not judged; that is left to the caller.
    if (!in.U32(h.version) || !ReadPlacement(in, h.mainPlacement) || !ReadPlacement(in, h.outlinePlacement) ||
        !ReadFont(in, h.outlineFont) || !in.I16(h.outlinePointSize))
        return HEADER_TRUNCATED;
    header = h;
    return HEADER_OK;
}

size_t NodeFileRecordSize(const NodeFields& fields)
{
    return NodeEntrySize(NODE_RECORD_BASE_SIZE, NODE_RECORD_CONTENT_EXTRA, fields);
}

int WriteNodeFileRecord(ByteWriter& out, const NodeFields& f)
{
    // A refusal here returns 0 without marking out as failed, so callers need this result as well
    // as ok().
    if (!NameIsTerminated(f.name, f.nameLength) || (f.contentSize != 0 && !f.content))
        return 0;
    // One claim for the whole record keeps a large save from growing the output per field.
    size_t size = NodeFileRecordSize(f);
    uint8_t* at = size ? out.Claim(size) : nullptr;
    if (!at)
        return 0;
    // A second writer bounded to the claimed block, so fields that need more than the computed
    // size fail instead of running past it.
    ByteWriter record(at, size);
    record.I32(f.depth);
    record.U32(f.kind);
    record.U32(f.flags);
    record.U32(f.reserved);
    WriteStamp(record, f.created);
    WriteStamp(record, f.written);
    WriteStamp(record, f.accessed);
    record.U32(f.nameLength);
    record.Bytes(f.name, f.nameLength);
    record.U32(f.contentSize);
    // Without content the record ends after the zero size; ReadNodeFileRecord makes the same test.
    if (f.contentSize != 0) {
        record.U32(f.entries);
        record.Bytes(f.content, f.contentSize);
        record.U32(f.infoFlags);
        record.U32(f.spare);
        WritePlacement(record, f.placement);
        WriteFont(record, f.font);
        record.I16(f.pointSize);
        record.I32(f.splitBar);
    }
    // The sizes must match exactly: a shorter record would leave unfilled bytes that the reader
    // takes for the next one.
    return record.ok() && record.written() == size ? 1 : 0;
}

// On success name and content are views into the reader's span, so that memory must outlive
// fields.
RecordStatus ReadNodeFileRecord(ByteReader& in, NodeFields& fields, RecordDamage* why)
{
    RecordDamage ignored;
    RecordDamage& damage = why ? *why : ignored;
    damage = DAMAGE_NONE;
    // Running out exactly between two records is the normal end; any shortage further on is
    // damage.
    if (in.remaining() == 0)
        return NODE_RECORD_END;
    // Set in advance, so each failed read below can return at once with the right reason.
    damage = DAMAGE_TRUNCATED;
    NodeFields f;
    if (!in.I32(f.depth) || !in.U32(f.kind) || !in.U32(f.flags) || !in.U32(f.reserved) ||
        !ReadStamp(in, f.created) || !ReadStamp(in, f.written) || !ReadStamp(in, f.accessed) ||
        !in.U32(f.nameLength))
        return NODE_RECORD_DAMAGED;
    // The name is a view of exactly n bytes, and n counts the zero byte, so n is at least 1.
    if (!in.View(f.nameLength, f.name))
        return NODE_RECORD_DAMAGED;
    if (!NameIsTerminated(f.name, f.nameLength)) {
        damage = DAMAGE_NAME;
        return NODE_RECORD_DAMAGED;
    }
    if (!in.U32(f.contentSize))
        return NODE_RECORD_DAMAGED;
    if (f.contentSize != 0) {
        if (!in.U32(f.entries) || !in.View(f.contentSize, f.content) || !in.U32(f.infoFlags) ||
            !in.U32(f.spare) || !ReadPlacement(in, f.placement) || !ReadFont(in, f.font) ||
            !in.I16(f.pointSize) || !in.I32(f.splitBar))
            return NODE_RECORD_DAMAGED;
    }
    damage = DAMAGE_NONE;
    fields = f;
    return NODE_RECORD_OK;
}

RecordStatus DocumentReader::Next(NodeFields& fields, DocumentRecordPlace& place)
{
    NodeFields f;
    // Kept because a damaged record is reported by where it begins, not by where reading stopped.
    const size_t start = in_.position();
    RecordStatus status = ReadNodeFileRecord(in_, f, &damage_);
    if (status == NODE_RECORD_DAMAGED)
        damageOffset_ = start;
    if (status != NODE_RECORD_OK)
        return status;
    ParentTable::Position where;
    // A record can be whole and still have a depth that fits no place in the outline; that ends in
    // damage too.
    if (!parents_.Place(f.depth, f.flags, count_, where)) {
        damage_ = DAMAGE_DEPTH;
        damageOffset_ = start;
        return NODE_RECORD_DAMAGED;
    }
    DocumentRecordPlace p;
    p.index = count_;
    p.topLevel = where.topLevel;
    p.parent = where.parent;
    bool expanded = (f.flags & NF_EXPANDED) != 0;
    // A child opens only if it and its parent are both flagged expanded. At the top level only the
    // very first node can open; a later one stays closed even with the flag.
    p.expand = expanded && (where.topLevel ? p.index == 0 : (where.parentFlags & NF_EXPANDED) != 0);
    fields = f;
    place = p;
    // Counts accepted nodes only, so an index always matches the number of nodes handed out before
    // it.
    ++count_;
    return NODE_RECORD_OK;
}
