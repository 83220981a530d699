/*
 * Carries out the Export command: it settles what to export, asks for a file name until one can be
 * used, stores the changes of open views, and then writes. ExportNodes lists the nodes in outline
 * order with their levels. The extension of the chosen name picks the format: Markdown and HTML
 * are built in memory by DocumentExport and written afterwards, while PDF goes to the writer given
 * to SetExportPdfWriter. The entry to export is looked up again after dialogs, since it can
 * disappear while they are open.
 */
#include "export/export_command.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "outline/outline_window.h"
#include "platform/pmcnr.h"
#include "platform/pmlang.h"
#include "platform/pmstddlg.h"
#include "platform/pmsys.h"
#include "program/messages.h"
#include "program/program_windows.h"
#include "storage/document_state.h"
#include "storage/file_names.h"
#include "storage/node.h"
#include "storage/tree_walk.h"

namespace {

// These texts are static because chooseFile leaves pointers to them in the main window's shared
// FILEDLG, which outlives the call. The null at the end of g_filters closes the list.
char g_title[] = "Export";
char g_markdownFilter[] = "Markdown (*.md)";
char g_htmlFilter[] = "HTML (*.html *.htm)";
char g_pdfFilter[] = "PDF (*.pdf)";
PSZ g_filters[] = {g_markdownFilter, g_htmlFilter, g_pdfFilter, nullptr};
ExportPdfWriter g_pdfWriter = nullptr;

std::string chooseFile(HWND owner, const std::string& initial)
{
    // An empty result stands for a cancelled dialog, a failed one or a missing FILEDLG alike, and
    // the command ends on it without a message.
    FILEDLG* fd = mainWindow.fileDialog;
    if (!fd) {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
        return std::string();
    }
    fd->pszTitle = g_title;
    fd->fl = FDS_CENTER;
    fd->papszITypeList = g_filters;
    // strncpy writes no zero byte when the name fills the buffer, so the last one is set by hand;
    // a longer name is cut.
    std::strncpy(fd->szFullFile, initial.c_str(), CCHMAXPATH - 1);
    fd->szFullFile[CCHMAXPATH - 1] = 0;
    if (!WinFileDlg(HWND_DESKTOP, owner, fd) || fd->lReturn != static_cast<LONG>(DID_OK))
        return std::string();
    return fd->szFullFile;
}

std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    // The dot must come after the first character of the last path part. "dir.x/file" and
    // "dir/.md" therefore have no extension, and "dir/A.HTML" gives "html".
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= start)
        return std::string();
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

}  // namespace

std::vector<ExportPlaced> ExportNodes(NodeRecord* top, bool whole)
{
    std::vector<ExportPlaced> nodes;
    std::vector<ExportPlaced> pending;
    // A stack replaces recursion. If A has the children B and C and the sibling D, popping A
    // pushes D and then B, so the order is A, B, C, D. Siblings at level 0 are followed only for a
    // whole export; otherwise D is left out.
    pending.push_back({top, 0});
    while (!pending.empty()) {
        const ExportPlaced p = pending.back();
        pending.pop_back();
        nodes.push_back(p);
        // The next sibling waits below the children.
        if (NodeRecord* next = NextSibling(p.node); next && (p.level > 0 || whole))
            pending.push_back({next, p.level});
        if (NodeRecord* child = FirstChild(p.node))
            pending.push_back({child, p.level + 1});
    }
    return nodes;
}

void SetExportPdfWriter(ExportPdfWriter writer)
{
    // Until this has been called, a PDF export ends with ERROR_INVALID_PARAMETER.
    g_pdfWriter = writer;
}

ExportFormat ExportFormatForName(const std::string& path)
{
    const std::string ext = lowerExtension(path);
    if (ext == "pdf")
        return ExportFormat::Pdf;
    // Any other extension means Markdown, so a name ending in ".txt" gets Markdown text.
    return ext == "html" || ext == "htm" ? ExportFormat::Html : ExportFormat::Markdown;
}

std::string WithExportExtension(std::string path)
{
    return WithExtension(std::move(path), "md");
}

