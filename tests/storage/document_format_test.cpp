// The document file against fixtures written from its layout.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pmdos.h"

#include "storage/document_file_reader.h"
#include "storage/document_format.h"
#include "storage/node_flags.h"
#include "tests/storage/layout_bytes.h"

using layout::Bytes;

namespace {

// Builds the 139 header bytes by hand: 5 of magic, 4 of version, two placements of 36, a font of
// 56 and a point size of 2. The font therefore starts at 9 + 72 = 81, an offset used again further
// down. The placement arguments run fl, cy, cx, y, x, the order of SWP's own fields.
Bytes HeaderBytes()
{
    Bytes h;
    h.text("PMTSY").le32(101);
    h.add(layout::PlacementBlock(0x0800, 600, 800, 40, 20));
    h.add(layout::PlacementBlock(0, 300, 260, 150, 0));
    h.add(layout::FontBlock("Helv"));
    h.le16(10);
    return h;
}

// The same header as values. The window handles, lMatch and the other font numbers have to equal
// what the layout blocks put in the bytes, so a change on one side needs the same change on the
// other, or the byte comparison fails.
DocumentHeader HeaderValues()
{
    DocumentHeader h;
    h.version = 101;
    h.mainPlacement = SWP{0x0800, 600, 800, 40, 20, 0x00010003, 0x00020007, 0, 0};
    h.outlinePlacement = SWP{0, 300, 260, 150, 0, 0x00010003, 0x00020007, 0, 0};
    h.outlineFont.usRecordLength = 56;
    h.outlineFont.fsSelection = 1;
    h.outlineFont.lMatch = 0x11223344;
    std::strcpy(h.outlineFont.szFacename, "Helv");
    h.outlineFont.idRegistry = 0x0102;
    h.outlineFont.usCodePage = 437;
    h.outlineFont.lMaxBaselineExt = 16;
    h.outlineFont.lAveCharWidth = 7;
    h.outlineFont.fsType = 3;
    h.outlineFont.fsFontUse = 4;
    h.outlinePointSize = 10;
    return h;
}

// A record without content: 48 + n bytes.
Bytes PlainRecord(int32_t depth, uint32_t kind, uint32_t flags, const std::string& name)
{
    // Depth, kind, flags and the reserved word take 16 bytes and the stamps 24, so the name length
    // sits at offset 40 and the name at 44. n counts the closing zero byte: "#0" gives n = 3 and a
    // record of 51 bytes.
    Bytes r;
    r.le32(static_cast<uint32_t>(depth)).le32(kind).le32(flags).le32(0xCAFE0001);
    r.add(layout::Stamps());
    r.le32(static_cast<uint32_t>(name.size() + 1)).text0(name);
    r.le32(0);
    return r;
}

// A record with content: 158 + n + s bytes.
Bytes ContentRecord(int32_t depth, uint32_t kind, uint32_t flags, const std::string& name, const std::string& content)
{
    // Up to the content size this is laid out like a plain record, with 0 for the reserved word.
    // Then come 4 bytes of entries, the s content bytes and 106 more (4 + 4 + 36 + 56 + 2 + 4),
    // which gives 48 + n + 4 + s + 106 = 158 + n + s.
    Bytes r;
    r.le32(static_cast<uint32_t>(depth)).le32(kind).le32(flags).le32(0);
    r.add(layout::Stamps());
    r.le32(static_cast<uint32_t>(name.size() + 1)).text0(name);
    r.le32(static_cast<uint32_t>(content.size()));
    r.le32(42);                    // entries
    r.text(content);               // content
    r.le32(IF_VIEW_OPEN);          // information flags
    r.le32(0xBEEF);                // spare
    r.add(layout::PlacementBlock(0x0400, 200, 300, 50, 60));
    r.add(layout::FontBlock("Courier"));
    // Stored as 0xFFF4; a reader that widened it without its sign would give 65524 instead of -12.
    r.le16(static_cast<uint16_t>(-12));  // point size, signed
    r.le32(static_cast<uint32_t>(-5));   // split bar, signed
    return r;
}

// Field values that must come out as PlainRecord's bytes. The accessed stamp is left at its
// default, which has to agree with the stamps in those bytes.
NodeFields PlainFields(int32_t depth, uint32_t kind, uint32_t flags, const char* name)
{
    NodeFields f;
    f.depth = depth;
    f.kind = kind;
    f.flags = flags;
    f.reserved = 0xCAFE0001;
    f.created = NodeStamp{CDATE{14, 3, 1993}, CTIME{10, 20, 30, 0x55}};
    f.written = NodeStamp{CDATE{31, 12, 2024}, CTIME{23, 59, 58, 0}};
    SetNodeName(f, name);
    return f;
}

// Writes a whole document into memory. The checks are EXPECT because ASSERT returns without a
// value and so cannot stand in a function that returns one; a refused record is reported and the
// writing goes on.
std::vector<uint8_t> Written(const DocumentHeader& header, const std::vector<NodeFields>& records)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    WriteDocumentHeader(w, header);
    for (const NodeFields& f : records)
        EXPECT_EQ(WriteNodeFileRecord(w, f), 1);
    EXPECT_TRUE(w.ok());
    return out;
}

