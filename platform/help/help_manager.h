// Inside of the Help Manager, for the window system's key dispatch: what F1 does.
#pragma once

#include "platform/pmwin.h"

class QAction;

namespace pm::help {

// Shows the help for the highlighted menu item when a menu is open, else for the window
// with the focus: its frame's extended help panel, unless the window answers WM_HELP with
// help of its own.
void helpKey();

// The window system's id of a menu item, 0 when the action is none of ours.
ULONG menuItemId(const QAction* action);

}  // namespace pm::help
