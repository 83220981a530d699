// The main window's client ("PMTessary"): the document commands, statistics and help.
#pragma once

#include "platform/pmwin.h"

MRESULT MainWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// New (301): a fresh document whose root is named from the node counter.
void NewDocument();
