#include "lists/list_drag.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "lists/list_exchange.h"
#include "lists/list_history.h"
#include "platform/pmdrag.h"
#include "platform/pmlang.h"
#include "program/dropped_files.h"
#include "program/messages.h"
#include "storage/byte_io.h"
#include "storage/node.h"

namespace {

MRESULT send(HWND w, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr)
{
    return WinSendMsg(w, msg, mp1, mp2);
}

// The row this program is dragging now, and its table: a drop into that table may move it.
struct Dragged {
    HWND container = NULLHANDLE;
    PRECORDCORE row = nullptr;
};
Dragged g_dragged;

HWND containerOf(HWND view)
{
    NodeRecord* node = ListNodeOf(view);
    return node && node->info ? node->info->viewControl : NULLHANDLE;
}

// The row as text for other programs: its cells with a tab between, dates as year-month-day.
std::string rowText(const ListKind& kind, const RECORDCORE* row)
{
    std::string text;
    for (const TableColumn& c : kind.columns) {
        if (&c != &kind.columns.front())
            text += '\t';
        const auto* field = reinterpret_cast<const BYTE*>(row) + c.offset;
        if (c.cell == TableColumn::Date) {
            CDATE d{};
            std::memcpy(&d, field, sizeof d);
            if (d.year) {
                char date[16];
                std::snprintf(date, sizeof date, "%04u-%02u-%02u", d.year, d.month, d.day);
                text += date;
            }
        } else {
            const char* s = nullptr;
            std::memcpy(&s, field, sizeof s);
            if (s)
                text += s;
        }
    }
    return text;
}

void startDrag(const ListKind& kind, HWND view, const CNRDRAGINIT* init)
{
    NodeRecord* node = ListNodeOf(view);
    if (!init || !init->pRecord || !node || !node->info || !CommitListEdit(view, node))
        return;
    HWND cnr = node->info->viewControl;
    PRECORDCORE row = init->pRecord;
    send(cnr, CM_SETRECORDEMPHASIS, MPFROMP(row), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    std::vector<BYTE> block;
    std::string text;
    const size_t bytes = kind.rowBytes(row);
    if (bytes > 0xFFFFFFFFu)
        return;
    try {
        block.resize(bytes);
        text = rowText(kind, row);
    } catch (const std::bad_alloc&) {
        ShowError(view, "Not enough memory.");
        return;
    }
    ByteWriter out(block.data(), block.size());
    kind.writeRow(row, out);
    if (!out.ok())
        return;
    const DRAGBLOCK carried{kind.format(), block.data(), static_cast<ULONG>(block.size())};
    g_dragged = {cnr, row};
    // A drop here moves the row itself; elsewhere it is a copy and the row stays.
    DrgDragBlocks(cnr, &carried, 1, text.c_str(), DO_COPY | DO_MOVE);
    g_dragged = Dragged();
}

// The row a drop at this place goes after (none: first).
PRECORDCORE afterOf(HWND cnr, const CNRDRAGINFO& at)
{
    if (!at.pRecord)
        return nullptr;
    return at.place == CDP_BEFORE ? RowBefore(cnr, at.pRecord) : at.pRecord;
}

// A drop of rows at this place: a move within the row's own table unless Ctrl asks for a
// copy, a copy anywhere else; none where a move would leave the row where it is.
USHORT rowOperation(HWND cnr, const CNRDRAGINFO& at)
{
    const PDRAGINFO info = at.pDragInfo;
    if (info->source != cnr || g_dragged.container != cnr || !g_dragged.row || info->operation == DO_COPY)
        return DO_COPY;
    const PRECORDCORE after = afterOf(cnr, at);
    if (after == g_dragged.row || after == RowBefore(cnr, g_dragged.row))
        return DO_NONE;
    return DO_MOVE;
}

MRESULT dragOver(const ListKind& kind, HWND view, const CNRDRAGINFO* at)
{
    HWND cnr = containerOf(view);
    if (!at || !at->pDragInfo || !cnr || !ListHistoryOf(view))
        return LeaveDropToParent();
    const std::string path = DroppedFile(at->pDragInfo);
    if (!path.empty())
        return ListTakesDroppedFile(kind, path) ? DropFileHere() : LeaveDropToParent();
    // Another kind's rows, text, an entry of the outline: never here.
    if (!DrgHasFormat(at->pDragInfo, kind.format()))
        return LeaveDropToParent();
    const USHORT operation = rowOperation(cnr, *at);
    return operation == DO_NONE ? MRFROM2SHORT(DOR_NODROP, DO_NONE) : MRFROM2SHORT(DOR_DROP, operation);
}

void selectRow(HWND cnr, PRECORDCORE row)
{
    if (row)
        send(cnr, CM_SETRECORDEMPHASIS, MPFROMP(row), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
}

MRESULT dropRows(const ListKind& kind, HWND view, const CNRDRAGINFO& at)
{
    NodeRecord* node = ListNodeOf(view);
    // What is being typed is kept before the rows change, as a command keeps it.
    if (!node || !CommitListEdit(view, node))
        return MRFROMSHORT(DO_NONE);
    HWND cnr = node->info->viewControl;
    const USHORT operation = rowOperation(cnr, at);
    const PRECORDCORE after = afterOf(cnr, at);
    if (operation == DO_MOVE) {
        PRECORDCORE row = g_dragged.row;
        PRECORDCORE from = RowBefore(cnr, row);
        if (!MoveListRow(cnr, row, after))
            return MRFROMSHORT(DO_NONE);
        MarkViewChanged(node->info);
        RecordRowMoved(view, row, from, after);
        selectRow(cnr, row);
        return MRFROMSHORT(DO_MOVE);
    }
    if (operation != DO_COPY)
        return MRFROMSHORT(DO_NONE);
    std::vector<BYTE> block;
    try {
        block.resize(DrgQueryFormatData(at.pDragInfo, kind.format(), nullptr, 0));
    } catch (const std::bad_alloc&) {
        WinAlarm(HWND_DESKTOP, WA_WARNING);
        return MRFROMSHORT(DO_NONE);
    }
    const ULONG size = DrgQueryFormatData(at.pDragInfo, kind.format(), block.data(), static_cast<ULONG>(block.size()));
    // A block that is no whole row of this kind (another program's, damaged) changes nothing.
    if (InsertListRows(view, block.data(), size, 1, PmText("drop").c_str(), RowPlace{true, after}) != RowRead::Ok) {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
        return MRFROMSHORT(DO_NONE);
    }
    selectRow(cnr, static_cast<PRECORDCORE>(PVOIDFROMMR(
                       after ? send(cnr, CM_QUERYRECORD, MPFROMP(after), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))
                             : send(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)))));
    return MRFROMSHORT(DO_COPY);
}

MRESULT drop(const ListKind& kind, HWND view, const CNRDRAGINFO* at)
{
    if (!at || !at->pDragInfo || SHORT1FROMMR(dragOver(kind, view, at)) != DOR_DROP)
        return MRFROMSHORT(DO_NONE);
    const std::string path = DroppedFile(at->pDragInfo);
    return path.empty() ? dropRows(kind, view, *at) : PostDroppedFile(view, path);
}

}  // namespace

