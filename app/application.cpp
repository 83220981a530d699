// Start-up, the message loop and shutdown.
#include "app/application.h"

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "document/document.h"
#include "lists/address_book.h"
#include "lists/todo_list.h"
#include "lists/two_column_list.h"
#include "outline/outline_window.h"
#include "page/page_window.h"
#include "platform/pmclip.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmfont.h"
#include "platform/pmhelp.h"
#include "platform/pminstance.h"
#include "platform/pmstddlg.h"
#include "platform/pmsys.h"
#include "print/print_command.h"
#include "program/clipboard_formats.h"
#include "program/messages.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "recovery/recovery.h"
#include "reminders/reminders.h"
#include "sync/sync_view.h"
#include "spelling/spelling.h"
#include "resources/resources.h"
#include "search/find_window.h"
#include "storage/document_state.h"
#include "storage/node.h"

// Brackets the program's life around one message queue: a start either hands its document to a
// running copy, or builds the windows, pumps messages until WM_QUIT and tears everything down.
// Creating the main window runs MainClientCreate through WM_CREATE before the creation call
// returns, so the outline and statistics windows exist by the time StartApplication places them.
// State lives in the globals app, mainWindow, theOutline and theDocument. StopApplication puts
// these back to their initial values, so another start in the same process begins fresh.
AppState app;

namespace {

// mainWindow keeps plain pointers to these two records, hence the static storage. chooseFile in
// main_window.cpp rewrites the title, filter and path of the file record at each use.
FILEDLG g_fileDialog;
FONTDLG g_fontDialog;
char g_familyName[FACESIZE] = {};

void fillDialogRecords()
{
    // Zeroing makes the fields not named below null or 0 again on a second start in the same
    // process.
    std::memset(&g_fileDialog, 0, sizeof g_fileDialog);
    g_fileDialog.cbSize = sizeof g_fileDialog;
    g_fileDialog.fl = FDS_CENTER | FDS_OPEN_DIALOG;
    // Static, because the record keeps the pointer after this function has returned.
    static char ok[] = "OK";
    g_fileDialog.pszOKButton = ok;
    g_fileDialog.usDlgId = 9000;
    mainWindow.fileDialog = &g_fileDialog;

    std::memset(&g_fontDialog, 0, sizeof g_fontDialog);
    g_fontDialog.cbSize = sizeof g_fontDialog;
    static char title[] = "Select Font";
    g_fontDialog.pszTitle = title;
    g_fontDialog.pszFamilyname = g_familyName;
    g_fontDialog.usFamilyBufLen = sizeof g_familyName;
    g_fontDialog.fl = FNTS_CENTER | FNTS_INITFROMFATTRS | FNTS_BITMAPONLY;
    g_fontDialog.clrFore = CLR_BLACK;
    g_fontDialog.clrBack = CLR_WHITE;
    g_fontDialog.usDlgId = 9000;
    // The font dialog starts from the font current in the screen's presentation space. The metrics
    // are a copy, so they stay usable after the space is released.
    HPS hps = WinGetScreenPS(HWND_DESKTOP);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    // Copies the whole fixed-size buffer rather than a string, then forces a zero into the last
    // byte so that a name filling the buffer still ends.
    std::memcpy(g_familyName, fm.szFamilyname, sizeof g_familyName);
    g_familyName[sizeof g_familyName - 1] = 0;
    g_fontDialog.flType = fm.fsType;
    g_fontDialog.sNominalPointSize = fm.sNominalPointSize;
    g_fontDialog.usWeight = fm.usWeightClass;
    g_fontDialog.usWidth = fm.usWidthClass;
    mainWindow.fontDialog = &g_fontDialog;
}

HWND createHelp(HWND mainFrame)
{
    static char title[] = "PM Tessary Help";
    // The first library that yields a help instance wins; the second is tried only when the first
    // gives none. With neither, an alarm sounds and the program runs on with a null instance,
    // which help() and StopApplication test for.
    for (const char* library : {"qvk.hlp", "PMTessry.hlp"}) {
        HELPINIT hi{};
        hi.cb = sizeof hi;
        hi.idHelpTable = 7;
        hi.pszHelpWindowTitle = title;
        hi.fShowPanelId = CMIC_HIDE_PANEL_ID;
        hi.pszHelpLibraryName = const_cast<char*>(library);
        if (HWND help = WinCreateHelpInstance(mainWindow.hab, &hi)) {
            WinAssociateHelpInstance(help, mainFrame);
            return help;
        }
    }
    WinAlarm(HWND_DESKTOP, WA_NOTE);
    return NULLHANDLE;
}

}  // namespace