// Keeps the closing zero byte, which nameLength counts, so the string compared with must hold that
// zero too.
std::string NameOf(const NodeFields& f)
{
    return std::string(reinterpret_cast<const char*>(f.name), f.nameLength);
}

}  // namespace

TEST(DocumentFile, NewDocumentIs190BytesBothWays)
{
    // 139 header bytes and 51 for the "#0" record make 190. Writing and reading are each compared
    // with hand-built data and not with each other, so a mistake made the same way in both
    // directions still shows.
    Bytes file = HeaderBytes();
    file.add(PlainRecord(0, 258, NF_SHOW_ICONS, "#0"));
    ASSERT_EQ(file.size(), 190u);

    EXPECT_EQ(Written(HeaderValues(), {PlainFields(0, 258, NF_SHOW_ICONS, "#0")}), file.b);

    DocumentReader reader(file.b.data(), file.size());
    DocumentHeader header;
    ASSERT_EQ(reader.ReadHeader(header), HEADER_OK);
    EXPECT_EQ(reader.offset(), DOCUMENT_HEADER_SIZE);
    EXPECT_EQ(header.version, 101u);
    EXPECT_EQ(header.mainPlacement.fl, 0x0800u);
    EXPECT_EQ(header.mainPlacement.cy, 600);
    EXPECT_EQ(header.mainPlacement.x, 20);
    // The two handles hold different values, so reading them in swapped order would be noticed.
    EXPECT_EQ(header.mainPlacement.hwndInsertBehind, 0x00010003u);
    EXPECT_EQ(header.mainPlacement.hwnd, 0x00020007u);
    EXPECT_EQ(header.outlinePlacement.y, 150);
    EXPECT_STREQ(header.outlineFont.szFacename, "Helv");
    EXPECT_EQ(header.outlineFont.usCodePage, 437);
    EXPECT_EQ(header.outlineFont.fsFontUse, 4);
    EXPECT_EQ(header.outlinePointSize, 10);

    NodeFields f;
    DocumentRecordPlace place;
    ASSERT_EQ(reader.Next(f, place), NODE_RECORD_OK);
    EXPECT_EQ(f.depth, 0);
    EXPECT_EQ(f.kind, 258u);
    EXPECT_EQ(f.flags, NF_SHOW_ICONS);
    EXPECT_EQ(f.reserved, 0xCAFE0001u);
    EXPECT_EQ(f.created.date.year, 1993);
    EXPECT_EQ(f.created.date.month, 3);
    EXPECT_EQ(f.created.time.seconds, 30);
    EXPECT_EQ(f.created.time.ucReserved, 0x55);  // the unused time byte is kept as read
    EXPECT_EQ(f.written.date.day, 31);
    EXPECT_EQ(f.accessed.date.year, 0);
    EXPECT_EQ(NameOf(f), std::string("#0\0", 3));
    EXPECT_EQ(f.contentSize, 0u);
    EXPECT_TRUE(place.topLevel);
    EXPECT_EQ(place.index, 0u);
    EXPECT_EQ(reader.Next(f, place), NODE_RECORD_END);
    EXPECT_EQ(reader.recordsRead(), 1u);
}

