// What the widgets behind windows tell the window system when Qt moved, sized or changed
// them (the user dragged a frame, Qt laid it out). The widgets know their windows only by
// handle; the geometry adopts what they report.
#pragma once

#include "platform/pmwin.h"

namespace pm {

void outerWidgetChanged(HWND frame);  // moved or sized
void outerWidgetStateChanged(HWND frame, bool minimized, bool maximized);
void frameBodyResized(HWND frame, int width, int height);
void clientWidgetResized(HWND hwnd, int width, int height);

}  // namespace pm
