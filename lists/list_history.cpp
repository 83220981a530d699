/*
 * Keeps an Undo history for each view and makes the container changes its steps replay. Most
 * changes are carried out first and then recorded as a step that can go either way; a rewrite of
 * many rows is carried out by its own step, which is recorded only when that worked. Rows taken
 * out of the container are not freed but kept by their step, which frees them through the
 * container when it is dropped, so a history must go before its container does. If a step cannot
 * be made, the whole history is cleared, because older steps count on the rows standing as they
 * left them.
 */
#include "lists/list_history.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>

#include "platform/pmlang.h"

namespace {

MRESULT send(HWND w, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr)
{
    return WinSendMsg(w, msg, mp1, mp2);
}

// Owns the histories, keyed by the view's window and not by the container's; the map is made at
// the first call.
std::unordered_map<HWND, std::unique_ptr<ListHistory>>& histories()
{
    static std::unordered_map<HWND, std::unique_ptr<ListHistory>> open;
    return open;
}

// Steps are made without exceptions: no memory is an answer, not a throw.
template <class T, class... Args>
std::unique_ptr<T> make(Args&&... args)
{
    // When there is no memory the constructor never runs, so whatever was to be handed over is
    // still the caller's.
    return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

// What a row held for Undo costs: the record and about its strings.
std::size_t rowCost(const ListKind& kind, const RECORDCORE* row)
{
    // A record is the RECORDCORE header with recordExtra bytes of cells behind it.
    return sizeof(RECORDCORE) + kind.recordExtra + kind.rowBytes(row);
}

}  // namespace

// Only the first text column counts: if it is empty the row is called blank, even when later
// columns hold text.
std::string RowMenuName(const ListKind& kind, const RECORDCORE* row)
{
    for (const TableColumn& c : kind.columns)
        if (c.cell == TableColumn::Text) {
            const char* text = nullptr;
            // Copies the char pointer stored at the column's offset in the record.
            std::memcpy(&text, reinterpret_cast<const BYTE*>(row) + c.offset, sizeof text);
            if (text && *text)
                return undo::MenuName(text);
            break;
        }
    return PmText("a blank row");
}

namespace {

// A run of rows that a change put into the container or took out of it. Whichever way the
// step stands, the rows that are out are the step's to free.
class RowsStep : public undo::Step {
public:
    // before is the row the run follows, null when it stands at the top. A run just inserted is in
    // the container and so not held; a run just removed is held from the start.
    RowsStep(const ListKind& kind, HWND cnr, std::vector<PRECORDCORE> rows, PRECORDCORE before, const char* name,
             bool inserted, bool selectOnInsert)
        : kind_(kind), cnr_(cnr), rows_(std::move(rows)), before_(before), name_(name), inserted_(inserted),
          selectOnInsert_(selectOnInsert), held_(!inserted)
    {
        // Reckoned once, here, so that the figure stays the same however the step stands.
        cost_ = sizeof *this + rows_.capacity() * sizeof(PRECORDCORE);
        for (PRECORDCORE r : rows_)
            cost_ += rowCost(kind, r);
    }
    ~RowsStep() override
    {
        // Rows that are in the container belong to it; freeing them here would leave it with dead
        // pointers.
        if (held_)
            for (PRECORDCORE r : rows_)
                FreeHeldRow(kind_, cnr_, r);
    }
    // "delete of Ann Lee", "import of 12 rows"
    std::string name() const override
    {
        const std::string rows =
            rows_.size() == 1 ? RowMenuName(kind_, rows_[0]) : PmTextN(rows_.size(), "%n row", "%n rows");
        return PmText("%1 of %2", {name_, rows});
    }
    std::size_t bytes() const override { return cost_; }
    // Undoing an insert and redoing a delete are the same act, as are the two others, so two
    // helpers serve all four cases.
    bool undo() override { return inserted_ ? takeOut() : putBack(); }
    bool redo() override { return inserted_ ? putBack() : takeOut(); }

private:
    bool takeOut()
    {
        // The records stay allocated. held_ changes only after the removal worked, so a failed try
        // does not make the step free rows still on view.
        if (!RemoveListRows(cnr_, rows_.data(), rows_.size()))
            return false;
        held_ = true;
        // An Add taken back leaves the selection on the row the Add followed.
        if (inserted_ && selectOnInsert_ && before_)
            send(cnr_, CM_SETRECORDEMPHASIS, MPFROMP(before_), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
        return true;
    }
    // Counts on before_ standing in the container again, which holds as long as steps are undone
    // and redone strictly in turn.
    bool putBack()
    {
        if (!InsertListRowsAfter(cnr_, rows_.data(), rows_.size(), before_))
            return false;
        held_ = false;
        if (selectOnInsert_ && !rows_.empty())
            send(cnr_, CM_SETRECORDEMPHASIS, MPFROMP(rows_.front()), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
        return true;
    }

    // A reference, so the kind must outlive each step made for it.
    const ListKind& kind_;
    HWND cnr_;
    std::vector<PRECORDCORE> rows_;
    PRECORDCORE before_;
    std::string name_;
    bool inserted_;
    bool selectOnInsert_;
    // True while the rows are out of the container and therefore the step's to free.
    bool held_;
    std::size_t cost_ = 0;
};

// Each row's place in an order, in one flat table (the rows are records at any address).
class RankTable {
public:
    // The size is a power of two and at least twice the number of rows: 8 rows get 16 slots, 12
    // rows get 32. At least half the slots thus stay empty, which keeps searches short and lets
    // each of them end.
    bool build(const std::vector<PRECORDCORE>& order)
    {
        std::size_t size = 16;
        while (size < order.size() * 2)
            size *= 2;
        // A lack of memory becomes false, so the Undo fails without having moved a row.
        try {
            slots_.assign(size, Slot{});
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            std::size_t s = home(order[i]);
            // A taken slot sends the row on to the next one, wrapping at the end. The mask works
            // because the size is a power of two. A null row marks a free slot.
            while (slots_[s].row)
                s = (s + 1) & (slots_.size() - 1);
            slots_[s] = Slot{order[i], static_cast<uint32_t>(i)};
        }
        return true;
    }
    // A row the order does not know goes last.
    uint32_t rank(PRECORDCORE row) const
    {
        // Follows the same path as build, so the first empty slot proves that the row was never
        // entered.
        for (std::size_t s = home(row);; s = (s + 1) & (slots_.size() - 1)) {
            if (slots_[s].row == row)
                return slots_[s].rank;
            if (!slots_[s].row)
                return UINT32_MAX;
        }
    }

private:
    struct Slot {
        PRECORDCORE row = nullptr;
        uint32_t rank = 0;
    };
    // Record addresses share their low bits through alignment, so these are dropped. The
    // multiplication spreads neighbouring addresses, and the shift takes better mixed bits from
    // further up before the mask cuts them to the table's size.
    std::size_t home(PRECORDCORE row) const
    {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(row));
        return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (slots_.size() - 1);
    }
    std::vector<Slot> slots_;
};

// The container's comparison for an Undo of a sort. The ranks are compared and not subtracted,
// since a difference of two 32-bit numbers may not fit a SHORT.
SHORT byRank(PRECORDCORE a, PRECORDCORE b, PVOID storage)
{
    const auto* ranks = static_cast<const RankTable*>(storage);
    const uint32_t x = ranks->rank(a), y = ranks->rank(b);
    return static_cast<SHORT>(x < y ? -1 : x > y ? 1 : 0);
}

// A sort cannot be reversed by its own comparison, so the step keeps the earlier order and sorts
// by each row's place in it. Redo runs the original comparison again. The rows never leave the
// container, so the step owns none.
class SortStep : public undo::Step {
public:
    SortStep(HWND cnr, std::vector<PRECORDCORE> before, const ListSortCommand& sort)
        : cnr_(cnr), before_(std::move(before)), sort_(sort)
    {
    }
    std::string name() const override { return PmTextN(before_.size(), "sort of %n row", "sort of %n rows"); }
    std::size_t bytes() const override { return sizeof *this + before_.capacity() * sizeof(PRECORDCORE); }
    bool undo() override
    {
        // The table may live on the stack: the message is sent, not posted, so the sort is over
        // before the function returns.
        RankTable ranks;
        if (!ranks.build(before_))
            return false;
        return send(cnr_, CM_SORTRECORD, MPFROMP(reinterpret_cast<void*>(byRank)), MPFROMP(&ranks)) != nullptr;
    }
    bool redo() override
    {
        // The comparison gets the command through a pointer, so it needs a variable that lasts for
        // the call.
        ULONG command = sort_.command;
        return send(cnr_, CM_SORTRECORD, MPFROMP(reinterpret_cast<void*>(sort_.compare)), MPFROMP(&command)) != nullptr;
    }

private:
    HWND cnr_;
    std::vector<PRECORDCORE> before_;
    ListSortCommand sort_;
};

// A row's move: each way takes it out and puts it back beside the row it stood after.
class MoveStep : public undo::Step {
public:
    // from and to are the rows it stood after before and after the move, null meaning the top. The
    // row stays in the container between steps, so nothing is held or freed.
    MoveStep(const ListKind& kind, HWND cnr, PRECORDCORE row, PRECORDCORE from, PRECORDCORE to)
        : kind_(kind), cnr_(cnr), row_(row), from_(from), to_(to)
    {
    }
    std::string name() const override { return PmText("move of %1", {RowMenuName(kind_, row_)}); }
    std::size_t bytes() const override { return sizeof *this; }
    bool undo() override { return moveAfter(from_); }
    bool redo() override { return moveAfter(to_); }

private:
    bool moveAfter(PRECORDCORE after)
    {
        // MoveListRow tries to put the row back when it fails, and the selection moves only after
        // success.
        if (!MoveListRow(cnr_, row_, after))
            return false;
        send(cnr_, CM_SETRECORDEMPHASIS, MPFROMP(row_), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
        return true;
    }

    const ListKind& kind_;
    HWND cnr_;
    PRECORDCORE row_;
    PRECORDCORE from_;
    PRECORDCORE to_;
};

// A cell's or a heading's text: the step holds the one not shown, and each way swaps.
class TextStep : public undo::Step {
public:
    // Takes over held, which must come from malloc or be null. stamp points at the row's own date,
    // or is null when the edit changed none; stampHeld is the date not shown. The cost is handed
    // in because it covers both texts, whichever is held.
    TextStep(const ListKind& kind, HWND cnr, PRECORDCORE row, PFIELDINFO field, char* held, std::size_t cost,
             CDATE* stamp, const CDATE& stampHeld)
        : kind_(kind), cnr_(cnr), row_(row), field_(field), held_(held), cost_(cost), stamp_(stamp),
          stampHeld_(stampHeld)
    {
    }
    // Frees the text not on view; the one shown belongs to the row or the heading.
    ~TextStep() override { std::free(held_); }
    // Named as the edit left it, for Undo and Redo alike: "edit of Anna", "heading edit of
    // Wine". Undone, the edit's text is the one held.
    std::string name() const override
    {
        // Take "Ann" edited to "Anna". As long as the edit stands, the row itself says "Anna";
        // once undone, the row says "Ann" and held_ has "Anna". Reading the one or the other gives
        // "edit of Anna" both times.
        const char* edited = applied_ ? nullptr : held_;
        if (!row_) {
            const char* title = edited ? edited : static_cast<const char*>(field_->pTitleData);
            return title && *title ? PmText("heading edit of %1", {undo::MenuName(title)}) : PmText("heading edit");
        }
        // Finds the column that RowMenuName names a row by. Only an edit of that column changes
        // the row's name, so for other columns the row as it stands is asked.
        const auto label = std::find_if(kind_.columns.begin(), kind_.columns.end(),
                                        [](const TableColumn& c) { return c.cell == TableColumn::Text; });
        if (edited && label != kind_.columns.end() && label->offset == field_->offStruct)
            return PmText("edit of %1", {*edited ? undo::MenuName(edited) : PmText("a blank row")});
        return PmText("edit of %1", {RowMenuName(kind_, row_)});
    }
    std::size_t bytes() const override { return cost_; }
    bool undo() override { return swap(); }
    bool redo() override { return swap(); }

private:
    // An exchange is its own reverse, so the same code serves Undo and Redo. No row means that the
    // text is a column's heading.
    bool swap()
    {
        applied_ = !applied_;
        if (!row_) {
            char* shown = static_cast<char*>(field_->pTitleData);
            field_->pTitleData = held_;
            held_ = shown;
            // The title pointer was changed behind the container's back; this makes it take the
            // columns in anew.
            send(cnr_, CM_INVALIDATEDETAILFIELDINFO);
            return true;
        }
        // The column's offset leads to the cell's text pointer. Pointers change places and no text
        // is copied, so this cannot run out of memory.
        auto* slot = reinterpret_cast<char**>(reinterpret_cast<BYTE*>(row_) + field_->offStruct);
        std::swap(*slot, held_);
        // The date goes with the text, so an Undo brings back the row's old date too.
        if (stamp_)
            std::swap(*stamp_, stampHeld_);
        // The message takes an array of record pointers, here an array of one.
        PRECORDCORE row = row_;
        send(cnr_, CM_INVALIDATERECORD, MPFROMP(&row), MPFROMSHORT(1));
        return true;
    }

