#include "page/page_window.h"

#include <climits>
#include <cstdlib>
#include <deque>
#include <vector>
#include <cstring>
#include <new>
#include <string>

#include "outline/font_choice.h"
#include "page/search_dialog.h"
#include "platform/pmclip.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmfont.h"
#include "platform/pmhelp.h"
#include "platform/pmlang.h"
#include "platform/pmmle.h"
#include "platform/pmstddlg.h"
#include "platform/pmtext.h"
#include "program/dropped_files.h"
#include "program/messages.h"
#include "program/print_request.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "spelling/spelling.h"
#include "storage/document_state.h"
#include "storage/file_names.h"
#include "storage/node.h"
#include "storage/node_bytes.h"
#include "undo/undo_history.h"

namespace {

// Text moves between the node and the editor in pieces of this size through one buffer.
constexpr ULONG kPiece = 64000;
// Text files are read in pieces of this size.
constexpr ULONG kFilePiece = 1024;

constexpr PCSZ kNoMemory = "Not enough memory.";

// Null until LoadView binds a node, and again once the page has given its node up.
NodeRecord* nodeOf(HWND page)
{
    return static_cast<NodeRecord*>(WinQueryWindowPtr(page, QWL_USER));
}

// The node's information block while the page is bound to a node, else none.
NodeInfo* infoOf(HWND page)
{
    NodeRecord* node = nodeOf(page);
    return node ? node->info : nullptr;
}

// The page is the client of a standard frame, so destroying this parent takes the page and its
// editor along.
HWND frameOf(HWND page)
{
    return WinQueryWindow(page, QW_PARENT);
}

// NULLHANDLE when no node is bound or the node holds no editor, so callers need only one test.
HWND editorOf(HWND page)
{
    NodeInfo* info = infoOf(page);
    return info ? info->viewControl : NULLHANDLE;
}

// A modal call runs a nested loop, in which the page may have been closed or destroyed.
bool stillBound(HWND page, NodeRecord* node)
{
    return WinIsWindow(mainWindow.hab, page) && nodeOf(page) == node && node->info;
}

MRESULT send(HWND w, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr)
{
    return WinSendMsg(w, msg, mp1, mp2);
}

// What the page holds in its node while it is open goes with the window: the search request
// (which the page's search dialogs, owned by the page window, stop using as they are
// destroyed with it), the frame and the editor.
void ReleasePageView(HWND page, NodeRecord* node)
{
    NodeInfo* info = node->info;
    if (!info)
        return;
    info->infoFlags &= ~IF_VIEW_OPEN;
    // Only this page's own frame is forgotten; a handle to some other window stays in the node.
    if (info->viewWindow == frameOf(page))
        info->viewWindow = NULLHANDLE;
    info->viewControl = NULLHANDLE;
    FreeSearchRequest(info->searchState);
    // Cleared together with the free, so a second release of the same node passes null and frees
    // nothing twice.
    info->searchState = nullptr;
}

// Gives up a page that could not be made: the frame goes, the node keeps its content.
void AbandonLoad(HWND page, NodeRecord* node)
{
    ShowError(page, kNoMemory);
    if (!stillBound(page, node))
        return;
    ReleasePageView(page, node);
    // With the word cleared first, the WM_DESTROY caused by the next call finds no node and
    // releases nothing again.
    WinSetWindowPtr(page, QWL_USER, nullptr);
    WinDestroyWindow(frameOf(page));
}

// ---- Load and store ----

MRESULT LoadView(HWND page, NodeRecord* node)
{
    // The order is: bind the node, get the memory and the editor, fill the editor, and only then
    // attach the search request and mark the view open.
    if (!node || !node->info || nodeOf(page))
        return MRFROMLONG(FALSE);  // no node, or bound already: one node per page
    NodeInfo* info = node->info;
    WinSetWindowPtr(page, QWL_USER, node);
    // A frame already recorded in the node is kept; only an empty field is filled.
    if (!info->viewWindow)
        info->viewWindow = frameOf(page);
    RestoreViewPlacement(info);

    // Everything that can fail for memory is had before the editor shows anything.
    BYTE* buffer = static_cast<BYTE*>(std::malloc(kPiece));
    // Zeroed memory means a null findText and no case option, so Find Next stays disabled until
    // the search dialog has supplied a text.
    auto* request = static_cast<SearchRequest*>(std::calloc(1, sizeof(SearchRequest)));
    // The editor starts with zero size and without WS_VISIBLE; WinSetWindowPos below fits it to
    // the page and shows it.
    HWND editor = WinCreateWindow(page, WC_MLE, "", MLS_VSCROLL | MLS_HSCROLL, 0, 0, 0, 0, page, HWND_TOP,
                                  PAGE_EDITOR_ID, nullptr, nullptr);
    // One test serves all three, since free does nothing with null and whatever was obtained is
    // given back here. The editor is not in the node yet, so AbandonLoad does not know of it.
    if (!buffer || !request || !editor) {
        std::free(buffer);
        std::free(request);
        if (editor)
            WinDestroyWindow(editor);
        AbandonLoad(page, node);
        return MRFROMLONG(FALSE);
    }
    // From here editorOf finds the editor, so a WM_SIZE of the page resizes it too.
    info->viewControl = editor;

    SWP size{};
    WinQueryWindowPos(page, &size);
    WinSetWindowPos(editor, HWND_TOP, 0, 0, size.cx, size.cy, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    // MLFIE_NOTRANS gives text back on export just as it was imported. StoreView and QueryContent
    // set the same format, so line ends survive the round trip.
    send(editor, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS));
    send(editor, MLM_SETFONT, MPFROMP(&info->font));
    // A limit of -1 leaves the length of the text unbounded.
    send(editor, MLM_SETTEXTLIMIT, MPFROMLONG(static_cast<ULONG>(-1)));
    send(editor, MLM_SETUNDO, MPFROMLONG(FALSE));  // the load is no edit to undo

    // Null content counts as empty whatever contentSize says, so memcpy is not reached with a null
    // source.
    const ULONG contentSize = info->content ? info->contentSize : 0;
    // If the editor takes each piece whole, 150000 bytes go in as 64000, 64000 and 22000. With no
    // content piece is 0 and the loop is skipped.
    ULONG piece = contentSize < kPiece ? contentSize : kPiece;
    send(editor, MLM_SETIMPORTEXPORT, MPFROMP(buffer), MPFROMLONG(piece));
    IPT at = 0;
    ULONG total = 0;
    while (piece > 0) {
        std::memcpy(buffer, info->content + total, piece);
        // The import moves at past the inserted text. The editor may take less than it was
        // offered, so total grows by what it took and the next copy starts at the first byte left
        // over.
        ULONG taken = LONGFROMMR(send(editor, MLM_IMPORT, MPFROMP(&at), MPFROMLONG(piece)));
        // Zero would repeat the same piece forever, and a count above piece would push total past
        // the bytes that were copied, so both end the loop.
        if (taken == 0 || taken > piece)
            break;
        total += taken;
        if (total >= contentSize)
            break;
        piece = contentSize - total < kPiece ? contentSize - total : kPiece;
    }
    // The editor has to let go of the buffer before it is freed.
    send(editor, MLM_SETIMPORTEXPORT, nullptr, MPFROMLONG(0));
    std::free(buffer);

    // Importing marks the text as changed; without this reset Close would ask about a page the
    // user never edited.
    send(editor, MLM_SETCHANGED, MPFROMLONG(FALSE));
    // The loaded text is where the page's history starts.
    send(editor, MLM_SETUNDO, MPFROMLONG(TRUE));
    WinSetFocus(HWND_DESKTOP, editor);

    // The search dialog posts UM_FIND to this window.
    request->pageWindow = page;
    info->searchState = request;
    info->infoFlags |= IF_VIEW_OPEN;
    return MRFROMLONG(TRUE);
}

MRESULT StoreView(HWND page)
{
    NodeRecord* node = nodeOf(page);
    HWND editor = editorOf(page);
    if (!node || !editor)
        return MRFROMLONG(FALSE);
    NodeInfo* info = node->info;
    send(editor, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS));
    LONG length = static_cast<LONG>(LONGFROMMR(send(editor, MLM_QUERYTEXTLENGTH)));
    ULONG s = LONGFROMMR(send(editor, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(static_cast<ULONG>(length))));

