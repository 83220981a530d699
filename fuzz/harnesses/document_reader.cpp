// The document reader on any bytes: every record it hands over lies inside the span, is
// placed under a parent that can have it, and written back gives the bytes it was read from
// (but for a face name without its zero byte, which is cut at its last byte); a file cut
// right after a good record reads the same records and then ends.
#include <cstring>
#include <vector>

#include "fuzz/harness.h"
#include "storage/byte_io.h"
#include "storage/document_format.h"
#include "storage/node_flags.h"

namespace {

struct Read {
    HeaderStatus header = HEADER_NOT_DOCUMENT;
    std::vector<NodeFields> records;
    std::vector<DocumentRecordPlace> places;
    std::vector<size_t> ends;  // offset after each record
    RecordStatus last = NODE_RECORD_END;
};

Read readAll(const uint8_t* data, size_t size)
{
    Read r;
    DocumentReader reader(data, size);
    DocumentHeader h;
    r.header = reader.ReadHeader(h);
    if (r.header != HEADER_OK)
        return r;
    for (;;) {
        NodeFields f;
        DocumentRecordPlace p;
        r.last = reader.Next(f, p);
        if (r.last != NODE_RECORD_OK)
            break;
        r.records.push_back(f);
        r.places.push_back(p);
        r.ends.push_back(reader.offset());
    }
    return r;
}

bool inside(const uint8_t* view, size_t n, const uint8_t* data, size_t size)
{
    return view && view >= data && n <= size && static_cast<size_t>(view - data) <= size - n;
}

// A font block of the input as the reader leaves it.
void cutFace(std::vector<uint8_t>& bytes, size_t fontAt)
{
    uint8_t* face = bytes.data() + fontAt + 8;
    if (!std::memchr(face, 0, 32))
        face[31] = 0;
}

}  // namespace

PM_FUZZ_HARNESS(document_reader)
{
    Read r = readAll(data, size);
    if (r.header == HEADER_NOT_DOCUMENT) {
        PM_CHECK(size < DOCUMENT_MAGIC_SIZE || std::memcmp(data, DOCUMENT_MAGIC, DOCUMENT_MAGIC_SIZE) != 0,
                 "a file with the magic was taken for no document");
        return;
    }
    if (r.header == HEADER_TRUNCATED) {
        PM_CHECK(size < DOCUMENT_HEADER_SIZE, "a whole header was called truncated");
        return;
    }
    PM_CHECK(size >= DOCUMENT_HEADER_SIZE, "a header shorter than 139 bytes was read");
    PM_CHECK(r.last != NODE_RECORD_END || r.records.empty() || r.ends.back() == size,
             "the records ended before the data did");

    std::vector<uint8_t> expected(data, data + (r.ends.empty() ? DOCUMENT_HEADER_SIZE : r.ends.back()));
    cutFace(expected, 81);
    std::vector<uint8_t> written;
    ByteWriter out(written);
    DocumentHeader header;
    {
        ByteReader in(data, size);
        ReadDocumentHeader(in, header);
    }
    WriteDocumentHeader(out, header);
    size_t start = DOCUMENT_HEADER_SIZE;
    for (size_t i = 0; i < r.records.size(); ++i) {
        const NodeFields& f = r.records[i];
        const DocumentRecordPlace& p = r.places[i];
        std::string at = "record " + std::to_string(i) + ": ";
        if (!PM_CHECK(inside(f.name, f.nameLength, data, size), at + "the name lies outside the data") ||
            !PM_CHECK(f.contentSize == 0 || inside(f.content, f.contentSize, data, size),
                      at + "the content lies outside the data"))
            return;
        PM_CHECK(f.nameLength >= 1 && f.name[f.nameLength - 1] == 0, at + "a name without its zero byte");
        PM_CHECK(p.index == i, at + "placed under another index");
        PM_CHECK(p.topLevel == (f.depth == 0), at + "top level but for depth 0");
        if (!p.topLevel && PM_CHECK(p.parent < i, at + "a parent that comes after it")) {
            const NodeFields& parent = r.records[p.parent];
            PM_CHECK(parent.depth == f.depth - 1, at + "a parent not one level up");
            PM_CHECK(parent.flags & NF_HAS_CHILDREN, at + "a parent without children");
            PM_CHECK(!p.expand || (parent.flags & NF_EXPANDED), at + "expanded under a collapsed parent");
        }
        PM_CHECK(!p.expand || (f.flags & NF_EXPANDED), at + "expanded without its flag");
        PM_CHECK(r.ends[i] - start == NodeFileRecordSize(f), at + "its size is not what it took");
        if (f.contentSize)
            cutFace(expected, start + 96 + f.nameLength + f.contentSize);
        PM_CHECK(WriteNodeFileRecord(out, f) == 1, at + "a record read cannot be written");
        start = r.ends[i];
    }
    PM_CHECK(out.ok() && written == expected, "the records written back differ from the bytes read");

    // Cut after the last good record: the same records, then the end.
    if (!r.records.empty() && r.last == NODE_RECORD_DAMAGED) {
        Read cut = readAll(data, r.ends.back());
        PM_CHECK(cut.records.size() == r.records.size() && cut.last == NODE_RECORD_END,
                 "a file cut after its last good record reads otherwise");
    }
}
