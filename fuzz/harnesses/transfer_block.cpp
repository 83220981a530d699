// The transfer buffer check on any bytes: a refused block gives no entry; an accepted one
// gives entries inside the block, one subtree in walk order, and built again from those
// entries it is a block that is accepted with the same entries, and refused once cut by a
// byte.
#include <vector>

#include "fuzz/fields.h"
#include "fuzz/harness.h"
#include "storage/node_flags.h"
#include "storage/transfer_format.h"

namespace {
// No end pointer is formed: once n <= size holds, size - n cannot wrap, and the offset is compared
// with the last start that still fits. With size 10 and n 4, offset 6 passes and 7 fails. A null
// view is refused.
bool inside(const uint8_t* view, size_t n, const uint8_t* data, size_t size)
{
    return view && view >= data && n <= size && static_cast<size_t>(view - data) <= size - n;
}
}  // namespace

PM_FUZZ_HARNESS(transfer_block)
{
    // Starts with one entry, so the empty check after a refusal shows that the parser cleared the
    // vector, not just that it added nothing.
    std::vector<TransferEntry> entries(1);
    if (!ParseTransferBlock(data, size, entries)) {
        PM_CHECK(entries.empty(), "a refused block left entries");
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const NodeFields& f = entries[i].fields;
        std::string at = "entry " + std::to_string(i) + ": ";
        // A failure ends the run here, because the zero byte check and the copy below read through
        // these pointers. Content of size 0 may have any pointer.
        if (!PM_CHECK(inside(f.name, f.nameLength, data, size), at + "the name lies outside the block") ||
            !PM_CHECK(f.contentSize == 0 || inside(f.content, f.contentSize, data, size),
                      at + "the content lies outside the block"))
            return;
        PM_CHECK(f.nameLength >= 1 && f.name[f.nameLength - 1] == 0, at + "a name without its zero byte");
        PM_CHECK(f.splitBar == 0, at + "a split bar that the block does not carry");
        if (i == 0) {
            PM_CHECK(f.depth == 0 && entries[0].parent == TRANSFER_NO_PARENT, "the first entry is not the top");
            continue;
        }
        size_t p = entries[i].parent;
        // The index is checked first since entries[p] is read inside. An entry of depth 3 then
        // needs an earlier parent of depth 2.
        if (PM_CHECK(p < i, at + "a parent that is not before it")) {
            PM_CHECK(entries[p].fields.depth == f.depth - 1, at + "a parent not one level up");
            PM_CHECK(entries[p].fields.flags & NF_HAS_CHILDREN, at + "a parent without children");
        }
    }

    TransferBuffer built;
    if (!PM_CHECK(BeginTransfer(built), "no memory for a copy"))
        return;
    for (const TransferEntry& e : entries)
        PM_CHECK(AppendTransferNode(built, e.fields), "an accepted entry cannot be copied");
    WriteTransferEnd(built);
    std::vector<TransferEntry> again;
    if (PM_CHECK(ParseTransferBlock(built.transferBlock, built.transferSize, again) == 1,
                 "a block built from accepted entries is refused") &&
        PM_CHECK(again.size() == entries.size(), "the built block has another number of entries")) {
        // Reached only when both lists have the same length, so i is valid in each.
        for (size_t i = 0; i < entries.size(); ++i) {
            PM_CHECK(pmfuzz::sameFields(entries[i].fields, again[i].fields), "entry " + std::to_string(i) + " changed");
            PM_CHECK(entries[i].parent == again[i].parent, "entry " + std::to_string(i) + " moved");
        }
    }
    std::vector<TransferEntry> cut;
    // The test for size 0 keeps the subtraction from wrapping to a huge length.
    PM_CHECK(built.transferSize == 0 || ParseTransferBlock(built.transferBlock, built.transferSize - 1, cut) == 0,
             "a block without the last byte of its end record is accepted");
    FreeTransferBuffer(built);
}
