/*
 * Checks that Defer runs its actions from newest to oldest, keeps them after a run, and acts only
 * on an explicit Dispose.
 */
#include "coroutines/defer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velqor::Tarn {
namespace {

using ::testing::ElementsAre;

class DeferTest : public ::testing::Test {
protected:
    // The action copies the name but reaches the fixture through this, so it must not outlive the
    // test.
    Defer::Action Note(std::string name) {
        return [this, name] {
            ran.push_back(name);
        };
    }

    Defer defer;
    std::vector<std::string> ran;
};

TEST_F(DeferTest, RunsTheNewestActionFirstAndRunsThemAllAgainOnASecondDispose) {
    for (const char* name : {"A", "B", "C"}) {
        defer.Add(Note(name));
    }
    defer.Dispose();
    EXPECT_THAT(ran, ElementsAre("C", "B", "A"));
    defer.Dispose();
    EXPECT_THAT(ran, ElementsAre("C", "B", "A", "C", "B", "A"));
}

TEST_F(DeferTest, WithNoActionsDisposeDoesNothing) {
    EXPECT_NO_THROW(defer.Dispose());
    // A null action is accepted, and the next Dispose must get past it without calling it.
    defer.Add(nullptr);
    EXPECT_NO_THROW(defer.Dispose());
}

TEST_F(DeferTest, AnActionsErrorStopsTheRunBeforeTheEarlierAddedActions) {
    defer.Add(Note("A"));
    defer.Add([] { throw std::runtime_error("clean-up failed"); });
    defer.Add(Note("C"));
    EXPECT_THROW(defer.Dispose(), std::runtime_error);
    // C runs first, the second action throws, and A is never reached.
    EXPECT_THAT(ran, ElementsAre("C"));
}

TEST_F(DeferTest, AnActionAddedWhileDisposingRunsFromTheNextDispose) {
    defer.Add(Note("A"));
    defer.Add([this] {
        ran.push_back("adder");
        defer.Add(Note("late"));
    });
    defer.Dispose();
    EXPECT_THAT(ran, ElementsAre("adder", "A"));
    ran.clear();
    defer.Dispose();
    // "late" is now the newest, so it leads. The adder has meanwhile added another one, which
    // waits for a third Dispose.
    EXPECT_THAT(ran, ElementsAre("late", "adder", "A"));
}

TEST_F(DeferTest, DestroyingADeferRunsNothing) {
    {
        // Leaving the scope without calling Dispose drops the action unrun.
        Defer scoped;
        scoped.Add(Note("A"));
    }
    EXPECT_TRUE(ran.empty());
}

} // namespace
} // namespace Velqor::Tarn
