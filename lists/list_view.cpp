#include "lists/list_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lists/list_drag.h"
#include "lists/list_history.h"
#include "lists/table_kinds.h"
#include "outline/font_choice.h"
#include "outline/outline_clipboard.h"
#include "platform/pmclip.h"
#include "platform/pmdos.h"
#include "platform/pmfont.h"
#include "platform/pmhelp.h"
#include "platform/pmlang.h"
#include "program/dropped_files.h"
#include "program/messages.h"
#include "program/print_request.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "spelling/spelling.h"
#include "storage/document_state.h"
#include "storage/node_bytes.h"

const USHORT kLeftPaneId = CID_LEFTDVWND;
const USHORT kRightPaneId = CID_RIGHTDVWND;

namespace {

constexpr PCSZ kNoMemory = "Not enough memory.";
constexpr PCSZ kDamaged =
    "Part of this entry's rows could not be read. The rows that could be read are shown; "
    "the entry keeps its stored rows as they are until a row is changed.";
constexpr PCSZ kNotAllShown =
    "Not enough memory to show every row of this entry. The entry keeps its stored rows as "
    "they are until a row is changed.";

MRESULT send(HWND w, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr)
{
    return WinSendMsg(w, msg, mp1, mp2);
}

HWND frameOf(HWND view)
{
    return WinQueryWindow(view, QW_PARENT);
}

NodeInfo* infoOf(HWND view)
{
    NodeRecord* node = ListNodeOf(view);
    return node ? node->info : nullptr;
}

bool listed(std::span<const USHORT> commands, USHORT cmd)
{
    return std::find(commands.begin(), commands.end(), cmd) != commands.end();
}

PRECORDCORE firstRow(HWND cnr)
{
    return static_cast<PRECORDCORE>(
        PVOIDFROMMR(send(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
}

PRECORDCORE lastRow(HWND cnr)
{
    return static_cast<PRECORDCORE>(
        PVOIDFROMMR(send(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_LAST, CMA_ITEMORDER))));
}

PRECORDCORE nextRow(HWND cnr, PRECORDCORE row)
{
    return static_cast<PRECORDCORE>(
        PVOIDFROMMR(send(cnr, CM_QUERYRECORD, MPFROMP(row), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))));
}

PRECORDCORE allocRow(HWND cnr, const ListKind& kind)
{
    return static_cast<PRECORDCORE>(PVOIDFROMMR(send(cnr, CM_ALLOCRECORD, MPFROMLONG(kind.recordExtra), MPFROMSHORT(1))));
}

struct RowIds {
    std::unordered_map<const RECORDCORE*, uint64_t> byRecord;
    std::unordered_set<uint64_t> live;
    uint64_t next = 1;
};

RowIds& rowIds()
{
    static RowIds ids;
    return ids;
}

TableSyncHandler& syncHandler()
{
    static TableSyncHandler handler;
    return handler;
}

void freeLoneRow(HWND cnr, PRECORDCORE row)
{
    ForgetListRowId(row);
    send(cnr, CM_FREERECORD, MPFROMP(&row), MPFROMSHORT(1));
}

// Inserts after the given row, or at the end without one; count rows, each linked to the
// next, from row.
bool insertRow(HWND cnr, PRECORDCORE row, PRECORDCORE after, ULONG count = 1)
{
    RECORDINSERT ri{};
    ri.cb = sizeof ri;
    ri.pRecordOrder = after ? after : RECORD_END();
    ri.pRecordParent = nullptr;
    ri.zOrder = CMA_TOP;
    ri.cRecordsInsert = count;
    ri.fInvalidateRecord = TRUE;
    return LONGFROMMR(send(cnr, CM_INSERTRECORD, MPFROMP(row), MPFROMP(&ri))) != 0;
}

void applyFont(HWND cnr, const NodeInfo* info)
{
    char face[FACESIZE + 1] = {};
    std::memcpy(face, info->font.szFacename, FACESIZE);
    // A node without a font of its own (a pasted node without content) shows the default.
    if (!face[0])
        return;
    char text[FACESIZE + 16];
    std::snprintf(text, sizeof text, "%d.%s", info->pointSize, face);
    WinSetPresParam(cnr, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(text) + 1), text);
}

// The rows as they stand are what the node holds (just loaded, or just stored): Undo back to
// here makes the view unchanged again.
void MarkHistorySaved(HWND view, const NodeInfo* info)
{
    if (ListHistory* h = ListHistoryOf(view)) {
        h->steps.markSaved();
        h->keptAtSave = info->contentKept;
    }
}

// ---- Giving the view up ----

// What the view holds goes with it: the rows' strings, what the columns own and the kind's
// blocks; the node forgets the view. Safe to call twice.
void ReleaseView(const ListKind& kind, HWND view)
{
    NodeRecord* node = ListNodeOf(view);
    if (!node || !node->info)
        return;
    NodeInfo* info = node->info;
    // The rows the history holds go while the container can still free them.
    DropListHistory(view);
    if (HWND cnr = info->viewControl) {
        for (PRECORDCORE row = firstRow(cnr); row; row = nextRow(cnr, row)) {
            ForgetListRowId(row);
            kind.freeRow(row);
        }
        if (kind.freeColumns)
            kind.freeColumns(cnr);
    }
    if (kind.released)
        kind.released(node);
    info->infoFlags &= ~IF_VIEW_OPEN;
    if (info->viewWindow == frameOf(view))
        info->viewWindow = NULLHANDLE;
    info->viewControl = NULLHANDLE;
    info->viewEditing = 0;
    info->editColumn = nullptr;
    info->contentKept = 0;
    WinSetWindowPtr(view, QWL_USER, nullptr);
}

// A view that could not be made: the frame goes, the node keeps its content.
MRESULT AbandonLoad(const ListKind& kind, HWND view, NodeRecord* node)
{
    ShowError(view, kNoMemory);
    if (!ListStillBound(view, node))
        return MRFROMLONG(FALSE);
    ReleaseView(kind, view);
    WinDestroyWindow(frameOf(view));
    return MRFROMLONG(FALSE);
}

// ---- Load and store ----

// The kind's columns into the chain the container allocated; the stored headings (the
// list's) become the columns' own copies. False: memory could not be had.
bool FillColumns(const ListKind& kind, NodeInfo* info, PFIELDINFO first, ByteReader& content, PFIELDINFO* lastLeft)
{
    char* titles[TABLE_MAX_COLUMNS] = {};
    if (TakeStoredTitles(kind.columns, content, titles) == RowRead::NoMemory)
        return false;
    PFIELDINFO f = first;
    for (size_t i = 0; i < kind.columns.size(); ++i, f = f->pNextFieldInfo) {
        if (!f) {
            for (char* title : titles)
                std::free(title);
            return false;
        }
        const TableColumn& column = kind.columns[i];
        f->flData = column.flData;
        f->flTitle = column.flTitle;
        f->pTitleData = column.storedTitle ? titles[i] : const_cast<char*>(column.title);
        f->offStruct = column.offset;
        f->pUserData = const_cast<USHORT*>(column.pane);
        if (i == kind.lastLeftColumn)
            *lastLeft = f;
        if (static_cast<LONG>(i) == kind.editColumn)
            info->editColumn = f;
    }
    return true;
}

// A table never stored opens wide enough for its columns' titles with the kind's split, as
// far as the main window's client allows right of where the view was placed (the outline
// stays in sight to its left): its last columns show without scrolling. The columns fit
// themselves to their rows later; this is the frame's share.
void widenForColumns(const ListKind& kind, HWND cnr, const NodeInfo* info, PFIELDINFO first, PFIELDINFO lastLeft)
{
    FONTMETRICS fm{};
    HPS ps = WinGetPS(cnr);
    const bool measured = ps && GpiQueryFontMetrics(ps, sizeof fm, &fm);
    if (ps)
        WinReleasePS(ps);
    if (!measured || fm.lAveCharWidth <= 0)
        return;
    const LONG ch = fm.lAveCharWidth;
    LONG left = 0, right = 0;
    bool inLeft = true;
    for (PFIELDINFO f = first; f; f = f->pNextFieldInfo) {
        // The longest line of the title: a table without rows shows no more.
        size_t longest = 0, line = 0;
        for (const char* t = static_cast<const char*>(f->pTitleData); t && *t; ++t) {
            line = *t == '\n' ? 0 : line + 1;
            longest = std::max(longest, line);
        }
        // A proportional font's capitals run wider than its average: an eighth more, and
        // the cell's margins.
        const LONG width = static_cast<LONG>(longest) * ch * 9 / 8 + 2 * ch;
        (inLeft ? left : right) += width;
        if (f == lastLeft)
            inLeft = false;
    }
    right += 3 * ch;  // the vertical scroll bar
    LONG need = left + right;
    if (kind.defaultSplit) {
        const LONG split = kind.defaultSplit(1000);  // the left pane's share, per thousand
        if (split > 0 && split < 1000)
            need = std::max(left * 1000 / split, right * 1000 / (1000 - split));
    }
    SWP frame{}, view{}, client{};
    WinQueryWindowPos(info->viewWindow, &frame);
    WinQueryWindowPos(WinWindowFromID(info->viewWindow, FID_CLIENT), &view);
    WinQueryWindowPos(mainWindow.mainClient, &client);
    const LONG cx = std::min(need + (frame.cx - view.cx), client.cx - frame.x);
    if (view.cx <= 0 || cx <= frame.cx)
        return;
    WinSetWindowPos(info->viewWindow, NULLHANDLE, frame.x, frame.y, cx, frame.cy, SWP_SIZE);
}

MRESULT LoadView(const ListKind& kind, HWND view, NodeRecord* node)
{
    if (!node || !node->info || ListNodeOf(view))
        return MRFROMLONG(FALSE);  // one node per view
    NodeInfo* info = node->info;
    WinSetWindowPtr(view, QWL_USER, node);
    if (!info->viewWindow)
        info->viewWindow = frameOf(view);
    info->viewEditing = 0;
    info->editColumn = nullptr;
    info->contentKept = 0;
    RestoreViewPlacement(info);

    HWND cnr = WinCreateWindow(view, WC_CONTAINER, "", CCS_SINGLESEL, 0, 0, 0, 0, view, HWND_TOP, LIST_CONTAINER_ID,
                               nullptr, nullptr);
    if (!cnr)
        return AbandonLoad(kind, view, node);
    info->viewControl = cnr;
    if (!OpenListHistory(view, kind, cnr))
        return AbandonLoad(kind, view, node);

    CNRINFO ci{};
    ci.cb = sizeof ci;
    ci.flWindowAttr = CV_DETAIL | CA_DETAILSVIEWTITLES;
    send(cnr, CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_FLWINDOWATTR));
    applyFont(cnr, info);
    send(cnr, CM_QUERYCNRINFO, MPFROMP(&ci), MPFROMLONG(sizeof ci));

