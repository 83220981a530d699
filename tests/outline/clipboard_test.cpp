// The outline's Cut, Copy, Paste and Paste after on a real container: the block a copy puts
// on the clipboard, what a paste rebuilds from it and where, and blocks that are refused.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "outline/outline_clipboard.h"
#include "outline/paste_subtree.h"
#include "platform/pmtest.h"
#include "storage/document_format.h"
#include "storage/document_sink.h"
#include "storage/transfer_format.h"
#include "tests/outline/outline_fixture.h"
#include "tests/storage/layout_bytes.h"

using outlinetest::Add;
using outlinetest::ChildNames;
using outlinetest::ClipboardTree;
using outlinetest::Describe;
using outlinetest::NodeSpec;
using outlinetest::RecordCount;

namespace {

class OutlineClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(outlinetest::Open(outline));
        pmtest::resetAlarms();
        pmtest::setResponder([this](pmtest::ModalEvent& e) {
            boxes.push_back(e.title + ": " + e.text);
            boxStyles.push_back(e.style);
            return MBID_OK;
        });
        root = Add(nullptr, {KIND_ROOT, "Root", "", NF_SHOW_ICONS});
        theDocument.rootNode = root;
        theOutline.currentNode = root;
    }
    void TearDown() override
    {
        SetPasteAllocator(nullptr);
        pmtest::clearResponder();
        outlinetest::Close(outline);
        pmtest::processEvents();
    }

    // Copy with node current; the current node stays where it was.
    void copy(NodeRecord* node)
    {
        NodeRecord* was = theOutline.currentNode;
        theOutline.currentNode = node;
        OutlineCopy(FALSE);
        theOutline.currentNode = was;
    }
    void paste(NodeRecord* node, BOOL after)
    {
        NodeRecord* was = theOutline.currentNode;
        theOutline.currentNode = node;
        OutlinePaste(after);
        theOutline.currentNode = was;
    }

    // Top (book, content, view open) with children A (page, content, view open) holding B,
    // and C (to-do list, no content). Top is expanded, A is not.
    NodeRecord* buildSubtree(NodeRecord* under)
    {
        NodeRecord* top = Add(under, {KIND_BOOK, "Top", "book text\r\n", NF_HAS_CHILDREN, IF_VIEW_OPEN}, 1);
        NodeRecord* a = Add(top, {KIND_PAGE, "A page", std::string("a\0b", 3), 0, IF_VIEW_OPEN}, 2);
        Add(a, {KIND_SECTION, "B", "", NF_EXPANDED}, 3);
        Add(top, {KIND_TODO_LIST, "C", "", 0, IF_VIEW_OPEN}, 4);
        WinSendMsg(theDocument.container, CM_EXPANDTREE, MPFROMP(&top->core), nullptr);
        WinSendMsg(theDocument.container, CM_COLLAPSETREE, MPFROMP(&a->core), nullptr);
        return top;
    }

    outlinetest::Outline outline;
    NodeRecord* root = nullptr;
    std::vector<std::string> boxes;
    std::vector<ULONG> boxStyles;
};

// The 48-byte header of a node as the layout has it, with the stamps Add gives seed 0.
layout::Bytes Header(int32_t depth, uint32_t kind, uint32_t flags, uint32_t n, uint32_t s)
{
    layout::Bytes h;
    h.le32(static_cast<uint32_t>(depth)).le32(kind).le32(flags).le32(0x5000);
    h.u8(14).u8(3).le16(1993).u8(10).u8(20).u8(0).u8(0);
    h.u8(31).u8(12).le16(2000).u8(23).u8(59).u8(58).u8(0);
    h.u8(1).u8(2).le16(2003).u8(4).u8(5).u8(6).u8(0);
    h.le32(n).le32(s);
    return h;
}

layout::Bytes EndAfter(const layout::Bytes& header)
{
    layout::Bytes e;
    e.le32(0xFFFFFFFF);
    e.b.insert(e.b.end(), header.b.begin() + 4, header.b.begin() + 48);
    return e;
}

}  // namespace