TEST(DocumentFile, NodeWithContentBothWays)
{
    // The explicit length of 18 keeps the zero byte in the middle; without it the string would
    // stop after 14 characters. Content is measured by contentSize and not by a terminator, and
    // its CR LF must come back unchanged.
    const std::string content = std::string("line one\r\nline\0two", 18);
    Bytes record = ContentRecord(0, 263, 0, "Notes", content);
    ASSERT_EQ(record.size(), 158u + 6 + content.size());

    // Depth, flags and the reserved word are not set here: their defaults must be written as the
    // zeros that the expected record has in those places.
    NodeFields f;
    f.kind = 263;
    SetNodeName(f, "Notes");
    f.created = NodeStamp{CDATE{14, 3, 1993}, CTIME{10, 20, 30, 0x55}};
    f.written = NodeStamp{CDATE{31, 12, 2024}, CTIME{23, 59, 58, 0}};
    f.contentSize = static_cast<ULONG>(content.size());
    f.content = reinterpret_cast<const uint8_t*>(content.data());
    f.entries = 42;
    SetSampleInfo(f);
    f.splitBar = -5;
    // The size worked out beforehand has to be the exact number of bytes the writer then puts out.
    EXPECT_EQ(NodeFileRecordSize(f), record.size());

    std::vector<uint8_t> out;
    ByteWriter w(out);
    ASSERT_EQ(WriteNodeFileRecord(w, f), 1);
    EXPECT_EQ(out, record.b);

    ByteReader in(record.b.data(), record.size());
    NodeFields r;
    ASSERT_EQ(ReadNodeFileRecord(in, r), NODE_RECORD_OK);
    // Nothing left over means that the reader went through the split bar, the last field, and
    // stopped there.
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(r.entries, 42u);
    ASSERT_EQ(r.contentSize, content.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.content), r.contentSize), content);
    EXPECT_EQ(r.infoFlags, IF_VIEW_OPEN);
    EXPECT_EQ(r.spare, 0xBEEFu);
    EXPECT_EQ(r.placement.fl, 0x0400u);
    EXPECT_EQ(r.placement.cx, 300);
    EXPECT_STREQ(r.font.szFacename, "Courier");
    EXPECT_EQ(r.pointSize, -12);
    EXPECT_EQ(r.splitBar, -5);
}

TEST(DocumentFile, EmptyNameIsOneZeroByte)
{
    Bytes record = PlainRecord(0, 263, 0, "");
    ASSERT_EQ(record.size(), 49u);
    // Offset 40 is the low byte of the name length, which is 1 and not 0 even for an empty name,
    // and offset 44 is the zero byte itself. A stored length of 0 counts as damage.
    EXPECT_EQ(record.b[40], 1);
    EXPECT_EQ(record.b[44], 0);

    std::vector<uint8_t> out;
    ByteWriter w(out);
    ASSERT_EQ(WriteNodeFileRecord(w, PlainFields(0, 263, 0, "")), 1);
    EXPECT_EQ(out, record.b);

    ByteReader in(record.b.data(), record.size());
    NodeFields r;
    ASSERT_EQ(ReadNodeFileRecord(in, r), NODE_RECORD_OK);
    EXPECT_EQ(r.nameLength, 1u);
    EXPECT_EQ(r.name[0], 0);
}

TEST(DocumentFile, WriterRefusesANameWithoutItsZeroByte)
{
    NodeFields f = PlainFields(0, 263, 0, "abc");
    // The proper length of "abc" is 4. With 3 the last counted byte is 'c', so the writer returns
    // 0, and it must do so before putting out a single byte, or part of a record would be left
    // behind in the output.
    f.nameLength = 3;  // stops before the zero
    std::vector<uint8_t> out;
    ByteWriter w(out);
    EXPECT_EQ(WriteNodeFileRecord(w, f), 0);
    EXPECT_TRUE(out.empty());
}

