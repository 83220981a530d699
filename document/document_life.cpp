// New, open, save and save as: each the one sequence of the document, its lock and its
// recovery copy, whichever command, start-up or recovery offer asks for it.
#include "document/document.h"

#include "outline/outline_window.h"
#include "program/messages.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "recovery/recovery.h"
#include "storage/document_state.h"
#include "storage/node.h"

namespace {

DocumentListener g_listener;

// The one open sequence, of a file or of a recovery copy (recovered): the checks while the
// document in hand is still there, the close question, the lock, and recovery told.
BOOL openInPlace(HWND owner, const char* path, const RecoveredCopy* recovered)
{
    if (!recovered) {
        // A file that cannot be a document is refused while the present one is still there.
        if (!CheckDocumentFile(theOutline.outlineClient, path))
            return FALSE;
        // Another running copy's document is opened only when the user says so.
        if (!RecoveryClaimDocument(owner, path))
            return FALSE;
    }
    if (!QueryCloseDocument()) {
        if (!recovered)
            RecoveryDropClaim(path);
        return FALSE;
    }
    RecoveryDocumentClosed(path);
    theDocument.documentModified = FALSE;
    theOutline.outlineEditing = FALSE;
    BOOL opened = FALSE;
    if (recovered) {
        const RecoveredCopy& copy = *recovered;
        opened = OpenDocumentBytes(theOutline.outlineClient, path, copy.path.c_str(),
                                   copy.bytes.data() + copy.documentOffset, copy.bytes.size() - copy.documentOffset);
        // Modified under its original name: the next Save goes there.
        if (opened)
            theDocument.documentModified = TRUE;
        RecoveryCopyOpened(copy, opened);
    } else {
        opened = OpenDocument(theOutline.outlineClient, path);
        if (opened)
            RecoveryDocumentOpened(path);
    }
    if (opened && g_listener.documentOpened)
        g_listener.documentOpened();
    return opened;
}

// A failure that left no document (at start-up, or a file that could not be read) leaves a
// new one, and never one that names the refused file.
BOOL replaceDocument(HWND owner, const char* path, const RecoveredCopy* recovered)
{
    const BOOL opened = openInPlace(owner, path, recovered);
    if (!theDocument.rootNode)
        NewDocument();
    return opened;
}

}  // namespace

void SetDocumentListener(const DocumentListener& listener)
{
    g_listener = listener;
}

void NewDocument()
{
    if (!QueryCloseDocument())
        return;
    RecoveryDocumentClosed();
    NodeRecord* root = CreateNode(nullptr, KIND_ROOT, TRUE, TRUE);
    if (!root) {
        ShowError(mainWindow.mainClient, "Not enough memory for a new document.");
        return;
    }
    root->info->entries = 1;
    theDocument.rootNode = root;
    theOutline.currentNode = root;
    theDocument.documentModified = FALSE;
    theOutline.outlineEditing = FALSE;
    root->flags = NF_SHOW_ICONS;
    SetOutlineView(CV_TREE | CV_ICON | CA_TREELINE);
    // Nothing else is open in a new document: its outline takes the whole client.
    SWP client{};
    WinQueryWindowPos(mainWindow.mainClient, &client);
    if (client.cx > 0 && client.cy > 0)
        WinSetWindowPos(theOutline.outlineFrame, NULLHANDLE, 0, 0, client.cx, client.cy, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    ShowStatisticsWindow(FALSE);
    theDocument.documentFileName.clear();
    WinSetWindowText(theOutline.outlineFrame, "");
    WinSetWindowText(mainWindow.mainFrame, "PM Tessary - ?");
}

BOOL OpenDocumentFile(HWND owner, const char* path)
{
    return replaceDocument(owner, path, nullptr);
}

void OfferRecoveredDocument(HWND owner)
{
    RecoveredCopy copy;
    if (RecoveryChooseCopy(owner, &copy))
        replaceDocument(owner, copy.header.path.c_str(), &copy);
}

BOOL SaveDocumentTo(HWND owner, const std::string& path)
{
    // Someone else's version on disk is not written over unasked; No leaves the document
    // modified, and Save as keeps both.
    if (path == theDocument.documentFileName) {
        switch (RecoveryConfirmSave(owner, path.c_str())) {
        case ChangedOnDisk::SaveOver:
            break;
        case ChangedOnDisk::SaveAs:
            return SaveDocumentAsCommand(owner);
        case ChangedOnDisk::DontSave:
            return FALSE;
        }
    }
    RecoveryBeforeSave(path.c_str());
    if (!SaveDocument(owner, path.c_str()))
        return FALSE;
    theDocument.documentModified = FALSE;
    RecoveryDocumentSaved(path.c_str());
    return TRUE;
}

BOOL SaveDocumentCommand(HWND owner)
{
    if (theDocument.documentFileName.empty())
        return SaveDocumentAsCommand(owner);
    const std::string path = theDocument.documentFileName;  // the save names the file anew
    return SaveDocumentTo(owner, path);
}

BOOL SaveDocumentAsCommand(HWND owner)
{
    const std::string path = g_listener.chooseSavePath ? g_listener.chooseSavePath(owner) : std::string();
    return !path.empty() && SaveDocumentTo(owner, path);
}
