/*
 * Builds the outline from a document file and takes it down again. OpenDocument reads the file
 * into memory, then makes a node of each record and inserts it under its parent; the first becomes
 * the root and sets the outline's font and view. Expansion and open views are collected in lists
 * and carried out after the last record. Damage keeps the nodes already inserted, but the document
 * loses its file name and counts as modified. QueryCloseDocument settles unsaved changes before it
 * destroys the nodes.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "outline/node.h"
#include "outline/outline_window.h"
#include "platform/pmdos.h"
#include "storage/byte_io.h"
#include "storage/document.h"
#include "storage/document_format.h"
#include "storage/tree_walk.h"
#include "storage/whole_file.h"

namespace {

// Copies a record's fields into a node made by CreateNode.
bool fillNode(NodeRecord* node, const NodeFields& f)
{
    node->flags = f.flags;
    node->reserved = f.reserved;
    node->created = f.created;
    node->written = f.written;
    node->accessed = f.accessed;
    // The stored name with its zero byte; a name holding zero bytes before its end keeps them.
    char* name = static_cast<char*>(std::malloc(f.nameLength));
    if (!name)
        return false;
    std::memcpy(name, f.name, f.nameLength);
    // The old name goes only once the new one is allocated, so a failure above leaves the node
    // with the name it had.
    std::free(node->core.pszTree);
    node->core.pszTree = name;
    NodeInfo* info = node->info;
    info->contentSize = f.contentSize;
    // A record without content keeps the remaining info values that CreateNode gave the node.
    if (f.contentSize) {
        info->content = static_cast<BYTE*>(std::malloc(f.contentSize));
        if (!info->content) {
            // Size and pointer must agree, since the caller frees this half-filled node.
            info->contentSize = 0;
            return false;
        }
        // Copied because the record's views point into OpenDocument's buffer, which is gone when
        // it returns.
        std::memcpy(info->content, f.content, f.contentSize);
        info->entries = f.entries;
        info->infoFlags = f.infoFlags;
        info->spare = f.spare;
        info->placement = f.placement;
        info->font = f.font;
        info->pointSize = f.pointSize;
        info->splitBar = f.splitBar;
    }
    return true;
}

}  // namespace

int OpenDocument(HWND owner, const char* fileName)
{
    HFILE hf = NULLHANDLE;
    ULONG action = 0;
    if (!fileName ||
        DosOpen(fileName, &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR) {
        ShowError(owner, "Could not open file.");
        return 0;
    }
    app.documentFileName = fileName;
    WinSetWindowText(app.outlineFrame, fileName);
    // The old root is forgotten here, not freed, so an earlier document must have been closed
    // first.
    app.rootNode = nullptr;
    SetOutlineView(CV_TREE | CV_ICON);

    std::vector<uint8_t> data;
    bool readOk = ReadWholeFile(hf, data) == NO_ERROR;
    // Closed before the result is looked at, so both outcomes release the handle.
    DosClose(hf);
    // The reader only views data, which must stay alive and unchanged until the last record is
    // copied.
    DocumentReader reader(data.data(), data.size());
    DocumentHeader header;
    if (!readOk) {
        ShowError(owner, "Could not open file.");
        return 0;
    }
    if (reader.ReadHeader(header) != HEADER_OK) {
        ShowError(owner, "Not a PM Tessary file.");
        return 0;
    }

    std::vector<NodeRecord*> nodes;
    std::vector<NodeRecord*> expand;
    std::vector<NodeRecord*> reopen;
    bool damaged = false;
    // Every node opened takes the main window's font: asked once, not once a node.
    const NodeFont mainFont = MainWindowFont();
    for (;;) {
        NodeFields f;
        DocumentRecordPlace place;
        RecordStatus status = reader.Next(f, place);
        if (status == NODE_RECORD_END)
            break;
        if (status == NODE_RECORD_DAMAGED) {
            damaged = true;
            break;
        }
        NodeRecord* node = CreateNode(nullptr, f.kind, FALSE, TRUE, &mainFont);
        if (!node) {
            damaged = true;
            break;
        }
        if (!fillNode(node, f)) {
            // The node is not in the tree yet, so nothing else would free it: first the blocks it
            // owns, then its container record.
            FreeNodeBlocks(node);
            PRECORDCORE rec = &node->core;
            WinSendMsg(app.container, CM_FREERECORD, MPFROMP(&rec), MPFROMSHORT(1));
            damaged = true;
            break;
        }
        if (!app.rootNode) {
            app.rootNode = node;
            app.currentNode = node;
            // The header's font replaces the one fillNode copied from the root's own record, and
            // must be set before ApplyOutlineFont.
            node->info->font = header.outlineFont;
            node->info->pointSize = header.outlinePointSize;
            ApplyOutlineFont();
            SetOutlineView((node->flags & NF_SHOW_ICONS) ? (CA_TREELINE | CV_TREE | CV_ICON)
                                                           : (CA_TREELINE | CV_TREE | CV_TEXT));
            WinShowWindow(app.statsDialog, (node->flags & NF_SHOW_STATS) ? TRUE : FALSE);
        }
        // Works because nodes holds one entry per record in file order: parent 2 is the third
        // record read. Pre-order puts a parent before its children, and the loop ends at the first
        // record that yields no node, so the indexes never slip.
        NodeRecord* parent = place.topLevel ? nullptr : nodes[place.parent];
        InsertNode(app.container, node, parent, RECORD_END());
        try {
            nodes.push_back(node);
            if (place.expand)
                expand.push_back(node);
            // Tests the flag as stored in the file; the view itself opens after the loop.
            if (node->info->infoFlags & IF_VIEW_OPEN)
                reopen.push_back(node);
        } catch (const std::bad_alloc&) {
            damaged = true;  // the node is in the outline already; the rest is not read
            break;
        }
    }
    // Reached when the header was good but no first record could be made into a node.
    if (!app.rootNode) {
        ShowError(owner, "Not a PM Tessary file.");
        return 0;
    }
    // The root counts the nodes: what its own record stored is not added.
    app.rootNode->info->entries = static_cast<ULONG>(nodes.size());
    for (NodeRecord* n : expand)
        WinSendMsg(app.container, CM_EXPANDTREE, MPFROMP(&n->core), nullptr);
    // Views open once the tree is whole, so that a failed record stops no view half way.
    for (NodeRecord* n : reopen)
        WinSendMsg(app.outlineClient, UM_OPEN_VIEW, MPFROMP(n), nullptr);
    ShowRootInTitle();
    if (damaged) {
        // No Save may overwrite the damaged file without a new name.
        app.documentFileName.clear();
        WinSetWindowText(app.outlineFrame, "");
        // Marked as modified so that closing asks about saving the part that was read.
        app.documentModified = TRUE;
        ShowError(owner, "The file is damaged. Only its first part could be read; save the document under a new name.");
    }
    return 1;
}

BOOL QueryCloseDocument()
{
    if (app.documentModified) {
        ULONG answer = WinMessageBox(HWND_DESKTOP, app.mainClient, "This tessary has been modified. Save changes ?",
                                     "PM Tessary", 0, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == MBID_YES) {
            // Sent, not posted: the command has been handled by the time the modified flag is
            // tested below.
            WinSendMsg(app.mainClient, WM_COMMAND, MPFROMSHORT(303), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            // Yes must not lose the document: when it could not be saved, nothing closes.
            if (app.documentModified)
                return FALSE;
        } else if (answer == MBID_CANCEL) {
            return FALSE;
        } else {
            // After No the changes are given up, so a later call does not ask about them again.
            app.documentModified = FALSE;
        }
    }
    // Reached for an unmodified document, after a save that worked, and after No. Both pointers
    // are cleared because the walk destroys the nodes they name.
    if (app.rootNode) {
        WalkTree(app.rootNode, 0, WALK_DESTROY, nullptr);
        app.rootNode = nullptr;
        app.currentNode = nullptr;
    }
    return TRUE;
}