    ByteReader content(info->content, info->content ? info->contentSize : 0);
    auto first = static_cast<PFIELDINFO>(PVOIDFROMMR(send(cnr, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(kind.columns.size()))));
    PFIELDINFO lastLeft = nullptr;
    if (!first || !FillColumns(kind, info, first, content, &lastLeft))
        return AbandonLoad(kind, view, node);
    FIELDINFOINSERT fii{};
    fii.cb = sizeof fii;
    fii.pFieldInfoOrder = FIELD_FIRST();
    fii.fInvalidateFieldInfo = TRUE;
    fii.cFieldInfoInsert = static_cast<ULONG>(kind.columns.size());
    send(cnr, CM_INSERTDETAILFIELDINFO, MPFROMP(first), MPFROMP(&fii));
    ci.pFieldInfoLast = lastLeft;
    send(cnr, CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_PFIELDINFOLAST));
    if (info->contentSize == 0)
        widenForColumns(kind, cnr, info, first, lastLeft);

    SWP size{};
    WinQueryWindowPos(view, &size);
    WinSetWindowPos(cnr, HWND_TOP, 0, 0, size.cx, size.cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
    WinSetFocus(HWND_DESKTOP, cnr);

    if (info->contentSize == 0 && kind.defaultSplit)
        info->splitBar = kind.defaultSplit(size.cx);
    ci.xVertSplitbar = info->splitBar;
    send(cnr, CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_XVERTSPLITBAR));

    // The rows as far as they are whole; the count is a claim, the bytes decide. They go in
    // a batch at a time, linked in the order read: the views hear of each batch once, not
    // of every row. (Each row is allocated beside its cells, as a sort then reads them.)
    constexpr ULONG kBatch = 4096;
    RowRead failure = RowRead::Ok;
    ULONG shown = 0;
    PRECORDCORE batch = nullptr;
    PRECORDCORE last = nullptr;
    ULONG batched = 0;
    auto insertBatch = [&] {
        if (batched == 0)
            return true;
        const bool in = insertRow(cnr, batch, nullptr, batched);
        if (in)
            shown += batched;
        // The links served the insertion only: a row in the table links to nothing, as one
        // inserted alone.
        for (PRECORDCORE row = batch; row;) {
            PRECORDCORE next = row->preccNextRecord;
            row->preccNextRecord = nullptr;
            if (!in) {
                kind.freeRow(row);
                freeLoneRow(cnr, row);
            }
            row = next;
        }
        batch = last = nullptr;
        batched = 0;
        return in;
    };
    while (shown + batched < info->entries) {
        PRECORDCORE row = allocRow(cnr, kind);
        if (!row) {
            failure = RowRead::NoMemory;
            break;
        }
        failure = kind.decodeRow(content, row);
        if (failure != RowRead::Ok) {
            freeLoneRow(cnr, row);
            break;
        }
        (last ? last->preccNextRecord : batch) = row;
        last = row;
        if (++batched == kBatch && !insertBatch()) {
            failure = RowRead::NoMemory;
            break;
        }
    }
    if (!insertBatch() && failure == RowRead::Ok)
        failure = RowRead::NoMemory;
    if (failure == RowRead::Ok && content.remaining() != 0)
        failure = RowRead::Damaged;  // bytes the rows do not account for
    info->contentKept = failure != RowRead::Ok ? 1 : 0;

    if (kind.loaded && !kind.loaded(view, node))
        return AbandonLoad(kind, view, node);
    MarkHistorySaved(view, info);
    info->infoFlags |= IF_VIEW_OPEN;
    if (syncHandler().viewLoaded)
        syncHandler().viewLoaded(view, node);
    if (failure != RowRead::Ok)
        ShowError(view, failure == RowRead::Damaged ? kDamaged : kNotAllShown);
    return MRFROMLONG(TRUE);
}

