/*
 * One queue holds done and undone steps, split at done_. Undo and redo move that boundary only
 * after the step succeeds, while recording cuts off the undone tail and trims the front to fit.
 * The save point is a position on the same scale, so it shifts with each trim. Menu labels are
 * built separately.
 */
#include "undo/undo_history.h"

#include <algorithm>
#include <cstring>

#include "platform/pmlang.h"

namespace undo {

void History::record(std::unique_ptr<Step> step)
{
    while (steps_.size() > done_) {
        bytes_ -= steps_.back()->bytes();
        steps_.pop_back();
    }
    // A save point equal to done_ survives, since that state is still current.
    if (saved_ > static_cast<long>(done_))
        saved_ = -1;
    const std::size_t cost = step->bytes();
    if (cost > maxBytes_ || maxSteps_ == 0) {
        clear();
        return;
    }
    // With maxBytes_ 10 and steps of 4 and 4, another 4 makes 12, so one leaves and 8 remain.
    while (!steps_.empty() && (steps_.size() >= maxSteps_ || bytes_ + cost > maxBytes_))
        dropOldest();
    steps_.push_back(std::move(step));
    bytes_ += cost;
    ++done_;
}

void History::dropOldest()
{
    // bytes() must still answer what it did at recording, or the total drifts.
    bytes_ -= steps_.front()->bytes();
    steps_.pop_front();
    --done_;
    // Position 0 becomes -1, the unreachable mark.
    if (saved_ >= 0)
        --saved_;  // a save point before the oldest step stays unreachable
}

bool History::undo()
{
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

std::string MenuName(const char* name)
{
    constexpr size_t kMost = 40;
    std::string out;
    const size_t length = name ? std::strlen(name) : 0;
    // The limit counts source bytes, so 40 tildes yield 80.
    size_t end = std::min(length, kMost);
    // Not inside a UTF-8 character: continuation bytes go with the character they end.
    while (end > 0 && end < length && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    for (size_t i = 0; i < end; ++i) {
        const char c = name[i];
        if (c == '~')
            out += "~~";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += ' ';
        else
            out += c;
    }
    if (end < length)
        out += "...";
    return out;
}

std::string ItemText(bool redo, const std::string& stepName)
{
    if (stepName.empty())
        return redo ? "~Redo\tCtrl+Y" : "~Undo\tCtrl+Z";
    return redo ? PmText("~Redo %1\tCtrl+Y", {stepName}) : PmText("~Undo %1\tCtrl+Z", {stepName});
}

}  // namespace undo
