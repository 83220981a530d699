// The subtree transfer buffer against fixtures written from its layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/node_flags.h"
#include "storage/transfer_format.h"
#include "tests/storage/layout_bytes.h"

using layout::Bytes;

namespace {

// A 48-byte header: depth, kind, flags, reserved, the stamps, n, s.
Bytes Header(int32_t depth, uint32_t kind, uint32_t flags, uint32_t n, uint32_t s)
{
    Bytes h;
    // Four 32-bit values, 24 bytes of stamps and two more values make the 48. That puts flags at
    // offset 8, n at 40 and s at 44, where the malformed cases below patch them.
    h.le32(static_cast<uint32_t>(depth)).le32(kind).le32(flags).le32(0x77);
    h.add(layout::Stamps());
    h.le32(n).le32(s);
    return h;
}

// An entry without content: header and name.
Bytes Entry(int32_t depth, uint32_t flags, const std::string& name)
{
    // n counts the zero byte after the name, so "Hello" gives 6 and the whole entry takes 48 + 6 =
    // 54 bytes.
    Bytes e = Header(depth, 263, flags, static_cast<uint32_t>(name.size() + 1), 0);
    e.text0(name);
    return e;
}

// An entry with content: header, name, the 108-byte information block, the content.
Bytes ContentEntry(int32_t depth, uint32_t flags, const std::string& name, const std::string& content,
                   uint8_t padding = 0)
{
    // s counts the content alone. The 108 bytes between name and content (36 of placement, 56 of
    // font, 16 for the rest) appear in neither n nor s.
    Bytes e = Header(depth, 266, flags, static_cast<uint32_t>(name.size() + 1), static_cast<uint32_t>(content.size()));
    e.text0(name);
    e.add(layout::PlacementBlock(0x0400, 200, 300, 50, 60));
    e.add(layout::FontBlock("Courier"));
    e.le16(static_cast<uint16_t>(-12));  // point size
    e.fill(2, padding);                  // padding
    e.le32(IF_VIEW_OPEN);                // information flags
    e.le32(0xBEEF);                      // spare
    e.le32(3);                           // entries
    e.text(content);
    return e;
}

// The end record: depth -1, the rest of the last header built.
Bytes EndAfter(const Bytes& lastHeader)
{
    Bytes e;
    e.le32(0xFFFFFFFF);
    // lastHeader may be a whole entry, since only its first 48 bytes are used, but it has to begin
    // with the last entry's header. A block of several entries would hand over the first one's
    // instead.
    e.b.insert(e.b.end(), lastHeader.b.begin() + 4, lastHeader.b.begin() + 48);
    return e;
}

// Carries the same values that Header and Stamps lay out, so that an entry appended from these
// fields can be compared byte for byte with a fixture.
NodeFields Fields(int32_t depth, uint32_t kind, uint32_t flags, const char* name)
{
    NodeFields f;
    f.depth = depth;
    f.kind = kind;
    f.flags = flags;
    f.reserved = 0x77;
    f.created = NodeStamp{CDATE{14, 3, 1993}, CTIME{10, 20, 30, 0x55}};
    f.written = NodeStamp{CDATE{31, 12, 2024}, CTIME{23, 59, 58, 0}};
    SetNodeName(f, name);
    return f;
}

// f.content points into the caller's string, which has to stay alive and unchanged for as long as
// f is used.
void WithContent(NodeFields& f, const std::string& content)
{
    f.contentSize = static_cast<ULONG>(content.size());
    f.content = reinterpret_cast<const uint8_t*>(content.data());
    f.entries = 3;
    SetSampleInfo(f);
    // Not zero, so that a split bar that did reach the buffer would show as a difference from the
    // fixture.
    f.splitBar = 123;  // not transferred
}

// transferSize takes in the end record, so WriteTransferEnd has to come first. The result is a
// copy and outlives FreeTransferBuffer.
std::vector<uint8_t> Contents(const TransferBuffer& b)
{
    return std::vector<uint8_t>(b.transferBlock, b.transferBlock + b.transferSize);
}

// nameLength counts the zero byte and has to be at least 1 here.
std::string NameOf(const NodeFields& f)
{
    return std::string(reinterpret_cast<const char*>(f.name), f.nameLength - 1);
}

}  // namespace