// A copied node's block, byte for byte: flags worked out from the container (a stale
// has-children bit dropped, expansion taken from the record), and the information block
// only when there is content. Nothing else on the clipboard is touched.
TEST_F(OutlineClipboard, CopyOfOneNodeGivesItsBlock)
{
    struct Case {
        const char* what;
        std::string content;
        size_t size;
    };
    const Case cases[] = {
        {"no content: 48 + 6 + 48", "", 102},
        {"content adds 108 + s", "hello", 102 + 108 + 5},
    };
    for (const Case& c : cases) {
        NodeRecord* node = Add(root, {KIND_PAGE, "Hello", c.content, NF_HAS_CHILDREN | NF_EXPANDED | 0x40}, 0);
        copy(node);
        const std::vector<uint8_t> block = ClipboardTree();
        ASSERT_EQ(block.size(), c.size) << c.what;

        layout::Bytes header = Header(0, KIND_PAGE, 0x40, 6, static_cast<uint32_t>(c.content.size()));
        layout::Bytes expected = header;
        expected.text0("Hello");
        if (!c.content.empty()) {
            // placement: flags, cy, cx, y, x and four zero words
            expected.le32(0x0400).le32(200).le32(300).le32(50).le32(60).le32(0).le32(0).le32(0).le32(0);
            expected.le16(56).le16(0).le32(0).text("Courier").fill(32 - 7, 0);
            expected.le16(0).le16(0).le32(16).le32(0).le16(0).le16(0);
            expected.le16(12).le16(0);           // point size, padding
            expected.le32(0).le32(0xABC0).le32(3);  // information flags, spare, entries (no split bar)
            expected.text(c.content);
        }
        expected.add(EndAfter(header));
        EXPECT_EQ(block, expected.b) << c.what;
        EXPECT_FALSE(theDocument.documentModified) << c.what;
        EXPECT_TRUE(boxes.empty()) << c.what;
    }
}

TEST_F(OutlineClipboard, CopyKeepsTheTextOfAnotherProgram)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
    EXPECT_TRUE(ClipboardHasFormat(theOutline.outlineClient, CF_TEXT));
    EXPECT_FALSE(ClipboardHasFormat(theOutline.outlineClient, clipboardFormats.atomTree));

    copy(buildSubtree(root));
    EXPECT_TRUE(ClipboardHasFormat(theOutline.outlineClient, clipboardFormats.atomTree));
    EXPECT_TRUE(ClipboardHasFormat(theOutline.outlineClient, CF_TEXT));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("from another program"));
    EXPECT_FALSE(ClipboardHasFormat(theOutline.outlineClient, 0));
}

// Everything a node carries comes back in the pasted copy, which is not expanded, and the
// views that were open open for the pasted nodes once all of them are in.
TEST_F(OutlineClipboard, CopyThenPasteRebuildsTheSubtree)
{
    NodeRecord* top = buildSubtree(root);
    NodeRecord* target = Add(root, {KIND_PAGE, "Target"}, 9);
    const std::string original = Describe(top);
    const ULONG entries = root->info->entries;
    copy(top);
    ASSERT_TRUE(outline.openedViews.empty());

    theOutline.currentNode = target;
    OutlinePaste(FALSE);
    EXPECT_EQ(theOutline.currentNode, target);
    EXPECT_EQ(root->info->entries, entries);
    EXPECT_TRUE(theDocument.documentModified);
    ASSERT_EQ(ChildNames(target), std::vector<std::string>{"Top"});
    NodeRecord* pasted = FirstChild(target);
    ASSERT_NE(pasted, top);

    // The stored flags come back as the walk worked them out: Top had children and was
    // expanded, A has a child and is collapsed, B's stale expansion is gone. C's view was
    // open, but without content its information flags do not travel.
    std::string expected = original;
    auto replace = [&expected](const std::string& name, const std::string& from, const std::string& to) {
        size_t at = expected.find("'" + name + "' kind ");
        ASSERT_NE(at, std::string::npos);
        at = expected.find(from, at);
        ASSERT_NE(at, std::string::npos);
        expected.replace(at, from.size(), to);
    };
    replace("Top", "flags 1 ", "flags 3 ");
    replace("A page", "flags 0 ", "flags 1 ");
    replace("B", "flags 2 ", "flags 0 ");
    replace("C", "info 4 ", "info 0 ");
    EXPECT_EQ(Describe(pasted), expected);
    EXPECT_FALSE(pasted->core.flRecordAttr & CRA_EXPANDED);
    EXPECT_EQ(pasted->info->splitBar, 0);

    NodeRecord* pastedA = FirstChild(pasted);
    EXPECT_EQ(outline.openedViews, (std::vector<NodeRecord*>{pasted, pastedA}));
    // A node without content has the default font and an empty placement.
    NodeRecord* pastedC = NextSibling(pastedA);
    EXPECT_EQ(pastedC->info->pointSize, 0);
    EXPECT_EQ(pastedC->info->font.szFacename[0], 0);
    EXPECT_EQ(pastedC->info->placement.cx, 0);
}

