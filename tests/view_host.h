// The main window a view lives in, as the tests of the views make it: a frame on the desktop
// whose client holds the views' frames, known to the program as mainWindow.mainFrame and mainClient.
#pragma once

#include <string>

#include "platform/pmtest.h"
#include "platform/pmwin.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "storage/node.h"

namespace testsupport {

inline MRESULT ViewHostProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_ERASEBACKGROUND)
        return MRFROMLONG(TRUE);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Shown at the desktop's lower-left corner with this size; none when it cannot be made.
inline HWND MakeViewHost(LONG cx, LONG cy)
{
    static bool registered = false;
    if (!registered)
        registered = WinRegisterClass(1, "TestViewHost", ViewHostProc, 0, 0) != FALSE;
    mainWindow.hab = 1;
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TestViewHost", "Main", 0, NULLHANDLE, 256, &mainWindow.mainClient);
    if (!frame)
        return NULLHANDLE;
    WinSetWindowPos(frame, HWND_TOP, 0, 0, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    mainWindow.mainFrame = frame;
    return frame;
}

// Opens the node's view as the outline does: its frame in the main window's client with the
// view's resources, loaded by a posted UM_LOAD_VIEW. Answers the view window (the client).
inline HWND OpenView(NodeRecord* node, PCSZ viewClass, ULONG resource)
{
    ULONG flags =
        FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_NOBYTEALIGN | FCF_ICON | FCF_ACCELTABLE;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(mainWindow.mainClient, 0, &flags, viewClass, node->core.pszTree, 0, NULLHANDLE,
                                    resource, &client);
    if (!frame)
        return NULLHANDLE;
    node->info->viewWindow = frame;
    WinPostMsg(frame, UM_LOAD_VIEW, MPFROMP(node), nullptr);
    pmtest::processEvents();
    return client;
}

// The node's content as bytes.
inline std::string ContentOf(const NodeRecord* node)
{
    if (!node->info->content)
        return std::string();
    return std::string(reinterpret_cast<const char*>(node->info->content), node->info->contentSize);
}

}  // namespace testsupport
