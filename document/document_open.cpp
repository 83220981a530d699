// Reading a document file into the outline, the close question and discarding the document.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "document/document.h"
#include "outline/outline_undo.h"
#include "outline/outline_window.h"
#include "platform/pmdos.h"
#include "program/messages.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "storage/byte_io.h"
#include "storage/document_file_reader.h"
#include "storage/document_format.h"
#include "storage/document_state.h"
#include "storage/node.h"
#include "storage/node_bytes.h"
#include "storage/tree_walk.h"

namespace {

APIRET openForReading(const char* fileName, HFILE* hf)
{
    ULONG action = 0;
    if (!fileName)
        return ERROR_FILE_NOT_FOUND;
    return DosOpen(fileName, hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                   OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
}

}  // namespace

int CheckDocumentFile(HWND owner, const char* fileName)
{
    HFILE hf = NULLHANDLE;
    APIRET rc = openForReading(fileName, &hf);
    if (rc != NO_ERROR) {
        ShowFileError(owner, "Could not open file.", fileName, rc);
        return 0;
    }
    // The header and a whole first record, the root: without one there is no document to
    // open, and the one in hand must not be closed for it. Open reads the whole file anyway:
    // this reads only as far as the root needs (a root's text can be large), doubling.
    std::vector<uint8_t> data;
    bool whole = false;
    for (size_t want = 1u << 16; rc == NO_ERROR; want *= 2) {
        while (rc == NO_ERROR && !whole && data.size() < want) {
            uint8_t chunk[1u << 16];
            ULONG got = 0;
            rc = DosRead(hf, chunk, sizeof chunk, &got);
            whole = rc == NO_ERROR && got == 0;
            data.insert(data.end(), chunk, chunk + got);
        }
        DocumentReader reader(data.data(), data.size());
        DocumentHeader header;
        NodeFields root;
        DocumentRecordPlace place;
        const bool headerOk = reader.ReadHeader(header) == HEADER_OK;
        const RecordStatus first = headerOk ? reader.Next(root, place) : NODE_RECORD_DAMAGED;
        if (first == NODE_RECORD_OK)
            break;
        if (rc == NO_ERROR && (whole || !headerOk)) {
            DosClose(hf);
            ShowFileError(owner, "Not a PM Tessary file.", fileName, NO_ERROR);
            return 0;
        }
    }
    DosClose(hf);
    if (rc != NO_ERROR) {
        ShowFileError(owner, "Could not open file.", fileName, rc);
        return 0;
    }
    return 1;
}

bool BeginsAsDocument(const char* fileName)
{
    HFILE hf = NULLHANDLE;
    if (openForReading(fileName, &hf) != NO_ERROR)
        return false;
    std::vector<uint8_t> piece(1u << 16);
    ULONG got = 0;
    const bool read = DosRead(hf, piece.data(), static_cast<ULONG>(piece.size()), &got) == NO_ERROR;
    DosClose(hf);
    // A header cut short is a damaged document still: the open says so.
    DocumentHeader header;
    return read && DocumentReader(piece.data(), got).ReadHeader(header) != HEADER_NOT_DOCUMENT;
}

namespace {

APIRET readErrorOf(const DocumentReader&)
{
    return NO_ERROR;
}

APIRET readErrorOf(const DocumentFileReader& reader)
{
    return reader.readError();
}

// A file that could not be read leaves no document; its name stays, for the message.
int unreadable(HWND owner, const char* fileName, APIRET rc)
{
    DiscardDocument();
    theDocument.documentFileName = fileName;
    WinSetWindowText(theOutline.outlineFrame, fileName);
    SetOutlineView(CV_TREE | CV_ICON);
    ShowFileError(owner, "Could not open file.", fileName, rc);
    return 0;
}

// The records of a document into the outline, from bytes in hand or from a file.
template <class Reader>
int openRecords(HWND owner, const char* fileName, const char* source, Reader& reader)
{
    theDocument.documentFileName = fileName ? fileName : "";
    WinSetWindowText(theOutline.outlineFrame, theDocument.documentFileName.c_str());
    theDocument.rootNode = nullptr;
    SetOutlineView(CV_TREE | CV_ICON);

    DocumentHeader header;
    if (reader.ReadHeader(header) != HEADER_OK) {
        if (APIRET rc = readErrorOf(reader); rc != NO_ERROR)
            return unreadable(owner, fileName, rc);
        ShowFileError(owner, "Not a PM Tessary file.", source, NO_ERROR);
        return 0;
    }

    std::vector<NodeRecord*> nodes;
    std::vector<NodeRecord*> expand;
    std::vector<NodeRecord*> reopen;
    // Every node opened takes the main window's font: asked once, not once a node.
    const NodeFont mainFont = MainWindowFont();
    // Siblings read one after another go into the outline as one run, so that the views hear
    // of a run once instead of once a node. A run goes in before a node is placed under
    // another parent (its own last node may be that parent) and when the records end.
    struct Run {
        NodeRecord* parent = nullptr;
        NodeRecord* first = nullptr;
        NodeRecord* last = nullptr;
        ULONG count = 0;
    } run;
    constexpr ULONG kRunLength = 4096;
    auto insertRun = [&] {
        if (run.count == 0)
            return;
        RECORDINSERT ri{};
        ri.cb = sizeof ri;
        ri.pRecordOrder = RECORD_END();
        ri.pRecordParent = run.parent ? &run.parent->core : nullptr;
        ri.fInvalidateRecord = TRUE;
        ri.zOrder = CMA_TOP;
        ri.cRecordsInsert = run.count;
        WinSendMsg(theDocument.container, CM_INSERTRECORD, MPFROMP(&run.first->core), MPFROMP(&ri));
        run = Run{};
    };
    // Each record becomes a node in the outline; one that cannot stops the reading, damaged.
    auto addNode = [&](const NodeFields& f, const DocumentRecordPlace& place) {
        // Not initialised as a new node: the record carries its name and stamps, which would
        // replace a "#n" name and the time of now at once. A node read still counts as one
        // made, so that the next Add is named as it always was.
        NodeRecord* node = CreateNode(nullptr, f.kind, FALSE, FALSE, AllocateDocumentBytes);
        if (!node)
            return false;
        ++theDocument.nodeCounter;
        node->info->font = mainFont.font;
        node->info->pointSize = mainFont.pointSize;
        if (!FillNode(node, f, AllocateDocumentBytes)) {
            FreeNodeBlocks(node);
            PRECORDCORE rec = &node->core;
            WinSendMsg(theDocument.container, CM_FREERECORD, MPFROMP(&rec), MPFROMSHORT(1));
            return false;
        }
        if (!theDocument.rootNode) {
            theDocument.rootNode = node;
            theOutline.currentNode = node;
            node->info->font = header.outlineFont;
            node->info->pointSize = header.outlinePointSize;
            ApplyOutlineFont();
            SetOutlineView((node->flags & NF_SHOW_ICONS) ? (CA_TREELINE | CV_TREE | CV_ICON)
                                                           : (CA_TREELINE | CV_TREE | CV_TEXT));
            ShowStatisticsWindow((node->flags & NF_SHOW_STATS) ? TRUE : FALSE);
        }
        NodeRecord* parent = place.topLevel ? nullptr : nodes[place.parent];
        if (run.count && (run.parent != parent || run.count == kRunLength))
            insertRun();
        if (run.count == 0) {
            run.parent = parent;
            run.first = node;
        } else {
            run.last->core.preccNextRecord = &node->core;
        }
        run.last = node;
        ++run.count;
        try {
            nodes.push_back(node);
            if (place.expand)
                expand.push_back(node);
            if (node->info->infoFlags & IF_VIEW_OPEN)
                reopen.push_back(node);
        } catch (const std::bad_alloc&) {
            return false;  // the node goes in with its run; the rest is not read
        }
        return true;
    };
    NodeFields fields;
    const bool damaged = reader.ForEach(fields, addNode) != NODE_RECORD_END;
    insertRun();
    if (APIRET rc = readErrorOf(reader); rc != NO_ERROR)
        return unreadable(owner, fileName, rc);
    if (!theDocument.rootNode) {
        ShowFileError(owner, "Not a PM Tessary file.", source, NO_ERROR);
        return 0;
    }
    // The root counts the nodes: what its own record stored is not added.
    theDocument.rootNode->info->entries = static_cast<ULONG>(nodes.size());
    for (NodeRecord* n : expand)
        WinSendMsg(theDocument.container, CM_EXPANDTREE, MPFROMP(&n->core), nullptr);
    // Views open once the tree is whole, so that a failed record stops no view half way.
    for (NodeRecord* n : reopen)
        WinSendMsg(theOutline.outlineClient, UM_OPEN_VIEW, MPFROMP(n), nullptr);
    ShowRootInTitle();
    if (damaged) {
        // No Save may overwrite the damaged file without a new name.
        theDocument.documentFileName.clear();
        WinSetWindowText(theOutline.outlineFrame, "");
        theDocument.documentModified = TRUE;
        ShowFileError(owner, "The file is damaged.", source, NO_ERROR,
                      "Only its first part could be read; save the document under a new name.");
    }
    return 1;
}

}  // namespace

int OpenDocument(HWND owner, const char* fileName)
{
    HFILE hf = NULLHANDLE;
    if (APIRET rc = openForReading(fileName, &hf); rc != NO_ERROR) {
        ShowFileError(owner, "Could not open file.", fileName, rc);
        return 0;
    }
    // Read a piece at a time: the file's bytes are never all in memory beside the nodes.
    DocumentFileReader reader(hf);
    const int opened = openRecords(owner, fileName, fileName, reader);
    DosClose(hf);
    return opened;
}

int OpenDocumentBytes(HWND owner, const char* fileName, const char* source, const uint8_t* bytes, size_t size)
{
    DocumentReader reader(bytes, size);
    return openRecords(owner, fileName, source, reader);
}

namespace {

// The document discarded; outline, when given, lists the whole outline as it stands.
void discard(const std::vector<CNRTREEENTRY>* outline)
{
    // The history holds nodes of this document: it goes first, with them.
    ClearOutlineHistory();
    if (theDocument.rootNode) {
        if (outline)
            WalkOutline(*outline, WALK_DESTROY, nullptr);
        else
            WalkTree(theDocument.rootNode, 0, WALK_DESTROY, nullptr);
        theDocument.rootNode = nullptr;
        theOutline.currentNode = nullptr;
    }
    // No node is left to hold a piece of the blocks: the history went first, views close
    // with their nodes, and the clipboard holds copies.
    theNodeBytes.release();
    theDocument.documentModified = FALSE;
}

}  // namespace

BOOL QueryCloseDocument()
{
    // The outline is listed once, to ask its open views whether they changed and, when there
    // is nothing to ask about, to discard it: a pass over every node fewer.
    std::vector<CNRTREEENTRY> outline;
    bool listed = theDocument.rootNode && ListOutline(outline);
    // Typing in an open view does not mark the document, but closing it would lose the text.
    ULONG changedViews = 0;
    if (listed)
        WalkOutline(outline, WALK_COUNT_CHANGED, &changedViews);
    else if (theDocument.rootNode)
        WalkTree(theDocument.rootNode, 0, WALK_COUNT_CHANGED, &changedViews);
    if (theDocument.documentModified || changedViews) {
        // The question and a save may change the outline: the list is not used after them.
        listed = false;
        ULONG answer =
            WinMessageBox(HWND_DESKTOP, mainWindow.mainClient, "This tessary has been modified. Save changes ?",
                          "PM Tessary", 0, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == MBID_YES) {
            // Stored first: a save that is cancelled or fails then leaves the document marked.
            if (theDocument.rootNode)
                WalkTree(theDocument.rootNode, 0, WALK_STORE_CHANGED, nullptr);
            SaveDocumentCommand(mainWindow.mainClient);
            // Yes must not lose the document: when it could not be saved, nothing closes.
            if (theDocument.documentModified)
                return FALSE;
        } else if (answer == MBID_CANCEL) {
            return FALSE;
        } else {
            theDocument.documentModified = FALSE;
        }
    }
    discard(listed ? &outline : nullptr);
    return TRUE;
}

void DiscardDocument()
{
    discard(nullptr);
}