    // The old content stays until the new one is complete, so a failure loses nothing.
    BYTE* block = s ? static_cast<BYTE*>(std::malloc(s)) : nullptr;
    BYTE* buffer = s ? static_cast<BYTE*>(std::malloc(kPiece)) : nullptr;
    if (s && (!block || !buffer)) {
        std::free(block);
        std::free(buffer);
        ShowError(page, kNoMemory);
        return MRFROMLONG(FALSE);
    }
    ULONG total = 0;
    if (s) {
        send(editor, MLM_SETIMPORTEXPORT, MPFROMP(buffer), MPFROMLONG(kPiece));
        IPT at = 0;
        ULONG piece = s < kPiece ? s : kPiece;
        for (;;) {
            ULONG want = piece;
            ULONG got = LONGFROMMR(send(editor, MLM_EXPORT, MPFROMP(&at), MPFROMP(&want)));
            if (got == 0 || got > s - total)
                break;
            std::memcpy(block + total, buffer, got);
            total += got;
            if (total >= s)
                break;
            piece = s - total < kPiece ? s - total : kPiece;
        }
        send(editor, MLM_SETIMPORTEXPORT, nullptr, MPFROMLONG(0));
        std::free(buffer);
    }
    FreeNodeBytes(info->content);
    info->content = total ? block : nullptr;
    if (!total)
        std::free(block);
    info->contentSize = total;
    info->entries = 1;

