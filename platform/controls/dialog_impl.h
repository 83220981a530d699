// Inside of dialogs and their controls, shared by the dialog manager and the control files.
#pragma once

#include <QString>
#include <string>

#include "platform/pmdlg.h"

class QWidget;

namespace pm {

// Registers WC_STATIC, WC_BUTTON, WC_ENTRYFIELD and WC_SPINBUTTON.
void registerDialogControls();

// Lets the dialog that holds w see its keys first (Tab, Enter, Escape).
void installDialogKeys(QWidget* w);

// A button's text for Qt: "~" marks the mnemonic, a plain "&" stays a character.
QString buttonText(const std::string& bytes);

// Cuts text to at most limit bytes without splitting a UTF-8 sequence.
void cutToLimit(std::string& text, size_t limit);

// A dialog's frame: a title bar always (a window without a title is hard to tell under a
// plain window manager), a close button when asked, never minimise or maximise (Wayland
// compositors draw those unless the flags say otherwise). An empty title becomes the
// program's name.
void setDialogFrame(QWidget* dialog, bool closeButton);

// Grows a control's rectangle around its centre to at least the given size, in pels.
void growRect(HWND hwnd, LONG minCx, LONG minCy, LONG marginX, LONG marginY);

}  // namespace pm