// Paste makes the subtree the current node's first child, Paste after its next sibling;
// after the root, a second top-level node that saving writes as a second depth-0 record.
TEST_F(OutlineClipboard, PasteAndPasteAfterPlacement)
{
    NodeRecord* one = Add(root, {KIND_PAGE, "One"});
    NodeRecord* two = Add(root, {KIND_PAGE, "Two"});
    Add(one, {KIND_PAGE, "Old child"});
    NodeRecord* copied = Add(two, {KIND_PAGE, "Copied"});
    copy(copied);

    struct Case {
        NodeRecord* current;
        BOOL after;
        NodeRecord* parent;  // whose children to look at; none: the top level
        std::vector<std::string> children;
    };
    const Case cases[] = {
        {one, FALSE, one, {"Copied", "Old child"}},
        {one, TRUE, root, {"One", "Copied", "Two"}},
        {two, TRUE, root, {"One", "Copied", "Two", "Copied"}},
        {root, TRUE, nullptr, {"Root", "Copied"}},
        // No current node: Paste goes last at the top level, where saving still finds it;
        // Paste after has nothing to follow.
        {nullptr, FALSE, nullptr, {"Root", "Copied", "Copied"}},
        {nullptr, TRUE, nullptr, {"Root", "Copied", "Copied"}},
    };
    for (const Case& c : cases) {
        paste(c.current, c.after);
        EXPECT_EQ(ChildNames(c.parent), c.children);
    }

    DocumentSink sink;
    ASSERT_EQ(WalkTree(root, 0, WALK_WRITE, &sink), 1);
    ByteReader in(sink.pending.data(), sink.pending.size());
    std::vector<std::string> topLevel;
    NodeFields f;
    while (ReadNodeFileRecord(in, f) == NODE_RECORD_OK)
        if (f.depth == 0)
            topLevel.emplace_back(reinterpret_cast<const char*>(f.name));
    EXPECT_EQ(topLevel, (std::vector<std::string>{"Root", "Copied", "Copied"}));
}

// A place that is not in the container (a sibling under another parent) refuses the paste
// with the note alarm and leaves nothing behind.
TEST_F(OutlineClipboard, PasteAtAPlaceThatIsNotThere)
{
    NodeRecord* one = Add(root, {KIND_PAGE, "One"});
    NodeRecord* inner = Add(one, {KIND_PAGE, "Inner"});
    copy(one);
    const std::vector<uint8_t> block = ClipboardTree();
    const ULONG records = RecordCount();
    EXPECT_EQ(PasteSubtree(theDocument.container, block.data(), static_cast<ULONG>(block.size()), root, &inner->core),
              0);
    EXPECT_EQ(RecordCount(), records);
    EXPECT_EQ(pmtest::alarmCount(), 1);
    EXPECT_TRUE(boxes.empty());
}

