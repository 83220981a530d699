// The process's own start and end: the toolkit behind the window system comes up with the
// command line before anything else runs, and goes after everything else.
#pragma once

// Makes the toolkit's application object; argc and argv may lose the toolkit's own
// options. Call once, first thing in main.
void PmCreateProcess(int& argc, char** argv, const char* applicationName);
// Ends it again, last thing in main.
void PmEndProcess();

// Names the program to the desktop: its desktop entry is applicationId + ".desktop", and its
// windows take the icon of that name, from the installed icon theme folders beside the
// program (<prefix>/share/icons/hicolor, or icons/hicolor in the build folder), else from
// the desktop's theme. Call after PmCreateProcess, before any window is made.
void PmSetDesktopIdentity(const char* applicationId);
