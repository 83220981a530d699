// Desktop notifications, through the notification service of the desktop session
// (org.freedesktop.Notifications on the session bus). Without a session bus or without a
// service nothing is shown and nothing fails: a notification is a courtesy, never needed.
#pragma once

#include "platform/pmtypes.h"

// Told, on the window system's thread, when the person activates a notification (clicks it
// or chooses its default action): the number PmNotify answered for it.
using PFNNOTIFYACTIVATE = void (*)(ULONG notification);
void PmNotifySetActivate(PFNNOTIFYACTIVATE activate);

// Asks the service to show a notification: a summary and a body of lines, UTF-8. Answers a
// number of its own (never 0) that the activation names, or 0 when there is no session bus.
// The service answers later; a service that is missing or refuses is not told.
ULONG PmNotify(PCSZ summary, PCSZ body);
