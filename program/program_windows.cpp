/*
 * Holds the shared window record and tells the help instance, if any, the active frame.
 */
#include "program/program_windows.h"

#include "platform/pmhelp.h"

ProgramWindows mainWindow;

void SetActiveHelpWindow(HWND frame)
{
    if (mainWindow.helpInstance)
        WinSendMsg(mainWindow.helpInstance, HM_SET_ACTIVE_WINDOW, MPFROMHWND(frame), MPFROMHWND(frame));
}