    info->viewChanged = 1;
    StampNow(&node->written.date, &node->written.time);
    StoreViewPlacement(info);
    theDocument.documentModified = TRUE;
    send(editor, MLM_SETCHANGED, MPFROMLONG(FALSE));
    StatisticsNodeChanged(node);
    return MRFROMLONG(TRUE);
}

// ---- Text files ----

// The shared file dialog with this title and initial name; the chosen path, or empty.
char g_importTitle[] = "Import";
// The titles and the filter are writable because FILEDLG takes plain char pointers, and static
// because the shared structure still points at them after AskFileName returns.
char g_exportTitle[] = "Export";
char g_textFilter[] = "Text files (*.TXT)";
// The null entry ends the list.
PSZ g_textFilters[] = {g_textFilter, nullptr};

std::string AskFileName(HWND page, char* title, const std::string& initial)
{
    FILEDLG* fd = mainWindow.fileDialog;
    if (!fd) {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
        return std::string();
    }
    fd->pszTitle = title;
    fd->fl = FDS_OPEN_DIALOG | FDS_CENTER;
    fd->papszITypeList = g_textFilters;
    std::strncpy(fd->szFullFile, initial.c_str(), CCHMAXPATH - 1);
    fd->szFullFile[CCHMAXPATH - 1] = 0;
    if (!WinFileDlg(HWND_DESKTOP, page, fd) || fd->lReturn != static_cast<LONG>(DID_OK))
        return std::string();
    return std::string(fd->szFullFile);
}

// A text file never holds a zero byte; such a file is refused before the page changes.
// Reads the whole file once for that, and for its size, which must leave the text
// addressable.
enum class ImportCheck { Ok, ReadError, NotText, TooLarge };

// textLength is what the editor already holds; the file's bytes are added to it for the limit.
ImportCheck CheckImportFile(HFILE file, ULONG textLength)
{
    char piece[kFilePiece];
    unsigned long long size = 0;
    for (;;) {
        ULONG got = 0;
        if (DosRead(file, piece, sizeof piece, &got) != NO_ERROR)
            return ImportCheck::ReadError;
        if (got == 0)
            break;
        if (std::memchr(piece, 0, got))
            return ImportCheck::NotText;
        size += got;
        // The 64-bit sum cannot wrap before the test. With a 32-bit LONG the limit is 2147483647,
        // so 10 bytes in the editor leave room for 2147483637 from the file.
        if (size + textLength > static_cast<unsigned long long>(LONG_MAX))
            return ImportCheck::TooLarge;
    }
    ULONG pos = 0;
    // The check has read to the end, and ImportFile reads again through the same handle, so the
    // position goes back to the start.
    if (DosSetFilePtr(file, 0, FILE_BEGIN, &pos) != NO_ERROR)
        return ImportCheck::ReadError;
    return ImportCheck::Ok;
}

