// Print and Print preview of a view's File menu. The views sit below the printing code, so
// they ask through here; the main window registers the one who prints at start-up.
#pragma once

#include "platform/pmwin.h"

struct NodeRecord;

// Prints (or previews) the node's content as its view shows it now, with owner as the
// owner of the dialogs.
using PrintRequestHandler = void (*)(HWND owner, NodeRecord* node, BOOL preview);
void SetPrintRequestHandler(PrintRequestHandler handler);
void RequestPrint(HWND owner, NodeRecord* node, BOOL preview);
