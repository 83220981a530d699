// The main window as the windows inside it address it, and what it lends them: its frame
// and client, the help instance and the shared dialog records. The main window fills this
// in at start-up and empties it at exit; nothing below the main window writes it.
#pragma once

#include "platform/pmwin.h"

struct FILEDLG;
struct FONTDLG;

struct ProgramWindows {
    HAB hab = NULLHANDLE;
    HWND mainFrame = NULLHANDLE;   // its title names the document
    HWND mainClient = NULLHANDLE;  // views open in it, new nodes take its font
    HWND helpInstance = NULLHANDLE;
    FILEDLG* fileDialog = nullptr;  // shared, so that each file dialog starts where the last one ended
    FONTDLG* fontDialog = nullptr;
};

extern ProgramWindows mainWindow;

// Tells the help instance which frame help is for now (none: no window of ours is active).
void SetActiveHelpWindow(HWND frame);