void ImportFile(HWND page, NodeRecord* node, const std::string& path)
{
    HFILE file = NULLHANDLE;
    ULONG action = 0;
    if (APIRET rc = DosOpen(path.c_str(), &file, &action, 0, FILE_NORMAL,
                            OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                            OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
        rc != NO_ERROR) {
        ShowFileError(page, "Could not open file.", path.c_str(), rc);
        return;
    }
    HWND editor = node->info->viewControl;
    send(editor, MLM_FORMAT, MPFROMLONG(MLFIE_CFTEXT));
    ImportCheck check = CheckImportFile(file, LONGFROMMR(send(editor, MLM_QUERYTEXTLENGTH)));
    if (check != ImportCheck::Ok) {
        DosClose(file);
        send(editor, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS));
        // A text file holds no zero byte; the first line says which file was refused.
        const std::string zeroBytes = PmText("%1 holds zero bytes: not a text file.", {path.substr(path.find_last_of("/\\") + 1)});
        ShowFileError(page,
                      check == ImportCheck::NotText    ? zeroBytes.c_str()
                      : check == ImportCheck::TooLarge ? "File too large."
                                                       : "Could not read file.",
                      path.c_str(), check == ImportCheck::ReadError ? ERROR_READ_FAULT : NO_ERROR);
        return;
    }

    char buffer[kFilePiece];
    send(editor, MLM_SETIMPORTEXPORT, MPFROMP(buffer), MPFROMLONG(sizeof buffer));
    IPT at = static_cast<IPT>(LONGFROMMR(send(editor, MLM_QUERYSEL, MPFROMLONG(MLFQS_CURSORSEL))));
    bool readFailed = false;
    for (;;) {
        ULONG got = 0;
        if (DosRead(file, buffer, sizeof buffer, &got) != NO_ERROR) {
            readFailed = true;
            break;
        }
        // The file changed since it was checked: what is text so far stays, the rest not.
        if (got == 0 || std::memchr(buffer, 0, got))
            break;
        if (LONGFROMMR(send(editor, MLM_IMPORT, MPFROMP(&at), MPFROMLONG(got))) < got)
            break;
    }
    DosClose(file);
    send(editor, MLM_SETIMPORTEXPORT, nullptr, MPFROMLONG(0));

    send(editor, MLM_SETCHANGED, MPFROMLONG(TRUE));
    node->info->viewChanged = 1;
    theDocument.documentModified = TRUE;
    send(editor, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS));
    if (readFailed)
        ShowFileError(page, "Could not read file.", path.c_str(), ERROR_READ_FAULT);
}

// Through the safe save: a file of that name stays whole until the new one is complete.
void ExportFile(HWND page, NodeRecord* node, const std::string& path)
{
    // The buffer comes before the file, so running out of memory leaves no started file to abort.
    BYTE* buffer = static_cast<BYTE*>(std::malloc(kPiece));
    if (!buffer) {
        ShowError(page, kNoMemory);
        return;
    }
    APIRET rc = NO_ERROR;
    PmSafeFile* file = PmSafeCreate(path.c_str(), &rc);
    if (!file) {
        std::free(buffer);
        ShowFileError(page, "Could not write file.", path.c_str(), rc);
        return;
    }
    HWND editor = node->info->viewControl;
    send(editor, MLM_FORMAT, MPFROMLONG(MLFIE_CFTEXT));
    LONG length = static_cast<LONG>(LONGFROMMR(send(editor, MLM_QUERYTEXTLENGTH)));
    // Counted in the CR LF form, so l can exceed length: "ab", a line break and "cd" make six
    // bytes.
    ULONG l = LONGFROMMR(send(editor, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(static_cast<ULONG>(length))));
    send(editor, MLM_SETIMPORTEXPORT, MPFROMP(buffer), MPFROMLONG(kPiece));
    IPT at = 0;
    ULONG total = 0;
    ULONG piece = l < kPiece ? l : kPiece;
    while (piece > 0 && rc == NO_ERROR) {
        ULONG want = piece;
        ULONG got = LONGFROMMR(send(editor, MLM_EXPORT, MPFROMP(&at), MPFROMP(&want)));
        // Were total to pass l, l - total would wrap to a huge unsigned value, so such a count is
        // refused.
        if (got == 0 || got > l - total)
            break;
        rc = PmSafeWrite(file, buffer, got);
        total += got;
        piece = l - total < kPiece ? l - total : kPiece;
    }
    send(editor, MLM_SETIMPORTEXPORT, nullptr, MPFROMLONG(0));
    std::free(buffer);
    send(editor, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS));
    if (rc == NO_ERROR && total != l)
        rc = ERROR_READ_FAULT;  // the editor gave less than its length: no half file
    // Exactly one of commit and abort ends the file, and an error from the commit is reported
    // below like a write error.
    if (rc == NO_ERROR)
        rc = PmSafeCommit(file);
    else
        PmSafeAbort(file);
    if (rc != NO_ERROR)
        ShowFileError(page, "Could not write file.", path.c_str(), rc);
}

// ---- A text file dropped on the page ----

