#include "container/container_names.h"

#include <algorithm>

namespace pm {

namespace {

constexpr int kMaxWidth = 1 << 20;  // a name longer than this many pixels counts as this long

}  // namespace

void NameColumn::rebuild(int indentation, bool rootDecorated)
{
    active_ = true;
    indent_ = indentation;
    firstIndent_ = rootDecorated ? indentation : 0;
    ++generation_;
    if (generation_ == 0)
        generation_ = 1;  // 0 is never measured
    perPixel_.clear();
    widest_ = 0;
    countBelow(store_.root(), 0, 1);
}

void NameColumn::stop()
{
    active_ = false;
    perPixel_.clear();
    perPixel_.shrink_to_fit();
    widest_ = 0;
}

bool NameColumn::shown(const RecordNode* n) const
{
    if (!n || !n->inserted)
        return false;
    for (const RecordNode* p = n->parent; p && !store_.isTop(p); p = p->parent)
        if (!(RecordStore::recordOf(const_cast<RecordNode*>(p))->flRecordAttr & CRA_EXPANDED))
            return false;
    return true;
}

int NameColumn::level(const RecordNode* n) const
{
    int l = 0;
    for (const RecordNode* p = n->parent; p && !store_.isTop(p); p = p->parent)
        ++l;
    return l;
}

int NameColumn::rowWidth(RecordNode* n, int level, bool fresh)
{
    if (fresh || n->nameGeneration != generation_) {
        n->nameWidth = std::clamp(measure_(n), 0, kMaxWidth);
        n->nameGeneration = generation_;
    }
    const int64_t w = int64_t{firstIndent_} + int64_t{level} * indent_ + n->nameWidth;
    return static_cast<int>(std::min<int64_t>(w, kMaxWidth));
}

void NameColumn::count(int w, int delta)
{
    const auto at = static_cast<size_t>(w);
    if (delta > 0) {
        if (at >= perPixel_.size())
            perPixel_.resize(at + 1, 0);
        ++perPixel_[at];
        widest_ = std::max(widest_, w);
        return;
    }
    if (at >= perPixel_.size() || perPixel_[at] == 0)
        return;
    --perPixel_[at];
    // The widest row went: the next widest is the nearest count below, a few pixels away.
    while (widest_ > 0 && perPixel_[static_cast<size_t>(widest_)] == 0)
        --widest_;
}

void NameColumn::countBelow(RecordNode* n, int level, int delta)
{
    struct Step {
        RecordNode* parent;
        int level;
    };
    std::vector<Step> pending{{n, level}};
    while (!pending.empty()) {
        const Step s = pending.back();
        pending.pop_back();
        const ChildList& kids = s.parent->kids;
        for (uint32_t i = 0; i < kids.count; ++i) {
            RecordNode* c = kids.at(i);
            // Rows taken away are counted as they were added: never measured again.
            count(delta > 0 ? rowWidth(c, s.level, false)
                            : static_cast<int>(std::min<int64_t>(
                                  int64_t{firstIndent_} + int64_t{s.level} * indent_ + c->nameWidth, kMaxWidth)),
                  delta);
            if (c->kids.count && (RecordStore::recordOf(c)->flRecordAttr & CRA_EXPANDED))
                pending.push_back({c, s.level + 1});
        }
    }
}

void NameColumn::inserted(RecordNode* n)
{
    if (!active_ || !shown(n))
        return;
    const int l = level(n);
    count(rowWidth(n, l, true), 1);
    // A record comes in without children; should it bring some, they are counted too.
    if (n->kids.count && (RecordStore::recordOf(n)->flRecordAttr & CRA_EXPANDED))
        countBelow(n, l + 1, 1);
}

void NameColumn::removing(RecordNode* n)
{
    if (!active_ || !shown(n))
        return;
    const int l = level(n);
    count(rowWidth(n, l, false), -1);
    if (n->kids.count && (RecordStore::recordOf(n)->flRecordAttr & CRA_EXPANDED))
        countBelow(n, l + 1, -1);
}

void NameColumn::expandedChanged(RecordNode* n, bool expanded)
{
    if (!active_ || !shown(n) || n->kids.count == 0)
        return;
    countBelow(n, level(n) + 1, expanded ? 1 : -1);
}

void NameColumn::changed(RecordNode* n)
{
    if (!active_)
        return;
    if (!shown(n)) {
        n->nameGeneration = 0;  // measured when it is shown
        return;
    }
    const int l = level(n);
    count(rowWidth(n, l, false), -1);
    count(rowWidth(n, l, true), 1);
}

}  // namespace pm
