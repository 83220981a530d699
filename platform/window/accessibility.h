// What screen readers learn about the platform's windows, through Qt's accessibility: frames
// are windows or dialogs, menu items are named without their accelerator, and the controls
// that show a view's content are named after the view's frame.
#pragma once

#include "platform/pmwin.h"

class QWidget;

namespace pm {

// Once, at start: our interfaces for frames and menu items (Qt's serve the rest).
void installAccessibility();

// A container or multi-line entry field takes the title of the frame around it, at creation
// (widget: the control's own, not yet bound) and whenever the title changes; in a dialog,
// a field's label names it instead (the dialog names its fields after creating them).
void nameAfterFrame(HWND control, QWidget* widget);
void renameFrameControls(HWND frame);
// The widget property (true) of a field that a dialog named after its label.
inline constexpr char kNamedByLabel[] = "pmNamedByLabel";

}  // namespace pm
