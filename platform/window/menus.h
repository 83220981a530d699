// Menu windows and the resource tables behind them: menu bars, pop-ups, system menus,
// accelerator tables and icons.
#pragma once

#include <QIcon>
#include <vector>

#include "platform/pmres.h"

class QAction;
class QMenuBar;

namespace pm {

struct Window;

void registerMenuClass();
HWND createSystemMenu(HWND frame);
// Puts the menu's bar into the frame's widget; the frame becomes the menu's owner.
void attachMenuBar(HWND frame, HWND menu);
// What a window held of menus and tables goes with it.
void releaseWindowExtras(Window* w);

// The Qt menu bar of a menu window (null for a pop-up or a system menu).
QMenuBar* menuBarOf(HWND hwndMenu);
// The top-level item of a menu bar whose mnemonic is the letter, for Alt+letter.
QAction* mnemonicAction(HWND hwndMenu, QChar letter);
const std::vector<ACCEL>* accelTable(HACCEL haccel);

// Icons loaded with WinLoadPointer.
QIcon iconFromPointer(HPTR hptr);

}  // namespace pm
