/*
 * Checks how an executor passes Resume on to its members and what happens when the member list
 * changes while a pass is running. Members are kept in the order they were added, but a pass walks
 * them from newest to oldest, so many tests choose the order of adding to place one member before
 * or after another in the pass. Finished members are dropped in one step after the walk. Removals
 * show in Count and Contains at once, while members added during a pass wait for the next one to
 * be resumed.
 */
#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/exceptions.hpp"
#include "coroutines/executor.hpp"
#include "coroutines/executor_extensions.hpp"
#include "tests/coroutines/test_blocks.hpp"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace Velqor::Tarn {
namespace {

using Testing::CountingResumable;
using ::testing::ElementsAre;
using Testing::EventLog;

// The name is taken by value because the coroutine frame outlives the call: a reference to the
// temporary string made from a literal would dangle by the first step. The log is a reference and
// must outlive the block's steps.
Block Forever(EventLog& log, std::string name) {
    for (;;) {
        log.Add(name);
        co_yield nullptr;
    }
}

Block Once(EventLog& log, std::string name) {
    log.Add(name);
    co_return;
}

// Runs the action in its first step only. The action is a by-value parameter, so it and its
// captures live in the coroutine frame.
Block RunThenSuspend(std::function<void()> action) {
    action();
    co_yield nullptr;
    // Looping keeps the member unfinished, so it stays in the executor and in the counts the tests
    // check.
    for (;;) {
        co_yield nullptr;
    }
}

// Resumed by a pass, it changes the executor that holds it.
class ActingResumable final : public IResumable {
public:
    explicit ActingResumable(std::function<void()> action) : _action(std::move(action)) {}
    // Never finished, so it leaves the executor only by being removed or cleared.
    bool Finished() const override { return false; }
    void Resume(float) override { _action(); }

private:
    std::function<void()> _action;
};

class ExecutorTest : public ::testing::Test {
protected:
    Executor executor;
    EventLog log;
};

TEST_F(ExecutorTest, AnEmptyExecutorIsFinishedAndEmptyUntilAnUnfinishedMemberIsAdded) {
    EXPECT_TRUE(executor.Finished());
    EXPECT_TRUE(executor.Empty());
    EXPECT_EQ(executor.Count(), 0u);
    EXPECT_FALSE(executor.IsReadOnly());
    ExecutorExtensions::Add(executor, Forever(log, "A"));
    EXPECT_FALSE(executor.Finished());
    EXPECT_FALSE(executor.Empty());
    EXPECT_EQ(executor.Count(), 1u);
}

TEST_F(ExecutorTest, APassResumesTheNewestMemberFirstAndTheOldestLast) {
    for (const char* name : {"A", "B", "C"}) {
        ExecutorExtensions::Add(executor, Forever(log, name));
    }
    executor.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("C", "B", "A"));
}

TEST_F(ExecutorTest, FinishedMembersAreDroppedAfterThePassKeepingTheOrderOfTheOthers) {
    auto a = ExecutorExtensions::Add(executor, Forever(log, "A"));
    ExecutorExtensions::Add(executor, Once(log, "B"));
    auto c = ExecutorExtensions::Add(executor, Forever(log, "C"));
    executor.Resume(0.1f);
    EXPECT_EQ(executor.Count(), 2u);
    std::vector<std::shared_ptr<IResumable>> members(executor.begin(), executor.end());
    // The pass ran C, B, A, yet the list keeps the order of adding. B ended in its single step and
    // was dropped.
    EXPECT_THAT(members, ElementsAre(a, c));
}

TEST_F(ExecutorTest, ACoroutineWithNoBlockIsDroppedAtTheEndOfTheNextPass) {
    auto idle = ExecutorExtensions::Add(executor, nullptr);
    EXPECT_TRUE(idle->Finished());
    // Although finished from the start, it counts as a member until a pass cleans up.
    EXPECT_EQ(executor.Count(), 1u);
    executor.Resume(0.1f);
    EXPECT_EQ(executor.Count(), 0u);
}

TEST_F(ExecutorTest, AMemberDisposedBetweenPassesIsDroppedByTheNextPass) {
    auto coroutine = ExecutorExtensions::Add(executor, Forever(log, "A"));
    executor.Resume(0.1f);
    coroutine->Dispose();
    executor.Resume(0.1f);
    EXPECT_TRUE(executor.Empty());
}

