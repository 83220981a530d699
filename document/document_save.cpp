// Writing the document file.
#include <cstring>

#include "document/document.h"
#include "outline/outline_window.h"
#include "platform/pmdos.h"
#include "storage/byte_io.h"
#include "storage/document_format.h"
#include "storage/document_sink.h"
#include "storage/document_state.h"
#include "storage/messages.h"
#include "storage/node.h"
#include "storage/program_windows.h"
#include "storage/tree_walk.h"

namespace {

SWP framePlacement(HWND frame)
{
    NodeInfo scratch{};
    scratch.viewWindow = frame;
    StoreViewPlacement(&scratch);
    return scratch.placement;
}

}  // namespace

int SaveDocument(HWND owner, const char* fileName)
{
    if (!theDocument.rootNode || !theDocument.rootNode->info || !fileName || !*fileName)
        return 0;
    APIRET err = NO_ERROR;
    DocumentSink sink;
    sink.file = PmSafeCreate(fileName, &err);
    if (!sink.file) {
        ShowFileError(owner, "Could not write file.", fileName, err, "The document was not saved.");
        return 0;
    }
    DocumentHeader header;
    header.mainPlacement = framePlacement(mainWindow.mainFrame);
    header.outlinePlacement = framePlacement(theOutline.outlineFrame);
    header.outlineFont = theDocument.rootNode->info->font;
    header.outlinePointSize = theDocument.rootNode->info->pointSize;
    ByteWriter out(sink.pending);
    WriteDocumentHeader(out, header);
    int walked = WalkTree(theDocument.rootNode, 0, WALK_WRITE, &sink);
    bool ok = walked && out.ok() && sink.Flush(true);
    if (ok) {
        err = PmSafeCommit(sink.file);
        ok = err == NO_ERROR;
    } else {
        err = sink.error != NO_ERROR ? sink.error : ERROR_NOT_ENOUGH_MEMORY;
        PmSafeAbort(sink.file);
    }
    if (!ok) {
        // The old file is whole: nothing replaced it.
        ShowFileError(owner, "Could not write file.", fileName, err, "The document was not saved.");
        return 0;
    }
    theDocument.documentFileName = fileName;
    WinSetWindowText(theOutline.outlineFrame, fileName);
    return 1;
}