// Where the pointer is over the page, in the editor's coordinates.
POINTL EditorPoint(HWND page, HWND editor, PDRAGINFO info)
{
    POINTL pt = info->pt;
    WinMapWindowPoints(page, editor, &pt, 1);
    return pt;
}

// A text file is taken, and a bar shows where it would go; anything else goes on to the
// main window, which opens a document.
MRESULT DragOver(HWND page, PDRAGINFO info)
{
    HWND editor = editorOf(page);
    const std::string path = editor ? DroppedFile(info) : std::string();
    if (path.empty() || !BeginsAsText(path)) {
        if (editor)
            send(editor, MLM_SETDROPMARK);
        return LeaveDropToParent();
    }
    const POINTL pt = EditorPoint(page, editor, info);
    send(editor, MLM_SETDROPMARK, MPFROMP(&pt));
    return DropFileHere();
}

// The cursor goes where the file was let go; the import comes there once the drop is over.
MRESULT Drop(HWND page, PDRAGINFO info)
{
    HWND editor = editorOf(page);
    const std::string path = DroppedFile(info);
    if (editor)
        send(editor, MLM_SETDROPMARK);
    if (!editor || path.empty())
        return MRFROMSHORT(DO_NONE);
    POINTL pt = EditorPoint(page, editor, info);
    send(editor, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS));
    const MRESULT at = send(editor, MLM_CHARFROMPOINT, MPFROMP(&pt));
    send(editor, MLM_SETSEL, at, at);
    return PostDroppedFile(page, path);
}

// ---- Font ----

void ChooseFont(HWND page, NodeRecord* node)
{
    FATTRS chosen{};
    SHORT points = 0;
    // The choice lands in locals first, so the node keeps its font unless AskFont succeeds and the
    // page is still bound to it.
    if (!AskFont(page, node->info->font, node->info->pointSize, &chosen, &points) || !stillBound(page, node))
        return;
    node->info->font = chosen;
    node->info->pointSize = points;
    send(node->info->viewControl, MLM_SETFONT, MPFROMP(&node->info->font));
}

// ---- Commands ----

bool HasFindText(NodeInfo* info)
{
    // An empty search text counts as none. Find and the Find Next item both rely on this test.
    return info && info->searchState && info->searchState->findText && info->searchState->findText[0];
}

void Command(HWND page, USHORT cmd)
{
    if (SpellingCommand(cmd, PAGE_CMD_SPELLING))
        return;
    NodeRecord* node = nodeOf(page);
    if (!node || !node->info || !node->info->viewControl)
        return;
    HWND editor = node->info->viewControl;
    switch (cmd) {
    case PAGE_CMD_IMPORT: {
        std::string path = AskFileName(page, g_importTitle, InDocumentFolder("*.*"));
        if (!path.empty() && stillBound(page, node))
            ImportFile(page, node, path);
        break;
    }
    case PAGE_CMD_SAVE:
        send(page, UM_STORE_VIEW);
        break;
    case PAGE_CMD_FONT:
        ChooseFont(page, node);
        break;
    case PAGE_CMD_PRINT:
    case PAGE_CMD_PRINT_PREVIEW:
        RequestPrint(page, node, cmd == PAGE_CMD_PRINT_PREVIEW);
        break;
    case PAGE_CMD_EXPORT: {
        // An existing file is replaced only when the user says so; No goes back to the dialog.
        std::string path = FileNameForEntry(node->core.pszTree, "txt");
        path = InDocumentFolder(path.empty() ? "*.TXT" : path);
        for (;;) {
            path = AskFileName(page, g_exportTitle, path);
            if (path.empty() || !stillBound(page, node))
                return;
            bool replace = AskReplaceFile(page, path.c_str());
            if (!stillBound(page, node))
                return;
            if (replace)
                break;
        }
        ExportFile(page, node, path);
        break;
    }
    case PAGE_CMD_UNDO:
    case PAGE_CMD_REDO:
        if (!LONGFROMMR(send(editor, cmd == PAGE_CMD_UNDO ? MLM_UNDO : MLM_REDO)))
            WinAlarm(HWND_DESKTOP, WA_NOTE);
        break;
    case PAGE_CMD_CUT:
        send(editor, MLM_CUT);
        break;
    case PAGE_CMD_COPY:
        send(editor, MLM_COPY);
        break;
    case PAGE_CMD_PASTE:
        send(editor, MLM_PASTE);
        break;
    case PAGE_CMD_CLEAR:
        send(editor, MLM_CLEAR);
        break;
    case PAGE_CMD_FIND:
        // Owned by the page window, so the window system destroys it with the page.
        if (!node->info->searchState ||
            !WinLoadDlg(HWND_DESKTOP, page, SearchDialogProc, NULLHANDLE, SEARCH_DIALOG_ID, node->info->searchState))
            WinAlarm(HWND_DESKTOP, WA_NOTE);
        break;
    case PAGE_CMD_FIND_NEXT:
        if (HasFindText(node->info))
            WinPostMsg(page, UM_FIND, nullptr, nullptr);
        break;
    default:
        break;
    }
}