// The encoded rows replace the content only once they are complete, so a failure loses
// nothing: the node keeps its content and the view stays changed.
bool EncodeIntoNode(const ListKind& kind, HWND view, NodeInfo* info)
{
    HWND cnr = info->viewControl;
    const uint64_t header = kind.headerBytes ? kind.headerBytes(cnr) : 0;
    const uint64_t total = header + EncodeListContent(cnr, LIST_MEASURE, kind, nullptr);
    if (total > std::numeric_limits<ULONG>::max()) {
        ShowError(view, "This entry has too many rows to be stored.");
        return false;
    }
    BYTE* block = total ? static_cast<BYTE*>(std::malloc(total)) : nullptr;
    if (total && !block) {
        ShowError(view, kNoMemory);
        return false;
    }
    ByteWriter out(block, total);
    if (kind.writeHeader)
        kind.writeHeader(cnr, out);
    const uint64_t rows = EncodeListContent(cnr, LIST_WRITE, kind, block ? block + header : nullptr);
    FreeNodeBytes(info->content);
    info->content = block;
    info->contentSize = static_cast<ULONG>(total);
    info->entries = static_cast<ULONG>(rows);
    return true;
}

// The rows as a store would encode them, into content alone: the node keeps its content,
// flags, stamps and placement. A view that keeps its loaded bytes answers those.
MRESULT QueryContent(const ListKind& kind, HWND view, ViewContent* content)
{
    NodeRecord* node = ListNodeOf(view);
    NodeInfo* info = node ? node->info : nullptr;
    if (!info || !info->viewControl || !content)
        return MRFROMLONG(FALSE);
    HWND cnr = info->viewControl;
    CNRINFO ci{};
    ci.cb = sizeof ci;
    content->splitBar = send(cnr, CM_QUERYCNRINFO, MPFROMP(&ci), MPFROMLONG(sizeof ci)) ? ci.xVertSplitbar
                                                                                      : info->splitBar;
    try {
        if (info->contentKept && !info->viewEditing) {
            content->bytes.assign(info->content, info->content + (info->content ? info->contentSize : 0));
            content->entries = info->entries;
            return MRFROMLONG(TRUE);
        }
        // A cell or title being typed in is answered as typed so far, and stays being typed.
        CnrTypedText typed(cnr);
        const uint64_t header = kind.headerBytes ? kind.headerBytes(cnr) : 0;
        const uint64_t total = header + EncodeListContent(cnr, LIST_MEASURE, kind, nullptr);
        if (total > std::numeric_limits<ULONG>::max())
            return MRFROMLONG(FALSE);
        content->bytes.resize(total);
        ByteWriter out(content->bytes.data(), total);
        if (kind.writeHeader)
            kind.writeHeader(cnr, out);
        content->entries = static_cast<ULONG>(
            EncodeListContent(cnr, LIST_WRITE, kind, total ? content->bytes.data() + header : nullptr));
    } catch (const std::bad_alloc&) {
        return MRFROMLONG(FALSE);
    }
    return MRFROMLONG(TRUE);
}

