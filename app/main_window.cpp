// The main window: the document commands, the statistics toggle, help and About.
#include "app/main_window.h"

#include "app/application.h"

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/dialogs.h"
#include "document/document.h"
#include "export/export_command.h"
#include "outline/outline_window.h"
#include "platform/pmcnr.h"
#include "platform/pmdlg.h"
#include "platform/pmhelp.h"
#include "platform/pmstddlg.h"
#include "print/print_command.h"
#include "program/dropped_files.h"
#include "program/messages.h"
#include "program/program_windows.h"
#include "recovery/recovery.h"
#include "reminders/reminders.h"
#include "resources/main_resources.h"
#include "search/find_window.h"
#include "storage/document_state.h"
#include "storage/file_names.h"
#include "storage/node.h"

namespace {

// Turns the main client's messages into calls on the document, print, search, help and recovery
// code. Opening by menu and opening by drop both end in OpenDocumentFile. Exit and the window's
// own close both pass through WM_CLOSE, which posts WM_QUIT only when QueryCloseDocument agrees.
// ChooseSavePath is handed to the document code as a callback in MainClientCreate, and it shares
// chooseFile and one dialog record with the Open command.
constexpr USHORT CMD_NEW = MAIN_CMD_NEW;
constexpr USHORT CMD_OPEN = MAIN_CMD_OPEN;
constexpr USHORT CMD_SAVE = MAIN_CMD_SAVE;
constexpr USHORT CMD_SAVE_AS = MAIN_CMD_SAVE_AS;
constexpr USHORT CMD_EXIT = MAIN_CMD_EXIT;
constexpr USHORT CMD_VIEW_MENU = MAIN_CMD_VIEW_MENU;
constexpr USHORT CMD_STATISTICS = MAIN_CMD_STATISTICS;
constexpr USHORT CMD_HELP_INDEX = MAIN_CMD_HELP_INDEX;
constexpr USHORT CMD_GENERAL_HELP = MAIN_CMD_GENERAL_HELP;
constexpr USHORT CMD_USING_HELP = MAIN_CMD_USING_HELP;
constexpr USHORT CMD_KEYS_HELP = MAIN_CMD_KEYS_HELP;
constexpr USHORT CMD_ABOUT = MAIN_CMD_ABOUT;

char g_documentFilter[] = "PM Tessary documents (*.TSY)";
// The null pointer ends the list; a further filter goes before it.
PSZ g_documentFilters[] = {g_documentFilter, nullptr};

// Shows the shared file dialog with a title, starting from initial (a pattern or a path);
// answers the chosen path, or "" when cancelled.
std::string chooseFile(HWND owner, const char* title, const std::string& initial)
{
    FILEDLG* fd = mainWindow.fileDialog;
    // Static, because the record keeps the pointer. At most 31 characters are copied, so the last
    // byte stays zero, and strncpy pads with zeros, so "Open" leaves nothing of an earlier "Save
    // as".
    static char titleBuffer[32];
    std::strncpy(titleBuffer, title, sizeof titleBuffer - 1);
    fd->pszTitle = titleBuffer;
    fd->papszITypeList = g_documentFilters;
    // A path of CCHMAXPATH characters or more is cut; strncpy then writes no ending zero, so the
    // next line does.
    std::strncpy(fd->szFullFile, initial.c_str(), CCHMAXPATH - 1);
    fd->szFullFile[CCHMAXPATH - 1] = 0;
    HWND ran = WinFileDlg(HWND_DESKTOP, owner, fd);
    // A dialog that could not be run counts as a cancelled one: both answer "".
    if (!ran || fd->lReturn != static_cast<LONG>(DID_OK))
        return std::string();
    return fd->szFullFile;
}

void open(HWND hwnd)
{
    // The dialog record is shared: Yes in the close question may run Save as on it.
    std::string path = chooseFile(hwnd, "Open", InDocumentFolder("*.TSY"));
    if (!path.empty())
        OpenDocumentFile(hwnd, path.c_str());
}

void toggleStatistics()
{
    if (!theDocument.rootNode)
        return;
    // The flag on the root node is the record of whether the window is shown, and WM_INITMENU
    // words the menu item from it. Window and flag must therefore change together.
    if (theDocument.rootNode->flags & NF_SHOW_STATS) {
        WinShowWindow(app.statsDialog, FALSE);
        theDocument.rootNode->flags &= ~NF_SHOW_STATS;
    } else {
        WinShowWindow(app.statsDialog, TRUE);
        theDocument.rootNode->flags |= NF_SHOW_STATS;
    }
}

void help(ULONG message)
{
    // The instance is null when createHelp found no library; the help commands then do nothing.
    if (mainWindow.helpInstance)
        WinSendMsg(mainWindow.helpInstance, message, nullptr, nullptr);
}

}  // namespace

std::string ChooseSavePath(HWND owner)
{
    // The document's own name to start with, or its kind of file for a new one.
    std::string path = theDocument.documentFileName.empty() ? "*.TSY" : theDocument.documentFileName;
    // Each refused name becomes the start of the next try. Typing "plan" gives "plan.TSY"; after
    // No, the dialog opens again on "plan.TSY". The extension is added before the question, so the
    // question is about the file that would really be written. The document's own name passes
    // without a question.
    for (;;) {
        path = chooseFile(owner, "Save as", path);
        if (path.empty())
            return path;
        // A name typed without an extension gets the document's, so that Open finds it again.
        path = WithExtension(path, "TSY");
        // Another file of that name is replaced only when the user says so; No goes back.
        if (path == theDocument.documentFileName || AskReplaceFile(owner, path.c_str()))
            return path;
    }
}

