// Start-up, the message loop and shutdown.
#include "app/application.h"

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "outline/node.h"
#include "outline/outline_window.h"
#include "lists/address_book.h"
#include "lists/todo_list.h"
#include "lists/two_column_list.h"
#include "page/page_window.h"
#include "platform/pmclip.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmfont.h"
#include "platform/pmhelp.h"
#include "platform/pmstddlg.h"
#include "recovery/recovery.h"
#include "resources/resources.h"
#include "search/find_window.h"
#include "storage/document.h"

// StopApplication assigns a fresh AppState here, so no handle, atom or node count of one run
// reaches a later StartApplication.
AppState app;

namespace {

// app.fileDialog and app.fontDialog point at these two records, so they have to outlive every
// dialog run. What one run leaves in them is still there for the next.
FILEDLG g_fileDialog;
FONTDLG g_fontDialog;
char g_familyName[FACESIZE] = {};

// The order is fixed by StartApplication, which takes the names by index: 0 for atomTree, 1 for
// atomAddr, 2 for atomToDo, 3 for atomLst2.
constexpr const char* kFormatNames[4] = {"Ordavo ! Tree", "Ordavo ! Addr", "Ordavo ! ToDo", "Ordavo ! Lst2"};

void fillDialogRecords()
{
    std::memset(&g_fileDialog, 0, sizeof g_fileDialog);
    g_fileDialog.cbSize = sizeof g_fileDialog;
    g_fileDialog.fl = FDS_CENTER | FDS_OPEN_DIALOG;
    // Static, because the record keeps the pointer long after this function has returned.
    static char ok[] = "OK";
    g_fileDialog.pszOKButton = ok;
    g_fileDialog.usDlgId = 9000;
    app.fileDialog = &g_fileDialog;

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
    // The metrics of the screen's default font give the font dialog its first family, size, weight
    // and width, before any view has a font of its own.
    HPS hps = WinGetScreenPS(HWND_DESKTOP);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    std::memcpy(g_familyName, fm.szFamilyname, sizeof g_familyName);
    g_familyName[sizeof g_familyName - 1] = 0;
    g_fontDialog.flType = fm.fsType;
    g_fontDialog.sNominalPointSize = fm.sNominalPointSize;
    g_fontDialog.usWeight = fm.usWeightClass;
    g_fontDialog.usWidth = fm.usWidthClass;
    app.fontDialog = &g_fontDialog;
}

// Tries the two libraries in order and keeps the first that yields an instance. When neither does,
// it sounds the alarm and answers NULLHANDLE; the program then runs without help, since the
// callers test app.helpInstance before using it.
HWND createHelp(HWND mainFrame)
{
    static char title[] = "PM Tessary Help";
    for (const char* library : {"qvk.hlp", "PMTessry.hlp"}) {
        HELPINIT hi{};
        hi.cb = sizeof hi;
        hi.idHelpTable = 7;
        hi.pszHelpWindowTitle = title;
        hi.fShowPanelId = CMIC_HIDE_PANEL_ID;
        hi.pszHelpLibraryName = const_cast<char*>(library);
        if (HWND help = WinCreateHelpInstance(app.hab, &hi)) {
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
    WinRegisterClass(app.hab, PAGE_CLASS, PageWindowProc, 0, 4);
    WinRegisterClass(app.hab, ADDRESS_CLASS, AddressBookWindowProc, 0, 4);
    WinRegisterClass(app.hab, TODO_CLASS, TodoListWindowProc, 0, 4);
    WinRegisterClass(app.hab, LIST_CLASS, TwoColumnListWindowProc, 0, 4);
}

void SetActiveHelpWindow(HWND frame)
{
    if (app.helpInstance)
        WinSendMsg(app.helpInstance, HM_SET_ACTIVE_WINDOW, MPFROMHWND(frame), MPFROMHWND(frame));
}

void ShowError(HWND owner, const char* text)
{
    WinMessageBox(HWND_DESKTOP, owner, text, "PM Tessary ERROR", 0, MB_OK | MB_ICONEXCLAMATION);
}

// Builds the box text line by line: first, path, reason with a full stop, last. A null path leaves
// its line empty, while NO_ERROR and a null last drop their lines altogether.
void ShowFileError(HWND owner, const char* first, const char* path, APIRET rc, const char* last)
{
    std::string text = first;
    text += '\n';
    text += path ? path : "";
    if (rc != NO_ERROR) {
        text += '\n';
        text += DosErrorText(rc);
        text += '.';
    }
    if (last) {
        text += '\n';
        text += last;
    }
    ShowError(owner, text.c_str());
}

BOOL AskReplaceFile(HWND owner, const char* path)
{
    HFILE hf = NULLHANDLE;
    ULONG action = 0;
    // Opening for reading with no creation tests for the file without changing it. Only "file not
    // found" and "path not found" count as free; after another error, such as denied access,
    // something may be there, so the question is still asked.
    APIRET rc = DosOpen(path, &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (rc == NO_ERROR)
        DosClose(hf);
    else if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND)
        return TRUE;
    // The question shows the bare name: "/docs/a.TSY" becomes "a.TSY", and a path without a slash
    // stays whole.
    std::string name = path;
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    std::string text = name + " already exists. Replace it?";
    // No is the default, and Escape answers it: nothing is replaced by a stray key.
    return WinMessageBox(HWND_DESKTOP, owner, text.c_str(), "PM Tessary", 0,
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == MBID_YES;
}

void MainClientCreate(HWND hwnd)
{
    app.mainClient = hwnd;
    WinRegisterClass(app.hab, "PMTsyTree", OutlineWindowProc, 0, 4);
    ULONG flags =
        FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_ICON | FCF_ACCELTABLE | FCF_NOBYTEALIGN;
    app.outlineFrame = WinCreateStdWindow(hwnd, 0, &flags, "PMTsyTree", "", 0, NULLHANDLE, 258, &app.outlineClient);
    // Close is greyed because documents are opened into this one outline window; it has to last as
    // long as the main frame.
    WinSendMsg(WinWindowFromID(app.outlineFrame, FID_SYSMENU), MM_SETITEMATTR, MPFROM2SHORT(SC_CLOSE, TRUE),
               MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    app.statsDialog = WinLoadDlg(hwnd, hwnd, StatsDialogProc, NULLHANDLE, 1002, nullptr);
    app.documentModified = FALSE;
    app.outlineEditing = FALSE;
    app.documentFileName.clear();
}

// Answers 0 only when the main frame cannot be created. A document that fails to open does not
// stop the start: a new one takes its place.
int StartApplication(int argc, char** argv)
{
    app.hab = WinInitialize(0);
    // Resources are registered before the first window, since creating the main frame already
    // loads dialog 1002 through MainClientCreate.
    RegisterProgramResources();
    RegisterFindResources();
    WinRegisterClass(app.hab, "PMTessary", MainWindowProc, 0, 4);
    ULONG flags = FCF_STANDARD | FCF_NOBYTEALIGN;
    app.mainFrame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "PMTessary", "PM Tessary", 0, NULLHANDLE, 256, &app.mainClient);
    if (!app.mainFrame)
        return 0;
    app.helpInstance = createHelp(app.mainFrame);

    SWP swp{};
    WinQueryTaskSizePos(app.hab, 0, &swp);
    // The frame gets its size before the client is measured, because the layout below is worked
    // out from the client's width and height.
    WinSetWindowPos(app.mainFrame, HWND_TOP, swp.x, swp.y, swp.cx, swp.cy, SWP_ZORDER | SWP_MOVE | SWP_SIZE | SWP_SHOW);
    SWP client{};
    WinQueryWindowPos(app.mainClient, &client);
    const LONG W = client.cx, H = client.cy;
    // The outline takes the left third and the upper three quarters, with y counted from the
    // bottom. A client of 900 by 600 gives x 0, y 150, width 300, height 450, which reaches the
    // top edge at 600.
    WinSetWindowPos(app.outlineFrame, HWND_TOP, 0, H / 4, W / 3, 3 * (H / 4), SWP_ZORDER | SWP_MOVE | SWP_SIZE | SWP_SHOW);
    SWP stats{};
    WinQueryWindowPos(app.statsDialog, &stats);
    // Puts the statistics window in the lower right corner. With SWP_MOVE alone the zero sizes are
    // ignored and the window is not shown.
    WinSetWindowPos(app.statsDialog, NULLHANDLE, W - stats.cx, 0, 0, 0, SWP_MOVE);

    RegisterViewClasses();
    // Equal names give equal atoms across the system, so every running copy uses the same
    // clipboard formats. Each WinAddAtom here is paired with a WinDeleteAtom in StopApplication.
    HATOMTBL atoms = WinQuerySystemAtomTable();
    app.atomTree = WinAddAtom(atoms, kFormatNames[0]);
    app.atomAddr = WinAddAtom(atoms, kFormatNames[1]);
    app.atomToDo = WinAddAtom(atoms, kFormatNames[2]);
    app.atomLst2 = WinAddAtom(atoms, kFormatNames[3]);
    fillDialogRecords();
    RecoveryStart();

    // Exactly one argument names a document; none or several make a new one.
    if (argc == 2) {
        // A refused claim skips OpenDocument altogether. Recovery hears of the document only after
        // it has really opened.
        if (!RecoveryClaimDocument(app.mainClient, argv[1]) || !OpenDocument(app.outlineClient, argv[1]))
            NewDocument();
        else
            RecoveryDocumentOpened(argv[1]);
    } else {
        // Posts the New command (301) instead of calling it. It stands in the queue ahead of the
        // recovery offer below, so the offer finds a document in place.
        WinPostMsg(app.mainClient, WM_COMMAND, MPFROMSHORT(301), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    }
    // After the document above: what a crashed run left is offered once the program is up.
    WinPostMsg(app.mainClient, UM_OFFER_RECOVERY, nullptr, nullptr);
    WinSetFocus(HWND_DESKTOP, app.container);
    return 1;
}

// The order matters: the document is discarded while its windows still exist, and app is reset
// last because the steps before it read their handles from it.
void StopApplication()
{
    RecoveryStop();  // a normal end: the recovery copy and the lock go
    if (app.helpInstance)
        WinDestroyHelpInstance(app.helpInstance);
    // Cleared before the windows go, so an activation message during their destruction finds no
    // help instance and SetActiveHelpWindow does nothing.
    app.helpInstance = NULLHANDLE;
    HATOMTBL atoms = WinQuerySystemAtomTable();
    // Walks over addresses so that each atom can be zeroed in place. Zero means the atom was not
    // added, and there is nothing to delete.
    for (ATOM* a : {&app.atomTree, &app.atomAddr, &app.atomToDo, &app.atomLst2}) {
        if (*a)
            WinDeleteAtom(atoms, *a);
        *a = 0;
    }
    DiscardDocument();  // without a question: the close already asked
    WinDestroyWindow(app.mainFrame);
    app = AppState{};
}

// Keeps its own hab, because StopApplication wipes app.hab before the queue and the anchor block
// are released. WinGetMsg answers FALSE on WM_QUIT, which ends the loop; the exit code stays 1
// only when start-up failed.
int RunApplication(int argc, char** argv)
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    int rc = 1;
    if (StartApplication(argc, argv)) {
        QMSG qmsg;
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
            WinDispatchMsg(hab, &qmsg);
        StopApplication();
        rc = 0;
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return rc;
}
