// Files dropped onto the program from a file manager. A window that takes one answers the
// drop at once and takes the file afterwards from a message it posts itself: the close
// question or a message box must not wait inside the drop while the other program waits for
// its answer.
#pragma once

#include <string>

#include "platform/pmdrag.h"

// Posted by PostDroppedFile; TakeDroppedFile answers the file it is for.
constexpr ULONG UM_TAKE_DROPPED_FILE = WM_USER + 8;

// The path of the one local file the drag carries; empty when it carries none, several, or
// anything but local files.
std::string DroppedFile(PDRAGINFO info);
// Whether the file can be opened and its first piece holds no zero byte, as a text file's
// never does (the import reads it all again and says what it finds).
bool BeginsAsText(const std::string& path);

// The answers to DM_DRAGOVER: taken as a copy (the file stays where it is), or left to the
// window around this one.
MRESULT DropFileHere();
MRESULT LeaveDropToParent();

// Keeps path for window and posts it UM_TAKE_DROPPED_FILE; answers DM_DROP's DO_COPY, or
// DO_NONE when the message could not be posted. One drop is kept at a time: a window that
// goes before it takes its file leaves nothing behind but the name.
MRESULT PostDroppedFile(HWND window, const std::string& path);
// The file kept for window, once (empty: none).
std::string TakeDroppedFile(HWND window);
