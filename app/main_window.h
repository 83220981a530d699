// The main window's client ("PMTessary"): the document commands, statistics and help.
#pragma once

#include <string>

#include "platform/pmwin.h"

MRESULT MainWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Save as's file dialog: the path to save under (the document's extension added when none was
// typed), after the question before another file is replaced; empty when cancelled.
std::string ChooseSavePath(HWND owner);
