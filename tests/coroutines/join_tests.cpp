/*
 * Checks in which resume a coroutine goes on after waiting on another resumable or block, and what
 * the joined side receives meanwhile. Many cases build a join, hand it to RunUntilWentOn and
 * compare the returned resume number with the counts and deltas kept by a CountingResumable.
 * Others advance a join by hand with MoveNext, or let an Executor drive a Joinable next to the
 * block that waits on it. Resumes are counted from 1, so 0 means that the wait has not ended.
 */
#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/exceptions.hpp"
#include "coroutines/executor.hpp"
#include "coroutines/executor_extensions.hpp"
#include "coroutines/joinable.hpp"
#include "coroutines/resumable_extensions.hpp"
#include "tests/coroutines/test_blocks.hpp"
#include "tests/named_case.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

namespace Velqor::Tarn {
namespace {

using Testing::CountingResumable;
using ::testing::ElementsAre;

// Yields `join`, then notes the resume in which it went on.
Block WaitFor(BlockPtr join, int& wentOnInResume, const int& resume) {
    co_yield join;
    wentOnInResume = resume;
    co_yield nullptr;
}

// Resumes a coroutine that waits on `join` with `delta` until it went on (or 100 times);
// returns the resume in which it went on.
int RunUntilWentOn(BlockPtr join, float delta) {
    // Both counters are declared before the coroutine because its frame keeps references to them,
    // so they must outlive it. `resume` goes in by reference so that WaitFor reads its value at
    // the moment it goes on, not the 0 it had at creation.
    int resume = 0;
    int wentOnInResume = 0;
    Coroutine coroutine(WaitFor(std::move(join), wentOnInResume, resume));
    // The limit of 100 ends the loop for a join that never finishes; the function then returns 0,
    // which matches no expected resume number.
    while (wentOnInResume == 0 && resume < 100) {
        ++resume;
        coroutine.Resume(delta);
    }
    return wentOnInResume;
}

TEST(JoinTest, AResumableThatFinishesInItsFirstResumeLetsTheJoiningBlockGoOnInTheSameResume) {
    auto joined = std::make_shared<CountingResumable>(1);
    EXPECT_EQ(RunUntilWentOn(ResumableExtensions::Join(joined), 0.1f), 1);
    EXPECT_THAT(joined->deltas, ElementsAre(0.1f));
}

TEST(JoinTest, AnAlreadyFinishedResumableEndsTheJoinAtOnceWithoutBeingResumed) {
    auto joined = std::make_shared<CountingResumable>(0);
    EXPECT_EQ(RunUntilWentOn(ResumableExtensions::Join(joined), 0.1f), 1);
    EXPECT_EQ(joined->resumes, 0);
}

TEST(JoinTest, TheJoinedResumableAdvancesOncePerResumeWithThatResumesDelta) {
    auto joined = std::make_shared<CountingResumable>(3);
    EXPECT_EQ(RunUntilWentOn(ResumableExtensions::Join(joined), 0.2f), 3);
    EXPECT_THAT(joined->deltas, ElementsAre(0.2f, 0.2f, 0.2f));
}

TEST(JoinTest, AJoinOfACoroutineDrivesItsBlocks) {
    int steps = 0;
    // The counter comes in as a parameter, not a capture: the closure is a temporary that dies at
    // the end of this statement, while the coroutine frame lives on and would be left with
    // dangling captures.
    auto joined = std::make_shared<Coroutine>([](int& steps) -> Block {
        ++steps;
        co_yield Coroutine::Sleep(0.25f);
        ++steps;
    }(steps));
    // Resume 1 takes the first step and yields the sleep. Resumes 2 to 4 add 0.1 each, and 0.3 is
    // the first sum to reach 0.25, so the joined body ends and the waiting block goes on in resume
    // 4.
    EXPECT_EQ(RunUntilWentOn(ResumableExtensions::Join(joined), 0.1f), 4);
    EXPECT_EQ(steps, 2);
}

// One timed join driven with deltas of 0.1: `endsInAdvance` is the resume in which the waiting
// block goes on, `resumes` how often the joined resumable was resumed by then.
struct TimedJoinCase : BwTesting::NamedCase {
    float waitTime;
    int finishAfter;
    int endsInAdvance;
    int resumes;
};
class TimedJoinTest : public ::testing::TestWithParam<TimedJoinCase> {};

TEST_P(TimedJoinTest, EndsWhenTheTimeIsUsedUpOrTheResumableFinishes) {
    const TimedJoinCase join = GetParam();
    auto joined = std::make_shared<CountingResumable>(join.finishAfter);
    EXPECT_EQ(RunUntilWentOn(ResumableExtensions::TimedJoin(joined, join.waitTime), 0.1f),
              join.endsInAdvance);
    EXPECT_EQ(joined->resumes, join.resumes);
}

// 1 << 30 is far above the 100 resumes RunUntilWentOn allows, so in those rows only the time can
// end the join. With 0.25 the fourth advance still resumes the target and then ends; zero or
// negative time ends in the first advance with no resume.
INSTANTIATE_TEST_SUITE_P(Cases, TimedJoinTest,
                         ::testing::Values(TimedJoinCase{"NeverFinishing", 0.25f, 1 << 30, 4, 4},
                                           TimedJoinCase{"NoTime", 0.0f, 1 << 30, 1, 0},
                                           TimedJoinCase{"NegativeTime", -1.0f, 1 << 30, 1, 0},
                                           TimedJoinCase{"FinishingInTheSecondAdvance", 1.0f, 2, 2, 2},
                                           TimedJoinCase{"AlreadyFinished", 1.0f, 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JoinWhileTest, AConditionFalseFromTheStartEndsAtOnceWithoutResuming) {
    auto joined = std::make_shared<CountingResumable>();
    int calls = 0;
    auto join = ResumableExtensions::JoinWhile(joined, [&] {
        ++calls;
        return false;
    });
    EXPECT_EQ(RunUntilWentOn(join, 0.1f), 1);
    EXPECT_EQ(joined->resumes, 0);
    EXPECT_EQ(calls, 2) << "the first advance tests before and after";
}

TEST(JoinWhileTest, AConditionThatFailsAfterTheThirdResumeEndsTheJoinInTheThirdAdvance) {
    auto joined = std::make_shared<CountingResumable>();
    auto join = ResumableExtensions::JoinWhile(joined, [&] { return joined->resumes < 3; });
    EXPECT_EQ(RunUntilWentOn(join, 0.1f), 3);
    EXPECT_EQ(joined->resumes, 3);
}

// JoinWhile goes by its condition, not by Finished(). The condition is already false when the
// third advance begins, yet that advance is expected to resume once more before it ends, which
// gives 3 resumes.
TEST(JoinWhileTest, AFinishedResumableIsStillResumedWhileTheConditionHolds) {
    auto joined = std::make_shared<CountingResumable>(0);
    int advances = 0;
    auto join = ResumableExtensions::JoinWhile(joined, [&] { return advances < 2; });
    EXPECT_TRUE(join->MoveNext());
    ++advances;
    EXPECT_TRUE(join->MoveNext());
    ++advances;
    EXPECT_FALSE(join->MoveNext());
    EXPECT_EQ(joined->resumes, 3);
}

// The resumable is finished from the start, and JoinWhile, which ignores that, gets a false
// condition instead, so each join ends on its first advance. Reset throws even before the join has
// begun.
TEST(JoinBlocksTest, CannotBeResetAndStayEndedOnceEnded) {
    auto finished = std::make_shared<CountingResumable>(0);
    for (const BlockPtr& join :
         {ResumableExtensions::Join(finished), ResumableExtensions::TimedJoin(finished, 1.0f),
          ResumableExtensions::JoinWhile(finished, [] { return false; })}) {
        EXPECT_THROW(join->Reset(), NotSupportedException);
        EXPECT_FALSE(join->MoveNext());
        EXPECT_FALSE(join->MoveNext());
        join->Dispose();
    }
    EXPECT_EQ(finished->resumes, 0);
}

TEST(JoinBlocksTest, OutsideAnyResumeTheJoinedResumableGetsADeltaOfZero) {
    auto joined = std::make_shared<CountingResumable>(1);
    EXPECT_FALSE(ResumableExtensions::Join(joined)->MoveNext());
    EXPECT_THAT(joined->deltas, ElementsAre(0.0f));
}

// The exception comes from the call that makes the join, not from its first advance.
TEST(JoinBlocksTest, MissingArgumentsAreRefused) {
    EXPECT_THROW(ResumableExtensions::Join(nullptr), NullReferenceException);
    EXPECT_THROW(ResumableExtensions::TimedJoin(nullptr, 1.0f), NullReferenceException);
    EXPECT_THROW(ResumableExtensions::JoinWhile(std::make_shared<CountingResumable>(), nullptr),
                 NullReferenceException);
}

class FailingResumable final : public IResumable {
public:
    bool Finished() const override { return false; }
    void Resume(float) override { throw std::runtime_error("joined failed"); }
};

TEST(JoinBlocksTest, AnErrorOfTheJoinedResumableReachesTheJoiningCoroutine) {
    Coroutine coroutine(ResumableExtensions::Join(std::make_shared<FailingResumable>()));
    EXPECT_THROW(coroutine.Resume(0.1f), std::runtime_error);
}

// Ends in advance count + 1: Steps(2) yields twice and reports its end in the third advance,
// Steps(0) ends in the first.
Block Steps(int count) {
    for (int i = 0; i < count; ++i) {
        co_yield nullptr;
    }
}

TEST(JoinableTest, AWaitingBlockGoesOnInTheFirstResumeAfterTheTargetsEndWasSeen) {
    Executor executor;
    auto joinable = Joinable::Make(Steps(2));
    int resume = 0;
    int wentOnInResume = 0;
    // Added first, so resumed after the joinable within each pass.
    ExecutorExtensions::Add(executor, WaitFor(joinable->Join(), wentOnInResume, resume));
    ExecutorExtensions::Add(executor, joinable);
    while (wentOnInResume == 0 && resume < 10) {
        ++resume;
        executor.Resume(0.1f);
    }
    EXPECT_EQ(wentOnInResume, 3) << "the target reports its end in the third advance";
    EXPECT_FALSE(joinable->Running());
}

TEST(JoinableTest, AJoinOfAJoinableWhoseTargetHasEndedGoesOnInTheSameResume) {
    auto joinable = Joinable::Make(Steps(0));
    EXPECT_FALSE(joinable->MoveNext());
    EXPECT_EQ(RunUntilWentOn(joinable->Join(), 0.1f), 1);
}

TEST(JoinableTest, PassesCurrentResetAndDisposeToItsTarget) {
    auto log = std::make_shared<Testing::EventLog>();
    auto target = Testing::MakeScript("T", log, {nullptr});
    auto joinable = Joinable::Make(target);
    EXPECT_TRUE(joinable->MoveNext());
    EXPECT_TRUE(joinable->Current().IsNone());
    joinable->Dispose();
    EXPECT_THAT(log->Events(), ElementsAre("T step", "T dispose"));
    EXPECT_THROW(joinable->Join()->Reset(), NotSupportedException);
    EXPECT_THROW(Joinable(nullptr), NullReferenceException);
}

} // namespace
} // namespace Velqor::Tarn
