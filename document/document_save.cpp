// Writing the document file.
#include <cstring>

#include "document/document.h"
#include "outline/outline_window.h"
#include "platform/pmdos.h"
#include "program/messages.h"
#include "storage/byte_io.h"
#include "storage/document_format.h"
#include "storage/document_sink.h"
#include "storage/document_state.h"
#include "storage/node.h"
#include "storage/tree_walk.h"

// Returns 1 once the new file is committed and 0 otherwise. The document's name and the window
// title change only on success, and the modified mark is not cleared here.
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
    ByteWriter out(sink.pending);
    WriteDocumentHeader(out, OutlineDocumentHeader());
    int walked = WalkTree(theDocument.rootNode, 0, WALK_WRITE, &sink);
    // The final flush runs only when the walk and the writer have both succeeded, and the commit
    // needs all three.
    bool ok = walked && out.ok() && sink.Flush(true);
    if (ok) {
        err = PmSafeCommit(sink.file);
        ok = err == NO_ERROR;
    } else {
        // When the sink holds no error code of its own, the failure is reported as a lack of
        // memory.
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