MRESULT StoreView(const ListKind& kind, HWND view)
{
    NodeRecord* node = ListNodeOf(view);
    NodeInfo* info = node ? node->info : nullptr;
    if (!info || !info->viewControl)
        return MRFROMLONG(FALSE);
    if (!info->contentKept && !EncodeIntoNode(kind, view, info))
        return MRFROMLONG(FALSE);
    info->viewChanged = 0;
    MarkHistorySaved(view, info);
    StampNow(&node->written.date, &node->written.time);
    StoreViewPlacement(info);
    CNRINFO ci{};
    ci.cb = sizeof ci;
    if (send(info->viewControl, CM_QUERYCNRINFO, MPFROMP(&ci), MPFROMLONG(sizeof ci)))
        info->splitBar = ci.xVertSplitbar;
    theDocument.documentModified = TRUE;
    StatisticsNodeChanged(node);
    return MRFROMLONG(TRUE);
}

// ---- Row commands ----

bool CopyRow(const ListKind& kind, HWND view, HWND cnr)
{
    PRECORDCORE row = SelectedRow(cnr);
    if (!row)
        return false;
    const size_t bytes = kind.rowBytes(row);
    BYTE* block = bytes <= std::numeric_limits<ULONG>::max() ? static_cast<BYTE*>(std::malloc(bytes)) : nullptr;
    bool copied = block != nullptr;
    if (copied) {
        ByteWriter out(block, bytes);
        kind.writeRow(row, out);
        copied = out.ok() && PutClipboardBlock(view, kind.format(), block, static_cast<ULONG>(bytes));
    }
    std::free(block);
    if (!copied)
        ShowError(view, "Could not get memory for clipboard.");
    return copied;
}

void PasteRow(const ListKind& kind, HWND view)
{
    const ATOM format = kind.format();
    if (!ClipboardHasFormat(view, format))
        return;
    const HAB hab = WinQueryAnchorBlock(view);
    RowRead read = RowRead::Damaged;
    if (WinOpenClipbrd(hab)) {
        // Valid until the clipboard is closed, and exactly that long.
        const auto* data = static_cast<const BYTE*>(WinQueryClipbrdData(hab, format));
        const ULONG size = data ? PmQueryClipbrdDataSize(hab, format) : 0;
        read = InsertListRows(view, data, size, 1, PmText("paste").c_str());
        WinCloseClipbrd(hab);
    }
    if (read == RowRead::Damaged)
        WinAlarm(HWND_DESKTOP, WA_NOTE);  // a block that is not a whole row of ours
    else if (read == RowRead::NoMemory)
        ShowError(view, kNoMemory);
}

