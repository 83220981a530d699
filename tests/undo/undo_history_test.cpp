#include "undo/undo_history.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A step that appends to or removes from a shared log, so the test sees the
// order in which changes are taken back and made again.
struct LogStep : undo::Step {
    LogStep(std::vector<int>& log, int value, std::size_t cost, int* alive = nullptr)
        : log(log), value(value), cost(cost), alive(alive) { if (alive) ++*alive; }
    ~LogStep() override { if (alive) --*alive; }
    std::string name() const override { return "step " + std::to_string(value); }
    std::size_t bytes() const override { return cost; }
    bool undo() override { if (fail) return false; log.pop_back(); return true; }
    bool redo() override { log.push_back(value); return true; }
    std::vector<int>& log;
    int value;
    std::size_t cost;
    int* alive;
    bool fail = false;
};

struct History : ::testing::Test {
    std::vector<int> log;
    int alive = 0;
    void make(undo::History& h, int value, std::size_t cost = 1) {
        log.push_back(value);
        h.record(std::make_unique<LogStep>(log, value, cost, &alive));
    }
};

TEST_F(History, UndoAndRedoWalkTheStepsInOrderAndANewChangeDropsTheRedoSteps)
{
    undo::History h(10, 100);
    make(h, 1);
    make(h, 2);
    make(h, 3);
    ASSERT_TRUE(h.undo());
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(log, std::vector<int>{1});
    EXPECT_EQ(h.nextRedo()->name(), "step 2");
    ASSERT_TRUE(h.redo());
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    make(h, 4);
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(alive, 3);  // step 3 was freed when it could no longer be redone
    EXPECT_EQ(h.bytes(), 3u);
}

TEST_F(History, BoundsDropTheOldestStepsAndFreeThem)
{
    struct Case { std::size_t maxSteps, maxBytes; std::vector<std::size_t> costs; std::size_t kept, bytes; };
    const Case cases[] = {
        {3, 100, {1, 1, 1, 1, 1}, 3, 3},   // by steps
        {10, 10, {4, 4, 4}, 2, 8},         // by memory
        {10, 10, {4, 4, 11}, 0, 0},        // a step past the whole bound is not kept, nor what came before
        {10, 10, {4, 10}, 1, 10},          // exactly the bound fits
    };
    for (const Case& c : cases) {
        undo::History h(c.maxSteps, c.maxBytes);
        int value = 0;
        for (std::size_t cost : c.costs)
            make(h, ++value, cost);
        EXPECT_EQ(h.size(), c.kept) << c.maxSteps << "/" << c.maxBytes;
        EXPECT_EQ(h.bytes(), c.bytes);
        EXPECT_EQ(alive, static_cast<int>(c.kept));
        h.clear();
        EXPECT_EQ(alive, 0);
        log.clear();
    }
}

TEST_F(History, TheSavePointIsFoundAgainByUndoAndRedoAndLostWhenItLeaves)
{
    undo::History h(2, 100);
    EXPECT_FALSE(h.atSaved());
    h.markSaved();
    make(h, 1);
    EXPECT_FALSE(h.atSaved());
    h.undo();
    EXPECT_TRUE(h.atSaved());
    h.redo();
    h.markSaved();
    h.undo();
    make(h, 2);  // the saved state was on the branch just dropped
    h.undo();
    EXPECT_FALSE(h.atSaved());
    h.redo();
    h.markSaved();
    make(h, 3);
    make(h, 4);  // step 2 leaves; the state after it is still reachable
    h.undo();
    h.undo();
    EXPECT_TRUE(h.atSaved());
    h.clear();
    h.markSaved();
    make(h, 5);
    make(h, 6);
    make(h, 7);  // step 5 leaves, and with it the way back to the state before it
    h.undo();
    h.undo();
    EXPECT_FALSE(h.atSaved());
}

TEST_F(History, AStepThatCannotBeUndoneStaysWhereItIs)
{
    undo::History h(10, 100);
    make(h, 1);
    log.push_back(2);
    auto step = std::make_unique<LogStep>(log, 2, 1);
    step->fail = true;
    h.record(std::move(step));
    EXPECT_FALSE(h.undo());
    EXPECT_EQ(h.nextUndo()->name(), "step 2");
    EXPECT_FALSE(h.canRedo());
}

}  // namespace