void ExportDocumentCommand(HWND owner)
{
    if (!theDocument.container || !theDocument.rootNode)
        return;
    NodeRecord* top = theOutline.currentNode;
    // Without a selection, or with the root selected, there is no choice to make and the question
    // is skipped.
    bool whole = !top || top == theDocument.rootNode;
    // With an entry selected, the person says which of the two is meant.
    if (!whole) {
        const std::string text =
            PmText("Export the whole document, or \"%1\" with the entries under it?", {top->core.pszTree});
        static const MB2D buttons[] = {
            {"~Whole document", EXPORT_WHOLE_DOCUMENT}, {"~Selected entry", EXPORT_SELECTED_ENTRY}, {"Cancel", MBID_CANCEL}};
        const MB2INFO info{MB_YESNOCANCEL | MB_ICONQUESTION, 3, buttons, EXPORT_SELECTED_ENTRY, MBID_CANCEL};
        const ULONG answer = WinMessageBox2(HWND_DESKTOP, owner, text.c_str(), "PM Tessary", 0, &info);
        if (answer != EXPORT_WHOLE_DOCUMENT && answer != EXPORT_SELECTED_ENTRY)
            return;
        whole = answer == EXPORT_WHOLE_DOCUMENT;
        // The entry may have gone while the question was open, and its name is read below.
        if (!NodeInOutline(top))
            return;
    }
    // For a whole export top becomes the first record in the container, and ExportNodes goes on
    // from there through its siblings. An empty container gives null and ends the command.
    if (whole)
        top = static_cast<NodeRecord*>(PVOIDFROMMR(
            WinSendMsg(theDocument.container, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
    if (!top)
        return;

    // Named after the entry exported, or after the document when it is exported whole.
    std::string path = whole ? FileNameForDocument("md") : std::string();
    if (path.empty())
        path = FileNameForEntry(top->core.pszTree, "md");
    path = InDocumentFolder(path.empty() ? "*.md" : path);
    for (;;) {
        path = chooseFile(owner, path);
        if (path.empty())
            return;
        // The extension is added before both checks, so they test the name that will really be
        // written. path keeps that name when the loop repeats, and the dialog opens with it again.
        path = WithExportExtension(path);
        // Written over, the document's own file would be gone.
        if (!theDocument.documentFileName.empty() &&
            SameExistingFile(path.c_str(), theDocument.documentFileName.c_str())) {
            ShowFileError(owner, "This is the document's own file: choose another name for the export.",
                          path.c_str(), NO_ERROR);
            continue;
        }
        // Another file of that name is replaced only when the user says so; No goes back.
        if (AskReplaceFile(owner, path.c_str()))
            break;
    }
    // The dialogs ran their own loops: the entry may have gone meanwhile.
    if (!NodeInOutline(top))
        return;

    // What the open views show goes out: their changes are stored into the entries first,
    // as Save stores them (the document stays modified until it is saved); a table view
    // stores a cell being typed in with the rest.
    const LONG walkDepth = whole ? 0 : -1;
    // Both walks use the same top and depth, so what the second one counts are the entries the
    // first could not store. Going on with those would export old content.
    WalkTree(top, walkDepth, WALK_STORE_CHANGED, nullptr);
    ULONG unstored = 0;
    WalkTree(top, walkDepth, WALK_COUNT_CHANGED, &unstored);
    if (unstored) {
        ShowError(owner, "The changes of an open window could not be stored into its entry, so nothing was "
                         "exported.\nClose some windows and try again.");
        return;
    }

    std::string text;
    const ExportFormat format = ExportFormatForName(path);
    // The exporter appends to text by reference, so text has to be declared before it and stay
    // alive.
    DocumentExport exporter(format, text);
    std::vector<ExportDamage> damage;
    APIRET rc = NO_ERROR;
    try {
        const std::vector<ExportPlaced> nodes = ExportNodes(top, whole);
        if (format == ExportFormat::Pdf) {
            // The PDF writer gets the path and produces the file itself, which is why
            // WriteExportFile is skipped for PDF further down.
            rc = g_pdfWriter ? g_pdfWriter(nodes, path.c_str(), &damage) : ERROR_INVALID_PARAMETER;
        } else {
            for (const ExportPlaced& p : nodes)
                exporter.add(NodeFieldsOf(p.node, p.level, FirstChild(p.node) != nullptr), p.level);
            exporter.finish();
            damage = exporter.damage();
        }
    } catch (const std::bad_alloc&) {
        rc = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (rc == ERROR_NOT_ENOUGH_MEMORY) {
        ShowFileError(owner, "Not enough memory for the export.", path.c_str(), NO_ERROR, "Nothing was written.");
        return;
    }
    if (rc == NO_ERROR && format != ExportFormat::Pdf)
        rc = WriteExportFile(path.c_str(), text);
    if (rc != NO_ERROR) {
        ShowFileError(owner, "Could not write file.", path.c_str(), rc, "The export was not written.");
        return;
    }
    if (!damage.empty()) {
        std::string message = PmText("%1 was written, but these tables are damaged; only the rows that could be read "
                                     "are in it:",
                                     {PmFileNameOf(path)});
        // Keeps the message box to a readable height: with 13 damaged tables ten are named and
        // "and 3 more" follows. With exactly ten the loop ends before that line.
        constexpr size_t kNamed = 10;
        for (size_t i = 0; i < damage.size(); ++i) {
            const ExportDamage& d = damage[i];
            if (i == kNamed) {
                message += "\n" + PmText("and %1 more", {std::to_string(damage.size() - kNamed)});
                break;
            }
            message += "\n\"" + d.name + "\": ";
            // Makes the same distinction as ExportDamageNote: equal counts mean the trouble is not
            // a missing row.
            message += d.rowsRead < d.rowsStored
                           ? PmText("%1 of %2 rows", {std::to_string(d.rowsRead), std::to_string(d.rowsStored)})
                           : PmText("%1 rows, then bytes that are no row", {std::to_string(d.rowsRead)});
        }
        WinMessageBox(HWND_DESKTOP, owner, message.c_str(), "PM Tessary", 0, MB_OK | MB_WARNING);
    }
}
