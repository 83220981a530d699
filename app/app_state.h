// The main window's own values: the statistics window and the program's own messages.
// What the windows below the main window share lives with its owner (storage/, outline/).
#pragma once

#include "platform/pmwin.h"

struct AppState {
    HWND statsDialog = NULLHANDLE;
};

extern AppState app;

// Sent to the statistics window: show the figures of the node in mp1.
constexpr ULONG UM_SHOW_STATS = WM_USER + 1;
// Posted to the main client once start-up is done: offers what a crashed copy left.
constexpr ULONG UM_OFFER_RECOVERY = WM_USER + 7;
