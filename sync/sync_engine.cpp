#include "sync/sync_engine.h"

#include <chrono>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "exchange/exchange_text.h"
#include "platform/pmlang.h"
#include "recovery/recovery_files.h"

namespace tablesync {
namespace {

using dav::Error;
using dav::Resource;

// Ids the sync gives rows that came without one (a table without a view).
constexpr uint64_t kUnnamedRowIds = uint64_t{1} << 61;

std::string lastPart(const std::string& href)
{
    std::string s = href;
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    const size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

class Sync {
public:
    Sync(dav::CollectionClient& client, TableState& state, std::vector<Row> rows, const SyncOptions& options)
        : c_(client), s_(state), o_(options), kind_(state.link.kind)
    {
        uint64_t unnamed = kUnnamedRowIds;
        for (Row& r : rows) {
            if (r.id == 0)
                r.id = unnamed++;
            store_.push_back(std::move(r));
            slots_.push_back({&store_.back(), false, {}});
            byId_[store_.back().id] = slots_.size() - 1;
        }
        lastKept_ = std::chrono::steady_clock::now();
    }

    Outcome run()
    {
        match();
        dav::Listing listing;
        if (Error e = c_.list(s_.syncToken, listing))
            return stop(e);
        std::vector<std::string> toFetch, removed;
        if (listing.complete) {
            std::unordered_set<std::string> present;
            for (const Resource& r : listing.changed) {
                present.insert(r.href);
                if (changedThere(r))
                    toFetch.push_back(r.href);
            }
            for (const Agreed& a : s_.rows)
                if (!a.href.empty() && !present.count(a.href))
                    removed.push_back(a.href);
        } else {
            for (const Resource& r : listing.changed)
                if (changedThere(r))
                    toFetch.push_back(r.href);
            removed = listing.removed;
        }
        if (!toFetch.empty()) {
            std::vector<Resource> got;
            if (Error e = c_.fetch(toFetch, got))
                return stop(e);
            std::unordered_set<std::string> fetched;
            for (const Resource& r : got) {
                fetched.insert(r.href);
                mergeFromServer(r);
                keep(false);
            }
            for (const std::string& href : toFetch)
                if (!fetched.count(href))
                    removedThere(href);
        }
        for (const std::string& href : removed)
            removedThere(href);
        // Everything the listing told is in the state now: the next listing starts here.
        s_.syncToken = listing.syncToken;
        if (Error e = keep(true))
            return stop(e);

        // Our side: changes and deletions of agreed rows, and rows agreed before that no
        // row here matches (they come back), then the new rows.
        const size_t agreedCount = s_.rows.size();
        for (size_t i = 0; i < agreedCount; ++i) {
            if (s_.rows[i].href.empty())
                continue;
            Error e;
            if (status_[i] == Status::Matched && rowOf(i)->bytes != s_.rows[i].row)
                e = writeBack(i);
            else if (status_[i] == Status::DeletedHere)
                e = removeThere(i);
            else if (status_[i] == Status::Orphan)
                bringBack(i, s_.rows[i].row);
            if (e)
                return stop(e);
            if (Error k = keep(false))
                return stop(k);
        }
        for (size_t i = 0; i < fresh_.size(); ++i) {
            if (Error e = createThere(fresh_[i]))
                return stop(e);
            if (Error k = keep(false))
                return stop(k);
        }
        return finish();
    }

private:
    enum class Status { Matched, DeletedHere, Orphan };
    struct Slot {
        Row* row;
        bool gone;
        std::vector<Row*> after;  // rows the sync put right after it (ours beside the server's)
    };
    // A row that goes to the server as a new resource: made from the row alone, or (base
    // set) from the resource it was before the server deleted it, under its old name.
    struct Fresh {
        Row* row;
        std::string name;
        std::string base;
        std::string baseRow;
    };

    Row* rowOf(size_t entry) { return rowById(s_.rows[entry].rowId); }
    Row* rowById(uint64_t id)
    {
        auto it = byId_.find(id);
        if (it != byId_.end())
            return slots_[it->second].gone ? nullptr : slots_[it->second].row;
        auto added = addedById_.find(id);
        return added == addedById_.end() ? nullptr : added->second;
    }

    bool changedThere(const Resource& r) const
    {
        auto it = byHref_.find(r.href);
        return it == byHref_.end() || r.etag.empty() || s_.rows[it->second].etag != r.etag;
    }

    // Which agreed row each row here is: by the view's id while it knows the row, else by the
    // bytes last agreed. The rows left over are new here.
    void match()
    {
        status_.assign(s_.rows.size(), Status::Orphan);
        std::unordered_set<uint64_t> claimed;
        for (size_t i = 0; i < s_.rows.size(); ++i) {
            Agreed& a = s_.rows[i];
            byHref_[a.href] = i;
            usedNames_.insert(lastPart(a.href));
            if (a.rowId == 0)
                continue;
            if (byId_.count(a.rowId) && claimed.insert(a.rowId).second)
                status_[i] = Status::Matched;
            else
                status_[i] = Status::DeletedHere;
        }
        std::unordered_multimap<std::string_view, Row*> byBytes;
        for (const Slot& s : slots_)
            if (!claimed.count(s.row->id))
                byBytes.emplace(s.row->bytes, s.row);
        for (size_t i = 0; i < s_.rows.size(); ++i) {
            Agreed& a = s_.rows[i];
            if (status_[i] == Status::Matched) {
                a.before.clear();
                continue;
            }
            // A row the view saw go may be back as another record just like it (cut and
            // pasted): it is the same row.
            const bool seenGoing = status_[i] == Status::DeletedHere;
            auto it = byBytes.find(a.row);
            const bool asBefore = it == byBytes.end() && !a.before.empty() && !seenGoing;
            if (asBefore)
                it = byBytes.find(a.before);
            if (it == byBytes.end())
                continue;
            a.rowId = it->second->id;
            claimed.insert(a.rowId);
            status_[i] = Status::Matched;
            byBytes.erase(it);
            Row* here = rowById(a.rowId);
            if (asBefore) {
                here->bytes = a.row;  // the change the table did not take
                ++changedHere_;
            } else {
                a.before.clear();
            }
        }
        for (const Slot& s : slots_)
            if (!claimed.count(s.row->id))
                addFresh({s.row, {}, {}, {}});
    }

    // A new row's name, given in the order found, is the same in a sync repeated after a
    // stop: a resource that one made is then known as this row's.
    std::string newName(const std::string& rowBytes)
    {
        const std::string naming = RowNaming(kind_, rowBytes);
        for (;;) {
            const int n = ++namingCount_[naming];
            std::string name = exchange::RowUid(o_.uidPrefix + naming + "\x1F" + std::to_string(n)) +
                               (kind_ == Kind::AddressBook ? ".vcf" : ".ics");
            if (usedNames_.insert(name).second)
                return name;
        }
    }

    void addFresh(Fresh f)
    {
        if (f.name.empty())
            f.name = newName(f.row->bytes);
        freshByName_[f.name] = fresh_.size();
        freshByBytes_.emplace(f.row->bytes, fresh_.size());
        fresh_.push_back(std::move(f));
    }

    Row* addRow(std::string bytes, Row* after)
    {
        store_.push_back({kNewRowIds + addedCount_++, std::move(bytes)});
        Row* r = &store_.back();
        addedById_[r->id] = r;
        if (after) {
            auto it = byId_.find(after->id);
            if (it != byId_.end()) {
                slots_[it->second].after.push_back(r);
                return r;
            }
        }
        tail_.push_back(r);
        return r;
    }

    void removeRow(Row* r)
    {
        auto it = byId_.find(r->id);
        if (it != byId_.end()) {
            slots_[it->second].gone = true;
            return;
        }
        for (Slot& s : slots_)
            std::erase(s.after, r);
        std::erase(tail_, r);
        addedById_.erase(r->id);
    }

    void drop(size_t i)
    {
        byHref_.erase(s_.rows[i].href);
        s_.rows[i] = Agreed{};
    }

    size_t addAgreed(const Resource& r, const std::string& row, uint64_t rowId)
    {
        s_.rows.push_back({r.href, r.etag, row, r.bytes, {}, rowId});
        status_.push_back(Status::Matched);
        byHref_[r.href] = s_.rows.size() - 1;
        usedNames_.insert(lastPart(r.href));
        return s_.rows.size() - 1;
    }

    // A new row here that this resource already is: one a sync made there and stopped before
    // it could keep the state (by its name), or one the same as the server's (by its bytes).
    Row* freshTwin(const Resource& r, const std::string& row)
    {
        Fresh* twin = nullptr;
        if (auto it = freshByName_.find(lastPart(r.href)); it != freshByName_.end() && fresh_[it->second].row) {
            Fresh& f = fresh_[it->second];
            const std::string uid = f.name.substr(0, f.name.rfind('.'));
            if (f.row->bytes == row || NewResource(kind_, f.row->bytes, uid) == r.bytes)
                twin = &f;
        }
        if (!twin) {
            auto [from, to] = freshByBytes_.equal_range(row);
            for (auto it = from; it != to && !twin; ++it)
                if (fresh_[it->second].row && fresh_[it->second].row->bytes == row)
                    twin = &fresh_[it->second];
        }
        if (!twin)
            return nullptr;
        Row* found = twin->row;
        twin->row = nullptr;  // not to be made again
        return found;
    }

    void mergeFromServer(const Resource& r)
    {
        std::string row;
        if (!RowOfResource(kind_, r.bytes, row)) {
            ++unreadable_;
            return;
        }
        auto known = byHref_.find(r.href);
        if (known == byHref_.end()) {
            if (Row* twin = freshTwin(r, row)) {
                addAgreed(r, twin->bytes, twin->id);
                return;
            }
            addAgreed(r, row, addRow(row, nullptr)->id);
            ++changedHere_;
            return;
        }
        const size_t i = known->second;
        Agreed& a = s_.rows[i];
        if (status_[i] != Status::Matched) {
            // Deleted here or lost here, changed there: the change wins; a new row here that
            // is the server's version already is the row.
            if (Row* twin = freshTwin(r, row)) {
                a.rowId = twin->id;
                a.row = twin->bytes;
                status_[i] = Status::Matched;
            } else {
                bringBack(i, row);
            }
            a.etag = r.etag;
            a.resource = r.bytes;
            return;
        }
        Row* here = rowOf(i);
        if (row == a.row) {
            // Changed there in what no row shows: ours, if changed, goes on top of it.
        } else if (here->bytes == a.row) {
            if (a.before.empty())
                a.before = here->bytes;
            here->bytes = row;
            ++changedHere_;
            a.row = row;
        } else if (here->bytes == row || UpdatedResource(kind_, a.resource, a.row, here->bytes) == r.bytes) {
            a.row = here->bytes;  // both sides made the same change
        } else if (std::string merged; MergeRows(kind_, a.row, here->bytes, row, merged)) {
            // Different cells changed on each side: both changes are kept in the row, and
            // ours goes on top of the server's version.
            if (a.before.empty())
                a.before = here->bytes;
            if (merged != here->bytes)
                ++changedHere_;
            here->bytes = std::move(merged);
            a.row = row;
        } else {
            std::string ours = std::move(here->bytes);
            if (a.before.empty())
                a.before = ours;
            here->bytes = row;
            a.row = row;
            bothChanged_.push_back(RowLabel(kind_, ours));
            addFresh({addRow(std::move(ours), here), {}, {}, {}});
            changedHere_ += 2;
        }
        a.etag = r.etag;
        a.resource = r.bytes;
    }

    void removedThere(const std::string& href)
    {
        auto known = byHref_.find(href);
        if (known == byHref_.end())
            return;
        const size_t i = known->second;
        if (status_[i] == Status::Matched) {
            Row* here = rowOf(i);
            if (here->bytes == s_.rows[i].row) {
                removeRow(here);
                ++changedHere_;
            } else {
                // Changed here, deleted there: the change goes back as it was, with the
                // rest of the resource.
                addFresh({here, lastPart(href), s_.rows[i].resource, s_.rows[i].row});
            }
        }
        drop(i);
    }

    void bringBack(size_t i, const std::string& row)
    {
        s_.rows[i].rowId = addRow(row, nullptr)->id;
        s_.rows[i].row = row;
        status_[i] = Status::Matched;
        ++changedHere_;
    }

    // After a 412 or to learn an etag the server did not send.
    Error refetch(const std::string& href, std::vector<Resource>& got)
    {
        got.clear();
        return c_.fetch({href}, got);
    }

    Error writeBack(size_t i)
    {
        for (int attempt = 0;; ++attempt) {
            Row* here = rowOf(i);
            const std::string bytes = UpdatedResource(kind_, s_.rows[i].resource, s_.rows[i].row, here->bytes);
            std::string etag;
            Error e = c_.update(s_.rows[i].href, s_.rows[i].etag, bytes, etag);
            if ((e.kind == Error::Precondition || e.kind == Error::NotFound) && attempt < 3) {
                // Someone changed it meanwhile: merged by the same rules as a change there,
                // and written again when ours is still the newer.
                std::vector<Resource> got;
                const std::string href = s_.rows[i].href;
                if (Error f = refetch(href, got))
                    return f;
                if (got.empty()) {
                    removedThere(href);
                    return Error{};
                }
                mergeFromServer(got[0]);
                if (s_.rows[i].href.empty() || status_[i] != Status::Matched || rowOf(i)->bytes == s_.rows[i].row)
                    return Error{};
                continue;
            }
            if (e)
                return e;
            ++changedThere_;
            Agreed& a = s_.rows[i];
            a.etag = etag;
            a.resource = bytes;
            a.row = here->bytes;
            if (etag.empty()) {
                std::vector<Resource> got;
                if (Error f = refetch(a.href, got))
                    return f;
                if (!got.empty()) {
                    s_.rows[i].etag = got[0].etag;
                    s_.rows[i].resource = got[0].bytes;
                }
            }
            return Error{};
        }
    }

    Error removeThere(size_t i)
    {
        Error e = c_.remove(s_.rows[i].href, s_.rows[i].etag);
        if (e.kind == Error::Precondition) {
            std::vector<Resource> got;
            const std::string href = s_.rows[i].href;
            if (Error f = refetch(href, got))
                return f;
            if (!got.empty()) {
                mergeFromServer(got[0]);
                return Error{};
            }
        } else if (e) {
            return e;
        } else {
            ++changedThere_;
        }
        drop(i);
        return Error{};
    }

    Error createThere(Fresh& f)
    {
        if (!f.row)
            return Error{};  // the server had it already
        for (int attempt = 0;; ++attempt) {
            const std::string uid = f.name.substr(0, f.name.rfind('.'));
            const std::string bytes =
                f.base.empty() ? NewResource(kind_, f.row->bytes, uid) : UpdatedResource(kind_, f.base, f.baseRow, f.row->bytes);
            Resource made;
            Error e = c_.create(f.name, bytes, made);
            if (e.kind == Error::Precondition && attempt < 5) {
                // The name is taken: the row goes under a name of its own.
                f.base.clear();
                f.name = newName(f.row->bytes);
                continue;
            }
            if (e)
                return e;
            ++changedThere_;
            made.bytes = bytes;
            if (made.etag.empty()) {
                std::vector<Resource> got;
                if (Error g = refetch(made.href, got)) {
                    addAgreed(made, f.row->bytes, f.row->id);
                    return g;
                }
                if (!got.empty())
                    made = got[0];
            }
            addAgreed(made, f.row->bytes, f.row->id);
            return Error{};
        }
    }

    Error keep(bool now)
    {
        const auto t = std::chrono::steady_clock::now();
        if (!now && t - lastKept_ < std::chrono::milliseconds(o_.keepEveryMs))
            return Error{};
        lastKept_ = t;
        std::string why;
        if (o_.keepState && !o_.keepState(s_, &why))
            return Error{Error::Refused, 0, why};
        return Error{};
    }

    Outcome stop(const Error& e) { return finish(&e); }

    Outcome finish(const Error* failure = nullptr)
    {
        Outcome out;
        for (const Slot& s : slots_) {
            if (!s.gone)
                out.rows.push_back(*s.row);
            for (const Row* r : s.after)
                out.rows.push_back(*r);
        }
        for (const Row* r : tail_)
            out.rows.push_back(*r);
        std::erase_if(s_.rows, [](const Agreed& a) { return a.href.empty(); });
        out.changedHere = changedHere_;
        out.changedThere = changedThere_;
        out.bothChanged = bothChanged_;
        out.unreadable = unreadable_;
        if (failure)
            out.error = *failure;

        // Whole sentences, so that a language may order each its own way.
        std::string text;
        if (failure)
            text = PmText("Stopped: %1", {failure->message}) + " " +
                   (changedHere_ == 0 && changedThere_ == 0
                        ? PmText("Before the stop nothing changed.")
                        : PmTextN(changedHere_, "Before the stop %n row changed here, %1 on the server.",
                                  "Before the stop %n rows changed here, %1 on the server.", {std::to_string(changedThere_)}));
        else
            text = changedHere_ == 0 && changedThere_ == 0
                       ? PmText("Nothing changed.")
                       : PmTextN(changedHere_, "%n row changed here, %1 on the server.",
                                 "%n rows changed here, %1 on the server.", {std::to_string(changedThere_)});
        if (!bothChanged_.empty()) {
            constexpr size_t kNamed = 5;
            std::string names;
            for (size_t i = 0; i < bothChanged_.size() && i < kNamed; ++i)
                names += (i ? ", " : "") + bothChanged_[i];
            text += " ";
            if (bothChanged_.size() > kNamed)
                text += PmTextN(bothChanged_.size() - kNamed, "Changed on both sides, yours kept beside the server's: %1 and %n more.",
                                "Changed on both sides, yours kept beside the server's: %1 and %n more.", {names});
            else
                text += PmText("Changed on both sides, yours kept beside the server's: %1.", {names});
        }
        if (unreadable_)
            text += " " + (kind_ == Kind::AddressBook
                               ? PmTextN(unreadable_, "%n resource holds no card and stayed as it was.",
                                         "%n resources hold no card and stayed as it was.")
                               : PmTextN(unreadable_, "%n resource holds no to-do and stayed as it was.",
                                         "%n resources hold no to-do and stayed as it was."));
        out.summary = text;
        s_.lastTime = RecoveryTimeText();
        s_.lastResult = text;
        // The last state is always written; when that fails, the sync did not end well.
        std::string why;
        if (o_.keepState && !o_.keepState(s_, &why) && !failure) {
            out.error = {Error::Refused, 0, why};
            out.summary = PmText("Stopped: %1", {why}) + " " + text;
        }
        return out;
    }

    dav::CollectionClient& c_;
    TableState& s_;
    const SyncOptions& o_;
    Kind kind_;
    std::deque<Row> store_;
    std::vector<Slot> slots_;
    std::vector<Row*> tail_;
    std::unordered_map<uint64_t, size_t> byId_;
    std::unordered_map<uint64_t, Row*> addedById_;
    uint64_t addedCount_ = 0;
    std::vector<Status> status_;
    std::unordered_map<std::string, size_t> byHref_;
    std::unordered_set<std::string> usedNames_;
    std::map<std::string, int> namingCount_;
    std::vector<Fresh> fresh_;
    std::unordered_map<std::string, size_t> freshByName_;
    std::unordered_multimap<std::string, size_t> freshByBytes_;
    size_t changedHere_ = 0;
    size_t changedThere_ = 0;
    std::vector<std::string> bothChanged_;
    size_t unreadable_ = 0;
    std::chrono::steady_clock::time_point lastKept_;
};

}  // namespace

Outcome SyncTable(dav::CollectionClient& client, TableState& state, std::vector<Row> rows, const SyncOptions& options)
{
    Sync sync(client, state, std::move(rows), options);
    return sync.run();
}

std::string RowLabel(Kind kind, std::string_view row)
{
    std::string text;
    if (kind == Kind::AddressBook) {
        exchange::AddressEntry e;
        if (AddressEntryOf(row, e))
            text = e.name;
    } else {
        exchange::TaskEntry t;
        if (TaskEntryOf(row, t))
            text = t.task;
    }
    text = std::string(exchange::TrimBlanks(text.substr(0, text.find('\n'))));
    if (text.size() > 40) {
        size_t cut = 37;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;  // not inside a character
        text = text.substr(0, cut) + "...";
    }
    return text.empty() ? PmText("a blank row") : PmText("\"%1\"", {text});
}

}  // namespace tablesync
