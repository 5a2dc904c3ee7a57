/*
 * Checks the two racing combinators, Monad::WhenAnyCompleted and Monad::WhenAnyCompletedOrFaulted,
 * against scripted members. A Runner steps the race, then its Result or Error and the disposal
 * order in the shared EventLog are compared. A pass runs from the last member to the first and is
 * finished even after one has decided, so of several deciders in one step the front-most wins;
 * losers still running are then disposed in member order. The first combinator drops failures
 * unless nobody succeeds, when it gives an AggregateException, while the second lets a failure
 * decide too.
 */
#include "monads/first_concurrent_monad.hpp"
#include "monads/simple_monad.hpp"
#include "tests/monads/test_monads.hpp"
#include "tests/named_case.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Velqor::Tarn {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Testing::EventLog;
using Testing::MakeError;
using Testing::MakeMembers;
using Testing::MessageOf;
using Testing::Runner;
using Testing::Scripted;

// One row of the race table. A member with s suspensions ends in step s + 1, and the one at
// 1-based position p succeeds with p * 10, so the deciding member fixes both the step and the
// result.
struct FirstCase : BwTesting::NamedCase {
    bool onlyCompleted;
    std::vector<Testing::MemberScript> members; // results are 10, 20, 30...
    int endsInStep;
    int result;                          // when no error
    std::string error;                   // the member's name, or "aggregate"
    std::vector<std::string> aggregated; // the aggregate's inner errors
    std::vector<std::string> disposals;
};

class FirstConcurrentCaseTest : public ::testing::TestWithParam<FirstCase> {};

TEST_P(FirstConcurrentCaseTest, TheRightMemberDecidesInTheRightStep) {
    const FirstCase& c = GetParam();
    const auto log = std::make_shared<EventLog>();
    const std::vector<MonadPtr<int>> members = MakeMembers(c.members, log);
    const MonadPtr<int> first =
        c.onlyCompleted ? Monad::WhenAnyCompleted(members) : Monad::WhenAnyCompletedOrFaulted(members);
    Runner runner(first);
    EXPECT_EQ(runner.RunToEnd(), c.endsInStep);
    if (c.error.empty()) {
        EXPECT_FALSE(first->Error());
        EXPECT_EQ(first->Result(), c.result);
    } else if (c.error == "aggregate") {
        // The type and inner errors are reached by rethrowing, since an exception_ptr cannot be
        // inspected in place; another exception type is reported as a test failure instead of
        // escaping.
        try {
            std::rethrow_exception(first->Error());
        } catch (const AggregateException& aggregate) {
            std::vector<std::string> inner;
            for (const std::exception_ptr& error : aggregate.InnerExceptions()) {
                inner.push_back(MessageOf(error));
            }
            EXPECT_THAT(inner, ElementsAreArray(c.aggregated));
        } catch (...) {
            ADD_FAILURE() << "expected an aggregate";
        }
    } else {
        EXPECT_EQ(MessageOf(first->Error()), c.error);
    }
    EXPECT_THAT(log->Only(" dispose"), ElementsAreArray(c.disposals));
}

