#include "container/container_names.h"

#include <algorithm>
#include <climits>

namespace pm {

namespace {

constexpr int kMaxWidth = 1 << 20;  // a name longer than this many pixels counts as this long
constexpr int kNone = INT_MIN / 2;  // the figure of a record without children
// From this many children on, a parent keeps how many reach each width: finding the next
// widest by looking at every child would cost the removal of the widest one a visit of all.
constexpr uint32_t kManyChildren = 64;

}  // namespace

void NameColumn::Widths::add(int w)
{
    auto at = std::lower_bound(counts_.begin(), counts_.end(), w,
                               [](const std::pair<int, uint32_t>& e, int v) { return e.first < v; });
    if (at != counts_.end() && at->first == w)
        ++at->second;
    else
        counts_.insert(at, {w, 1});
}

void NameColumn::Widths::take(int w)
{
    auto at = std::lower_bound(counts_.begin(), counts_.end(), w,
                               [](const std::pair<int, uint32_t>& e, int v) { return e.first < v; });
    if (at != counts_.end() && at->first == w && --at->second == 0)
        counts_.erase(at);
}

int NameColumn::Widths::widest() const
{
    return counts_.empty() ? kNone : counts_.back().first;
}

void NameColumn::rebuild(int indentation, bool rootDecorated)
{
    active_ = true;
    indent_ = indentation;
    firstIndent_ = rootDecorated ? indentation : 0;
    ++generation_;
    if (generation_ == 0)
        generation_ = 1;  // 0 is never counted
    many_.clear();
    leaving_.clear();
    count(store_.root());
}

void NameColumn::stop()
{
    active_ = false;
    many_.clear();
    leaving_.clear();
}

bool NameColumn::open(RecordNode* n)
{
    return n->kids.count && (RecordStore::recordOf(n)->flRecordAttr & CRA_EXPANDED);
}

int NameColumn::nameWidth(RecordNode* n)
{
    if (n->nameGeneration != generation_) {
        n->nameWidth = std::clamp(measure_(n), 0, kMaxWidth);
        n->nameGeneration = generation_;
    }
    return n->nameWidth;
}

int NameColumn::reachWith(RecordNode* n, bool opened, int below)
{
    const int own = nameWidth(n);
    return opened && below != kNone ? std::max(own, std::min(kMaxWidth, indent_ + below)) : own;
}

int NameColumn::reach(RecordNode* n)
{
    const bool opened = open(n);
    return reachWith(n, opened, opened ? n->belowWidth : kNone);
}

NameColumn::Widths* NameColumn::widthsOf(const RecordNode* p)
{
    if (many_.empty())
        return nullptr;
    auto it = many_.find(p);
    return it == many_.end() ? nullptr : &it->second;
}

void NameColumn::count(RecordNode* n)
{
    struct Step {
        RecordNode* parent;
        uint32_t next;
        int widest;
        Widths* many;
    };
    std::vector<Step> pending;
    auto start = [&](RecordNode* p) {
        Widths* many = nullptr;
        if (p->kids.count >= kManyChildren)
            many = &(many_[p] = Widths());
        else if (!many_.empty())
            many_.erase(p);
        pending.push_back({p, 0, kNone, many});
    };
    // Depth first without recursion: a chain may be thousands deep. An open child is counted
    // before its parent takes its figure.
    start(n);
    while (!pending.empty()) {
        Step& s = pending.back();
        if (s.next == s.parent->kids.count) {
            s.parent->belowWidth = s.widest;
            s.parent->belowGeneration = generation_;
            pending.pop_back();
            continue;
        }
        RecordNode* c = s.parent->kids.at(s.next);
        if (open(c) && !counted(c)) {
            start(c);
            continue;
        }
        const int w = reach(c);
        s.widest = std::max(s.widest, w);
        if (s.many)
            s.many->add(w);
        ++s.next;
    }
}

int NameColumn::widestChild(RecordNode* p)
{
    // While removed records are still to be taken away from their parents' counts, a count
    // made from the children now would lose them twice.
    Widths* many = p->kids.count >= kManyChildren && leaving_.empty() ? &(many_[p] = Widths()) : nullptr;
    int widest = kNone;
    for (uint32_t i = 0; i < p->kids.count; ++i) {
        const int w = reach(p->kids.at(i));
        widest = std::max(widest, w);
        if (many)
            many->add(w);
    }
    return widest;
}

void NameColumn::carry(RecordNode* c, int was)
{
    for (;;) {
        RecordNode* up = c->parent;
        if (!up || !counted(up))
            return;
        const int now = reach(c);
        if (now == was)
            return;
        const int before = up->belowWidth;
        if (Widths* many = widthsOf(up)) {
            many->take(was);
            many->add(now);
            up->belowWidth = many->widest();
        } else if (now >= before) {
            up->belowWidth = now;
        } else if (was == before) {
            up->belowWidth = widestChild(up);
        }
        if (store_.isTop(up))
            return;  // the column's own figure: no row of its own
        was = reachWith(up, open(up), before);
        c = up;
    }
}

void NameColumn::inserted(const std::vector<RecordNode*>& nodes)
{
    if (!active_)
        return;
    for (size_t from = 0; from < nodes.size();) {
        RecordNode* p = nodes[from]->parent;
        size_t to = from;
        while (to < nodes.size() && nodes[to]->parent == p)
            nodes[to++]->nameGeneration = 0;  // a record may come back with another name
        if (!p) {
            from = to;
            continue;
        }
        if (!counted(p)) {
            // A closed parent's rows are counted when it opens; an open one that had no
            // children until now is counted at once, if the rows above it are.
            if (open(p) && p->parent && counted(p->parent)) {
                const int was = nameWidth(p);
                count(p);
                carry(p, was);
            }
            from = to;
            continue;
        }
        const int before = p->belowWidth;
        Widths* many = widthsOf(p);
        if (!many && p->kids.count >= kManyChildren) {
            p->belowWidth = widestChild(p);
        } else {
            // A record comes in closed and without children: its own row is all it adds.
            for (size_t i = from; i < to; ++i) {
                const int w = reach(nodes[i]);
                if (many)
                    many->add(w);
                p->belowWidth = std::max(p->belowWidth, w);
            }
        }
        if (!store_.isTop(p))
            carry(p, reachWith(p, open(p), before));
        from = to;
    }
}

void NameColumn::removing(RecordNode* n)
{
    if (!active_)
        return;
    for (auto it = many_.begin(); it != many_.end();) {
        if (it->first == n || store_.isAncestor(n, it->first))
            it = many_.erase(it);
        else
            ++it;
    }
    RecordNode* p = n->parent;
    if (!p || !counted(p))
        return;
    const bool parentOpen = store_.isTop(p) || (RecordStore::recordOf(p)->flRecordAttr & CRA_EXPANDED);
    leaving_.push_back({p, reach(n), parentOpen});
}

void NameColumn::removed()
{
    if (active_) {
        std::sort(leaving_.begin(), leaving_.end(), [](const Leaving& a, const Leaving& b) {
            return std::less<const RecordNode*>()(a.parent, b.parent);
        });
    }
    for (size_t from = 0, to = 0; active_ && from < leaving_.size(); from = to) {
        RecordNode* p = leaving_[from].parent;
        const bool wasOpen = leaving_[from].parentOpen;
        const int before = p->belowWidth;
        Widths* many = counted(p) ? widthsOf(p) : nullptr;
        bool widestWent = false;
        for (to = from; to < leaving_.size() && leaving_[to].parent == p; ++to) {
            if (many)
                many->take(leaving_[to].width);
            else
                widestWent = widestWent || leaving_[to].width >= before;
        }
        if (!counted(p))
            continue;
        if (many)
            p->belowWidth = many->widest();
        else if (widestWent)
            p->belowWidth = widestChild(p);
        if (!store_.isTop(p))
            carry(p, reachWith(p, wasOpen, before));
    }
    leaving_.clear();
}

void NameColumn::expandedChanged(RecordNode* n, bool expanded)
{
    if (!active_ || n->kids.count == 0 || !n->parent || !counted(n->parent))
        return;
    if (!counted(n)) {
        if (!expanded)
            return;  // its rows were never counted
        count(n);
    }
    // Its figure stays; whether the parent counts it changes.
    carry(n, reachWith(n, !expanded, n->belowWidth));
}

void NameColumn::changed(RecordNode* n)
{
    if (!active_)
        return;
    if (!n->parent || !counted(n->parent)) {
        n->nameGeneration = 0;  // measured when its parent's rows are counted
        return;
    }
    const int was = reach(n);
    n->nameGeneration = 0;
    carry(n, was);
}

int NameColumn::width() const
{
    const RecordNode* r = store_.root();
    if (!active_ || !counted(r) || r->belowWidth == kNone)
        return 0;
    return std::clamp(firstIndent_ + r->belowWidth, 0, kMaxWidth);
}

}  // namespace pm