TEST_F(ExecutorTest, AMemberDisposedByAnotherAfterItsOwnResumeIsDroppedByThatPass) {
    auto early = ExecutorExtensions::Add(executor, Forever(log, "early"));
    // Captured by reference because the member that disposes it is added first; the pointer is set
    // before the pass runs the action.
    std::shared_ptr<Coroutine> victim;
    ExecutorExtensions::Add(executor, RunThenSuspend([&] { victim->Dispose(); }));
    victim = ExecutorExtensions::Add(executor, Forever(log, "victim"));
    executor.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("victim", "early"));
    std::vector<std::shared_ptr<IResumable>> members(executor.begin(), executor.end());
    EXPECT_EQ(members.size(), 2u);
    // The walk is victim, disposer, early. The victim was unfinished after its own turn, so
    // dropping it in this pass requires the check to come after the whole walk.
    EXPECT_FALSE(executor.Contains(victim));
}

TEST_F(ExecutorTest, AMemberAddedDuringAPassIsFirstResumedInTheNextPass) {
    ExecutorExtensions::Add(executor, Forever(log, "A"));
    ExecutorExtensions::Add(executor, RunThenSuspend([this] {
                                log.Add("adder");
                                ExecutorExtensions::Add(executor, Forever(log, "new"));
                            }));
    executor.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("adder", "A"));
    EXPECT_EQ(executor.Count(), 3u);
    log.Clear();
    executor.Resume(0.1f);
    // The adder is resumed here too, but its action ran in the first pass, so it logs nothing.
    EXPECT_THAT(log.Events(), ElementsAre("new", "A"));
}

TEST_F(ExecutorTest, AFinishedMemberAddedDuringAPassIsDroppedByThatPass) {
    ExecutorExtensions::Add(executor, RunThenSuspend([this] { ExecutorExtensions::Add(executor, nullptr); }));
    executor.Resume(0.1f);
    // Only the adder is left: the new member was never resumed, yet the clean-up at the end of the
    // pass covers it as well.
    EXPECT_EQ(executor.Count(), 1u);
}

TEST_F(ExecutorTest, AMemberThatRemovesItselfDuringAPassStaysAliveUntilThePassEnds) {
    // A weak pointer, since an action holding a shared pointer to its own member would form a
    // cycle and the member would never be freed.
    std::weak_ptr<IResumable> watched;
    auto self = std::make_shared<ActingResumable>([&] {
        executor.Remove(watched.lock());
        // The temporary from lock() is gone by now and the test has moved its own pointer away, so
        // what keeps the member alive is the executor itself. Without that, the running action
        // would be destroyed under its own feet.
        EXPECT_FALSE(watched.expired());
        log.Add("removed itself");
    });
    watched = self;
    ExecutorExtensions::Add(executor, Forever(log, "A"));
    executor.Add(std::move(self));
    executor.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("removed itself", "A"));
    EXPECT_TRUE(watched.expired()) << "the executor held the last reference";
    EXPECT_EQ(executor.Count(), 1u);
}

TEST_F(ExecutorTest, AMemberRemovedByAnotherDuringAPassIsSkippedByThatPass) {
    // Added first, so its turn would come after the member that removes it.
    auto victim = ExecutorExtensions::Add(executor, Forever(log, "victim"));
    executor.Add(std::make_shared<ActingResumable>([&] {
        EXPECT_TRUE(executor.Remove(victim));
        EXPECT_FALSE(executor.Contains(victim));
        // The count drops during the pass: two members less the victim leaves the one now running.
        EXPECT_EQ(executor.Count(), 1u);
    }));
    executor.Resume(0.1f);
    EXPECT_TRUE(log.Events().empty());
    EXPECT_EQ(executor.Count(), 1u);
}