TEST(DocumentFile, WriterIntoAFixedBlockStopsAtItsEnd)
{
    // 138 bytes for a header of 139. The overflow is learned from ok() after the writing, and
    // written() must not count beyond the block.
    uint8_t block[DOCUMENT_HEADER_SIZE - 1];
    ByteWriter w(block, sizeof block);
    WriteDocumentHeader(w, HeaderValues());
    EXPECT_FALSE(w.ok());
    EXPECT_LE(w.written(), sizeof block);
}

TEST(DocumentFile, HeaderMagicAndVersion)
{
    struct Case {
        const char* what;
        Bytes file;
        HeaderStatus expected;
    };
    Bytes ok = HeaderBytes();
    Bytes lower = HeaderBytes();
    lower.b[4] = 'y';
    Bytes otherVersion = HeaderBytes();
    // The version follows the five letters of the magic, so it starts at offset 5.
    otherVersion.put32(5, 7);
    Bytes fourBytes;
    fourBytes.text("PMTS");
    Bytes magicOnly;
    magicOnly.text("PMTSY");
    // The magic is judged first: fewer than its five bytes, or a letter in the wrong case, means
    // this is no document at all. Once all five match, running out of data is truncation instead.
    // The version number itself is not judged, so 7 reads as well as 101.
    const Case cases[] = {
        {"a whole header", ok, HEADER_OK},
        {"any version", otherVersion, HEADER_OK},
        {"magic differing in case", lower, HEADER_NOT_DOCUMENT},
        {"four bytes", fourBytes, HEADER_NOT_DOCUMENT},
        {"nothing", Bytes{}, HEADER_NOT_DOCUMENT},
        {"magic and nothing more", magicOnly, HEADER_TRUNCATED},
    };
    for (const Case& c : cases) {
        ByteReader in(c.file.b.data(), c.file.size());
        DocumentHeader h;
        EXPECT_EQ(ReadDocumentHeader(in, h), c.expected) << c.what;
    }
}

TEST(DocumentFile, FaceNameWithoutZeroIsCutToAString)
{
    Bytes file = HeaderBytes();
    // 81 is where the font starts in the header and 8 where szFacename starts in the font, after
    // two 2-byte fields and the 4-byte lMatch. All 32 bytes of the name become 'A', so the reader
    // has to give up the last one to end the string, and 31 remain.
    std::memset(file.b.data() + 81 + 8, 'A', 32);
    ByteReader in(file.b.data(), file.size());
    DocumentHeader h;
    ASSERT_EQ(ReadDocumentHeader(in, h), HEADER_OK);
    EXPECT_EQ(std::string(h.outlineFont.szFacename), std::string(31, 'A'));
}

// Records in pre-order: where each one goes and whether it is expanded.
TEST(DocumentFile, TreeFromDepthsAndExpansion)
{
    const uint32_t HC = NF_HAS_CHILDREN, EX = NF_EXPANDED;
    struct Row {
        int32_t depth;
        uint32_t flags;
        bool topLevel;
        size_t parent;
        bool expand;
    };
    // A row's parent is the latest earlier row one level up: row 6 at depth 1 goes back to row 0,
    // although rows 4 and 5 went deeper in between. Row 4 shows that a row's own NF_EXPANDED is
    // not enough under a parent that lacks it. Row 7 carries the flag and reports false, yet row 8
    // beneath it reports true, so a child cannot be judged by the expand value reported for its
    // parent.
    const Row rows[] = {
        {0, HC | EX | NF_SHOW_ICONS, true, 0, true},  // 0 root: needs only its own flag
        {1, HC | EX, false, 0, true},                 // 1 expanded under an expanded parent
        {2, EX, false, 1, true},                      // 2 leaf stored expanded
        {1, HC, false, 0, false},                     // 3 collapsed
        {2, HC | EX, false, 3, false},                // 4 expanded under a collapsed parent
        {3, 0, false, 4, false},                      // 5
        {1, 0, false, 0, false},                      // 6 back up, after the deeper levels
        {0, HC | EX, true, 0, false},                 // 7 a second top-level node is never expanded
        {1, EX, false, 7, true},                      // 8 its child follows its own flag
        {0, 0, true, 0, false},                       // 9 a third top-level node
    };
    Bytes file = HeaderBytes();
    for (const Row& r : rows)
        file.add(PlainRecord(r.depth, 263, r.flags, "n"));

    DocumentReader reader(file.b.data(), file.size());
    DocumentHeader h;
    ASSERT_EQ(reader.ReadHeader(h), HEADER_OK);
    for (size_t i = 0; i < std::size(rows); ++i) {
        NodeFields f;
        DocumentRecordPlace p;
        ASSERT_EQ(reader.Next(f, p), NODE_RECORD_OK) << "record " << i;
        EXPECT_EQ(p.index, i);
        EXPECT_EQ(p.topLevel, rows[i].topLevel) << "record " << i;
        // A top-level record has no parent, so the index is compared only for the others.
        if (!rows[i].topLevel) {
            EXPECT_EQ(p.parent, rows[i].parent) << "record " << i;
        }
        EXPECT_EQ(p.expand, rows[i].expand) << "record " << i;
    }
    NodeFields f;
    DocumentRecordPlace p;
    EXPECT_EQ(reader.Next(f, p), NODE_RECORD_END);
    EXPECT_EQ(reader.recordsRead(), std::size(rows));
}

