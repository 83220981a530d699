// The process's own start and end: the toolkit behind the window system comes up with the
// command line before anything else runs, and goes after everything else.
#pragma once

// Makes the toolkit's application object; argc and argv may lose the toolkit's own
// options. Call once, first thing in main.
void PmCreateProcess(int& argc, char** argv, const char* applicationName);
// Ends it again, last thing in main.
void PmEndProcess();
