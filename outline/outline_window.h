// The outline window's client ("PMTsyTree").
#pragma once

#include "platform/pmwin.h"
#include "storage/document_format.h"

struct NodeRecord;

// The outline window: its frame and client, the node the outline's commands act on, and
// whether a name is being edited in place.
struct OutlineState {
    HWND outlineFrame = NULLHANDLE;
    HWND outlineClient = NULLHANDLE;
    NodeRecord* currentNode = nullptr;
    BOOL outlineEditing = FALSE;
};

extern OutlineState theOutline;

MRESULT OutlineWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The outline's look, kept in the root: the container's view attributes, its font from the
// root's font, and the main window's title from the root's name.
void SetOutlineView(ULONG windowAttributes);
void ApplyOutlineFont();
void ShowRootInTitle();
// The header a document file begins with, as the windows stand now: the main window's and
// the outline's placements and the outline's font (kept in the root, which must be there).
DocumentHeader OutlineDocumentHeader();