// A file damaged after some records: the records before the damage still come, then damage.
TEST(DocumentFile, DepthWithoutParentIsDamage)
{
    const uint32_t HC = NF_HAS_CHILDREN;
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, uint32_t>> records;  // depth, flags
        size_t goodRecords;                                  // then damage, or the end
        bool damaged;
    };
    // A parent needs NF_HAS_CHILDREN as well as the right depth. In "level above never filled" the
    // record at depth 1 lacks the flag, so the one at depth 2 has nowhere to go although the
    // depths run 0, 1, 2 without a gap.
    const Case cases[] = {
        {"control: child under a parent with children", {{0, HC}, {1, HC}, {2, 0}, {1, 0}}, 4, false},
        {"child under a root without children", {{0, 0}, {1, 0}}, 1, true},
        {"depth two levels below the table", {{0, HC}, {2, 0}}, 1, true},
        {"level above never filled", {{0, HC}, {1, 0}, {2, 0}}, 2, true},
        {"negative depth", {{0, HC}, {-1, 0}}, 1, true},
        {"huge depth", {{0, HC}, {0x7FFFFFFF, 0}}, 1, true},
        {"first record not at the top", {{1, 0}}, 0, true},
    };
    for (const Case& c : cases) {
        Bytes file = HeaderBytes();
        for (auto [depth, flags] : c.records)
            file.add(PlainRecord(depth, 263, flags, "x"));
        DocumentReader reader(file.b.data(), file.size());
        DocumentHeader h;
        ASSERT_EQ(reader.ReadHeader(h), HEADER_OK);
        NodeFields f;
        DocumentRecordPlace p;
        for (size_t i = 0; i < c.goodRecords; ++i)
            ASSERT_EQ(reader.Next(f, p), NODE_RECORD_OK) << c.what << ", record " << i;
        EXPECT_EQ(reader.Next(f, p), c.damaged ? NODE_RECORD_DAMAGED : NODE_RECORD_END) << c.what;
        EXPECT_EQ(reader.recordsRead(), c.goodRecords) << c.what;
        if (c.damaged) {
            // Every record here is "x": 50 bytes.
            EXPECT_EQ(reader.damage(), DAMAGE_DEPTH) << c.what;
            // The offset is that of the failing record's start: with two good records before it,
            // 139 + 100 = 239.
            EXPECT_EQ(reader.damageOffset(), DOCUMENT_HEADER_SIZE + 50 * c.goodRecords) << c.what;
        }
    }
}

