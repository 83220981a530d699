// Test hooks of the Help Manager. Never used by the program itself.
#pragma once

#include "platform/pmhelp.h"

namespace pm::help {
class HelpWindow;
}

namespace pmtest {

// What a help window showed last: a panel's number, 0 for the index, -1 for nothing yet
// (or a panel that the library does not hold).
int lastHelpPanel();
void resetLastHelpPanel();

// The help window of an instance; null until it first came up.
pm::help::HelpWindow* helpWindowOf(HWND hwndHelpInstance);

// The file the instance read its panels from.
const char* helpLibraryPathOf(HWND hwndHelpInstance);

// The place beside the program where libraries are looked for first; "" restores the
// program's own folder. Lets a test put a library of its own in a temporary folder.
void setHelpLibraryFolder(const char* folder);

// What F1 does, for the window with the focus or the highlighted menu item.
void pressHelpKey();

}  // namespace pmtest