// The view classes, one window word each: the node the view shows.
void RegisterViewClasses()
{
    WinRegisterClass(mainWindow.hab, PAGE_CLASS, PageWindowProc, 0, 4);
    WinRegisterClass(mainWindow.hab, ADDRESS_CLASS, AddressBookWindowProc, 0, 4);
    WinRegisterClass(mainWindow.hab, TODO_CLASS, TodoListWindowProc, 0, 4);
    WinRegisterClass(mainWindow.hab, LIST_CLASS, TwoColumnListWindowProc, 0, 4);
}

void MainClientCreate(HWND hwnd)
{
    // Stored here because WinCreateStdWindow in StartApplication is still running and may not have
    // filled in the client handle yet.
    mainWindow.mainClient = hwnd;
    WinRegisterClass(mainWindow.hab, "PMTsyTree", OutlineWindowProc, 0, 4);
    ULONG flags =
        FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_ICON | FCF_ACCELTABLE | FCF_NOBYTEALIGN;
    theOutline.outlineFrame =
        WinCreateStdWindow(hwnd, 0, &flags, "PMTsyTree", "", 0, NULLHANDLE, 258, &theOutline.outlineClient);
    // The mask and the value are both MIA_DISABLED, so only that attribute of Close changes. The
    // user then cannot close the outline from its system menu.
    WinSendMsg(WinWindowFromID(theOutline.outlineFrame, FID_SYSMENU), MM_SETITEMATTR, MPFROM2SHORT(SC_CLOSE, TRUE),
               MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    app.statsDialog = WinLoadDlg(hwnd, hwnd, StatsDialogProc, NULLHANDLE, 1002, nullptr);
    theDocument.documentModified = FALSE;
    theOutline.outlineEditing = FALSE;
    theDocument.documentFileName.clear();
    // The listener's functions address app.statsDialog, so it is installed after the dialog is
    // loaded.
    SetStatisticsListener(StatisticsWindowListener());
    RegisterPrinting();
    SetDocumentListener({ChooseSavePath, RemindOfDueTasks});
}

int StartApplication(int argc, char** argv)
{
    mainWindow.hab = WinInitialize(0);
    RegisterProgramResources();
    RegisterFindResources();
    WinRegisterClass(mainWindow.hab, "PMTessary", MainWindowProc, 0, 4);
    ULONG flags = FCF_STANDARD | FCF_NOBYTEALIGN;
    mainWindow.mainFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "PMTessary", "PM Tessary", 0, NULLHANDLE, 256,
                                              &mainWindow.mainClient);
    // The result here is 1 for success and 0 for failure, the reverse of an exit code. On 0,
    // RunApplication skips both the loop and StopApplication.
    if (!mainWindow.mainFrame) {
        TellOnStandardError("the main window could not be made");
        return 0;
    }
    mainWindow.helpInstance = createHelp(mainWindow.mainFrame);

    SWP swp{};
    WinQueryTaskSizePos(mainWindow.hab, 0, &swp);
    WinSetWindowPos(mainWindow.mainFrame, HWND_TOP, swp.x, swp.y, swp.cx, swp.cy,
                    SWP_ZORDER | SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // Measured only now, because the client gets its final size from the placing of the frame
    // above.
    SWP client{};
    WinQueryWindowPos(mainWindow.mainClient, &client);
    const LONG W = client.cx, H = client.cy;
    // A third of the width and about three quarters of the height. A 900 by 602 client gives x 0,
    // y 150, width 300 and height 450; integer division leaves 2 rows over.
    WinSetWindowPos(theOutline.outlineFrame, HWND_TOP, 0, H / 4, W / 3, 3 * (H / 4),
                    SWP_ZORDER | SWP_MOVE | SWP_SIZE | SWP_SHOW);
    SWP stats{};
    WinQueryWindowPos(app.statsDialog, &stats);
    // Puts the right edges together: a client 900 wide and a dialog 250 wide give x 650. Without
    // SWP_SIZE the two zero sizes are ignored, and without SWP_SHOW the visibility stays as it
    // was.
    WinSetWindowPos(app.statsDialog, NULLHANDLE, W - stats.cx, 0, 0, 0, SWP_MOVE);

    RegisterViewClasses();
    RegisterClipboardFormats();
    // Sets mainWindow.fileDialog, which chooseFile uses without a null test, so it must run before
    // the message loop can deliver an Open or Save as command.
    fillDialogRecords();
    RecoveryStart();
    RemindersStart();
    SyncStart();
    SpellingStart();

    // Exactly one argument names a document; none or several make a new one.
    if (argc == 2) {
        OpenDocumentFile(mainWindow.mainClient, argv[1]);
    } else {
        // Posted, so the command runs once the message loop turns, ahead of the recovery offer
        // queued behind it.
        WinPostMsg(mainWindow.mainClient, WM_COMMAND, MPFROMSHORT(301), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    }
    // After the document above: what a crashed run left is offered once the program is up.
    WinPostMsg(mainWindow.mainClient, UM_OFFER_RECOVERY, nullptr, nullptr);
    WinSetFocus(HWND_DESKTOP, theDocument.container);
    return 1;
}

void StopApplication()
{
    // The services stop while the document and the main window still exist; both go further down.
    RecoveryStop();  // a normal end: the recovery copy and the lock go
    SyncStop();
    RemindersStop();
    SpellingStop();
    if (mainWindow.helpInstance)
        WinDestroyHelpInstance(mainWindow.helpInstance);
    mainWindow.helpInstance = NULLHANDLE;
    DeleteClipboardFormats();
    DiscardDocument();  // without a question: the close already asked
    // Takes the child windows along, the outline and the statistics dialog among them. Their
    // handles are stale until the resets below clear them.
    WinDestroyWindow(mainWindow.mainFrame);
    app = AppState{};
    mainWindow = ProgramWindows{};
    theOutline = OutlineState{};
    theDocument = DocumentState{};
}

BOOL HandedOverDocument(const char* path)
{
    // A document without a file name cannot be the one asked for.
    if (theDocument.documentFileName.empty() || !mainWindow.mainFrame)
        return FALSE;
    // Compares device and inode instead of text, so a hard link or a path with ".." in it still
    // matches. If either file is missing, the answer is FALSE.
    const PmFileIdentity asked = PmQueryFileIdentity(path);
    const PmFileIdentity ours = PmQueryFileIdentity(theDocument.documentFileName.c_str());
    if (!asked.exists || !ours.exists || asked.device != ours.device || asked.inode != ours.inode)
        return FALSE;
    SWP swp{};
    WinQueryWindowPos(mainWindow.mainFrame, &swp);
    if (swp.fl & SWP_MINIMIZE)
        WinSetWindowPos(mainWindow.mainFrame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    WinSetActiveWindow(HWND_DESKTOP, mainWindow.mainFrame);
    return TRUE;
}

int RunApplication(int argc, char** argv)
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    // Stays 1 only when StartApplication fails. The path handed over below is made absolute
    // because the running copy may have another current directory.
    int rc = 1;
    // The document is open in a running copy on this display: that copy comes forward, and
    // this start ends without a window of its own.
    if (argc == 2 && PmInstanceHandOver(PmAbsolutePath(argv[1]).c_str())) {
        rc = 0;
    } else if (StartApplication(argc, argv)) {
        // Listening begins after start-up, so that a question from a second start finds the window
        // and document state in place.
        PmInstanceListen(HandedOverDocument);
        QMSG qmsg;
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
            WinDispatchMsg(hab, &qmsg);
        // Ends before the teardown, so that HandedOverDocument is not asked about state that is
        // being reset.
        PmInstanceStop();
        StopApplication();
        rc = 0;
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return rc;
}