// Sizes and names inside the second record; the first one always reads.
TEST(DocumentFile, DamagedNamesAndSizes)
{
    // This is 139 + 51 = 190. Counted from there, the name is at 44, its zero byte at 47 and the
    // content size at 48. The last two hold only while the name is "abc", with n = 4, which the
    // check on the name length byte below confirms.
    const size_t second = DOCUMENT_HEADER_SIZE + 51;  // after the header and "#0"'s record
    const size_t nameLengthAt = second + 40;
    struct Case {
        const char* what;
        void (*damage)(Bytes&, size_t secondRecord);
        bool damaged;
        RecordDamage why;
    };
    // The second record has 117 bytes after its content size: 4 of entries, 7 of content and 106
    // of the rest. The last case thus stores 117 - 110 + 1 = 8, the smallest size that no longer
    // fits. 0xFFFFFFF0 is a different trap: adding 110 to it in 32 bits wraps to 94, which is less
    // than 117, so a check made with such a sum would let it through.
    const Case cases[] = {
        {"control", [](Bytes&, size_t) {}, false, DAMAGE_NONE},
        {"name without its zero byte", [](Bytes& b, size_t at) { b.b[at + 44 + 3] = '!'; }, true, DAMAGE_NAME},
        {"name length zero", [](Bytes& b, size_t at) { b.put32(at + 40, 0); }, true, DAMAGE_NAME},
        {"name length past the end", [](Bytes& b, size_t at) { b.put32(at + 40, 0xFFFFFFFF); }, true,
         DAMAGE_TRUNCATED},
        {"content size past the end", [](Bytes& b, size_t at) { b.put32(at + 48, 0xFFFFFFF0); }, true,
         DAMAGE_TRUNCATED},
        {"content size one more than there is",
         // entries (4), s bytes and the 106 bytes after the content must fit in what follows
         [](Bytes& b, size_t at) { b.put32(at + 48, static_cast<uint32_t>(b.size() - (at + 52) - 110 + 1)); },
         true, DAMAGE_TRUNCATED},
    };
    for (const Case& c : cases) {
        Bytes file = HeaderBytes();
        file.add(PlainRecord(0, 258, NF_HAS_CHILDREN, "#0"));
        file.add(ContentRecord(1, 263, 0, "abc", "content"));
        ASSERT_EQ(file.b[nameLengthAt], 4);
        c.damage(file, second);
        // An exact-size copy, so that a read past the end touches memory that is not ours.
        std::vector<uint8_t> data(file.b);
        DocumentReader reader(data.data(), data.size());
        DocumentHeader h;
        ASSERT_EQ(reader.ReadHeader(h), HEADER_OK);
        NodeFields f;
        DocumentRecordPlace p;
        ASSERT_EQ(reader.Next(f, p), NODE_RECORD_OK) << c.what;
        if (c.damaged) {
            EXPECT_EQ(reader.Next(f, p), NODE_RECORD_DAMAGED) << c.what;
            EXPECT_EQ(reader.damage(), c.why) << c.what;
            // Whichever field is wrong, the offset reported is the start of its record and not the
            // place of the field.
            EXPECT_EQ(reader.damageOffset(), second) << c.what;
        } else {
            ASSERT_EQ(reader.Next(f, p), NODE_RECORD_OK) << c.what;
            EXPECT_EQ(f.contentSize, 7u);
            EXPECT_EQ(reader.Next(f, p), NODE_RECORD_END) << c.what;
        }
    }
}