void Find(HWND page)
{
    NodeInfo* info = infoOf(page);
    if (!HasFindText(info) || !info->viewControl)
        return;
    // The request is taken from the node, not from the message, so a UM_FIND handled after the
    // request was released does nothing.
    const SearchRequest* request = info->searchState;
    MLE_SEARCHDATA search{};
    search.cb = 28;
    search.pchFind = request->findText;
    search.cchFind = static_cast<LONG>(std::strlen(request->findText));
    // A negative start means the cursor, so Find Next carries on from where the user is.
    search.iptStart = -1;
    search.iptStop = -1;
    ULONG options = MLFSEARCH_SELECTMATCH | (request->caseSensitive ? MLFSEARCH_CASESENSITIVE : 0);
    send(info->viewControl, MLM_SEARCH, MPFROMLONG(options), MPFROMP(&search));
    // cchFound begins at zero through search{} and is filled in on a match, so zero means nothing
    // was found.
    if (search.cchFound == 0)
        WinMessageBox(HWND_DESKTOP, page, "Text not found.", "PM Tessary", 0, MB_OK | MB_ICONHAND);
}

MRESULT QueryContent(HWND page, ViewContent* content);

// Replaces the selected match (then finds the next one) or every match, in the editor as
// typing would, as one step of the page's Undo.
void Replace(HWND page, ULONG what)
{
    NodeInfo* info = infoOf(page);
    if (!HasFindText(info) || !info->viewControl)
        return;
    const SearchRequest* request = info->searchState;
    ViewContent content;
    if (!LONGFROMMR(QueryContent(page, &content))) {
        ShowError(page, kNoMemory);
        return;
    }
    const char* text = reinterpret_cast<const char*>(content.bytes.data());
    const char* with = request->replaceText ? request->replaceText : "";
    PmTextFinder finder(request->findText, std::strlen(request->findText), request->caseSensitive != 0, false);
    struct Found {
        std::vector<MLE_REPLACE> places;
        std::deque<std::string> texts;  // the places point into them
    } found;
    finder.replaceAll(
        text, content.bytes.size(), with, std::strlen(with),
        [](void* c, PmFound f, const std::string& replacement) {
            auto* x = static_cast<Found*>(c);
            const std::string& t = x->texts.emplace_back(replacement);
            x->places.push_back(
                {static_cast<IPT>(f.begin), static_cast<IPT>(f.end), t.data(), static_cast<LONG>(t.size())});
            return true;
        },
        &found);
    HWND editor = info->viewControl;
    if (what == SEARCH_REPLACE) {
        // The selection is replaced only when it is a match; either way the next one is found.
        const IPT from = static_cast<IPT>(LONGFROMMR(send(editor, MLM_QUERYSEL, MPFROMLONG(MLFQS_MINSEL))));
        const IPT to = static_cast<IPT>(LONGFROMMR(send(editor, MLM_QUERYSEL, MPFROMLONG(MLFQS_MAXSEL))));
        for (const MLE_REPLACE& p : found.places)
            if (p.iptStart == from && p.iptEnd == to && from < to) {
                if (!LONGFROMMR(send(editor, MLM_REPLACE, MPFROMP(&p), MPFROMLONG(1))))
                    WinAlarm(HWND_DESKTOP, WA_WARNING);
                break;
            }
        Find(page);
        return;
    }
    if (found.places.empty()) {
        WinMessageBox(HWND_DESKTOP, page, "Text not found.", "PM Tessary", 0, MB_OK | MB_ICONHAND);
        return;
    }
    if (LONGFROMMR(send(editor, MLM_REPLACE, MPFROMP(found.places.data()), MPFROMLONG(found.places.size()))) !=
        found.places.size())
        WinAlarm(HWND_DESKTOP, WA_WARNING);  // some would have broken the text's limit
}

// ---- Menu, activation, closing ----

