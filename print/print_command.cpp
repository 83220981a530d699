/*
 * Gathers outline nodes into one PrintDescription and hands the finished document to the print
 * dialog, the preview or the PDF writer. runPrint and WriteNodesPdf take the same path:
 * newDescription, then addAsShown for the nodes in list order, then a check that a document exists
 * before it is used. They differ in how failure ends: the first shows the user a message, the
 * second returns an error code.
 */
#include "print/print_command.h"

#include <new>

#include "outline/outline_window.h"
#include "platform/pmcnr.h"
#include "platform/pmlang.h"
#include "platform/pmsys.h"
#include "print/print_document.h"
#include "program/messages.h"
#include "program/print_request.h"
#include "program/view_protocol.h"
#include "storage/document_state.h"
#include "storage/node.h"
#include "storage/tree_walk.h"

namespace {

// Adds the node as it is now: an open view's content as the view shows it, typing that is
// not stored yet included, without storing it (printing changes nothing in the document).
bool addAsShown(PrintDescription& description, NodeRecord* node, LONG level)
{
    NodeFields f = NodeFieldsOf(node, level, FirstChild(node) != nullptr);
    NodeInfo* info = node->info;
    // f may end up pointing into view's bytes, so view must stay alive until add has returned.
    ViewContent view;
    if (info) {
        f.font = info->font;
        f.pointSize = info->pointSize;
        // The content is asked for only when the view reports a change; if either message answers
        // zero, the stored content from NodeFieldsOf stays in f.
        if (info->viewWindow && LONGFROMMR(WinSendMsg(info->viewWindow, UM_QUERY_VIEW_CHANGED, nullptr, nullptr)) &&
            LONGFROMMR(WinSendMsg(info->viewWindow, UM_QUERY_VIEW_CONTENT, MPFROMP(&view), nullptr))) {
            f.contentSize = static_cast<ULONG>(view.bytes.size());
            f.content = view.bytes.empty() ? nullptr : view.bytes.data();
            f.entries = view.entries;
        }
    }
    return description.add(f, level);
}

PrintDescription newDescription()
{
    const NodeInfo* root = theDocument.rootNode ? theDocument.rootNode->info : nullptr;
    return PrintDescription(PrintDocumentName(), root ? root->font : FATTRS{}, root ? root->pointSize : SHORT{0});
}

void runPrint(HWND owner, const std::vector<ExportPlaced>& nodes, bool preview)
{
    PrintDescription description = newDescription();
    try {
        // A false from addAsShown becomes bad_alloc, so both kinds of failure reach the one
        // message, and no dialog opens before the whole list is in.
        for (const ExportPlaced& p : nodes)
            if (!addAsShown(description, p.node, p.level))
                throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        ShowError(owner, "Not enough memory to print.\nNothing was printed.");
        return;
    }
    // An empty list adds nothing, so there is no document to show.
    if (!description.document())
        return;
    char printer[1024] = {};
    APIRET fileError = NO_ERROR;
    const LONG result = preview ? PrtPreview(owner, description.document(), printer, sizeof printer)
                                : PrtPrintDialog(owner, description.document(), printer, sizeof printer, &fileError);
    // printer starts out empty, so a call that fills in no name selects the texts without %1.
    const bool named = printer[0] != 0;
    switch (result) {
    case PRT_NO_PRINTER:
        ShowError(owner, PmText(named ? "Could not open \"%1\".\nIt is not available, or it went away. Nothing was printed."
                                      : "Could not open the printer.\nIt is not available, or it went away. Nothing was printed.",
                                {printer})
                             .c_str());
        break;
    case PRT_FAILED:
        ShowError(owner, PmText(named ? "Printing on \"%1\" failed.\nThe printer or its queue did not take the job."
                                      : "Printing on the printer failed.\nThe printer or its queue did not take the job.",
                                {printer})
                             .c_str());
        break;
    case PRT_FILE_FAILED:
        ShowFileError(owner, "Could not write file.", printer, fileError, "Nothing was printed.");
        break;
    default:
        break;
    }
}

void printView(HWND owner, NodeRecord* node, BOOL preview)
{
    if (!node || !NodeInOutline(node))
        return;
    // The list holds just this node at level 0, so its subtree is not printed.
    runPrint(owner, {{node, 0}}, preview != FALSE);
}

}  // namespace

std::string PrintDocumentName()
{
    if (!theDocument.documentFileName.empty())
        return PmFileNameOf(theDocument.documentFileName);
    return theDocument.rootNode && theDocument.rootNode->core.pszTree ? theDocument.rootNode->core.pszTree : "";
}

void PrintOutlineCommand(HWND owner, bool preview)
{
    if (!theDocument.container || !theDocument.rootNode)
        return;
    NodeRecord* top = theOutline.currentNode;
    // No selection counts as the root entry. top then becomes the container's first record in item
    // order, and an empty container ends the command without a message.
    const bool whole = !top || top == theDocument.rootNode;
    if (whole)
        top = static_cast<NodeRecord*>(PVOIDFROMMR(
            WinSendMsg(theDocument.container, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
    if (!top)
        return;
    runPrint(owner, ExportNodes(top, whole), preview);
}

APIRET WriteNodesPdf(const std::vector<ExportPlaced>& nodes, const char* path, std::vector<ExportDamage>* damage)
{
    PrintDescription description = newDescription();
    for (const ExportPlaced& p : nodes)
        if (!addAsShown(description, p.node, p.level))
            return ERROR_NOT_ENOUGH_MEMORY;
    if (!description.document())
        return ERROR_INVALID_PARAMETER;
    // Written only once all nodes are in; the early returns leave the caller's list as it was.
    if (damage)
        *damage = description.damage();
    return PrtWritePdf(description.document(), path);
}

void RegisterPrinting()
{
    // printView has internal linkage, so code elsewhere reaches it only through this handler.
    SetPrintRequestHandler(printView);
    SetExportPdfWriter(WriteNodesPdf);
}
