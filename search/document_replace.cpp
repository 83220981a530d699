/*
 * Replaces the matches of a finder in node names, page texts and table cells, either throughout a
 * list of nodes or at one search hit, and records the lot as a single undo step. Replacer takes
 * the nodes one by one: an open view is changed through its control and then stored, a closed node
 * has its stored bytes rewritten. Each node that changed leaves a NodeChange with its state before
 * and after. finish() hands these to a ReplaceStep, which applies them backwards to undo and
 * forwards to redo. Places that could not be changed are counted as refused.
 */
#include "search/document_replace.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>

#include "lists/table_kinds.h"
#include "outline/outline_undo.h"
#include "platform/pmcnr.h"
#include "platform/pmlang.h"
#include "platform/pmmle.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "storage/document_state.h"
#include "storage/node_bytes.h"

namespace {

// The matches of one text with their replacements; with only, just the match that begins
// and ends there.
std::vector<PmPlace> placesIn(const PmTextFinder& finder, const std::string& with, const char* data, size_t length,
                              const PmFound* only)
{
    // The callback has no captures and gets its state through a void pointer, so the result list
    // and the filter travel together in this struct.
    struct Ctx {
        std::vector<PmPlace> places;
        const PmFound* only;
    } ctx{{}, only};
    finder.replaceAll(
        data, length, with.data(), with.size(),
        [](void* c, PmFound f, const std::string& text) {
            auto* x = static_cast<Ctx*>(c);
            // Both ends must agree: for a hit at 4 to 7, a match at 4 to 9 is left out. If the
            // text has changed since the search and nothing matches there now, the list stays
            // empty and nothing is replaced.
            if (!x->only || (x->only->begin == f.begin && x->only->end == f.end))
                x->places.push_back({f, text});
            return true;
        },
        &ctx);
    return ctx.places;
}

NodeStamp now()
{
    NodeStamp s{};
    StampNow(&s.date, &s.time);
    return s;
}

// Copies by length, so zero bytes inside a table's content survive; a null or empty content gives
// an empty string.
std::string contentOf(const NodeInfo* info)
{
    return info->content && info->contentSize ? std::string(reinterpret_cast<const char*>(info->content), info->contentSize)
                                              : std::string();
}

// Allocates the new block before it frees the old one, so a false return leaves the node as it
// was. Empty bytes are stored as a null pointer with size 0. The node's stamp and the document's
// modified flag are left to the callers.
bool setContent(NodeInfo* info, const std::string& bytes, ULONG entries)
{
    BYTE* block = nullptr;
    if (!bytes.empty()) {
        block = static_cast<BYTE*>(std::malloc(bytes.size()));
        if (!block)
            return false;
        std::memcpy(block, bytes.data(), bytes.size());
    }
    FreeNodeBytes(info->content);
    info->content = block;
    info->contentSize = static_cast<ULONG>(bytes.size());
    info->entries = entries;
    return true;
}

// An open view's content as a store would write it, without storing.
bool viewContent(NodeInfo* info, std::string& out, ULONG* entries)
{
    ViewContent content;
    // If the view does not answer, out and entries stay untouched and the caller gives up on this
    // content.
    if (!LONGFROMMR(WinSendMsg(info->viewWindow, UM_QUERY_VIEW_CONTENT, MPFROMP(&content), nullptr)))
        return false;
    out.assign(content.bytes.begin(), content.bytes.end());
    *entries = content.entries;
    return true;
}

// Cell texts are released with std::free, so their replacements have to come from malloc. Returns
// null when memory runs out; the callers check for it before they free the old text.
char* copyOf(const std::string& s)
{
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (p)
        std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// Gives the address of the pointer in the record, not the text, so that a caller can free the old
// string and put a new one in its place. The offset counts bytes from the start of the record.
PSZ* cellSlot(PRECORDCORE row, size_t offset)
{
    return reinterpret_cast<PSZ*>(reinterpret_cast<BYTE*>(row) + offset);
}

// Offset 0 can mean "no stamp" because the record's own header lies there, so no added field can
// start at 0.
CDATE* stampOf(PRECORDCORE row, const ListKind& kind)
{
    return kind.stampOffset ? reinterpret_cast<CDATE*>(reinterpret_cast<BYTE*>(row) + kind.stampOffset) : nullptr;
}

// One node's change, both ways: [0] before, [1] after.
struct NodeChange {
    NodeRecord* node = nullptr;
    // apply refuses if the node is now of another kind, since the saved bytes would then be in the
    // wrong format.
    ULONG kind = 0;
    NodeStamp written[2] = {};
    bool name = false;
    std::string names[2];
    bool content = false;
    std::string contents[2];
    // One entry is the count for a text; table changes overwrite both values with the table's row
    // count.
    ULONG entries[2] = {1, 1};
    // An open table's cells, changed in its records while that view stays open.
    HWND view = NULLHANDLE;
    // One changed cell, not one row: a row with two changed cells has two of these, one after the
    // other. The row points into the open container, so it counts only as long as that view is the
    // one still open.
    struct Cell {
        PRECORDCORE row;
        ULONG offset;
        std::string texts[2];
        CDATE stamps[2];
    };
    std::vector<Cell> cells;

    // Redraws the rows whose cells changed, which widens their columns as they need.
    void redraw(HWND cnr) const
    {
        std::vector<PRECORDCORE> rows;
        // Comparing with the last row is enough, because the cells were collected row by row and
        // those of one row stand together.
        for (const Cell& c : cells)
            if (rows.empty() || rows.back() != c.row)
                rows.push_back(c.row);
        // The message carries its record count in 16 bits, so long lists go in batches: 70000 rows
        // are sent as 65535 and then 4465.
        for (size_t at = 0; at < rows.size(); at += 0xFFFF)
            WinSendMsg(cnr, CM_INVALIDATERECORD, MPFROMP(rows.data() + at),
                       MPFROM2SHORT(static_cast<USHORT>(std::min<size_t>(rows.size() - at, 0xFFFF)), 0));
    }

    // An estimate of the memory held for undo: the object itself plus the lengths of its strings.
    size_t bytes() const
    {
        size_t n = sizeof(*this) + names[0].size() + names[1].size() + contents[0].size() + contents[1].size();
        for (const Cell& c : cells)
            n += sizeof c + c.texts[0].size() + c.texts[1].size();
        return n;
    }

    // Puts the node into its state before (0) or after (1) the replace. It first checks that the
    // record is still in the outline and has its info, because the step may be applied long after
    // it was recorded.
    bool apply(int which)
    {
        if (!NodeInOutline(node) || node->kind != kind || !node->info)
            return false;
        if (name && !SetNameAsRename(node, names[which], written[which]))
            return false;
        if (content && !applyContent(which))
            return false;
        // Set after name and content, so that the recorded stamp stands whatever the storing of a
        // view put there.
        node->written = written[which];
        theDocument.documentModified = TRUE;
        StatisticsNodeChanged(node);
        return true;
    }

    bool applyContent(int which)
    {
        NodeInfo* info = node->info;
        const ListKind* table = TableKindOf(kind);
        // With no view open the saved bytes go back whole, for texts and tables alike. This also
        // serves a table that was open during the replace and has been closed since; its cells are
        // not used then.
        if (!info->viewControl)
            return setContent(info, contents[which], entries[which]);
        if (table) {
            // The rows are the view's: only the view they were changed in has them.
            if (info->viewControl != view || cells.empty())
                return false;
            for (size_t i = 0; i < cells.size(); ++i) {
                // Undo walks backwards because of the stamps. If two cells of a row changed, the
                // second one's "before" stamp is the one the first change had just set; only by
                // restoring the first cell last does the row get its original date back.
                Cell& c = which ? cells[i] : cells[cells.size() - 1 - i];
                PRECORDCORE row = c.row;
                // The message takes an array of record pointers, here an array of one. A row the
                // container does not confirm ends the change before its memory is touched.
                if (!LONGFROMMR(WinSendMsg(view, CM_QUERYRECORDINFO, MPFROMP(&row), MPFROMSHORT(1))))
                    return false;
                char* text = copyOf(c.texts[which]);
                if (!text)
                    return false;
                PSZ* slot = cellSlot(c.row, c.offset);
                std::free(*slot);
                *slot = text;
                if (CDATE* stamp = stampOf(c.row, *table))
                    *stamp = c.stamps[which];
            }
            MarkViewChanged(info);
            redraw(view);
        } else {
            // The page's text whole, exactly these bytes; its own history starts again there.
            const std::string& text = contents[which];
            WNDPARAMS wp{WPM_TEXT, static_cast<ULONG>(text.size()), const_cast<PSZ>(text.c_str())};
            WinSendMsg(info->viewControl, WM_SETWINDOWPARAMS, MPFROMP(&wp), nullptr);
        }
        // The control now has the new state but the node does not; storing the view carries it
        // over, and its answer decides whether the change counts as done.
        return LONGFROMMR(WinSendMsg(info->viewWindow, UM_STORE_VIEW, nullptr, nullptr)) != 0;
    }
};

// Holds the changes of all nodes of one replace, so a single undo takes back the whole run. Both
// directions stop and return false at the first node that refuses.
class ReplaceStep final : public undo::Step {
public:
    ReplaceStep(std::vector<NodeChange> changes, size_t places) : changes_(std::move(changes)), places_(places) {}
    std::string name() const override
    {
        return PmTextN(places_, "replace of %n place", "replace of %n places");
    }
    std::size_t bytes() const override
    {
        size_t n = sizeof(*this);
        for (const NodeChange& c : changes_)
            n += c.bytes();
        return n;
    }
    bool undo() override
    {
        // Last change first: were a node listed twice, its second change would have the first
        // one's result as its "before". The index runs one above the element because an unsigned i
        // cannot go below 0.
        for (size_t i = changes_.size(); i > 0; --i)
            if (!changes_[i - 1].apply(0))
                return false;
        return true;
    }
    bool redo() override
    {
        for (NodeChange& c : changes_)
            if (!c.apply(1))
                return false;
        return true;
    }

private:
    std::vector<NodeChange> changes_;
    size_t places_;
};

// Call node() for each node and finish() once at the end, since finish() moves the changes out.
// The finder and the replacement text are held by reference and must outlive this object.
class Replacer {
public:
    Replacer(const PmTextFinder& finder, const std::string& with) : finder_(finder), with_(with) {}

    void node(NodeRecord* node, const SearchHit* only)
    {
        if (!NodeInOutline(node) || !node->info)
            return;
        NodeChange ch;
        ch.node = node;
        ch.kind = node->kind;
        ch.written[0] = node->written;
        // A change in the count of places tells whether this node was altered. A node with nothing
        // but refused places is neither counted nor recorded.
        const size_t before = count_.places;
        if (!only || only->place == HitPlace::Name)
            name(ch, only);
        if (!only || only->place != HitPlace::Name) {
            if (const ListKind* table = TableKindOf(node->kind))
                cells(ch, *table, only);
            else
                text(ch, only);
        }
        if (count_.places == before)
            return;
        // Entries here are outline nodes, not table rows: five cells changed in one table count as
        // five places and one entry.
        ++count_.entries;
        // Read only now, since the name, text or cell change above has given the node its new
        // stamp.
        ch.written[1] = node->written;
        theDocument.documentModified = TRUE;
        StatisticsNodeChanged(node);
        changes_.push_back(std::move(ch));
    }

    ReplaceCount finish()
    {
        // With no change there is no step, so a replace that found nothing leaves no empty entry
        // in the undo history.
        if (!changes_.empty())
            RecordOutlineStep(std::make_unique<ReplaceStep>(std::move(changes_), count_.places));
        return count_;
    }

private:
    void name(NodeChange& ch, const SearchHit* only)
    {
        NodeRecord* node = ch.node;
        const char* name = node->core.pszTree ? node->core.pszTree : "";
        const PmFound at{only ? only->begin : 0, only ? only->end : 0};
        std::vector<PmPlace> places = placesIn(finder_, with_, name, std::strlen(name), only ? &at : nullptr);
        if (places.empty())
            return;
        std::string renamed = PmReplacePlaces(name, std::strlen(name), places.data(), places.size());
        // A name is one line.
        if (renamed.find_first_of("\r\n") != std::string::npos) {
            // A name is changed as a whole or not at all, so one line break in the result refuses
            // all of its places.
            count_.refused += places.size();
            return;
        }
        // Copied before the rename, because name points at the node's own string, which the rename
        // replaces.
        ch.names[0] = name;
        if (!SetNameAsRename(node, renamed, now())) {
            count_.refused += places.size();
            return;
        }
        ch.name = true;
        ch.names[1] = std::move(renamed);
        count_.places += places.size();
    }

    void text(NodeChange& ch, const SearchHit* only)
    {
        NodeInfo* info = ch.node->info;
        const PmFound at{only ? only->begin : 0, only ? only->end : 0};
        std::string old;
        // An open page is searched in its present state, which may hold typing that the node's
        // stored content does not have yet.
        if (info->viewControl && !viewContent(info, old, &ch.entries[0]))
            return;
        if (!info->viewControl)
            old = contentOf(info);
        std::vector<PmPlace> places = placesIn(finder_, with_, old.data(), old.size(), only ? &at : nullptr);
        if (places.empty())
            return;
        size_t done = 0;
        if (info->viewControl) {
            // In the editor, as typing would: its limit holds, and its encoding rule.
            std::vector<MLE_REPLACE> edits;
            // The edits point into the strings of places, which must stay alive and unmoved until
            // MLM_REPLACE has returned. Their positions all refer to the old text.
            for (const PmPlace& p : places)
                edits.push_back({static_cast<IPT>(p.at.begin), static_cast<IPT>(p.at.end), p.text.data(),
                                 static_cast<LONG>(p.text.size())});
            // Turns off line-end translation, so that the replacement texts go in byte for byte.
            WinSendMsg(info->viewControl, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS), nullptr);
            done = LONGFROMMR(WinSendMsg(info->viewControl, MLM_REPLACE, MPFROMP(edits.data()), MPFROMLONG(edits.size())));
            if (done)
                WinSendMsg(info->viewWindow, UM_STORE_VIEW, nullptr, nullptr);
        } else {
            std::string changed = PmReplacePlaces(old.data(), old.size(), places.data(), places.size());
            // What an editor can hold and a node can store.
            if (changed.size() <= static_cast<size_t>(LONG_MAX) && setContent(info, changed, 1)) {
                done = places.size();
                ch.node->written = now();
            }
        }
        // The editor may take only some of the places: with 5 found and 3 done, 2 are counted as
        // refused. For a closed page it is all or none.
        count_.refused += places.size() - done;
        if (!done)
            return;
        ch.content = true;
        ch.contents[0] = std::move(old);
        // Taken from the node after storing, not worked out from the edits, so redo brings back
        // what was really stored even if some places were refused.
        ch.contents[1] = contentOf(info);
        // Signed on purpose: a text that shrinks from 10 bytes to 7 adds -3, where unsigned sizes
        // would wrap round.
        count_.grown += static_cast<long long>(ch.contents[1].size()) - static_cast<long long>(ch.contents[0].size());
        count_.places += done;
    }

    // The text cells of a row, each with its places.
    template <typename Each>
    void eachCell(const ListKind& kind, PRECORDCORE row, ULONG index, const SearchHit* only, Each&& each)
    {
        // Passes on only text cells that have a match. For a single hit, the row index and the
        // column's position in kind.columns must both agree, so the callers have to count rows
        // from 0 in the order the search used.
        for (size_t c = 0; c < kind.columns.size(); ++c) {
            const TableColumn& column = kind.columns[c];
            if (column.cell != TableColumn::Text || (only && (only->row != index || only->column != c)))
                continue;
            const char* text = CellText(column, row);
            if (!text)
                continue;
            const PmFound at{only ? only->begin : 0, only ? only->end : 0};
            std::vector<PmPlace> places = placesIn(finder_, with_, text, std::strlen(text), only ? &at : nullptr);
            // The text handed over is still the one in the record. The callback frees it, so it
            // must build the new text and save the old one first.
            if (!places.empty())
                each(column, text, places);
        }
    }

    void cells(NodeChange& ch, const ListKind& kind, const SearchHit* only)
    {
        NodeInfo* info = ch.node->info;
        if (info->viewControl)
            openCells(ch, kind, only);
        else
            storedCells(ch, kind, only);
    }

    void openCells(NodeChange& ch, const ListKind& kind, const SearchHit* only)
    {
        NodeInfo* info = ch.node->info;
        HWND cnr = info->viewControl;
        std::string old;
        if (!viewContent(info, old, &ch.entries[0]))
            return;
        // Loaded bytes kept as they were (a damaged table) are never rewritten.
        const bool kept = info->contentKept != 0;
        size_t done = 0;
        ULONG index = 0;
        // Walks the container's records in item order while index counts along, so that a hit's
        // row number can be compared with it.
        for (auto* row = static_cast<PRECORDCORE>(PVOIDFROMMR(
                 WinSendMsg(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
             row; ++index,
                  row = static_cast<PRECORDCORE>(PVOIDFROMMR(
                      WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(row), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))))) {
            eachCell(kind, row, index, only, [&](const TableColumn& column, const char* text, std::vector<PmPlace>& places) {
                std::string changed = PmReplacePlaces(text, std::strlen(text), places.data(), places.size());
                char* copy = kept ? nullptr : copyOf(changed);
                if (!copy) {
                    count_.refused += places.size();
                    return;
                }
                // Keeps the old text as a copy before the slot is freed below; the stamps follow,
                // before and after, so that undo can restore the row's date as well.
                NodeChange::Cell cell{row, column.offset, {text, std::move(changed)}, {}};
                CDATE* stamp = stampOf(row, kind);
                if (stamp) {
                    cell.stamps[0] = *stamp;
                    StampNow(stamp, nullptr);
                    cell.stamps[1] = *stamp;
                }
                PSZ* slot = cellSlot(row, column.offset);
                std::free(*slot);
                *slot = copy;
                ch.cells.push_back(std::move(cell));
                done += places.size();
            });
        }
        if (!done)
            return;
        MarkViewChanged(info);
        ch.redraw(cnr);
        WinSendMsg(info->viewWindow, UM_STORE_VIEW, nullptr, nullptr);
        ch.view = cnr;
        ch.content = true;
        ch.contents[0] = std::move(old);
        ch.contents[1] = contentOf(info);
        ch.entries[1] = info->entries;
        count_.places += done;
    }

    // Works on a closed table: decodes each row into one scratch record, replaces in its cells and
    // writes it to a new buffer. The node's content is exchanged only after the whole table has
    // been read without a fault.
    void storedCells(NodeChange& ch, const ListKind& kind, const SearchHit* only)
    {
        NodeInfo* info = ch.node->info;
        if (!info->content || info->contentSize == 0)
            return;
        ByteReader in(info->content, info->contentSize);
        // The titles are read only to get past them and are freed at once. The array starts as
        // nulls, so freeing is harmless for columns that got no title.
        char* titles[TABLE_MAX_COLUMNS] = {};
        const RowRead read = TakeStoredTitles(kind.columns, in, titles);
        for (char* t : titles)
            std::free(t);
        if (read != RowRead::Ok)
            return;  // no row can be read: none was found either
        const size_t header = in.position();
        const size_t bytes = sizeof(RECORDCORE) + kind.recordExtra;
        auto* row = static_cast<PRECORDCORE>(std::calloc(1, bytes));
        if (!row)
            return;
        // The new table starts with the header bytes exactly as stored; the rows are written after
        // them, unchanged ones included.
        std::vector<uint8_t> out(info->content, info->content + header);
        size_t done = 0;
        bool whole = true;
        for (ULONG index = 0; index < info->entries; ++index) {
            // The record is reused, and freeRow has released the previous row's strings; clearing
            // it keeps those old pointers from reaching the next row.
            std::memset(row, 0, bytes);
            if (kind.decodeRow(in, row) != RowRead::Ok) {
                whole = false;
                break;
            }
            bool changed = false;
            eachCell(kind, row, index, only, [&](const TableColumn& column, const char* text, std::vector<PmPlace>& places) {
                char* copy = whole ? copyOf(PmReplacePlaces(text, std::strlen(text), places.data(), places.size())) : nullptr;
                if (!copy) {
                    count_.refused += places.size();
                    return;
                }
                PSZ* slot = cellSlot(row, column.offset);
                std::free(*slot);
                *slot = copy;
                done += places.size();
                changed = true;
            });
            if (changed)
                if (CDATE* stamp = stampOf(row, kind))
                    StampNow(stamp, nullptr);
            if (whole) {
                ByteWriter w(out);
                kind.writeRow(row, w);
            }
            // Comes after writing, since it also frees the replacement texts that were put into
            // the row.
            kind.freeRow(row);
        }
        std::free(row);
        // Bytes after the last whole row, or rows the count does not reach: the table is not
        // what it says, and its bytes are kept as they are.
        if (!whole || in.remaining() != 0) {
            // Nothing has been stored yet, so all that was done so far turns into refusals: 7
            // places replaced before an unreadable row count as 7 refused.
            count_.refused += done;
            return;
        }
        if (!done)
            return;
        std::string old = contentOf(info);
        if (!setContent(info, std::string(out.begin(), out.end()), info->entries)) {
            count_.refused += done;
            return;
        }
        ch.node->written = now();
        ch.content = true;
        ch.contents[0] = std::move(old);
        ch.contents[1] = contentOf(info);
        // Replacing in cells neither adds nor removes rows, so the count is the same before and
        // after.
        ch.entries[0] = ch.entries[1] = info->entries;
        count_.places += done;
    }

    const PmTextFinder& finder_;
    const std::string& with_;
    ReplaceCount count_;
    std::vector<NodeChange> changes_;
};

}  // namespace

// The null hit means all matches in names and contents. All nodes share one Replacer and so end up
// in one undo step.
ReplaceCount ReplaceInNodes(const PmTextFinder& finder, const std::string& with, const std::vector<NodeRecord*>& nodes)
{
    Replacer r(finder, with);
    for (NodeRecord* node : nodes)
        r.node(node, nullptr);
    return r.finish();
}

// Replaces just the match the hit describes. If it is no longer there, or its node has left the
// outline, the counts come back as zero.
ReplaceCount ReplaceHit(const PmTextFinder& finder, const std::string& with, const SearchHit& hit)
{
    Replacer r(finder, with);
    r.node(hit.node, &hit);
    return r.finish();
}

// For 3 places in 2 entries this gives "Replaced 3 places in 2 entries."; the sentence about
// refused places follows only if there were some.
std::string ReplaceSummary(const ReplaceCount& c)
{
    std::string text = PmText("Replaced %1 in %2.", {PmTextN(c.places, "%n place", "%n places"),
                                                     PmTextN(c.entries, "%n entry", "%n entries")});
    if (c.refused)
        text += " " + PmTextN(c.refused, "%n place was not replaced (a damaged table or a text limit).",
                              "%n places were not replaced (a damaged table or a text limit).");
    return text;
}