TEST(TransferBuffer, OneNodeWithFiveCharacterNameIs102Bytes)
{
    Bytes expected = Entry(0, 0, "Hello");
    // EndAfter builds its own copy of the header before add grows the vector, so the same object
    // can be source and target.
    expected.add(EndAfter(expected));
    ASSERT_EQ(expected.size(), 102u);

    TransferBuffer b;
    ASSERT_EQ(BeginTransfer(b), 1);
    // Room for the end record is there from the start. An append therefore adds just the entry's
    // own bytes and leaves the cursor 48 before the end: 48 + 54 = 102, with the cursor at 54.
    EXPECT_EQ(b.transferSize, 48u);
    EXPECT_EQ(b.transferChunk, 0u);
    EXPECT_EQ(b.transferCursor, b.transferBlock);

    ASSERT_EQ(AppendTransferNode(b, Fields(0, 263, 0, "Hello")), 1);
    EXPECT_EQ(b.transferSize, 102u);
    EXPECT_EQ(b.transferChunk, 54u);
    EXPECT_EQ(b.transferCursor, b.transferBlock + 54);
    WriteTransferEnd(b);
    EXPECT_EQ(b.transferCursor, b.transferBlock + 54);  // the end record does not move it
    EXPECT_EQ(Contents(b), expected.b);
    FreeTransferBuffer(b);
    EXPECT_EQ(b.transferBlock, nullptr);

    std::vector<TransferEntry> entries;
    // The reader is given the fixture, not the writer's output, so that each is held to the layout
    // separately.
    ASSERT_EQ(ParseTransferBlock(expected.b.data(), expected.size(), entries), 1);
    ASSERT_EQ(entries.size(), 1u);
    const NodeFields& f = entries[0].fields;
    EXPECT_EQ(entries[0].parent, TRANSFER_NO_PARENT);
    EXPECT_EQ(f.kind, 263u);
    EXPECT_EQ(f.reserved, 0x77u);
    EXPECT_EQ(f.created.date.year, 1993);
    EXPECT_EQ(f.created.time.ucReserved, 0x55);
    EXPECT_EQ(f.written.time.minutes, 59);
    EXPECT_EQ(NameOf(f), "Hello");
    EXPECT_EQ(f.contentSize, 0u);
}

TEST(TransferBuffer, NodeWithContentAdds108PlusItsSize)
{
    // The length is passed because the rows hold zero bytes; without it the string would stop
    // after the first "row".
    const std::string rows("row\0one\0rows", 12);
    Bytes expected = ContentEntry(0, 0, "Lst", rows);
    expected.add(EndAfter(expected));
    ASSERT_EQ(expected.size(), 48u + 4 + 108 + 12 + 48);

    NodeFields f = Fields(0, 266, 0, "Lst");
    WithContent(f, rows);
    TransferBuffer b;
    ASSERT_EQ(BeginTransfer(b), 1);
    ASSERT_EQ(AppendTransferNode(b, f), 1);
    // Header and name added 48 + 4 before this, and transferChunk keeps only the latest step.
    EXPECT_EQ(b.transferChunk, 108u + 12);  // the second growth step
    EXPECT_EQ(b.transferCursor, b.transferBlock + b.transferSize - 48);
    WriteTransferEnd(b);
    EXPECT_EQ(Contents(b), expected.b);  // no split bar anywhere, padding zero
    FreeTransferBuffer(b);

    // Padding is not read: any bytes there parse the same.
    Bytes padded = ContentEntry(0, 0, "Lst", rows, 0xAB);
    padded.add(EndAfter(padded));
    std::vector<TransferEntry> entries;
    ASSERT_EQ(ParseTransferBlock(padded.b.data(), padded.size(), entries), 1);
    ASSERT_EQ(entries.size(), 1u);
    const NodeFields& r = entries[0].fields;
    EXPECT_EQ(r.kind, 266u);
    ASSERT_EQ(r.contentSize, 12u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.content), r.contentSize), rows);
    EXPECT_EQ(r.entries, 3u);
    EXPECT_EQ(r.infoFlags, IF_VIEW_OPEN);
    EXPECT_EQ(r.spare, 0xBEEFu);
    EXPECT_EQ(r.placement.fl, 0x0400u);
    EXPECT_EQ(r.placement.x, 60);
    EXPECT_STREQ(r.font.szFacename, "Courier");
    EXPECT_EQ(r.font.fsFontUse, 4);
    // The bytes F4 FF have to be read as a signed value; unsigned they would give 65524.
    EXPECT_EQ(r.pointSize, -12);
    EXPECT_EQ(r.splitBar, 0);
}

