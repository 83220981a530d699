/*
 * Done and undone steps share one deque split at done_; undo and redo move that index, while only
 * recording and clearing destroy steps.
 */
#include "undo/undo_history.h"

namespace undo {

void History::record(std::unique_ptr<Step> step)
{
    while (steps_.size() > done_) {
        bytes_ -= steps_.back()->bytes();
        steps_.pop_back();
    }
    if (saved_ > static_cast<long>(done_))
        saved_ = -1;
    const std::size_t cost = step->bytes();
    if (cost > maxBytes_ || maxSteps_ == 0) {
        clear();
        return;
    }
    // With maxBytes_ 10 and costs 4, 4, 4, the third finds 8 + 4 over 10, so one step leaves.
    while (!steps_.empty() && (steps_.size() >= maxSteps_ || bytes_ + cost > maxBytes_))
        dropOldest();
    steps_.push_back(std::move(step));
    bytes_ += cost;
    ++done_;
}

void History::dropOldest()
{
    bytes_ -= steps_.front()->bytes();
    steps_.pop_front();
    // record has already removed the undone steps, so the front one counts in done_.
    --done_;
    if (saved_ >= 0)
        --saved_;  // a save point before the oldest step stays unreachable
}

bool History::undo()
{
    // The step runs before done_ moves, so a failure leaves it next to undo.
    if (!canUndo() || !steps_[done_ - 1]->undo())
        return false;
    --done_;
    return true;
}

bool History::redo()
{
    if (!canRedo() || !steps_[done_]->redo())
        return false;
    ++done_;
    return true;
}

void History::clear()
{
    steps_.clear();
    bytes_ = 0;
    done_ = 0;
    saved_ = -1;
}

}  // namespace undo
