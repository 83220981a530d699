// The program's message boxes about errors and files.
#pragma once

#include <string>

#include "platform/pmwin.h"

void ShowError(HWND owner, const char* text);  // "PM Tessary ERROR", OK, exclamation
// An error about a file: the first line, the path, the system's reason for rc (none when
// rc is NO_ERROR) and, when given, a last line.
void ShowFileError(HWND owner, const char* first, const char* path, APIRET rc, const char* last = nullptr);
// Before a file is written over: TRUE when nothing is at path, or the user answered Yes to
// "<name> already exists. Replace it?".
BOOL AskReplaceFile(HWND owner, const char* path);
// A line on standard error, "pmtessary: " first: what a start that goes wrong, or goes on
// without a part, tells whoever started the program (a script, a test) when no window may show it.
// The system's reason for rc follows when rc is not NO_ERROR.
void TellOnStandardError(const std::string& text, APIRET rc = 0);
