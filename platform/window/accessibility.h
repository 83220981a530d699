// What screen readers learn about the platform's windows, through Qt's accessibility: frames
// are windows or dialogs, menu items are named without their accelerator, and the controls
// that show a view's content are named after the view's frame.
#pragma once

#include <QString>

#include "platform/pmwin.h"

class QWidget;

namespace pm {

// Once, at start: our interfaces for frames and menu items (Qt's serve the rest).
void installAccessibility();

// A menu item's text as Qt holds it ("&Copy\tCtrl+Insert"): the name a reader says
// ("Copy") and the accelerator it tells apart ("Ctrl+Insert").
QString menuItemName(const QString& qtText);
QString menuItemAccelerator(const QString& qtText);

// A container or multi-line entry field takes the title of the frame around it, at creation
// (widget: the control's own, not yet bound) and whenever the title changes; in a dialog,
// a field's label names it instead (the dialog names its fields after creating them).
void nameAfterFrame(HWND control, QWidget* widget);
void renameFrameControls(HWND frame);

}  // namespace pm