MRESULT ListDragControl(const ListKind& kind, HWND view, USHORT code, MPARAM mp2)
{
    switch (code) {
    case CN_INITDRAG:
        startDrag(kind, view, static_cast<const CNRDRAGINIT*>(PVOIDFROMMP(mp2)));
        return MRFROMLONG(0);
    case CN_DRAGOVER:
        return dragOver(kind, view, static_cast<const CNRDRAGINFO*>(PVOIDFROMMP(mp2)));
    case CN_DROP:
        return drop(kind, view, static_cast<const CNRDRAGINFO*>(PVOIDFROMMP(mp2)));
    default:
        return MRFROMLONG(0);
    }
}

MRESULT ListDropMessage(const ListKind& kind, HWND view, ULONG msg, MPARAM mp1)
{
    if (msg == UM_TAKE_DROPPED_FILE) {
        const std::string path = TakeDroppedFile(view);
        NodeRecord* node = ListNodeOf(view);
        if (!path.empty() && node && node->info && node->info->viewControl && CommitListEdit(view, node))
            ListImportDroppedFile(kind, view, path);
        return MRFROMLONG(0);
    }
    // Beside the rows (the container does not fill the view): a file as on the rows.
    CNRDRAGINFO at{static_cast<PDRAGINFO>(PVOIDFROMMP(mp1)), nullptr, CDP_ON};
    if (!at.pDragInfo || DroppedFile(at.pDragInfo).empty())
        return msg == DM_DRAGOVER ? LeaveDropToParent() : MRFROMSHORT(DO_NONE);
    return msg == DM_DRAGOVER ? dragOver(kind, view, &at) : drop(kind, view, &at);
}
