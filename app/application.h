// The program's start-up, message loop and shutdown.
#pragma once

#include "platform/pmwin.h"

// The whole program: start-up, the message loop until WM_QUIT, shutdown. Answers the exit code.
int RunApplication(int argc, char** argv);

// Start-up and shutdown alone, for tests that drive the program through its windows.
int StartApplication(int argc, char** argv);
void StopApplication();

// A second start asks whether path is the document open here: TRUE when it is, and the
// main window came forward.
BOOL HandedOverDocument(const char* path);

// The main client's creation: the outline window and the hidden statistics window.
void MainClientCreate(HWND mainClient);
