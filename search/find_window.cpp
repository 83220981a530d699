/*
 * Runs the Find dialog: it searches the document in timer slices, lists the hits in a container,
 * opens them in their views and replaces them. A change to the field or an option calls restart(),
 * which drops the old results and starts the timer; each tick calls slice(), which searches a
 * little and adds records for the new hits. Everything shares one FindState, whose records point
 * into the strings of its hits, so records have to go before hits do. Before a hit's node is used,
 * liveNode() checks that it is still the one found.
 */
#include "search/find_window.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "outline/outline_window.h"
#include "platform/pmcnr.h"
#include "platform/pmdlg.h"
#include "platform/pmlang.h"
#include "platform/pmmle.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "search/document_replace.h"
#include "search/document_search.h"
#include "storage/document_state.h"
#include "storage/node.h"

namespace {

// Shared by the labels, which are not looked up by their id.
constexpr ULONG kLabel = 999;
constexpr ULONG kSliceTimer = 1;
// Bytes searched per slice: a few milliseconds, so a key waits no longer than that.
constexpr size_t kSliceBudget = 4u << 20;
// Until the first results are listed, a slice searches in pieces this large and stops after
// the first piece that finds any: they show at once, the rest follows in whole slices.
constexpr size_t kFirstPiece = 64u << 10;
// Posted after a view was asked to open: its load was posted before, so it has run.
constexpr ULONG UM_SHOW_HIT = WM_USER + 40;

// core has to stay first, since the container's record pointers are cast to this type and back.
// The strings are borrowed from the hit at index hit; the record owns none of them.
struct ResultRecord {
    RECORDCORE core;
    PSZ path;
    PSZ where;
    PSZ before;
    PSZ match;
    PSZ after;
    ULONG hit;  // index into the window's hits
};

struct FindState {
    HWND dialog = NULLHANDLE;
    HWND results = NULLHANDLE;
    // Raised by each restart and sent along with UM_SHOW_HIT, so a message posted for an older
    // result list is recognized and dropped.
    ULONG generation = 0;
    std::unique_ptr<DocumentSearch> search;
    std::deque<SearchHit> hits;  // a deque: the records point into its strings, which never move
    // Hits below this index have been given records; the next batch starts here.
    size_t shown = 0;            // hits that have their record
};

FindState& state()
{
    static FindState s;
    return s;
}

MRESULT send(HWND hwnd, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr)
{
    return WinSendMsg(hwnd, msg, mp1, mp2);
}

void setStatus(const std::string& text)
{
    WinSetWindowText(WinWindowFromID(state().dialog, FIND_STATUS_ID), text.c_str());
}

void showStatus()
{
    FindState& s = state();
    if (!s.search || s.search->empty()) {
        setStatus("");
        return;
    }
    // Counts the hits found, which during a slice can be ahead of the records listed.
    std::string text = s.search->done() ? PmTextN(s.hits.size(), "%n result", "%n results")
                                        : PmTextN(s.hits.size(), "%n result, searching...", "%n results, searching...");
    setStatus(text);
}

// Records for the hits found since the last slice, appended at the end.
void showNewHits()
{
    FindState& s = state();
    const size_t count = s.hits.size() - s.shown;
    if (count == 0)
        return;
    size_t done = 0;
    while (done < count) {
        // The record count of the container's messages is a USHORT, so large lists go in by
        // batches: 70000 new hits become 30000, 30000 and 10000.
        USHORT batch = static_cast<USHORT>(std::min<size_t>(count - done, 30000));
        // The container is asked only for the bytes beyond RECORDCORE, and returns the batch as a
        // chain linked through preccNextRecord.
        auto* first = static_cast<PRECORDCORE>(PVOIDFROMMR(send(
            s.results, CM_ALLOCRECORD, MPFROMLONG(sizeof(ResultRecord) - sizeof(RECORDCORE)), MPFROMSHORT(batch))));
        if (!first)
            return;  // no memory: the hits stay unshown, the status still counts them
        PRECORDCORE r = first;
        for (USHORT i = 0; i < batch && r; ++i, r = r->preccNextRecord) {
            auto* rec = reinterpret_cast<ResultRecord*>(r);
            // shown stays unchanged until all batches are in, so shown + done + i is the hit's
            // index in the whole list.
            SearchHit& h = s.hits[s.shown + done + i];
            rec->hit = static_cast<ULONG>(s.shown + done + i);
            rec->path = h.path.data();
            rec->where = h.where.data();
            rec->before = h.before.data();
            rec->match = h.match.data();
            rec->after = h.after.data();
            rec->core.pszTree = h.path.data();
            rec->core.hptrIcon = IconForKind(h.kind);
        }
        // Inserting at the end keeps the list in search order, which is outline order, and
        // replaceOne() takes the next record as the next hit.
        RECORDINSERT ri{sizeof(RECORDINSERT), RECORD_END(), nullptr, TRUE, CMA_TOP, batch};
        send(s.results, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&ri));
        done += batch;
    }
    s.shown = s.hits.size();
}