// A file cut short anywhere: what is whole before the cut reads, the rest is damage.
TEST(DocumentFile, TruncatedFiles)
{
    Bytes full = HeaderBytes();
    full.add(PlainRecord(0, 258, NF_HAS_CHILDREN, "#0"));           // 139 .. 190
    full.add(ContentRecord(1, 263, 0, "Page", "0123456789"));       // 190 .. 190 + 158 + 5 + 10
    // Counted from r2, "Page" and its zero fill 44 to 49, the content size 49 to 53, the entries
    // 53 to 57 and the content 57 to 67. Behind the content, the placement starts 8 bytes on, the
    // font 44 and the point size 100. The cuts below are built from these numbers and must move
    // with them if the name or the content changes.
    const size_t r1 = 139, r2 = 190, end = r2 + 173;
    ASSERT_EQ(full.size(), end);

    struct Case {
        const char* what;
        size_t cut;
        HeaderStatus header;
        size_t records;  // read whole before the cut
        bool damaged;    // then damage rather than the end
    };
    const Case cases[] = {
        {"inside the magic", 3, HEADER_NOT_DOCUMENT, 0, false},
        {"after the magic", 5, HEADER_TRUNCATED, 0, false},
        {"inside the version", 7, HEADER_TRUNCATED, 0, false},
        {"inside the outline placement", 60, HEADER_TRUNCATED, 0, false},
        {"inside the font", 100, HEADER_TRUNCATED, 0, false},
        {"one byte short of the header", r1 - 1, HEADER_TRUNCATED, 0, false},
        {"the header alone", r1, HEADER_OK, 0, false},
        {"inside the first depth", r1 + 2, HEADER_OK, 0, true},
        {"inside the stamps", r1 + 30, HEADER_OK, 0, true},
        {"before the name", r1 + 44, HEADER_OK, 0, true},
        {"inside the name", r1 + 45, HEADER_OK, 0, true},
        {"inside the content size", r1 + 49, HEADER_OK, 0, true},
        {"the first record whole", r2, HEADER_OK, 1, false},
        {"inside the second name", r2 + 46, HEADER_OK, 1, true},
        {"before the entries", r2 + 53, HEADER_OK, 1, true},
        {"inside the content", r2 + 57 + 4, HEADER_OK, 1, true},
        {"inside the information flags", r2 + 57 + 10 + 2, HEADER_OK, 1, true},
        {"inside the placement", r2 + 57 + 10 + 8 + 20, HEADER_OK, 1, true},
        {"inside the font of the record", r2 + 57 + 10 + 44 + 30, HEADER_OK, 1, true},
        {"inside the point size", r2 + 57 + 10 + 100 + 1, HEADER_OK, 1, true},
        {"the last byte missing", end - 1, HEADER_OK, 1, true},
        {"whole", end, HEADER_OK, 2, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data(full.b.begin(), full.b.begin() + static_cast<std::ptrdiff_t>(c.cut));
        DocumentReader reader(data.data(), data.size());
        DocumentHeader h;
        ASSERT_EQ(reader.ReadHeader(h), c.header) << c.what;
        // Without a whole header there is no point at which records begin, so Next is not called.
        if (c.header != HEADER_OK)
            continue;
        NodeFields f;
        DocumentRecordPlace p;
        for (size_t i = 0; i < c.records; ++i)
            ASSERT_EQ(reader.Next(f, p), NODE_RECORD_OK) << c.what;
        EXPECT_EQ(reader.Next(f, p), c.damaged ? NODE_RECORD_DAMAGED : NODE_RECORD_END) << c.what;
    }

    // Every other cut point: never more records than are whole, never a read past the data.
    for (size_t cut = r1; cut <= end; ++cut) {
        std::vector<uint8_t> data(full.b.begin(), full.b.begin() + static_cast<std::ptrdiff_t>(cut));
        DocumentReader reader(data.data(), data.size());
        DocumentHeader h;
        ASSERT_EQ(reader.ReadHeader(h), HEADER_OK);
        NodeFields f;
        DocumentRecordPlace p;
        RecordStatus s;
        // s keeps the status that ended the loop, which is compared below once the number of
        // records is known.
        while ((s = reader.Next(f, p)) == NODE_RECORD_OK)
            EXPECT_LE(reader.offset(), cut);
        size_t whole = cut >= end ? 2 : cut >= r2 ? 1 : 0;
        EXPECT_EQ(reader.recordsRead(), whole) << "cut at " << cut;
        // The header holds no count of records, so a cut exactly between two of them looks like a
        // proper end. At 190 this is so even though the first record is flagged as having children
        // and none follow.
        EXPECT_EQ(s, (cut == r1 || cut == r2 || cut == end) ? NODE_RECORD_END : NODE_RECORD_DAMAGED) << "cut at " << cut;
    }
}

// Read from a file a piece at a time, a document reads as its bytes in hand do: records that
// run across the pieces' seams, one larger than a piece, and a file cut anywhere.
TEST(DocumentFile, PiecesOfAFileReadAsTheWholeBytes)
{
    std::vector<NodeFields> records{PlainFields(0, 258, NF_HAS_CHILDREN | NF_EXPANDED, "#0")};
    std::vector<std::string> contents;
    // Each record's content points into a string held here. Growing the vector would move the
    // strings, and the characters of a short one can lie inside the string object itself, so the
    // room for all 2999 is taken beforehand to keep the pointers good.
    contents.reserve(3000);
    for (int i = 1; i < 3000; ++i) {
        // Sizes that fall on the seams at odd places, and one of three megabytes.
        const size_t size = i == 1500 ? (3u << 20) + 7 : (i * 997u) % 1500;
        contents.push_back(std::string(size, static_cast<char>('a' + i % 26)));
        // Books at depth 1 holding one page each, some of them open.
        NodeFields f = PlainFields(i % 2 ? 1 : 2, i % 2 ? 260 : 263, i % 2 ? NF_HAS_CHILDREN | (i % 3 ? NF_EXPANDED : 0) : 0,
                                   i % 2 ? "book" : "page");
        if (size) {
            f.contentSize = static_cast<ULONG>(size);
            f.content = reinterpret_cast<const uint8_t*>(contents.back().data());
        }
        records.push_back(f);
    }
    const std::vector<uint8_t> whole = Written(HeaderValues(), records);
    ASSERT_GT(whole.size(), 5u << 20);
    const std::string path = (std::filesystem::temp_directory_path() / "pieces-test.TSY").string();

    struct Read {
        RecordStatus end;
        std::vector<std::string> names, contents;
        std::vector<size_t> parents;
        std::vector<bool> expand;
    };
    // Taking the reader as auto lets the same code drive both kinds. Names and contents are copied
    // out, so the results can still be compared when the reader has moved on or is gone.
    auto readAll = [](auto& reader) {
        Read out;
        DocumentHeader h;
        EXPECT_EQ(reader.ReadHeader(h), HEADER_OK);
        NodeFields f;
        out.end = reader.ForEach(f, [&](const NodeFields& r, const DocumentRecordPlace& p) {
            out.names.push_back(NameOf(r));
            // A record without content gets length 0, so a null pointer is not read from.
            out.contents.push_back(std::string(reinterpret_cast<const char*>(r.content), r.content ? r.contentSize : 0));
            // SIZE_MAX marks a top-level record, which keeps it apart from a child of record 0.
            out.parents.push_back(p.topLevel ? SIZE_MAX : p.parent);
            out.expand.push_back(p.expand);
            return true;
        });
        return out;
    };
    // Half the length falls inside the three-megabyte page: the records before it take about 1.4
    // million bytes and it ends beyond 4.5 million. The start of a record larger than a piece is
    // then there and its end is not, which both readers must report alike.
    for (size_t cut : {whole.size(), whole.size() - 1, size_t{1} << 20, (size_t{1} << 20) + 1, whole.size() / 2}) {
        SCOPED_TRACE(cut);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before DosOpen. Opening it for output also empties what the previous,
        // possibly longer, round left.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(cut));
        DocumentReader inHand(whole.data(), cut);
        const Read expected = readAll(inHand);
        // Guards the comparison itself: if both readers stopped early in the same way, their
        // results would be equal and prove nothing. The whole file has to yield all 3000 records.
        if (cut == whole.size())
            ASSERT_EQ(expected.names.size(), records.size());
        HFILE hf = NULLHANDLE;
        ULONG action = 0;
        ASSERT_EQ(DosOpen(path.c_str(), &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                          OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
                  NO_ERROR);
        // The reader works on a handle opened by the test, which also closes it, and only after
        // the last record has been read.
        DocumentFileReader pieces(hf);
        const Read got = readAll(pieces);
        DosClose(hf);
        // A file cut short is not a read error: the missing bytes show in the returned status,
        // while readError stays NO_ERROR.
        EXPECT_EQ(pieces.readError(), NO_ERROR);
        EXPECT_EQ(got.end, expected.end);
        EXPECT_EQ(got.names.size(), expected.names.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of content.
        EXPECT_TRUE(got.contents == expected.contents);
        EXPECT_EQ(got.parents, expected.parents);
        EXPECT_EQ(got.expand, expected.expand);
    }
    std::filesystem::remove(path);
}