void AddRow(const ListKind& kind, HWND view, NodeInfo* info)
{
    HWND cnr = info->viewControl;
    PRECORDCORE after = SelectedRow(cnr);
    PRECORDCORE row = allocRow(cnr, kind);
    if (row && kind.newRow(row)) {
        if (insertRow(cnr, row, after)) {
            MarkViewChanged(info);
            RecordRowsInserted(view, {row}, RowBefore(cnr, row), PmText("add").c_str(), true);
            send(cnr, CM_SETRECORDEMPHASIS, MPFROMP(row), MPFROM2SHORT(TRUE, CRA_SELECTED));
            WinPostMsg(view, WM_COMMAND, MPFROMSHORT(kind.cmdFirstEdit), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            return;
        }
        kind.freeRow(row);
    }
    if (row)
        freeLoneRow(cnr, row);
    ShowError(view, kNoMemory);
}

// Delete and Cut: the row leaves the container and is held by its Undo step.
void DeleteRow(const ListKind& kind, HWND view, NodeInfo* info, const char* step)
{
    HWND cnr = info->viewControl;
    PRECORDCORE row = SelectedRow(cnr);
    if (!row)
        return;
    PRECORDCORE before = RowBefore(cnr, row);
    if (!RemoveListRows(cnr, &row, 1))
        return;
    MarkViewChanged(info);
    if (ListHistoryOf(view)) {
        RecordRowsRemoved(view, {row}, before, step);
    } else {
        kind.freeRow(row);
        freeLoneRow(cnr, row);
    }
}

// The comparison gets the command, so one comparison serves each sort of a kind.
void SortRows(HWND view, NodeInfo* info, const ListSortCommand& sort)
{
    HWND cnr = info->viewControl;
    std::vector<PRECORDCORE> before;
    bool recorded = true;
    try {
        CNRINFO ci{};
        ci.cb = sizeof ci;
        send(cnr, CM_QUERYCNRINFO, MPFROMP(&ci), MPFROMLONG(sizeof ci));
        before.reserve(ci.cRecords);
        for (PRECORDCORE row = firstRow(cnr); row; row = nextRow(cnr, row))
            before.push_back(row);
    } catch (const std::bad_alloc&) {
        recorded = false;
    }
    ULONG command = sort.command;
    send(cnr, CM_SORTRECORD, MPFROMP(reinterpret_cast<void*>(sort.compare)), MPFROMP(&command));
    MarkViewChanged(info);
    if (recorded)
        RecordSort(view, std::move(before), sort);
    else
        RecordListStep(view, nullptr);  // a sort that cannot be undone
}

// Undo and Redo change the rows as the steps did, so they mark the view as a change does;
// back at the state the node holds, the view is unchanged again (the document stays
// modified: it may hold other changes).
void MoveInHistory(HWND view, NodeInfo* info, bool back)
{
    ListHistory* h = ListHistoryOf(view);
    if (!h || !(back ? h->steps.canUndo() : h->steps.canRedo()))
        return;
    if (!(back ? h->steps.undo() : h->steps.redo())) {
        ShowError(view, kNoMemory);
        return;
    }
    MarkViewChanged(info);
    if (h->steps.atSaved()) {
        info->viewChanged = 0;
        info->contentKept = h->keptAtSave;
    }
}

void ChooseFont(HWND view, NodeRecord* node)
{
    FATTRS chosen{};
    SHORT points = 0;
    if (!AskFont(view, node->info->font, node->info->pointSize, &chosen, &points) || !ListStillBound(view, node))
        return;
    node->info->font = chosen;
    node->info->pointSize = points;
    applyFont(node->info->viewControl, node->info);
}

void Command(const ListKind& kind, HWND view, USHORT cmd)
{
    // The user's spelling choice is no edit of the rows: a cell being typed in stays open.
    if (SpellingCommand(cmd, kind.cmdSpelling()))
        return;
    NodeRecord* node = ListNodeOf(view);
    if (!node || !node->info || !node->info->viewControl)
        return;
    NodeInfo* info = node->info;
    HWND cnr = info->viewControl;
    if (!listed(kind.keepEditCommands, cmd) && !CommitListEdit(view, node))
        return;
    for (const ListSortCommand& sort : kind.sorts)
        if (sort.command == cmd) {
            SortRows(view, info, sort);
            return;
        }
    if (cmd == kind.cmdSave())
        send(view, UM_STORE_VIEW);
    else if (cmd == kind.cmdPrint() || cmd == kind.cmdPrintPreview())
        RequestPrint(view, node, cmd == kind.cmdPrintPreview());
    else if (cmd == kind.cmdFont)
        ChooseFont(view, node);
    else if (cmd == kind.cmdCut()) {
        // A row whose copy failed stays where it is.
        if (CopyRow(kind, view, cnr))
            DeleteRow(kind, view, info, PmText("cut").c_str());
    } else if (cmd == kind.cmdCopy())
        CopyRow(kind, view, cnr);
    else if (cmd == kind.cmdPaste())
        PasteRow(kind, view);
    else if (cmd == kind.cmdAdd())
        AddRow(kind, view, info);
    else if (cmd == kind.cmdDelete())
        DeleteRow(kind, view, info, PmText("delete").c_str());
    else if (cmd == kind.cmdUndo() || cmd == kind.cmdRedo())
        MoveInHistory(view, info, cmd == kind.cmdUndo());
    else if (syncHandler().command && syncHandler().command(kind, view, node, cmd))
        return;
    else if (kind.command)
        kind.command(view, node, cmd);
}

// ---- Editing in place ----

// The container is about to copy the new text in: the string gets room for it.
MRESULT ReallocText(const ListKind& kind, HWND view, NodeInfo* info, CNREDITDATA* ed)
{
    if (!ed || !ed->ppszText || ed->cbText == 0)
        return MRFROMLONG(FALSE);
    if (!ed->pRecord) {
        // A heading keeps its text unless the kind keeps headings; only its own text gets room.
        if (!kind.titlesEditable || !ed->pFieldInfo ||
            ed->ppszText != reinterpret_cast<PSZ*>(&ed->pFieldInfo->pTitleData))
            return MRFROMLONG(FALSE);
    } else {
        PFIELDINFO field = ed->pFieldInfo;
        if (!field || !(field->flData & CFA_STRING) || field->offStruct < sizeof(RECORDCORE) ||
            field->offStruct + sizeof(PSZ) > sizeof(RECORDCORE) + kind.recordExtra)
            return MRFROMLONG(FALSE);
        // Only the row's own text field is ever given new room.
        auto* slot = reinterpret_cast<PSZ*>(reinterpret_cast<BYTE*>(ed->pRecord) + field->offStruct);
        if (slot != ed->ppszText)
            return MRFROMLONG(FALSE);
    }
    // A new block, so that the text replaced can be kept for Undo.
    char* text = static_cast<char*>(std::malloc(ed->cbText));
    if (!text) {
        ShowError(view, kNoMemory);  // the old text stays
        return MRFROMLONG(FALSE);
    }
    char* replaced = *ed->ppszText;
    *ed->ppszText = text;
    text[0] = 0;  // the container copies the new text in once this answers
    CDATE stampBefore{};
    if (ed->pRecord) {
        auto* stamp = reinterpret_cast<CDATE*>(reinterpret_cast<BYTE*>(ed->pRecord) + kind.stampOffset);
        stampBefore = *stamp;
        StampNow(stamp, nullptr);
    }
    MarkViewChanged(info);
    RecordTextEdit(view, ed->pRecord, ed->pFieldInfo, replaced, ed->cbText, ed->pRecord ? &stampBefore : nullptr);
    return MRFROMLONG(TRUE);
}

// ---- Menus, help, closing ----

void SetItemEnabled(HWND menu, USHORT id, bool enabled)
{
    send(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(MIA_DISABLED, enabled ? 0 : MIA_DISABLED));
}

// Undo and Redo name the step they would act on.
void SetHistoryItems(const ListKind& kind, HWND view, HWND menu)
{
    const ListHistory* h = ListHistoryOf(view);
    const undo::Step* undo = h ? h->steps.nextUndo() : nullptr;
    const undo::Step* redo = h ? h->steps.nextRedo() : nullptr;
    const std::string undoText = undo::ItemText(false, undo ? undo->name() : std::string());
    const std::string redoText = undo::ItemText(true, redo ? redo->name() : std::string());
    send(menu, MM_SETITEMTEXT, MPFROMSHORT(kind.cmdUndo()), MPFROMP(undoText.c_str()));
    send(menu, MM_SETITEMTEXT, MPFROMSHORT(kind.cmdRedo()), MPFROMP(redoText.c_str()));
    SetItemEnabled(menu, kind.cmdUndo(), undo != nullptr);
    SetItemEnabled(menu, kind.cmdRedo(), redo != nullptr);
}

void InitMenu(const ListKind& kind, HWND view, USHORT submenu)
{
    HWND frame = frameOf(view);
    SetActiveHelpWindow(frame);
    HWND menu = WinWindowFromID(frame, FID_MENU);
    if (submenu == kind.cmdEditMenu() || submenu == kind.cmdSpelling())
        SpellingInitMenu(menu, kind.cmdSpelling());
    NodeInfo* info = infoOf(view);
    if (submenu != kind.cmdEditMenu() || !info || !info->viewControl)
        return;
    SetHistoryItems(kind, view, menu);
    SetItemEnabled(menu, kind.cmdPaste(), ClipboardHasFormat(view, kind.format()) != FALSE);
    const bool selected = SelectedRow(info->viewControl) != nullptr;
    for (USHORT id : kind.rowCommands)
        SetItemEnabled(menu, id, selected);
    for (USHORT id : kind.editingCommands)
        SetItemEnabled(menu, id, info->viewEditing != 0);
    if (kind.initEditMenu)
        kind.initEditMenu(view, ListNodeOf(view), menu);
}

void ContextMenu(const ListKind& kind, HWND view, NodeInfo* info, PRECORDCORE row)
{
    HWND menu = WinLoadMenu(view, NULLHANDLE, kind.kind);
    if (!menu)
        return;
    SetItemEnabled(menu, kind.cmdDelete(), row != nullptr);
    SetHistoryItems(kind, view, menu);
    SpellingInitMenu(menu, kind.cmdSpelling());
    if (kind.initEditMenu)
        kind.initEditMenu(view, ListNodeOf(view), menu);
    if (row)
        send(info->viewControl, CM_SETRECORDEMPHASIS, MPFROMP(row), MPFROM2SHORT(TRUE, CRA_SELECTED));
    POINTL p{};
    WinQueryPointerPos(HWND_DESKTOP, &p);
    WinMapWindowPoints(HWND_DESKTOP, view, &p, 1);
    WinPopupMenu(info->viewControl, view, menu, p.x, p.y, 0,
                 PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD);
}

MRESULT Control(const ListKind& kind, HWND view, USHORT id, USHORT code, MPARAM mp2)
{
    NodeRecord* node = ListNodeOf(view);
    if (id != LIST_CONTAINER_ID || !node || !node->info)
        return MRFROMLONG(0);
    NodeInfo* info = node->info;
    switch (code) {
    case CN_BEGINEDIT:
        info->viewEditing = 1;
        SpellingForEditors();  // the cell's editor checks with it; opened once, as it is first needed
        return MRFROMLONG(TRUE);
    case CN_ENDEDIT:
        info->viewEditing = 0;
        return MRFROMLONG(TRUE);
    case CN_REALLOCPSZ:
        return ReallocText(kind, view, info, static_cast<CNREDITDATA*>(PVOIDFROMMP(mp2)));
    case CN_EDITMOVED:
        // Next and Previous edit go on from the cell that Tab or Shift+Tab reached.
        if (auto* ed = static_cast<CNREDITDATA*>(PVOIDFROMMP(mp2)); kind.tabMovesEditColumn && ed && ed->pRecord)
            info->editColumn = ed->pFieldInfo;
        return MRFROMLONG(TRUE);
    case CN_HELP:
        if (mainWindow.helpInstance)
            send(mainWindow.helpInstance, HM_DISPLAY_HELP, MPFROMLONG(kind.helpPanel), MPFROMLONG(HM_RESOURCEID));
        return MRFROMLONG(0);
    case CN_CONTEXTMENU:
        ContextMenu(kind, view, info, static_cast<PRECORDCORE>(PVOIDFROMMP(mp2)));
        return MRFROMLONG(TRUE);
    case CN_SPACE:
        // Space acts on a row as Enter does where the kind has an action for it.
        if (kind.enter && PVOIDFROMMP(mp2)) {
            kind.enter(view, node, static_cast<PRECORDCORE>(PVOIDFROMMP(mp2)));
            return MRFROMLONG(TRUE);
        }
        return MRFROMLONG(FALSE);
    case CN_INITDRAG:
    case CN_DRAGOVER:
    case CN_DRAGLEAVE:
    case CN_DROP:
        return ListDragControl(kind, view, code, mp2);
    case CN_ENTER:
        if (kind.enter) {
            auto* nre = static_cast<NOTIFYRECORDENTER*>(PVOIDFROMMP(mp2));
            if (nre && nre->pRecord)
                kind.enter(view, node, nre->pRecord);
        }
        return MRFROMLONG(0);
    default:
        return MRFROMLONG(0);
    }
}

void Close(const ListKind& kind, HWND view)
{
    NodeRecord* node = ListNodeOf(view);
    HWND frame = frameOf(view);
    if (node && node->info && node->info->viewControl) {
        // A cell being typed in counts as typed.
        if (node->info->viewEditing) {
            send(node->info->viewControl, CM_CLOSEEDIT);
            if (!ListStillBound(view, node))
                return;
        }
        if (node->info->viewChanged) {
            ULONG answer = WinMessageBox(HWND_DESKTOP, view, "This entry has been modified. Save changes ?",
                                         "PM Tessary", 0, MB_YESNO | MB_ICONQUESTION);
            if (!ListStillBound(view, node))
                return;  // destroyed while the question was up
            // A store that failed has said why; the view stays open with its rows.
            if (answer == MBID_YES && !LONGFROMMR(send(view, UM_STORE_VIEW)))
                return;
        }
    }
    ReleaseView(kind, view);
    WinDestroyWindow(frame);
}

}  // namespace