bool checked(ULONG id)
{
    return LONGFROMMR(WinSendDlgItemMsg(state().dialog, id, BM_QUERYCHECK, nullptr, nullptr)) != 0;
}

std::string fieldText(ULONG id)
{
    HWND field = WinWindowFromID(state().dialog, id);
    LONG length = WinQueryWindowTextLength(field);
    // One byte more than the length, for the terminator that WinQueryWindowText writes; the resize
    // below takes it off again. An empty field gives an empty string.
    std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    WinQueryWindowText(field, static_cast<LONG>(text.size()), text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
}

void clearResults()
{
    FindState& s = state();
    // The order matters: the timer stops first so that no slice adds to the list, then the records
    // go, and only then the hits whose strings they point into. It can be called again when there
    // is nothing left to clear.
    WinStopTimer(mainWindow.hab, s.dialog, kSliceTimer);
    if (s.results)
        send(s.results, CM_REMOVERECORD, nullptr, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
    s.hits.clear();
    s.shown = 0;
    s.search.reset();
}

// The field's text and the options to a new search; an old one's slices stop.
void restart()
{
    FindState& s = state();
    // Raised before anything is cleared, so a UM_SHOW_HIT still in the queue can't be applied to
    // the new hits under an old index.
    ++s.generation;
    clearResults();
    const std::string text = fieldText(FIND_FIELD_ID);
    s.search = std::make_unique<DocumentSearch>(text.data(), text.size(), checked(FIND_CASE_ID), checked(FIND_WORDS_ID),
                                                checked(FIND_REGEX_ID));
    // Nothing to search for, or an expression that can't be used: no timer is started.
    // showStatus() blanks the line first, then an error, if there is one, takes its place.
    if (s.search->empty()) {
        showStatus();
        if (!s.search->error().empty())
            setStatus(s.search->error());
        return;
    }
    // Has to come before showStatus(): until the nodes are listed the search counts as done, and
    // the status would not say "searching...".
    s.search->start();
    showStatus();
    // With a timeout of 0 the next slice follows as soon as the message queue gets to it, while
    // keys and clicks are still handled in between.
    WinStartTimer(mainWindow.hab, s.dialog, kSliceTimer, 0);
}

void slice()
{
    FindState& s = state();
    if (!s.search) {
        WinStopTimer(mainWindow.hab, s.dialog, kSliceTimer);
        return;
    }
    bool more = true;
    // While the list is empty the slice is cut into up to 64 pieces (4 MB / 64 KB) and ends at the
    // first that finds something. Once there are hits, one step spends the whole budget.
    if (s.hits.empty()) {
        for (size_t spent = 0; more && s.hits.empty() && spent < kSliceBudget; spent += kFirstPiece)
            more = s.search->step(kFirstPiece, s.hits);
    } else {
        more = s.search->step(kSliceBudget, s.hits);
    }
    showNewHits();
    // Stopped when the last node has been searched; the finished search object stays, since the
    // status and the replace commands still ask it.
    if (!more)
        WinStopTimer(mainWindow.hab, s.dialog, kSliceTimer);
    showStatus();
}

ResultRecord* chosenResult()
{
    FindState& s = state();
    auto* r = static_cast<PRECORDCORE>(
        PVOIDFROMMR(send(s.results, CM_QUERYRECORDEMPHASIS, MPFROMP(RECORD_FIRST()), MPFROMSHORT(CRA_SELECTED))));
    // With nothing selected the first result stands in, so Open and Replace work straight after a
    // search. Null means that the list is empty.
    if (!r)
        r = static_cast<PRECORDCORE>(
            PVOIDFROMMR(send(s.results, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
    return reinterpret_cast<ResultRecord*>(r);
}

// The hit's node when it is still the node that was found.
NodeRecord* liveNode(const SearchHit& h)
{
    // NodeInOutline must come first: it takes the bare pointer, and the node may be read only once
    // it is known to be in the outline.
    if (!NodeInOutline(h.node) || h.node->kind != h.kind || !h.node->info)
        return nullptr;
    // The memory of a deleted node may hold a new one: its place in the outline tells.
    if (NodePath(h.node) != h.path)
        return nullptr;
    // The path is compared as text, so a node that was renamed or moved after the search also
    // counts as gone, until its hit's path is brought up to date.
    return h.node;
}

void openHit(ULONG index)
{
    FindState& s = state();
    if (index >= s.hits.size())
        return;
    SearchHit& h = s.hits[index];
    NodeRecord* node = liveNode(h);
    if (!node) {
        WinAlarm(HWND_DESKTOP, WA_WARNING);
        setStatus("That node is no longer in the document.");
        return;
    }
    // Expands the collapsed ancestors, from the parent upwards, so that the selected node can be
    // seen.
    for (NodeRecord* p = ParentOf(node); p; p = ParentOf(p))
        if (!(p->core.flRecordAttr & CRA_EXPANDED))
            send(theDocument.container, CM_EXPANDTREE, MPFROMP(&p->core));
    send(theDocument.container, CM_SETRECORDEMPHASIS, MPFROMP(&node->core),
         MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    theOutline.currentNode = node;  // as the outline's own selection makes it
    StatisticsNodeChanged(node);
    // A match in a name is shown by selecting the node in the outline, so no view is opened.
    if (h.place == HitPlace::Name) {
        WinSetFocus(HWND_DESKTOP, theDocument.container);
        return;
    }
    // An open view is only brought to the front; otherwise the outline's window is asked to open
    // one, and the message is sent, not posted, so that has been handled before the next line.
    if (node->info->viewWindow) {
        WinSetWindowPos(node->info->viewWindow, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    } else {
        send(theOutline.outlineClient, UM_OPEN_VIEW, MPFROMP(node));
    }
    // Posted so that it runs after the view has loaded its content. It carries the index and
    // generation instead of a pointer, because the hits may have been replaced by then.
    WinPostMsg(s.dialog, UM_SHOW_HIT, MPFROMLONG(index), MPFROMLONG(s.generation));
}

PRECORDCORE rowAt(HWND cnr, const SearchHit& h)
{
    // The record remembered from the search is used only if the container still knows it; that
    // also finds the row after it has moved.
    if (h.record) {
        PRECORDCORE r = h.record;
        if (LONGFROMMR(send(cnr, CM_QUERYRECORDINFO, MPFROMP(&r), MPFROMSHORT(1))))
            return r;
    }
    auto* r = static_cast<PRECORDCORE>(PVOIDFROMMR(send(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
    // Otherwise the row is found by counting from the first: for row 2 the loop steps twice and
    // ends at the third record. A table with fewer rows gives null, and nothing is selected.
    for (ULONG i = 0; r && i < h.row; ++i)
        r = static_cast<PRECORDCORE>(PVOIDFROMMR(send(cnr, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))));
    return r;
}

// The match in the opened view: the text selected in a page, the row in a table.
void showHit(ULONG index, ULONG generation)
{
    FindState& s = state();
    // Drops a message from before a restart; its index would name a different hit, or none.
    if (generation != s.generation || index >= s.hits.size())
        return;
    const SearchHit& h = s.hits[index];
    NodeRecord* node = liveNode(h);
    // Checked once more, since the document can change between posting and handling. Without a
    // control the view did not open and there is nothing to select in.
    if (!node || !node->info->viewControl)
        return;
    HWND control = node->info->viewControl;
    if (h.place == HitPlace::Text) {
        // The byte offsets serve directly as insertion points, because the text was exported
        // without translation.
        send(control, MLM_SETSEL, MPFROMLONG(static_cast<ULONG>(h.begin)), MPFROMLONG(static_cast<ULONG>(h.end)));
    } else if (PRECORDCORE row = rowAt(control, h)) {
        send(control, CM_SETRECORDEMPHASIS, MPFROMP(row), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    }
    // The keyboard goes to the view; the Find window stays open for the next result.
    WinSetActiveWindow(HWND_DESKTOP, mainWindow.mainFrame);
    // Set after the frame is activated, since activation can move the focus by itself.
    WinSetFocus(HWND_DESKTOP, control);
}

// The finder of the search the results come from, as the options now stand.
std::unique_ptr<PmTextFinder> currentFinder()
{
    // Read from the dialog again, not taken from the search. The two agree, because any change to
    // the field or a check box starts a new search.
    const std::string text = fieldText(FIND_FIELD_ID);
    return std::make_unique<PmTextFinder>(text.data(), text.size(), checked(FIND_CASE_ID), checked(FIND_WORDS_ID),
                                          checked(FIND_REGEX_ID));
}

// Every match in the nodes the results name, then a new search (which finds what is left).
void replaceAll()
{
    FindState& s = state();
    if (!s.search || s.search->empty()) {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
        return;
    }
    // Finishes the search first: the results listed so far may not include every node that has a
    // match. The new hits need no records, as restart() is about to clear the list.
    while (s.search->step(kSliceBudget, s.hits)) {
    }
    std::vector<NodeRecord*> nodes;
    // Comparing with the last node is enough to name each once, because a node is searched whole
    // and its hits lie next to each other: hits in A, A, B give A, B.
    for (const SearchHit& h : s.hits)
        if ((nodes.empty() || nodes.back() != h.node) && liveNode(h))
            nodes.push_back(h.node);
    auto finder = currentFinder();
    // Whole nodes are passed on, not hits, since the hits hold only the first match of each line
    // or cell.
    const ReplaceCount count = ReplaceInNodes(*finder, fieldText(FIND_REPLACE_ID), nodes);
    // What is left to find, whole, under the summary.
    restart();
    if (s.search) {
        // Runs to the end here instead of in slices, so the records show everything that is left
        // before the summary appears.
        while (s.search->step(kSliceBudget, s.hits)) {
        }
        showNewHits();
    }
    // restart() set the timer going, but the search is already finished; a late tick would write
    // the result count over the summary.
    WinStopTimer(mainWindow.hab, s.dialog, kSliceTimer);
    setStatus(ReplaceSummary(count));
}

// The results after one of them was replaced: it shows what it became, the later matches of
// its text moved with it, and a renamed node's results (its subtree's too) have its new path.
void afterReplace(size_t index, const ReplaceCount& count)
{
    FindState& s = state();
    SearchHit& h = s.hits[index];
    h.replaced = true;
    h.match = "→ " + fieldText(FIND_REPLACE_ID);
    // Only later hits of the same text move. If the text lost 1 byte, a hit at 120 to 124 goes to
    // 119 to 123. The sum is made in long long because grown can be negative.
    if (h.place == HitPlace::Text)
        for (size_t i = index + 1; i < s.hits.size() && s.hits[i].node == h.node; ++i) {
            s.hits[i].begin = static_cast<size_t>(static_cast<long long>(s.hits[i].begin) + count.grown);
            s.hits[i].end = static_cast<size_t>(static_cast<long long>(s.hits[i].end) + count.grown);
        }
    if (h.place == HitPlace::Name) {
        // A copy, not a reference: the loop below writes to h.path as well. liveNode() compares
        // the path with the outline, so without the new one the renamed node's hit would count as
        // gone.
        const std::string was = h.path;
        const std::string now = NodePath(h.node);
        for (SearchHit& other : s.hits)
            if (other.path.compare(0, was.size(), was) == 0 &&
                (other.path.size() == was.size() || other.path.compare(was.size(), 4, " › ") == 0))
                other.path = now + other.path.substr(was.size());
    }
    // The strings may have moved: every record points into them again.
    std::vector<PRECORDCORE> records;
    for (auto* r = static_cast<PRECORDCORE>(
             PVOIDFROMMR(send(s.results, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
         r; r = static_cast<PRECORDCORE>(
                PVOIDFROMMR(send(s.results, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))))) {
        auto* rec = reinterpret_cast<ResultRecord*>(r);
        SearchHit& hit = s.hits[rec->hit];
        // Only path and match were written to, so the pointers to the other three strings still
        // hold.
        rec->path = hit.path.data();
        rec->core.pszTree = hit.path.data();
        rec->match = hit.match.data();
        records.push_back(r);
    }
    // The count is a USHORT, so 70000 records go as 65535 and 4465. With no records nothing is
    // sent, as a count of 0 would mean all of them.
    for (size_t at = 0; at < records.size(); at += 0xFFFF)
        send(s.results, CM_INVALIDATERECORD, MPFROMP(records.data() + at),
             MPFROM2SHORT(static_cast<USHORT>(std::min<size_t>(records.size() - at, 0xFFFF)), 0));
}

// The selected result's match, then the next result is selected.
void replaceOne()
{
    FindState& s = state();
    ResultRecord* r = chosenResult();
    if (!r || r->hit >= s.hits.size()) {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
        return;
    }
    SearchHit& h = s.hits[r->hit];
    // A hit can be replaced once only: its place now holds the new text, and a second go could
    // change a match inside that.
    if (h.replaced || !liveNode(h)) {
        WinAlarm(HWND_DESKTOP, WA_WARNING);
    } else {
        auto finder = currentFinder();
        const ReplaceCount count = ReplaceHit(*finder, fieldText(FIND_REPLACE_ID), h);
        // Nothing changed: either the match was refused, which the summary explains, or the text
        // there no longer matches. The hit is left as it was and can be tried again.
        if (count.places == 0) {
            WinAlarm(HWND_DESKTOP, WA_WARNING);
            setStatus(count.refused ? ReplaceSummary(count) : "That match is no longer there.");
        } else {
            afterReplace(r->hit, count);
            setStatus(ReplaceSummary(count));
        }
    }
    // The selection moves on after a failure too, so pressing Replace repeatedly walks down the
    // list. On the last result it stays where it is.
    auto* next = static_cast<PRECORDCORE>(
        PVOIDFROMMR(send(s.results, CM_QUERYRECORD, MPFROMP(&r->core), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))));
    if (next)
        send(s.results, CM_SETRECORDEMPHASIS, MPFROMP(next), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
}

bool setUpResults(HWND dlg)
{
    FindState& s = state();
    s.results = WinWindowFromID(dlg, FIND_RESULTS_ID);
    if (!s.results)
        return false;
    constexpr int kColumns = 5;
    auto* first = static_cast<PFIELDINFO>(PVOIDFROMMR(send(s.results, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(kColumns))));
    if (!first)
        return false;
    struct Column {
        std::string title;
        ULONG offset;
        ULONG align;
    };
    // The match has a column of its own, in bold, between what comes before it (right-aligned)
    // and after it, so every match stands out in one straight column and the line reads on.
    // Each column says what it holds: an empty heading reads as a column left over.
    static const Column columns[kColumns] = {
        {PmText("Node"), offsetof(ResultRecord, path), CFA_LEFT},
        {PmText("Where"), offsetof(ResultRecord, where), CFA_LEFT},
        {PmText("Before"), offsetof(ResultRecord, before), CFA_RIGHT},
        {PmText("Found"), offsetof(ResultRecord, match), CFA_LEFT},
        {PmText("After"), offsetof(ResultRecord, after), CFA_LEFT},
    };
    // offStruct tells the container where in each ResultRecord the column's string pointer lies.
    // Separators follow the first two columns only, so that before, match and after read as one
    // line.
    PFIELDINFO f = first;
    for (int i = 0; i < kColumns && f; ++i, f = f->pNextFieldInfo) {
        f->flData = CFA_STRING | CFA_FIREADONLY | CFA_HORZSEPARATOR | columns[i].align | (i < 2 ? CFA_SEPARATOR : 0) |
                    (columns[i].offset == offsetof(ResultRecord, match) ? CFA_BOLD : 0);
        f->flTitle = CFA_FITITLEREADONLY | CFA_LEFT;
        // The container keeps this pointer and does not copy the title, which is why the column
        // table is static.
        f->pTitleData = const_cast<char*>(columns[i].title.c_str());
        f->offStruct = columns[i].offset;
    }
    FIELDINFOINSERT fi{sizeof(FIELDINFOINSERT), FIELD_FIRST(), TRUE, kColumns};
    send(s.results, CM_INSERTDETAILFIELDINFO, MPFROMP(first), MPFROMP(&fi));
    CNRINFO ci{};
    ci.cb = sizeof ci;
    ci.flWindowAttr = CV_DETAIL | CA_DETAILSVIEWTITLES;
    send(s.results, CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_FLWINDOWATTR));
    return true;
}

MRESULT FindDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    FindState& s = state();
    switch (msg) {
    case WM_INITDLG:
        // Set before anything else, because the helpers find the dialog's controls through
        // state().
        s.dialog = hwnd;
        setUpResults(hwnd);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, FIND_FIELD_ID));
        // TRUE tells the dialog manager that the focus has been set here, so it doesn't move it to
        // the first control.
        return MRFROMLONG(TRUE);
    case WM_CONTROL: {
        USHORT id = SHORT1FROMMP(mp1);
        USHORT code = SHORT2FROMMP(mp1);
        // Each keystroke in the field and each click on an option starts over; the replacement
        // field is left out, as its text has no influence on what is found.
        if ((id == FIND_FIELD_ID && code == EN_CHANGE) ||
            ((id == FIND_CASE_ID || id == FIND_WORDS_ID || id == FIND_REGEX_ID) && code == BN_CLICKED)) {
            restart();
        } else if (id == FIND_RESULTS_ID && code == CN_ENTER) {
            auto* e = static_cast<NOTIFYRECORDENTER*>(PVOIDFROMMP(mp2));
            // Enter or a double-click on empty space comes with no record and is ignored.
            if (e && e->pRecord)
                openHit(reinterpret_cast<ResultRecord*>(e->pRecord)->hit);
        }
        return nullptr;
    }
    case WM_TIMER:
        if (LONGFROMMP(mp1) == kSliceTimer)
            slice();
        return nullptr;
    case UM_SHOW_HIT:
        showHit(LONGFROMMP(mp1), LONGFROMMP(mp2));
        return nullptr;
    case WM_COMMAND:
        // Every other command, Escape's DID_CANCEL included, is handled here: the window stays.
        switch (SHORT1FROMMP(mp1)) {
        case FIND_CMD_OPEN:
            if (ResultRecord* r = chosenResult())
                openHit(r->hit);
            else
                WinAlarm(HWND_DESKTOP, WA_NOTE);
            break;
        case FIND_CMD_REPLACE:
            replaceOne();
            break;
        case FIND_CMD_REPLACE_ALL:
            replaceAll();
            break;
        case FIND_CMD_CLOSE:
        case DID_CANCEL:
            CloseFindWindow();
            break;
        default:
            break;
        }
        // Returned without WinDefDlgProc, which would dismiss the dialog on a command.
        return MRFROMLONG(0);
    case WM_DESTROY:
        // Also covers a dialog destroyed without CloseFindWindow(), for instance along with its
        // owner. The handles are cleared so that OpenFindWindow() loads a new one.
        if (s.dialog == hwnd) {
            clearResults();
            s.dialog = NULLHANDLE;
            s.results = NULLHANDLE;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// Has to run before OpenFindWindow(), which loads the dialog by its id. Positions are in dialog
// units with y counted from the bottom, so the buttons at y 4 form the lowest row and the search
// field at 216 the top one.
void RegisterFindResources()
{
    PmAddDialogResource(
        {FIND_DIALOG_ID, "Find in document", WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 20, 20, 400, 232,
         {
             {WC_STATIC, "Find:", kLabel, SS_TEXT | DT_LEFT, 6, 217, 58, 8},
             {WC_ENTRYFIELD, "", FIND_FIELD_ID, ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, 66, 216, 208, 8},
             {WC_STATIC, "Replace with:", kLabel, SS_TEXT | DT_LEFT, 6, 203, 58, 8},
             {WC_ENTRYFIELD, "", FIND_REPLACE_ID, ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, 66, 202, 208, 8},
             {WC_BUTTON, "Case sensitive", FIND_CASE_ID, BS_AUTOCHECKBOX | WS_TABSTOP, 282, 215, 90, 10},
             {WC_BUTTON, "Whole words", FIND_WORDS_ID, BS_AUTOCHECKBOX | WS_TABSTOP, 282, 203, 90, 10},
             {WC_BUTTON, "Regular expression", FIND_REGEX_ID, BS_AUTOCHECKBOX | WS_TABSTOP, 282, 191, 90, 10},
             {WC_CONTAINER, "", FIND_RESULTS_ID, CCS_SINGLESEL | WS_TABSTOP, 6, 24, 388, 162},
             {WC_BUTTON, "Open", FIND_CMD_OPEN, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, 6, 4, 40, 14},
             {WC_BUTTON, "Replace", FIND_CMD_REPLACE, BS_PUSHBUTTON | WS_TABSTOP, 50, 4, 44, 14},
             {WC_BUTTON, "Replace all", FIND_CMD_REPLACE_ALL, BS_PUSHBUTTON | WS_TABSTOP, 98, 4, 52, 14},
             {WC_BUTTON, "Close", FIND_CMD_CLOSE, BS_PUSHBUTTON | WS_TABSTOP, 154, 4, 40, 14},
             {WC_STATIC, "", FIND_STATUS_ID, SS_TEXT | DT_LEFT, 200, 7, 194, 8},
         }});
}

HWND OpenFindWindow()
{
    FindState& s = state();
    // A second call brings the open window forward with its text and results kept, and puts the
    // cursor back in the search field.
    if (s.dialog && WinIsWindow(mainWindow.hab, s.dialog)) {
        WinSetWindowPos(s.dialog, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(s.dialog, FIND_FIELD_ID));
        return s.dialog;
    }
    s.dialog = NULLHANDLE;
    // WM_INITDLG runs inside this call, so state() already has the dialog's handle when it
    // returns. The main frame is the owner.
    return WinLoadDlg(HWND_DESKTOP, mainWindow.mainFrame, FindDialogProc, NULLHANDLE, FIND_DIALOG_ID, nullptr);
}

HWND FindWindow()
{
    return state().dialog;
}

// Also true when there is no search at all, so a caller waiting for the end doesn't wait in vain.
bool FindSearchDone()
{
    const FindState& s = state();
    return !s.search || s.search->done();
}

ULONG FindResultCount()
{
    // Counts the records listed, not the hits found, so it can lag behind within a slice.
    return static_cast<ULONG>(state().shown);
}

void CloseFindWindow()
{
    FindState& s = state();
    if (!s.dialog)
        return;
    // Kept in a local because WM_DESTROY sets s.dialog to null while the window is being
    // destroyed.
    HWND dlg = s.dialog;
    // Done while the container still exists, so its records are freed before the strings they
    // point into; the call in WM_DESTROY then finds nothing left to do.
    clearResults();
    WinDismissDlg(dlg, 0);
    WinDestroyWindow(dlg);
}