void SetItemEnabled(HWND menu, USHORT id, bool enabled)
{
    // TRUE makes the menu look for the item in its submenus as well. The second pair is a mask and
    // a value: MIA_DISABLED with 0 enables the item.
    send(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(MIA_DISABLED, enabled ? 0 : MIA_DISABLED));
}

// "~Undo paste\tCtrl+Z": the item names the edit it acts on.
std::string UndoItemText(bool redo, ULONG kind)
{
    std::string step;
    switch (kind) {
    case MLUNDO_TYPING: step = PmText("typing"); break;
    case MLUNDO_CUT: step = PmText("cut"); break;
    case MLUNDO_PASTE: step = PmText("paste"); break;
    case MLUNDO_CLEAR: step = PmText("clear"); break;
    case MLUNDO_IMPORT: step = PmText("import"); break;
    case MLUNDO_REPLACE: step = PmText("replace"); break;
    default: break;
    }
    return undo::ItemText(redo, step);
}

void InitMenu(HWND page, USHORT submenu)
{
    HWND frame = frameOf(page);
    SetActiveHelpWindow(frame);
    if (submenu == PAGE_CMD_EDIT || submenu == PAGE_CMD_SPELLING)
        SpellingInitMenu(WinWindowFromID(frame, FID_MENU), PAGE_CMD_SPELLING);
    if (submenu != PAGE_CMD_EDIT)
        return;
    HWND menu = WinWindowFromID(frame, FID_MENU);
    ULONG fmtInfo = 0;
    SetItemEnabled(menu, PAGE_CMD_PASTE, WinQueryClipbrdFmtInfo(mainWindow.hab, CF_TEXT, &fmtInfo) != FALSE);
    HWND editor = editorOf(page);
    bool selected = editor && LONGFROMMR(send(editor, MLM_QUERYSEL, MPFROMLONG(MLFQS_MINSEL))) !=
                                  LONGFROMMR(send(editor, MLM_QUERYSEL, MPFROMLONG(MLFQS_MAXSEL)));
    const ULONG undoKind = editor ? LONGFROMMR(send(editor, MLM_QUERYUNDO)) : 0;
    const ULONG redoKind = editor ? LONGFROMMR(send(editor, MLM_QUERYREDO)) : 0;
    send(menu, MM_SETITEMTEXT, MPFROMSHORT(PAGE_CMD_UNDO), MPFROMP(UndoItemText(false, undoKind).c_str()));
    send(menu, MM_SETITEMTEXT, MPFROMSHORT(PAGE_CMD_REDO), MPFROMP(UndoItemText(true, redoKind).c_str()));
    SetItemEnabled(menu, PAGE_CMD_UNDO, undoKind != 0);
    SetItemEnabled(menu, PAGE_CMD_REDO, redoKind != 0);
    SetItemEnabled(menu, PAGE_CMD_CUT, selected);
    SetItemEnabled(menu, PAGE_CMD_COPY, selected);
    SetItemEnabled(menu, PAGE_CMD_CLEAR, selected);
    SetItemEnabled(menu, PAGE_CMD_FIND_NEXT, HasFindText(infoOf(page)));
}

void Close(HWND page)
{
    NodeRecord* node = nodeOf(page);
    // Fetched up front, because the frame is still needed after the node has been let go.
    HWND frame = frameOf(page);
    if (node && node->info && node->info->viewControl &&
        LONGFROMMR(send(node->info->viewControl, MLM_QUERYCHANGED))) {
        ULONG answer = WinMessageBox(HWND_DESKTOP, page, "This entry has been modified. Save changes ?", "PM Tessary",
                                     0, MB_YESNO | MB_ICONQUESTION);
        if (!stillBound(page, node))
            return;  // destroyed while the question was up
        // Sending waits for the store to finish, so the text is copied before the view is released
        // and the editor destroyed.
        if (answer == MBID_YES)
            send(page, UM_STORE_VIEW);
    }
    if (node && node->info)
        ReleasePageView(page, node);
    // The node is already released, so the coming WM_DESTROY must find an empty word.
    WinSetWindowPtr(page, QWL_USER, nullptr);
    WinDestroyWindow(frame);
}

