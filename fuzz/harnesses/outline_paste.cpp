// The outline's Paste of any block on the clipboard under the subtree format: a refused
// block sounds the alarm and changes nothing; an accepted one becomes exactly its entries,
// as the first children under the current node, and copied again gives the same subtree.
#include <cstring>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/outline_walk.h"
#include "fuzz/program.h"
#include "outline/outline_clipboard.h"
#include "outline/outline_window.h"
#include "platform/pmclip.h"
#include "platform/pmdos.h"
#include "platform/pmtest.h"
#include "program/clipboard_formats.h"
#include "program/program_windows.h"
#include "storage/document_state.h"
#include "storage/transfer_format.h"

namespace {

// True means the clipboard took the block, and the memory is then no longer this function's to
// free. Each failure after the allocation frees it here.
bool putOnClipboard(ULONG fmt, const uint8_t* data, size_t size)
{
    PVOID p = nullptr;
    if (DosAllocSharedMem(&p, nullptr, static_cast<ULONG>(size), PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE) !=
        NO_ERROR)
        return false;
    std::memcpy(p, data, size);
    if (!WinOpenClipbrd(mainWindow.hab)) {
        DosFreeMem(p);
        return false;
    }
    // Emptying first drops formats left from an earlier copy, so the block is the one thing there
    // to paste.
    WinEmptyClipbrd(mainWindow.hab);
    BOOL ok = WinSetClipbrdData(mainWindow.hab, p, fmt, CFI_POINTER);
    WinCloseClipbrd(mainWindow.hab);
    if (!ok)
        DosFreeMem(p);
    return ok != FALSE;
}

// The entries in block order, with depths moved from the block's own count to the outline's: with
// base 1, an entry of depth 0 is expected at 1 and one of depth 2 at 3.
std::vector<pmfuzz::Seen> expectedOf(const std::vector<TransferEntry>& entries, int base)
{
    std::vector<pmfuzz::Seen> out;
    for (const TransferEntry& e : entries)
        out.push_back(pmfuzz::seenOf(e.fields, base + e.fields.depth));
    return out;
}

}  // namespace

PM_FUZZ_HARNESS(outline_paste)
{
    if (size == 0 || size > (64u << 10))
        return;
    pmfuzz::Program& program = pmfuzz::Program::get();
    // The document is shared between runs and may still hold the previous paste; its modified flag
    // is cleared before the new-document command replaces it.
    theDocument.documentModified = FALSE;
    program.command(mainWindow.mainClient, 301);  // a new document: the root alone
    if (!PM_CHECK(theDocument.rootNode && !FirstChild(theDocument.rootNode), "no new document"))
        return;
    if (!PM_CHECK(putOnClipboard(clipboardFormats.atomTree, data, size), "the block could not be put on the clipboard"))
        return;
    std::vector<pmfuzz::Seen> before;
    pmfuzz::walkOutline(theDocument.rootNode, 0, before);
    std::vector<TransferEntry> entries;
    // The block is also parsed directly, and this result decides whether the paste below should be
    // refused and which nodes it should add.
    const bool good = ParseTransferBlock(data, size, entries) == 1;

    // The program object is shared too, so the alarm check looks for a rise over this count, not
    // for a fixed number.
    const int alarms = program.alarms();
    theOutline.currentNode = theDocument.rootNode;
    OutlinePaste(FALSE);
    pmtest::processEvents();
    std::vector<pmfuzz::Seen> after;
    pmfuzz::walkOutline(theDocument.rootNode, 0, after);
    // A block that parses but has no entries must also leave the outline alone, though no alarm is
    // asked of it.
    if (!good || entries.empty()) {
        PM_CHECK(after == before, "a refused or empty block changed the outline");
        PM_CHECK(good || program.alarms() > alarms, "a refused block sounded no alarm");
        return;
    }
    std::vector<pmfuzz::Seen> expected = before;
    // Base 1 because the root is walked at depth 0 and the entries go directly under it. Inserted
    // right after the root, three entries after a lone root make four nodes.
    std::vector<pmfuzz::Seen> pasted = expectedOf(entries, 1);
    expected.insert(expected.begin() + 1, pasted.begin(), pasted.end());
    if (!PM_CHECK(after == expected, "the outline after the paste is not the block's subtree (" +
                                         std::to_string(after.size() - before.size()) + " nodes for " +
                                         std::to_string(entries.size()) + " entries)"))
        return;

    // Copied again: the same subtree on the clipboard.
    theOutline.currentNode = FirstChild(theDocument.rootNode);
    OutlineCopy(FALSE);
    pmtest::processEvents();
    if (!PM_CHECK(WinOpenClipbrd(mainWindow.hab), "the clipboard does not open"))
        return;
    // The pointer belongs to the clipboard and is good only while it is open, so the block is
    // parsed into entries of its own before the close.
    const auto* copy = static_cast<const uint8_t*>(WinQueryClipbrdData(mainWindow.hab, clipboardFormats.atomTree));
    const ULONG copySize = PmQueryClipbrdDataSize(mainWindow.hab, clipboardFormats.atomTree);
    std::vector<TransferEntry> again;
    if (PM_CHECK(copy && ParseTransferBlock(copy, copySize, again) == 1, "the copy of a pasted subtree is refused"))
        PM_CHECK(expectedOf(again, 1) == pasted, "the copy of a pasted subtree differs from the block");
    WinCloseClipbrd(mainWindow.hab);
    theOutline.currentNode = theDocument.rootNode;
}
