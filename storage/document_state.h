// The document in memory: its tree, whether it changed since it was read or written, the
// file it belongs to, and the container its nodes are records of. The outline, the views
// and the tree walk read and mark it; document/ replaces it as a whole (new, open, close).
#pragma once

#include <string>

#include "platform/pmwin.h"

struct NodeRecord;

struct DocumentState {
    HWND container = NULLHANDLE;  // the outline's container: every node is one of its records
    NodeRecord* rootNode = nullptr;
    BOOL documentModified = FALSE;
    std::string documentFileName;  // any path the system allows; empty: no file yet
    ULONG nodeCounter = 0;         // names new nodes "#n"; never reset during a run
};

extern DocumentState theDocument;