// In the first row A fails in step 1 and is dropped, B succeeds in step 3 with 20, and C is
// cancelled. In the second B, C and A fail in steps 1, 2 and 4, but the aggregate lists A, B, C by
// position. When A and C both end in step 2, C is visited first and A overrides it, whether A
// brings a success or a failure. With no members nobody can decide, so both combinators end in
// step 1 with an empty aggregate.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstConcurrentCaseTest,
    ::testing::Values(
        FirstCase{"CompletedOnlyDropsAnEarlyFailureAndTakesTheFirstSuccess",
                  true,
                  {{0, true}, {2, false}, {9, false}},
                  3,
                  20,
                  "",
                  {},
                  {"A dispose", "B dispose", "C dispose"}},
        FirstCase{"CompletedOnlyAggregatesEveryFailureInMemberOrder",
                  true,
                  {{3, true}, {0, true}, {1, true}},
                  4,
                  0,
                  "aggregate",
                  {"A", "B", "C"},
                  {"B dispose", "C dispose", "A dispose"}},
        FirstCase{"OrFaultedFailsWithTheFirstFailureAndCancelsTheRest",
                  false,
                  {{2, false}, {1, true}},
                  2,
                  0,
                  "B",
                  {},
                  {"B dispose", "A dispose"}},
        FirstCase{"TheFrontMostOfTwoSuccessesInOneStepWins",
                  true,
                  {{1, false}, {5, false}, {1, false}},
                  2,
                  10,
                  "",
                  {},
                  {"C dispose", "A dispose", "B dispose"}},
        FirstCase{"OrFaultedTheFrontMostFailureBeatsALaterSuccessInTheSameStep",
                  false,
                  {{1, true}, {5, false}, {1, false}},
                  2,
                  0,
                  "A",
                  {},
                  {"C dispose", "A dispose", "B dispose"}},
        FirstCase{"ImmediateMembersLetTheFrontMostDecideInTheFirstStep",
                  true,
                  {{0, false}, {0, false}},
                  1,
                  10,
                  "",
                  {},
                  {"B dispose", "A dispose"}},
        FirstCase{"CompletedOnlyWithNoMembersFailsWithAnEmptyAggregate", true, {}, 1, 0, "aggregate", {}, {}},
        FirstCase{"OrFaultedWithNoMembersFailsWithAnEmptyAggregate", false, {}, 1, 0, "aggregate", {}, {}},
        FirstCase{"CompletedOnlyALastSuccessAfterFailuresDecidesWithoutAnAggregate",
                  true,
                  {{0, true}, {1, true}, {3, false}},
                  4,
                  30,
                  "",
                  {},
                  {"A dispose", "B dispose", "C dispose"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirstConcurrentMonadTest, APassIsNeverCutShortOnceAMemberHasDecided) {
    const auto log = std::make_shared<EventLog>();
    Runner runner(Monad::WhenAnyCompleted(Scripted("A", log, 3, 1), Scripted("B", log, 3, 2),
                                          Scripted("C", log, 0, 3)));
    EXPECT_EQ(runner.RunToEnd(), 1);
    // C decides at once, yet B and A are still started and take a first step before being
    // cancelled. The cancelling walk goes A then B, and lets go of one block before disposing the
    // next.
    EXPECT_THAT(log->Events(),
                ElementsAre("C do", "C step", "C dispose", "C destroy", "B do", "B step", "A do", "A step",
                            "A dispose", "A destroy", "B dispose", "B destroy"));
}

TEST(FirstConcurrentMonadTest, DisposingARunningCombinatorDisposesEveryRunningMemberAndDecidesNothing) {
    const auto log = std::make_shared<EventLog>();
    const MonadPtr<int> first =
        Monad::WhenAnyCompletedOrFaulted(Scripted("A", log, 5, 1), Scripted("B", log, 5, 2));
    Runner runner(first);
    runner.Step();
    runner.GetCoroutine().Dispose();
    EXPECT_THAT(log->Only(" dispose"), ElementsAre("A dispose", "B dispose"));
    EXPECT_FALSE(first->Error());
    EXPECT_EQ(first->Result(), 0);
}

TEST(FirstConcurrentMonadTest, AThrowingMemberLeavesTheStepAfterEveryMemberIsDisposedAndWritesNothing) {
    const auto log = std::make_shared<EventLog>();
    const auto a = Scripted("A", log, 0, 1);
    const auto b = Scripted("B", log, 5, 2);
    b->throwAtStep = 2;
    const MonadPtr<int> first = Monad::WhenAnyCompleted(Scripted("C", log, 5, 3), b);
    Runner runner(first);
    runner.Step();
    EXPECT_THROW(runner.Step(), Testing::TestError);
    // Both members suspended in step 1, so both have blocks when B throws in step 2, and the
    // cleanup runs in member order. The exception leaves the resume and does not count as a
    // failure of B, so nothing is recorded.
    EXPECT_THAT(log->Only(" dispose"), ElementsAre("C dispose", "B dispose"));
    EXPECT_FALSE(first->Error());
    EXPECT_EQ(first->Result(), 0);
}

TEST(FirstConcurrentMonadTest, AMissingListOrMemberIsANullReferenceErrorFromTheFirstStep) {
    Runner noList(Monad::WhenAnyCompleted(SharedArray<MonadPtr<int>>()));
    EXPECT_THROW(noList.Step(), NullReferenceException);
    const auto log = std::make_shared<EventLog>();
    // The null is placed in front so that B, visited earlier, is already running when it is met
    // and has to be disposed.
    const std::vector<MonadPtr<int>> members{MonadPtr<int>(), Scripted("B", log, 5, 2)};
    Runner noMember(Monad::WhenAnyCompletedOrFaulted(members));
    EXPECT_THROW(noMember.Step(), NullReferenceException);
    EXPECT_THAT(log->Only(" dispose"), ElementsAre("B dispose"));
}

TEST(FirstConcurrentMonadTest, ARunAfterADecidedRunDecidesByTheEarlierDeciderUnlessReplaced) {
    const auto log = std::make_shared<EventLog>();
    const auto quick = Scripted("A", log, 0, 1);
    const auto slow = Scripted("B", log, 3, 2);
    const MonadPtr<int> first = Monad::WhenAnyCompleted(quick, slow);
    Runner once(first);
    once.RunToEnd();
    EXPECT_EQ(first->Result(), 1);
    // Neither member could end in the first step now, as both suspend three times. The run still
    // ends there because A is remembered as decider, and A's own Result stays 1, since the
    // scripted 7 is copied only when a run of A ends.
    quick->suspensions = 3;
    quick->result = 7;
    Runner again(first);
    EXPECT_EQ(again.RunToEnd(), 1) << "the earlier decider is still recorded";
    EXPECT_EQ(first->Result(), 1);
}

TEST(FirstConcurrentMonadTest, AnAggregateFailureStaysThroughALaterSuccessfulRun) {
    const auto log = std::make_shared<EventLog>();
    const auto only = Scripted("A", log, 0, 5, MakeError("A"));
    const MonadPtr<int> first = Monad::WhenAnyCompleted(only);
    Runner failing(first);
    failing.RunToEnd();
    // The first run left an aggregate in Error. The second succeeds and writes 5 but leaves that
    // error in place, so after reuse a set Error does not mean that the latest run failed.
    only->error = nullptr;
    Runner succeeding(first);
    EXPECT_EQ(succeeding.RunToEnd(), 1);
    EXPECT_EQ(first->Result(), 5);
    EXPECT_TRUE(first->Error()) << "a success does not clear the error";
}

} // namespace
} // namespace Velqor::Tarn