TEST_F(ExecutorTest, ClearDuringAPassSkipsTheRestAndKeepsOnlyWhatIsAddedAfterIt) {
    ExecutorExtensions::Add(executor, Forever(log, "A"));
    executor.Add(std::make_shared<ActingResumable>([&] {
        executor.Clear();
        EXPECT_TRUE(executor.Empty());
        // Added after the clearing, so it survives, but it has to wait for the next pass.
        ExecutorExtensions::Add(executor, Forever(log, "late"));
    }));
    executor.Resume(0.1f);
    EXPECT_TRUE(log.Events().empty());
    ASSERT_EQ(executor.Count(), 1u);
    executor.Resume(0.1f);
    // The acting member was cleared too; had it stayed, it would have cleared the list again
    // before "late" had its turn.
    EXPECT_THAT(log.Events(), ElementsAre("late"));
}

TEST_F(ExecutorTest, ResumingAnExecutorDuringItsOwnPassRaises) {
    executor.Add(std::make_shared<ActingResumable>([&] { executor.Resume(0.1f); }));
    EXPECT_THROW(executor.Resume(0.1f), InvalidOperationException);
    // The failed pass must not leave the executor unusable.
    EXPECT_NO_THROW(executor.Clear());
}

class FailingResumable final : public IResumable {
public:
    bool Finished() const override { return false; }
    void Resume(float) override { throw std::runtime_error("member failed"); }
};

TEST_F(ExecutorTest, AMembersErrorLeavesThePassAndNoFinishedMemberIsDropped) {
    ExecutorExtensions::Add(executor, Forever(log, "not visited"));
    executor.Add(std::make_shared<FailingResumable>());
    ExecutorExtensions::Add(executor, Once(log, "finished"));
    EXPECT_THROW(executor.Resume(0.1f), std::runtime_error);
    EXPECT_THAT(log.Events(), ElementsAre("finished"));
    // The walk goes "finished", the failing member, "not visited". The error leaves before the
    // clean-up, so even the member that has ended is still counted.
    EXPECT_EQ(executor.Count(), 3u);
}

TEST_F(ExecutorTest, AddRemoveContainsAndCopyToWorkLikeAList) {
    auto a = std::make_shared<CountingResumable>();
    auto b = std::make_shared<CountingResumable>();
    executor.Add(a);
    executor.Add(b);
    // The same member may be added twice. The list is a, b, a, and Remove below takes out the
    // first a, leaving b, a.
    executor.Add(a);
    EXPECT_TRUE(executor.Contains(b));
    EXPECT_TRUE(executor.Remove(a));
    EXPECT_FALSE(executor.Remove(std::make_shared<CountingResumable>()));

    std::vector<std::shared_ptr<IResumable>> copy(3);
    executor.CopyTo(copy, 1);
    EXPECT_THAT(copy, ElementsAre(nullptr, b, a)) << "the first occurrence went";
    // Two members starting at index 2 would need four slots, and the target has three.
    EXPECT_THROW(executor.CopyTo(copy, 2), ArgumentException);

    executor.Clear();
    EXPECT_TRUE(executor.Empty());
    EXPECT_FALSE(executor.Contains(b));
}

TEST_F(ExecutorTest, ANullMemberIsRefused) {
    EXPECT_THROW(executor.Add(nullptr), NullReferenceException);
}

TEST_F(ExecutorTest, AnExecutorCanBeAMemberOfAnotherAndPassesItsDeltaOn) {
    auto inner = std::make_shared<Executor>();
    // Made to finish after two resumes, which lets the second pass end both executors.
    auto counter = std::make_shared<CountingResumable>(2);
    inner->Add(counter);
    executor.Add(inner);
    executor.Resume(0.25f);
    executor.Resume(0.5f);
    EXPECT_THAT(counter->deltas, ElementsAre(0.25f, 0.5f));
    EXPECT_TRUE(inner->Finished());
    EXPECT_TRUE(executor.Finished()) << "the inner executor finished in the same pass";
}

TEST_F(ExecutorTest, TheExecutorNeverDisposesItsMembers) {
    auto coroutine = ExecutorExtensions::Add(executor, Forever(log, "A"));
    executor.Clear();
    executor.Resume(0.1f);
    // Clear lets go of the coroutine without disposing it, so whoever still holds it can go on
    // resuming it.
    EXPECT_FALSE(coroutine->Finished());
    coroutine->Resume(0.1f);
    // The single "A" comes from the direct Resume; the pass after Clear did not reach the
    // coroutine.
    EXPECT_THAT(log.Events(), ElementsAre("A"));
}

} // namespace
} // namespace Velqor::Tarn