    const ListKind& kind_;
    // Starts true, as the edit is already on view when the step is made.
    bool applied_ = true;
    HWND cnr_;
    PRECORDCORE row_;
    PFIELDINFO field_;
    char* held_;
    std::size_t cost_;
    CDATE* stamp_;
    CDATE stampHeld_;
};

}  // namespace

bool OpenListHistory(HWND view, const ListKind& kind, HWND container)
{
    auto history = make<ListHistory>(kind, container);
    if (!history)
        return false;
    try {
        // A history the view already had is replaced. Without memory the view simply has none, and
        // its changes go unrecorded.
        histories()[view] = std::move(history);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void DropListHistory(HWND view)
{
    auto it = histories().find(view);
    if (it == histories().end())
        return;
    // The steps free what they hold through the container, so they go first.
    std::unique_ptr<ListHistory> gone = std::move(it->second);
    // The entry leaves the map before the steps are destroyed, so a lookup made meanwhile finds no
    // history and not a half-destroyed one.
    histories().erase(it);
    gone.reset();
}

// Null when the view has no history; the pointer is good until the history is dropped or replaced.
ListHistory* ListHistoryOf(HWND view)
{
    auto it = histories().find(view);
    return it == histories().end() ? nullptr : it->second.get();
}

// A null step stands for a change that was made but could not be held. The older steps would then
// meet rows they do not expect, so they are all dropped.
void RecordListStep(HWND view, std::unique_ptr<undo::Step> step)
{
    ListHistory* h = ListHistoryOf(view);
    if (!h)
        return;
    if (step)
        h->steps.record(std::move(step));
    else
        h->steps.clear();
}

// For rows that are already in the container. If the step cannot be made they stay there and only
// Undo is lost, so nothing needs freeing.
void RecordRowsInserted(HWND view, std::vector<PRECORDCORE> rows, PRECORDCORE before, const char* name,
                        bool selectOnInsert)
{
    ListHistory* h = ListHistoryOf(view);
    if (!h)
        return;
    RecordListStep(view, make<RowsStep>(h->kind, h->container, std::move(rows), before, name, true, selectOnInsert));
}

void RecordRowsRemoved(HWND view, std::vector<PRECORDCORE> rows, PRECORDCORE before, const char* name)
{
    ListHistory* h = ListHistoryOf(view);
    if (!h)
        return;
    // rows is copied and not moved, because the failure branch still needs the list. The last
    // argument makes an Undo of the delete select the first row that comes back.
    auto step = make<RowsStep>(h->kind, h->container, rows, before, name, false, true);
    if (!step) {
        // Nothing can hold them: they go now, and so does the history before them.
        for (PRECORDCORE r : rows)
            FreeHeldRow(h->kind, h->container, r);
        h->steps.clear();
        return;
    }
    h->steps.record(std::move(step));
}

// Call it after MoveListRow has worked, with the neighbour the row had before (RowBefore, asked in
// time) and the one it follows now.
void RecordRowMoved(HWND view, PRECORDCORE row, PRECORDCORE from, PRECORDCORE to)
{
    ListHistory* h = ListHistoryOf(view);
    if (h)
        RecordListStep(view, make<MoveStep>(h->kind, h->container, row, from, to));
}

// The order must be collected before the sort is run; afterwards the container can no longer tell
// it.
void RecordSort(HWND view, std::vector<PRECORDCORE> before, const ListSortCommand& sort)
{
    ListHistory* h = ListHistoryOf(view);
    if (h)
        RecordListStep(view, make<SortStep>(h->container, std::move(before), sort));
}

// Takes over replaced whatever happens: the step gets it, or it is freed here. The caller must not
// touch it afterwards.
void RecordTextEdit(HWND view, PRECORDCORE row, PFIELDINFO field, char* replaced, std::size_t newBytes,
                    const CDATE* stampBefore)
{
    ListHistory* h = ListHistoryOf(view);
    if (!h) {
        std::free(replaced);
        return;
    }
    // Only an edit of a row with a date from before gets a stamp to exchange; a heading has no row
    // and so none.
    CDATE* stamp = row && stampBefore ? reinterpret_cast<CDATE*>(reinterpret_cast<BYTE*>(row) + h->kind.stampOffset)
                                      : nullptr;
    // Counts the old and the new text, as the step will hold the one or the other: "Ann" adds 4
    // bytes with its terminator, and newBytes comes on top.
    const std::size_t cost = sizeof(TextStep) + (replaced ? std::strlen(replaced) + 1 : 0) + newBytes;
    auto step = make<TextStep>(h->kind, h->container, row, field, replaced, cost, stamp, stampBefore ? *stampBefore : CDATE{});
    if (!step) {
        std::free(replaced);
        h->steps.clear();
        return;
    }
    h->steps.record(std::move(step));
}

namespace {

// The cells of two records of one kind change places: what each owns goes with its cells.
void swapCells(const ListKind& kind, PRECORDCORE a, PRECORDCORE b)
{
    // Starts behind the RECORDCORE header, which has the container's own links and state and must
    // stay with its record.
    auto* x = reinterpret_cast<BYTE*>(a) + sizeof(RECORDCORE);
    auto* y = reinterpret_cast<BYTE*>(b) + sizeof(RECORDCORE);
    std::swap_ranges(x, x + kind.recordExtra, y);
}

// Many rows changed at once: the order before and after, and for each row whose cells
// changed a held record with the cells it does not show. Each way swaps the cells and puts
// the other order in; the rows in neither the container nor the order shown are the step's.
class RewriteStep : public undo::Step {
public:
    // Unlike the other steps this one is made before its change: the caller runs turn() once and
    // records the step only if that worked. Each edit pairs a row of the table with a held record
    // that never enters the container.
    RewriteStep(const ListKind& kind, HWND cnr, std::vector<PRECORDCORE> before, std::vector<PRECORDCORE> after,
                std::vector<std::pair<PRECORDCORE, PRECORDCORE>> edits, std::string name)
        : kind_(kind), cnr_(cnr), before_(std::move(before)), after_(std::move(after)), edits_(std::move(edits)),
          name_(std::move(name))
    {
        for (PRECORDCORE r : after_)
            cost_ += rowCost(kind_, r);
        for (const auto& e : edits_)
            cost_ += rowCost(kind_, e.second);
    }
    ~RewriteStep() override
    {
        // Frees the rows that are in the other order but not in the one shown. With A B C before
        // and A D after, dropping the applied step frees B and C; dropping it undone, or never
        // applied, frees D. A is in both and stays.
        const std::vector<PRECORDCORE>& shown = applied_ ? after_ : before_;
        const std::vector<PRECORDCORE>& other = applied_ ? before_ : after_;
        std::unordered_map<PRECORDCORE, bool> inShown;
        for (PRECORDCORE r : shown)
            inShown[r] = true;
        for (PRECORDCORE r : other)
            if (!inShown.count(r))
                FreeHeldRow(kind_, cnr_, r);
        // These records are out of the container either way, so they are freed in both cases with
        // whatever cells they hold now.
        for (const auto& e : edits_)
            FreeHeldRow(kind_, cnr_, e.second);
    }
    std::string name() const override { return name_; }
    std::size_t bytes() const override { return cost_; }
    bool undo() override { return turn(); }
    bool redo() override { return turn(); }

    // Puts the other order in (and the cells of the edited rows): all or nothing.
    bool turn()
    {
        const std::vector<PRECORDCORE>& shown = applied_ ? after_ : before_;
        std::vector<PRECORDCORE> other = applied_ ? before_ : after_;
        // Copies, because the list functions take arrays they may write through, while before_ and
        // after_ must keep their order.
        std::vector<PRECORDCORE> out(shown);
        if (!RemoveListRows(cnr_, out.data(), out.size()))
            return false;
        // The table is emptied and filled again from the top. If that fails the order shown is put
        // back, and as no cells have changed yet, the step still stands as before.
        if (!InsertListRowsAfter(cnr_, other.data(), other.size(), nullptr)) {
            std::vector<PRECORDCORE> back(shown);
            InsertListRowsAfter(cnr_, back.data(), back.size(), nullptr);
            return false;
        }
        // Comes after both container calls, since exchanging cells cannot fail and so needs no way
        // back.
        for (const auto& e : edits_)
            swapCells(kind_, e.first, e.second);
        applied_ = !applied_;
        std::vector<PRECORDCORE> changed;
        for (const auto& e : edits_)
            changed.push_back(e.first);
        // The kind hears of the edited rows on each turn, as Undo and Redo both give them other
        // cells.
        if (kind_.rowsAdded && !changed.empty())
            kind_.rowsAdded(changed);
        if (!changed.empty())
            send(cnr_, CM_INVALIDATERECORD, MPFROMP(changed.data()), MPFROMSHORT(static_cast<USHORT>(std::min<std::size_t>(changed.size(), 0xFFFF))));
        return true;
    }

private:
    const ListKind& kind_;
    HWND cnr_;
    std::vector<PRECORDCORE> before_, after_;
    std::vector<std::pair<PRECORDCORE, PRECORDCORE>> edits_;  // the row shown, the held cells
    std::string name_;
    std::size_t cost_ = sizeof(RewriteStep);
    // False until the first turn(), so a step dropped before that frees the new rows and not the
    // old ones.
    bool applied_ = false;
};

// Makes a row outside the container from its encoded bytes, or null. Bytes left over after the row
// count as a failure too, as they show that the data is not exactly one row.
PRECORDCORE decodedRow(const ListKind& kind, HWND cnr, const BYTE* bytes, std::size_t size)
{
    auto* row = static_cast<PRECORDCORE>(PVOIDFROMMR(send(cnr, CM_ALLOCRECORD, MPFROMLONG(kind.recordExtra), MPFROMSHORT(1))));
    if (!row)
        return nullptr;
    ByteReader in(bytes, size);
    if (kind.decodeRow(in, row) != RowRead::Ok || in.remaining() != 0) {
        send(cnr, CM_FREERECORD, MPFROMP(&row), MPFROMSHORT(1));
        return nullptr;
    }
    return row;
}

}  // namespace

// Gives the table exactly the rows of after, in that order, as one step. An item with a row alone
// keeps it, with a row and bytes gives it new cells, with bytes alone adds a row; one with neither
// fails the call. Rows not named are taken out. So A, A's neighbour left out, then bytes alone
// means: keep A, remove the neighbour, add one.
bool RewriteListRows(HWND view, const std::vector<ListRowAfter>& after, const char* name, std::vector<PRECORDCORE>* rows)
{
    ListHistory* h = ListHistoryOf(view);
    if (!h)
        return false;
    const ListKind& kind = h->kind;
    HWND cnr = h->container;
    // The order as it stands now, which is what Undo will restore.
    std::vector<PRECORDCORE> before;
    for (auto* r = static_cast<PRECORDCORE>(PVOIDFROMMR(send(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
         r; r = static_cast<PRECORDCORE>(PVOIDFROMMR(send(cnr, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)))))
        before.push_back(r);
    std::vector<PRECORDCORE> order;
    std::vector<PRECORDCORE> made;  // new rows and held cells, freed on failure
    std::vector<std::pair<PRECORDCORE, PRECORDCORE>> edits;
    bool ok = true;
    for (const ListRowAfter& a : after) {
        PRECORDCORE decoded = a.bytes ? decodedRow(kind, cnr, a.bytes, a.size) : nullptr;
        if (a.bytes && !decoded) {
            ok = false;
            break;
        }
        if (decoded)
            made.push_back(decoded);
        if (a.row && decoded)
            edits.push_back({a.row, decoded});
        // An edited row keeps its own record, and with it its place in older steps; the decoded
        // one only brings the cells.
        order.push_back(a.row ? a.row : decoded);
        if (!a.row && !a.bytes)
            ok = false;
    }
    // The lists are copied into the step because order and made are still needed below.
    auto step = ok ? make<RewriteStep>(kind, cnr, before, order, edits, std::string(name)) : nullptr;
    if (!step || !step->turn()) {
        if (step) {
            // Never applied: it holds the new rows and cells, and frees them as it goes.
            step.reset();
        } else {
            // No step took these over, so they are freed here. With a step its destructor has done
            // it already, and a second round would free them twice.
            for (PRECORDCORE r : made)
                FreeHeldRow(kind, cnr, r);
        }
        return false;
    }
    // Only the new rows are reported here; turn() has already reported the edited ones.
    if (kind.rowsAdded) {
        std::vector<PRECORDCORE> fresh;
        for (size_t i = 0; i < after.size(); ++i)
            if (!after[i].row)
                fresh.push_back(order[i]);
        if (!fresh.empty())
            kind.rowsAdded(fresh);
    }
    // One record for each item of after, at the same index, so the caller can match them up.
    if (rows)
        *rows = order;
    RecordListStep(view, std::move(step));
    return true;
}

bool InsertListRowsAfter(HWND container, PRECORDCORE* rows, std::size_t count, PRECORDCORE after)
{
    // Nothing to insert counts as done, and rows[0] below needs at least one row.
    if (count == 0)
        return true;
    // The container takes several records as a chain from the first. The links are set anew each
    // time, since old ones may be left from an earlier place, and the last must be null.
    for (std::size_t i = 0; i < count; ++i)
        rows[i]->preccNextRecord = i + 1 < count ? rows[i + 1] : nullptr;
    RECORDINSERT ri{};
    ri.cb = sizeof ri;
    // A null after means the top of the table.
    ri.pRecordOrder = after ? after : RECORD_FIRST();
    ri.pRecordParent = nullptr;
    ri.zOrder = CMA_TOP;
    ri.cRecordsInsert = static_cast<ULONG>(count);
    ri.fInvalidateRecord = TRUE;
    // The message answers with the number of records in the container, or 0 on failure.
    return LONGFROMMR(send(container, CM_INSERTRECORD, MPFROMP(rows[0]), MPFROMP(&ri))) != 0;
}

bool RemoveListRows(HWND container, PRECORDCORE* rows, std::size_t count)
{
    // The container takes at most a USHORT's count at a time.
    while (count > 0) {
        // 70,000 rows go as 65,535 and then 4,465. With no rows the loop sends nothing, which
        // matters because a count of 0 would ask the container to remove all its records.
        const USHORT part = static_cast<USHORT>(std::min<std::size_t>(count, 0xFFFF));
        // CMA_FREE is not given, so the records stay allocated for the caller; a negative answer
        // means failure.
        if (static_cast<LONG>(LONGFROMMR(send(container, CM_REMOVERECORD, MPFROMP(rows),
                                                 MPFROM2SHORT(part, CMA_INVALIDATE)))) < 0)
            return false;
        rows += part;
        count -= part;
    }
    return true;
}

bool MoveListRow(HWND container, PRECORDCORE row, PRECORDCORE after)
{
    // Asked before the removal, since a row that is out has no neighbour; it is the way back if
    // the insert fails.
    PRECORDCORE before = RowBefore(container, row);
    // A row cannot follow itself: once removed it is no longer there to be inserted after.
    if (after == row || !RemoveListRows(container, &row, 1))
        return false;
    if (InsertListRowsAfter(container, &row, 1, after))
        return true;
    InsertListRowsAfter(container, &row, 1, before);
    return false;
}

// For a row that is out of the container. The id goes first, because a later record may get the
// same address; then what the cells own, while they can still be read; the record itself last.
void FreeHeldRow(const ListKind& kind, HWND container, PRECORDCORE row)
{
    ForgetListRowId(row);
    kind.freeRow(row);
    send(container, CM_FREERECORD, MPFROMP(&row), MPFROMSHORT(1));
}

// Null for the first row, which InsertListRowsAfter and MoveListRow understand as the top.
PRECORDCORE RowBefore(HWND container, PRECORDCORE row)
{
    return static_cast<PRECORDCORE>(
        PVOIDFROMMR(send(container, CM_QUERYRECORD, MPFROMP(row), MPFROM2SHORT(CMA_PREV, CMA_ITEMORDER))));
}