// A node with two children, the first with one child, appended and closed as the copy walk
// does: each node's entry before its subtree, an end record each time a node is finished.
TEST(TransferBuffer, SubtreeDepthsAndGrowthSteps)
{
    TransferBuffer b;
    ASSERT_EQ(BeginTransfer(b), 1);
    std::vector<size_t> sizes;
    // ASSERT_EQ returns from the function it stands in, so the lambda has to return void, and a
    // failure ends that call but not the test.
    auto append = [&](int32_t depth, uint32_t flags, const char* name) {
        ASSERT_EQ(AppendTransferNode(b, Fields(depth, 263, flags, name)), 1);
        sizes.push_back(b.transferSize);
        EXPECT_EQ(b.transferCursor, b.transferBlock + b.transferSize - 48);
    };
    append(0, NF_HAS_CHILDREN | NF_EXPANDED, "Top");
    append(1, NF_HAS_CHILDREN, "First");
    append(2, 0, "Deep");
    // The end record goes in at the cursor and leaves it there, so the append of Second writes
    // over it and only the final one remains in the block.
    WriteTransferEnd(b);  // Deep finished
    append(1, 0, "Second");
    // With no append in between, the repeated calls leave the same bytes in the same place.
    WriteTransferEnd(b);  // Second, First, Top finished
    WriteTransferEnd(b);
    WriteTransferEnd(b);

    Bytes expected;
    expected.add(Entry(0, NF_HAS_CHILDREN | NF_EXPANDED, "Top"));
    expected.add(Entry(1, NF_HAS_CHILDREN, "First"));
    expected.add(Entry(2, 0, "Deep"));
    Bytes last = Entry(1, 0, "Second");
    expected.add(last);
    expected.add(EndAfter(last));
    EXPECT_EQ(Contents(b), expected.b);
    // The first 48 is the end record's room. Each step after it is a header plus the name with its
    // zero byte, as in 48 + 4 = 52 for "Top", up to 262 in all.
    EXPECT_EQ(sizes, (std::vector<size_t>{48 + 52, 100 + 54, 154 + 53, 207 + 55}));
    FreeTransferBuffer(b);

    std::vector<TransferEntry> entries;
    ASSERT_EQ(ParseTransferBlock(expected.b.data(), expected.size(), entries), 1);
    ASSERT_EQ(entries.size(), 4u);
    const int32_t depths[] = {0, 1, 2, 1};
    // Parents are indexes into entries. Second returns to depth 1 after Deep, so its parent is Top
    // at index 0 and not the entry just before it.
    const size_t parents[] = {TRANSFER_NO_PARENT, 0, 1, 0};
    const char* names[] = {"Top", "First", "Deep", "Second"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].fields.depth, depths[i]);
        EXPECT_EQ(entries[i].parent, parents[i]);
        EXPECT_EQ(NameOf(entries[i].fields), names[i]);
    }
}

TEST(TransferBuffer, AppendRefusesANameWithoutItsZeroByte)
{
    TransferBuffer b;
    ASSERT_EQ(BeginTransfer(b), 1);
    NodeFields f = Fields(0, 263, 0, "abc");
    // Three bytes take in only "abc", so the last byte counted is 'c' and not zero. The refusal
    // has to leave size and cursor as BeginTransfer set them.
    f.nameLength = 3;
    EXPECT_EQ(AppendTransferNode(b, f), 0);
    EXPECT_EQ(b.transferSize, 48u);
    EXPECT_EQ(b.transferCursor, b.transferBlock);
    FreeTransferBuffer(b);
}