// The editor's text in the bytes a store would keep, and nothing else: the node, the
// editor's changed flag and the window stay as they are.
MRESULT QueryContent(HWND page, ViewContent* content)
{
    HWND editor = editorOf(page);
    if (!editor || !content)
        return MRFROMLONG(FALSE);
    send(editor, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS));
    LONG length = static_cast<LONG>(LONGFROMMR(send(editor, MLM_QUERYTEXTLENGTH)));
    ULONG s = LONGFROMMR(send(editor, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(static_cast<ULONG>(length))));
    content->bytes.clear();
    content->entries = 1;
    // An empty text is a valid answer: success with no bytes.
    if (!s)
        return MRFROMLONG(TRUE);
    BYTE* buffer = static_cast<BYTE*>(std::malloc(kPiece));
    if (!buffer)
        return MRFROMLONG(FALSE);
    bool ok = true;
    // Growing the bytes can throw. Catching it here lets the editor's buffer be withdrawn and
    // freed on either path, and keeps the exception inside the window procedure.
    try {
        content->bytes.reserve(s);
        send(editor, MLM_SETIMPORTEXPORT, MPFROMP(buffer), MPFROMLONG(kPiece));
        IPT at = 0;
        while (content->bytes.size() < s) {
            // Each round asks for the rest, but no more than the buffer holds: with 70000 bytes,
            // 64000 and then 6000.
            ULONG want = s - content->bytes.size() < kPiece ? s - static_cast<ULONG>(content->bytes.size()) : kPiece;
            ULONG got = LONGFROMMR(send(editor, MLM_EXPORT, MPFROMP(&at), MPFROMP(&want)));
            if (got == 0 || got > s - content->bytes.size())
                break;
            content->bytes.insert(content->bytes.end(), buffer, buffer + got);
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    send(editor, MLM_SETIMPORTEXPORT, nullptr, MPFROMLONG(0));
    std::free(buffer);
    return MRFROMLONG(ok ? TRUE : FALSE);
}

}  // namespace

MRESULT PageWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        return MRFROMLONG(0);
    case UM_LOAD_VIEW:
        SpellingForEditors();
        return LoadView(hwnd, static_cast<NodeRecord*>(PVOIDFROMMP(mp1)));
    case UM_STORE_VIEW:
        return StoreView(hwnd);
    case UM_QUERY_VIEW_CHANGED: {
        HWND editor = editorOf(hwnd);
        return MRFROMLONG(editor && LONGFROMMR(send(editor, MLM_QUERYCHANGED)) ? TRUE : FALSE);
    }
    case UM_QUERY_VIEW_CONTENT:
        return QueryContent(hwnd, static_cast<ViewContent*>(PVOIDFROMMP(mp1)));
    case UM_FIND:
        if (LONGFROMMP(mp2) == SEARCH_FIND)
            Find(hwnd);
        else
            Replace(hwnd, LONGFROMMP(mp2));
        return MRFROMLONG(0);
    case WM_COMMAND:
        Command(hwnd, SHORT1FROMMP(mp1));
        return MRFROMLONG(0);
    case WM_SIZE:
        if (HWND editor = editorOf(hwnd))
            WinSetWindowPos(editor, NULLHANDLE, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2), SWP_SIZE | SWP_MOVE);
        return MRFROMLONG(0);
    case WM_ACTIVATE: {
        SetActiveHelpWindow(SHORT1FROMMP(mp1) ? frameOf(hwnd) : NULLHANDLE);
        return MRFROMLONG(0);
    }
    case WM_INITMENU:
        InitMenu(hwnd, SHORT1FROMMP(mp1));
        return MRFROMLONG(0);
    case DM_DRAGOVER:
        return DragOver(hwnd, static_cast<PDRAGINFO>(PVOIDFROMMP(mp1)));
    case DM_DROP:
        return Drop(hwnd, static_cast<PDRAGINFO>(PVOIDFROMMP(mp1)));
    case DM_DRAGLEAVE:
        if (HWND editor = editorOf(hwnd))
            send(editor, MLM_SETDROPMARK);
        return MRFROMLONG(0);
    case UM_TAKE_DROPPED_FILE: {
        const std::string path = TakeDroppedFile(hwnd);
        NodeRecord* node = nodeOf(hwnd);
        if (!path.empty() && node && node->info && node->info->viewControl)
            ImportFile(hwnd, node, path);
        return MRFROMLONG(0);
    }
    case WM_CLOSE:
        Close(hwnd);
        return MRFROMLONG(0);
    case WM_DESTROY:
        // Destroyed by document storage without WM_CLOSE: the node forgets the view, and the
        // search request goes before the window system destroys the page's search dialogs.
        if (NodeRecord* node = nodeOf(hwnd))
            ReleasePageView(hwnd, node);
        WinSetWindowPtr(hwnd, QWL_USER, nullptr);
        return MRFROMLONG(0);
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