// ---- For the kinds ----

NodeRecord* ListNodeOf(HWND view)
{
    return static_cast<NodeRecord*>(WinQueryWindowPtr(view, QWL_USER));
}

PRECORDCORE SelectedRow(HWND container)
{
    return static_cast<PRECORDCORE>(
        PVOIDFROMMR(send(container, CM_QUERYRECORDEMPHASIS, MPFROMP(RECORD_FIRST()), MPFROMSHORT(CRA_SELECTED))));
}

uint64_t ListRowId(const RECORDCORE* row)
{
    RowIds& ids = rowIds();
    auto [it, added] = ids.byRecord.try_emplace(row, 0);
    if (added) {
        it->second = ids.next++;
        ids.live.insert(it->second);
    }
    return it->second;
}

bool ListRowIdLive(uint64_t id)
{
    return rowIds().live.count(id) != 0;
}

void ForgetListRowId(const RECORDCORE* row)
{
    RowIds& ids = rowIds();
    if (auto it = ids.byRecord.find(row); it != ids.byRecord.end()) {
        ids.live.erase(it->second);
        ids.byRecord.erase(it);
    }
}

void SetTableSyncHandler(const TableSyncHandler& handler)
{
    syncHandler() = handler;
}

void MarkViewChanged(NodeInfo* info)
{
    info->viewChanged = 1;
    info->contentKept = 0;
    theDocument.documentModified = TRUE;
}

