#include "app/application.h"

#include "platform/pmwin.h"
#include "resources/resources.h"

namespace {

MRESULT MainClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_PAINT: {
        RECTL rcl;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        WinFillRect(hps, &rcl, SYSCLR_WINDOW);
        WinEndPaint(hps);
        return nullptr;
    }
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

int RunApplication(int, char**)
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    RegisterProgramResources();
    WinRegisterClass(hab, "PMTessary", MainClientProc, 0, 4);
    ULONG flags = (FCF_STANDARD & ~FCF_ACCELTABLE) | FCF_NOBYTEALIGN;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "PMTessary", "PM Tessary", 0, NULLHANDLE, 256, &client);
    SWP swp;
    WinQueryTaskSizePos(hab, 0, &swp);
    WinSetWindowPos(frame, HWND_TOP, swp.x, swp.y, swp.cx, swp.cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
