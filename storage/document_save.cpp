/*
 * Saves the open tree through a safe file, which takes the old file's place only at the commit.
 * SaveDocument puts the header into the sink's pending bytes, the tree walk receives the same sink
 * for its records, and a forced flush sends the tail before the commit.
 */
#include <cstring>

#include "app/app_state.h"
#include "outline/node.h"
#include "platform/pmdos.h"
#include "storage/byte_io.h"
#include "storage/document.h"
#include "storage/document_format.h"
#include "storage/document_sink.h"
#include "storage/tree_walk.h"

namespace {

SWP framePlacement(HWND frame)
{
    // StoreViewPlacement works on a node's info, so a zeroed temporary carries the frame in and
    // the placement out.
    NodeInfo scratch{};
    scratch.viewWindow = frame;
    StoreViewPlacement(&scratch);
    return scratch.placement;
}

}  // namespace

bool DocumentSink::Flush(bool force)
{
    // Refusing after a failed write keeps the first error code for SaveDocument to report.
    if (error != NO_ERROR)
        return false;
    // Unforced, nothing is written below 1 << 20 = 1048576 pending bytes, and that counts as
    // success.
    if (pending.empty() || (!force && pending.size() < (1u << 20)))
        return true;
    error = PmSafeWrite(file, pending.data(), static_cast<ULONG>(pending.size()));
    pending.clear();
    return error == NO_ERROR;
}

int SaveDocument(HWND owner, const char* fileName)
{
    if (!app.rootNode || !app.rootNode->info || !fileName || !*fileName)
        return 0;
    APIRET err = NO_ERROR;
    DocumentSink sink;
    sink.file = PmSafeCreate(fileName, &err);
    if (!sink.file) {
        ShowFileError(owner, "Could not write file.", fileName, err, "The document was not saved.");
        return 0;
    }
    DocumentHeader header;
    header.mainPlacement = framePlacement(app.mainFrame);
    header.outlinePlacement = framePlacement(app.outlineFrame);
    header.outlineFont = app.rootNode->info->font;
    header.outlinePointSize = app.rootNode->info->pointSize;
    ByteWriter out(sink.pending);
    WriteDocumentHeader(out, header);
    int walked = WalkTree(app.rootNode, 0, WALK_WRITE, &sink);
    bool ok = walked && out.ok() && sink.Flush(true);
    if (ok) {
        err = PmSafeCommit(sink.file);
        ok = err == NO_ERROR;
    } else {
        // With no write error in the sink, the walk or the writer gave up, which is reported as
        // lack of memory.
        err = sink.error != NO_ERROR ? sink.error : ERROR_NOT_ENOUGH_MEMORY;
        PmSafeAbort(sink.file);
    }
    if (!ok) {
        // The old file is whole: nothing replaced it.
        ShowFileError(owner, "Could not write file.", fileName, err, "The document was not saved.");
        return 0;
    }
    app.documentFileName = fileName;
    WinSetWindowText(app.outlineFrame, fileName);
    return 1;
}