BOOL OpenCellEdit(HWND container, PRECORDCORE row, PFIELDINFO column, USHORT paneId)
{
    if (!row || !column)
        return FALSE;
    CNREDITDATA ed{};
    ed.cb = sizeof ed;
    ed.hwndCnr = container;
    ed.pRecord = row;
    ed.pFieldInfo = column;
    ed.ppszText = nullptr;
    ed.cbText = 0;
    ed.id = paneId;
    return LONGFROMMR(send(container, CM_OPENEDIT, MPFROMP(&ed))) != 0;
}

bool CommitListEdit(HWND view, NodeRecord* node)
{
    if (!node->info->viewEditing)
        return true;
    send(node->info->viewControl, CM_CLOSEEDIT);
    return ListStillBound(view, node);
}

bool ListStillBound(HWND view, NodeRecord* node)
{
    return WinIsWindow(mainWindow.hab, view) && ListNodeOf(view) == node && node->info && node->info->viewControl;
}

RowRead InsertListRows(HWND view, const BYTE* bytes, size_t size, ULONG count, const char* step, RowPlace place)
{
    NodeRecord* node = ListNodeOf(view);
    ListHistory* h = ListHistoryOf(view);
    if (!node || !node->info || !node->info->viewControl || !h)
        return RowRead::Damaged;  // no table view
    if (count == 0)
        return RowRead::Ok;
    const ListKind& kind = h->kind;
    HWND cnr = node->info->viewControl;
    std::vector<PRECORDCORE> rows;
    try {
        rows.reserve(count);
    } catch (const std::bad_alloc&) {
        return RowRead::NoMemory;
    }
    // Every row is whole before the first goes in.
    ByteReader in(bytes, bytes ? size : 0);
    RowRead read = RowRead::Ok;
    while (rows.size() < count) {
        PRECORDCORE row = allocRow(cnr, kind);
        if (!row) {
            read = RowRead::NoMemory;
            break;
        }
        read = kind.decodeRow(in, row);
        if (read != RowRead::Ok) {
            freeLoneRow(cnr, row);
            break;
        }
        rows.push_back(row);
    }
    // One insertion for the whole batch: row by row, a large import into the middle of a large
    // table would cost the table's length for every row.
    if (read == RowRead::Ok) {
        if (kind.rowsAdded)
            kind.rowsAdded(rows);
        PRECORDCORE after = place.given ? place.after : SelectedRow(cnr);
        if (!after && !place.given)
            after = lastRow(cnr);  // none selected: at the end
        if (!InsertListRowsAfter(cnr, rows.data(), rows.size(), after))
            read = RowRead::NoMemory;
    }
    if (read != RowRead::Ok) {
        for (PRECORDCORE row : rows) {
            kind.freeRow(row);
            freeLoneRow(cnr, row);
        }
        return read;
    }
    MarkViewChanged(node->info);
    PRECORDCORE before = RowBefore(cnr, rows.front());
    RecordRowsInserted(view, std::move(rows), before, step, false);
    return RowRead::Ok;
}