// Every kind of bad block is refused whole; each sits beside honest blocks that pass.
TEST(TransferBuffer, MalformedBlocksAreRefusedWhole)
{
    // Top (0, children, "A") at 0..50, Bee (1, content "xyz") at 50..213, end at 213..261.
    Bytes good = Entry(0, NF_HAS_CHILDREN, "A");
    Bytes bee = ContentEntry(1, 0, "Bee", "xyz");
    good.add(bee);
    good.add(EndAfter(bee));
    ASSERT_EQ(good.size(), 261u);
    // Where Bee's header and the end record start. Field offsets are added to these, so a change
    // to either name or to the content moves them.
    const size_t second = 50, endAt = 213;

    Bytes onlyEnd;
    onlyEnd.add(EndAfter(Header(0, 0, 0, 0, 0)));

    struct Case {
        const char* what;
        Bytes block;
        bool accepted;
        size_t entries;
    };
    auto cut = [&](size_t size) {
        Bytes b = good;
        b.b.resize(size);
        return b;
    };
    // Lengths off by one are caught by what follows them. A name length of 5 takes in the low byte
    // of 0x0400, again a zero, but shifts the rest by one; a content size of 4 takes the end
    // record's first byte. Both leave 47 bytes where 48 are needed.
    auto with = [&](size_t at, uint32_t v) {
        Bytes b = good;
        b.put32(at, v);
        return b;
    };
    auto byte = [&](size_t at, uint8_t v) {
        Bytes b = good;
        b.b[at] = v;
        return b;
    };
    // With middleFlags 0, "b" claims to have no children while "c" follows at depth 2, so the
    // depths go down one at a time and only the flag makes the block wrong.
    auto threeLevels = [](uint32_t middleFlags) {
        Bytes b = Entry(0, NF_HAS_CHILDREN, "a");
        b.add(Entry(1, middleFlags, "b"));
        Bytes c = Entry(2, 0, "c");
        b.add(c);
        b.add(EndAfter(c));
        return b;
    };
    Bytes trailing = good;
    trailing.fill(13, 0x5A);
    Bytes endNotRead = good;
    // Starts 4 bytes in, so the depth of -1 that marks the end record survives.
    std::memset(endNotRead.b.data() + endAt + 4, 0xEE, 44);

    const Case cases[] = {
        {"control: the honest block", good, true, 2},
        {"control: bytes after the end record", trailing, true, 2},
        {"control: the end record's other bytes are not read", endNotRead, true, 2},
        {"control: only an end record", onlyEnd, true, 0},
        {"control: three levels", threeLevels(NF_HAS_CHILDREN), true, 3},
        {"no bytes at all", Bytes{}, false, 0},
        {"end record cut short", cut(good.size() - 1), false, 0},
        {"end record missing", cut(endAt), false, 0},
        {"end record alone, cut short", cut(47), false, 0},
        {"cut inside the content", cut(endAt - 1), false, 0},
        {"cut inside the information block", cut(150), false, 0},
        {"cut inside a header", cut(second + 20), false, 0},
        {"cut inside a name", cut(second + 49), false, 0},
        {"name without its zero byte", byte(second + 48 + 3, '!'), false, 0},
        {"name length zero", with(second + 40, 0), false, 0},
        {"name length past the end", with(second + 40, 0xFFFFFFFF), false, 0},
        {"name length one too long", with(second + 40, 5), false, 0},
        {"content size past the end", with(second + 44, 0xFFFFFFFF), false, 0},
        {"content running into the end record", with(second + 44, 4), false, 0},
        {"content swallowing the end record", with(second + 44, 3 + 48), false, 0},
        {"first depth not 0", with(0, 1), false, 0},
        {"a second node at depth 0", with(second, 0), false, 0},
        {"child under a node without children", with(8, 0), false, 0},
        {"depth two below its parent", with(second, 2), false, 0},
        {"depth below -1", with(second, static_cast<uint32_t>(-2)), false, 0},
        {"level above never filled", threeLevels(0), false, 0},
    };
    for (const Case& c : cases) {
        // An exact-size copy, so that a read past the end touches memory that is not ours.
        std::vector<uint8_t> data(c.block.b);
        std::vector<TransferEntry> entries(1);  // a refusal leaves nothing behind
        EXPECT_EQ(ParseTransferBlock(data.data(), data.size(), entries), c.accepted ? 1 : 0) << c.what;
        // Holds for accepted blocks too: the lone end record has to clear the element put in
        // beforehand and give 0 entries.
        EXPECT_EQ(entries.size(), c.entries) << c.what;
    }
}