MRESULT MainWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        // Runs while the main window is still being created, so mainWindow.mainFrame may not be
        // set yet.
        MainClientCreate(hwnd);
        return nullptr;
    case WM_ACTIVATE:
        // A nonzero first short means the window is becoming active; on losing activation the
        // active help window is cleared.
        SetActiveHelpWindow(SHORT1FROMMP(mp1) ? mainWindow.mainFrame : NULLHANDLE);
        return nullptr;
    case WM_INITMENU:
        SetActiveHelpWindow(mainWindow.mainFrame);
        // The text is set each time this menu is about to open, so it follows the open document's
        // flag. With no document it reads "Show".
        if (SHORT1FROMMP(mp1) == CMD_VIEW_MENU) {
            HWND menu = WinWindowFromID(mainWindow.mainFrame, FID_MENU);
            bool shown = theDocument.rootNode && (theDocument.rootNode->flags & NF_SHOW_STATS);
            WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(CMD_STATISTICS),
                       MPFROMP(shown ? "Hide ~Statistics " : "Show ~Statistics "));
        }
        return nullptr;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case CMD_NEW:
            NewDocument();
            break;
        case CMD_OPEN:
            open(hwnd);
            break;
        case CMD_SAVE:
            SaveDocumentCommand(hwnd);
            break;
        case CMD_SAVE_AS:
            SaveDocumentAsCommand(hwnd);
            break;
        case CMD_EXPORT_DOCUMENT:
            ExportDocumentCommand(hwnd);
            break;
        case CMD_PRINT:
        case CMD_PRINT_PREVIEW:
            // One call serves both commands; the second argument is true for the preview.
            PrintOutlineCommand(hwnd, SHORT1FROMMP(mp1) == CMD_PRINT_PREVIEW);
            break;
        case CMD_FIND_IN_DOCUMENT:
            OpenFindWindow();
            break;
        case CMD_EXIT:
            WinSendMsg(hwnd, WM_CLOSE, nullptr, nullptr);  // through the close question
            break;
        case CMD_STATISTICS:
            toggleStatistics();
            break;
        case CMD_HELP_INDEX:
            help(HM_HELP_INDEX);
            break;
        case CMD_GENERAL_HELP:
            help(HM_EXT_HELP);
            break;
        case CMD_USING_HELP:
            help(HM_DISPLAY_HELP);
            break;
        case CMD_KEYS_HELP:
            help(HM_KEYS_HELP);
            break;
        case CMD_ABOUT:
            // Modal: the call returns only after AboutDialogProc dismisses the box.
            WinDlgBox(HWND_DESKTOP, hwnd, AboutDialogProc, NULLHANDLE, 1000, nullptr);
            break;
        }
        return nullptr;
    case WM_PAINT: {
        RECTL rcl;
        // The begin and end pair also marks the area as painted; without it WM_PAINT would keep
        // coming.
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        WinFillRect(hps, &rcl, SYSCLR_WINDOW);
        WinEndPaint(hps);
        return nullptr;
    }
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(TRUE);
    case WM_SIZE:
        return nullptr;
    case WM_TIMER:
        // Both services' timers arrive at this window and are told apart by the id in mp1. A timer
        // with another id is dropped.
        if (LONGFROMMP(mp1) == RECOVERY_TIMER_ID)
            RecoveryTick();
        else if (LONGFROMMP(mp1) == REMINDERS_TIMER_ID)
            RemindersTick();
        return nullptr;
    case UM_SHOW_DUE_TASK:
        ShowFirstDueTask(PVOIDFROMMP(mp1));
        return nullptr;
    case UM_OFFER_RECOVERY:
        OfferRecoveredDocument(hwnd);
        return nullptr;
    // A document dropped anywhere no view takes it opens, after the close question.
    case DM_DRAGOVER: {
        const std::string path = DroppedFile(static_cast<PDRAGINFO>(PVOIDFROMMP(mp1)));
        // Asked repeatedly while the drag moves, so it only answers and opens nothing. A file that
        // does not begin as a document is refused, whatever its name.
        return !path.empty() && BeginsAsDocument(path.c_str()) ? DropFileHere() : MRFROM2SHORT(DOR_NODROP, DO_NONE);
    }
    case DM_DROP: {
        const std::string path = DroppedFile(static_cast<PDRAGINFO>(PVOIDFROMMP(mp1)));
        // Only passes the path on; the opening waits for UM_TAKE_DROPPED_FILE, so the close
        // question does not run inside the drop.
        return path.empty() ? MRFROMSHORT(DO_NONE) : PostDroppedFile(hwnd, path);
    }
    case UM_TAKE_DROPPED_FILE: {
        const std::string path = TakeDroppedFile(hwnd);
        // An empty path means there is nothing to take, and the current document stays open.
        if (!path.empty())
            OpenDocumentFile(hwnd, path.c_str());
        return nullptr;
    }
    case WM_CLOSE:
        // When the user declines, nothing is posted and the window stays. Returning here also
        // matters, because WinDefWindowProc would answer WM_CLOSE by posting WM_QUIT itself.
        if (QueryCloseDocument())
            WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
