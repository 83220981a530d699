// A bounded history of changes that can be undone and redone.
//
// The owner records a step after it has made a change; the step knows how to
// take the change back and how to make it again. The history is bounded both
// by its number of steps and by the memory the steps hold (a deleted subtree
// held for Undo costs its size): the oldest steps leave first, and a step
// leaves the history by being destroyed, which frees what it holds.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace undo {

class Step {
public:
    virtual ~Step() = default;
    // What the step did, for the menu: "delete of Letters", "rename".
    virtual std::string name() const = 0;
    // The memory the step holds, for the history's bound.
    virtual std::size_t bytes() const = 0;
    // Each returns false when the change could not be made (no memory, or the
    // things it acts on are gone); the history then keeps the step where it was.
    virtual bool undo() = 0;
    virtual bool redo() = 0;
};

class History {
public:
    History(std::size_t maxSteps, std::size_t maxBytes) : maxSteps_(maxSteps), maxBytes_(maxBytes) {}

    // Records a change that has been made. The steps that could have been redone
    // go. A step bigger than the whole bound is not kept, and the history before
    // it is dropped as well: undoing past a change that cannot be undone would
    // apply the older steps to a state they were not recorded in.
    void record(std::unique_ptr<Step> step);

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The step the next Undo or Redo would act on, or null.
    const Step* nextUndo() const { return canUndo() ? steps_[done_ - 1].get() : nullptr; }
    const Step* nextRedo() const { return canRedo() ? steps_[done_].get() : nullptr; }

    bool undo();
    bool redo();

    // The save point: the place in the history where the document was last
    // saved, so that the owner can tell whether Undo has brought it back there.
    // A new or cleared history knows no save point until one is marked.
    void markSaved() { saved_ = static_cast<long>(done_); }
    bool atSaved() const { return saved_ == static_cast<long>(done_); }

    // Drops every step (and what it holds) and the save point.
    void clear();

    std::size_t size() const { return steps_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::size_t maxSteps() const { return maxSteps_; }
    std::size_t maxBytes() const { return maxBytes_; }

private:
    void dropOldest();

    std::deque<std::unique_ptr<Step>> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) are done, the rest undone
    std::size_t bytes_ = 0;
    long saved_ = -1;       // -1: no saved state is reachable
    std::size_t maxSteps_;
    std::size_t maxBytes_;
};

// A name as a menu item shows it in "Undo rename of Letters": one line, a literal tilde,
// and short enough for a menu (40 bytes, then "...").
std::string MenuName(const char* name);

// The Edit menu's Undo or Redo item, in the user's language, naming the step it acts on
// ("~Undo rename of Letters\tCtrl+Z"); without a step name just "~Undo\tCtrl+Z".
std::string ItemText(bool redo, const std::string& stepName);

}  // namespace undo