uint64_t EncodeListContent(HWND container, int mode, const ListKind& kind, BYTE* buffer)
{
    uint64_t bytes = 0;
    uint64_t rows = 0;
    for (PRECORDCORE row = firstRow(container); row; row = nextRow(container, row)) {
        const size_t size = kind.rowBytes(row);
        if (mode == LIST_WRITE) {
            ByteWriter out(buffer + bytes, size);
            kind.writeRow(row, out);
        }
        bytes += size;
        ++rows;
    }
    return mode == LIST_WRITE ? rows : bytes;
}

MRESULT ListViewProc(const ListKind& kind, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        return MRFROMLONG(0);
    case UM_LOAD_VIEW:
        return LoadView(kind, hwnd, static_cast<NodeRecord*>(PVOIDFROMMP(mp1)));
    case UM_STORE_VIEW: {
        // What is being typed in a cell is stored with the rest, as when the view closes:
        // the document's Save and its close question store views this way.
        NodeInfo* info = infoOf(hwnd);
        if (info && info->viewControl && info->viewEditing) {
            NodeRecord* node = ListNodeOf(hwnd);
            send(info->viewControl, CM_CLOSEEDIT);
            if (!ListStillBound(hwnd, node))
                return MRFROMLONG(FALSE);
        }
        return StoreView(kind, hwnd);
    }
    case UM_QUERY_VIEW_CONTENT:
        return QueryContent(kind, hwnd, static_cast<ViewContent*>(PVOIDFROMMP(mp1)));
    case UM_QUERY_VIEW_CHANGED: {
        // What is being typed in a cell counts as a change too.
        NodeInfo* info = infoOf(hwnd);
        return MRFROMLONG(info && info->viewControl && (info->viewChanged || info->viewEditing) ? TRUE : FALSE);
    }
    case WM_COMMAND:
        Command(kind, hwnd, SHORT1FROMMP(mp1));
        return MRFROMLONG(0);
    case WM_CONTROL:
        return Control(kind, hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2);
    case WM_INITMENU:
        InitMenu(kind, hwnd, SHORT1FROMMP(mp1));
        return MRFROMLONG(0);
    case WM_SIZE:
        if (ListNodeOf(hwnd))
            if (NodeInfo* info = infoOf(hwnd); info && info->viewControl)
                WinSetWindowPos(info->viewControl, NULLHANDLE, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2),
                                SWP_SIZE | SWP_MOVE | SWP_SHOW);
        return MRFROMLONG(0);
    case WM_ACTIVATE:
        SetActiveHelpWindow(SHORT1FROMMP(mp1) ? frameOf(hwnd) : NULLHANDLE);
        return MRFROMLONG(0);
    case DM_DRAGOVER:
    case DM_DROP:
    case UM_TAKE_DROPPED_FILE:
        return ListDropMessage(kind, hwnd, msg, mp1);
    case WM_CLOSE:
        Close(kind, hwnd);
        return MRFROMLONG(0);
    case WM_DESTROY:
        // Destroyed by document storage without WM_CLOSE: the node forgets the view.
        ReleaseView(kind, hwnd);
        return MRFROMLONG(0);
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