// Pasting twice under the copied node itself inserts the copied data twice, never a copy
// of what the first paste grew.
TEST_F(OutlineClipboard, PastingTheSameDataTwice)
{
    NodeRecord* node = Add(root, {KIND_BOOK, "Node", "text", NF_HAS_CHILDREN});
    Add(node, {KIND_PAGE, "Child"});
    copy(node);
    paste(node, FALSE);
    paste(node, FALSE);
    EXPECT_EQ(ChildNames(node), (std::vector<std::string>{"Node", "Node", "Child"}));
    NodeRecord* second = FirstChild(node);
    NodeRecord* first = NextSibling(second);
    EXPECT_EQ(Describe(second), Describe(first));
    EXPECT_EQ(ChildNames(second), std::vector<std::string>{"Child"});
    EXPECT_EQ(RecordCount(), 7u);
}

// A block from outside that is bad in any way changes nothing and sounds the note alarm;
// an honest block beside each shows that the refusal is the block's.
TEST_F(OutlineClipboard, MalformedBlocksAreRefusedWhole)
{
    NodeRecord* top = buildSubtree(root);
    copy(top);
    const std::vector<uint8_t> good = ClipboardTree();
    ASSERT_GT(good.size(), 200u);
    const size_t secondAt = 48 + 4 + 108 + 11;  // Top: header, "Top", info, "book text\r\n"

    auto with32 = [&](size_t at, uint32_t v) {
        layout::Bytes b{good};
        b.put32(at, v);
        return b.b;
    };
    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    std::vector<uint8_t> unterminated = good;
    unterminated[48 + 3] = 'x';
    std::vector<uint8_t> twoTops = with32(secondAt, 0);

    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        bool accepted;
    };
    const Case cases[] = {
        {"control: the block as copied", good, true},
        {"no end record", cut(good.size() - 48), false},
        {"end record cut short", cut(good.size() - 1), false},
        {"name without its zero byte", unterminated, false},
        {"name running past the end", with32(40, 0x7FFFFFFF), false},
        {"content size past the end", with32(44, 0xFFFFFFF0), false},
        {"a second top-level node", twoTops, false},
        {"a depth that skips a level", with32(secondAt, 2), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        const ULONG records = RecordCount();
        const std::vector<std::string> before = ChildNames(root);
        const int alarms = pmtest::alarmCount();
        outline.openedViews.clear();
        theDocument.documentModified = FALSE;

        // An exact-size copy, so that reading one byte past it is reading memory not ours.
        std::vector<uint8_t> exact(c.block);
        size_t pasted = 99;
        EXPECT_EQ(PasteSubtree(theDocument.container, exact.data(), static_cast<ULONG>(exact.size()), root,
                               RECORD_FIRST(), &pasted),
                  c.accepted ? 1 : 0)
            << c.what;
        if (c.accepted) {
            EXPECT_EQ(pasted, 4u) << c.what;
            EXPECT_EQ(RecordCount(), records + 4) << c.what;
            EXPECT_EQ(outline.openedViews.size(), 2u) << c.what;
        } else {
            EXPECT_EQ(pasted, 0u) << c.what;
            EXPECT_EQ(RecordCount(), records) << c.what;
            EXPECT_EQ(ChildNames(root), before) << c.what;
            EXPECT_EQ(pmtest::alarmCount(), alarms + 1) << c.what;
            EXPECT_TRUE(outline.openedViews.empty()) << c.what;
        }
        // Through the command too: a refused paste leaves the document unmodified.
        if (!c.accepted && !c.block.empty()) {
            ASSERT_TRUE(outlinetest::SetClipboard(clipboardFormats.atomTree, c.block));
            paste(root, FALSE);
            EXPECT_EQ(RecordCount(), records) << c.what;
            EXPECT_FALSE(theDocument.documentModified) << c.what;
        }
    }
    EXPECT_TRUE(boxes.empty());
}

