// The clipboard formats the program's data travels under: subtrees of the outline and the
// rows of the three table kinds. Registered at start-up, deleted at exit.
#pragma once

#include "platform/pmclip.h"

struct ClipboardFormats {
    ATOM atomTree = 0;
    ATOM atomAddr = 0;
    ATOM atomToDo = 0;
    ATOM atomLst2 = 0;
};

extern ClipboardFormats clipboardFormats;

void RegisterClipboardFormats();
void DeleteClipboardFormats();
