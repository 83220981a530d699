// The font dialog for a view's font, shared by the views that have a Font command.
#pragma once

#include "platform/pmwin.h"

// Runs the shared font dialog from the font in use and its size in points (a font of all zeros
// starts from the dialog's own choice). On OK answers TRUE with the chosen font and its size in
// whole points; the dialog runs a loop of its own, so the caller checks that what it asked for
// is still there before using them.
BOOL AskFont(HWND owner, const FATTRS& current, SHORT currentPoints, FATTRS* chosen, SHORT* points);