// Memory running out in the middle of a paste takes back everything: no node, no view.
TEST_F(OutlineClipboard, PasteThatRunsOutOfMemoryLeavesNothing)
{
    NodeRecord* top = buildSubtree(root);
    copy(top);
    const ULONG records = RecordCount();
    static int allowed;
    SetPasteAllocator([](size_t bytes) -> void* { return allowed-- > 0 ? std::malloc(bytes) : nullptr; });
    // Names and contents of Top, A, B, C: 6 blocks; fail at each one in turn.
    for (int fail = 0; fail < 6; ++fail) {
        allowed = fail;
        boxes.clear();
        theDocument.documentModified = FALSE;
        paste(root, FALSE);
        EXPECT_EQ(RecordCount(), records) << fail;
        EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Top"})) << fail;
        EXPECT_TRUE(outline.openedViews.empty()) << fail;
        EXPECT_FALSE(theDocument.documentModified) << fail;
        EXPECT_EQ(boxes, std::vector<std::string>{"PM Tessary ERROR: Could not get memory for clipboard."}) << fail;
    }
    allowed = 6;
    paste(root, FALSE);
    EXPECT_EQ(RecordCount(), records + 4);
}

// Cut copies first and only then deletes, and the document is then modified; on the root
// it copies the whole tree and Delete only sounds the alarm.
TEST_F(OutlineClipboard, CutCopiesThenDeletes)
{
    NodeRecord* top = buildSubtree(root);
    const std::string original = Describe(top);
    theOutline.currentNode = top;
    OutlineCopy(TRUE);
    EXPECT_EQ(outline.deletes, 1);
    EXPECT_EQ(ChildNames(root), std::vector<std::string>{});
    EXPECT_TRUE(theDocument.documentModified);

    theOutline.currentNode = root;
    theDocument.documentModified = FALSE;
    OutlinePaste(FALSE);
    ASSERT_EQ(ChildNames(root), std::vector<std::string>{"Top"});
    EXPECT_TRUE(theDocument.documentModified);

    theDocument.documentModified = FALSE;
    const int alarms = pmtest::alarmCount();
    OutlineCopy(TRUE);
    EXPECT_EQ(outline.deletes, 2);
    EXPECT_EQ(pmtest::alarmCount(), alarms + 1);
    EXPECT_EQ(ChildNames(root), std::vector<std::string>{"Top"});
    EXPECT_FALSE(theDocument.documentModified);
    std::vector<TransferEntry> entries;
    const std::vector<uint8_t> block = ClipboardTree();
    ASSERT_EQ(ParseTransferBlock(block.data(), block.size(), entries), 1);
    EXPECT_EQ(entries.size(), 5u);  // the root and its four
}

TEST_F(OutlineClipboard, PasteWithoutASubtreeOnTheClipboardDoesNothing)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("text only"));
    const ULONG records = RecordCount();
    paste(root, FALSE);
    paste(root, TRUE);
    EXPECT_EQ(RecordCount(), records);
    EXPECT_EQ(pmtest::alarmCount(), 0);
    EXPECT_FALSE(theDocument.documentModified);
}

// A deep chain is copied and pasted without the call stack growing with it.
TEST_F(OutlineClipboard, DeepSubtreeCopiesAndPastes)
{
    constexpr int kDepth = 100000;
    NodeRecord* node = root;
    NodeRecord* top = nullptr;
    for (int i = 0; i < kDepth; ++i) {
        NodeRecord* parent = node;
        node = CreateNode(nullptr, KIND_PAGE, FALSE, FALSE);
        ASSERT_NE(node, nullptr);
        SetNodeNameBytes(node, "n", 1);
        // Inserted without expanding, which would lay out the chain at every level.
        RECORDINSERT ri{sizeof ri, RECORD_END(), &parent->core, TRUE, CMA_TOP, 1};
        ASSERT_TRUE(WinSendMsg(theDocument.container, CM_INSERTRECORD, MPFROMP(&node->core), MPFROMP(&ri)));
        if (!top)
            top = node;
    }
    copy(top);
    EXPECT_EQ(ClipboardTree().size(), static_cast<size_t>(kDepth) * 50 + 48);
    paste(root, TRUE);
    EXPECT_EQ(RecordCount(), 1u + 2 * kDepth);
    int depth = 0;
    for (NodeRecord* n = NextSibling(root); n; n = FirstChild(n))
        ++depth;
    EXPECT_EQ(depth, kDepth);
}
