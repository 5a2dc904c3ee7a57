/*
 * Drives Monad::WaitAll one step at a time and checks when it completes, what it holds then and
 * how it treats its members. Scripted members pause for a set number of steps, then succeed or
 * fail, and write their calls to a shared EventLog, from which the tests read the order of
 * starting, stepping and disposal. The central rule is that a member's failure becomes a status in
 * the result and not an error of the combinator. An exception thrown out of a member's step, or a
 * null list or member, does leave the step, after the members already added have been disposed.
 */
#include "monads/bind_monad.hpp"
#include "monads/simple_monad.hpp"
#include "monads/wait_all_concurrent_monad.hpp"
#include "tests/monads/test_monads.hpp"
#include "tests/named_case.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace Velqor::Tarn {
namespace {

using ::testing::ElementsAre;
using Testing::EventLog;
using Testing::MakeError;
using Testing::MakeMembers;
using Testing::MessageOf;
using Testing::Runner;
using Testing::Scripted;

// "ok 10" or "error A" per status, in order.
std::vector<std::string> Describe(const std::vector<CompletionStatus<int>>& statuses) {
    std::vector<std::string> described;
    for (const CompletionStatus<int>& status : statuses) {
        described.push_back(status.Error() ? "error " + MessageOf(status.Error())
                                           : "ok " + std::to_string(status.Result()));
    }
    return described;
}

// A member script is a number of pauses and whether the member then fails. Values and error names
// follow the position in the list: the second member gives "ok 20" or "error B".
struct WaitAllCase : BwTesting::NamedCase {
    std::vector<Testing::MemberScript> members;
    // One more than the longest member's pauses, since a member with none ends in step 1: pauses
    // of 1, 0 and 2 give 3. An empty list still takes one step.
    int endsInStep;
    std::vector<std::string> statuses;
};

class WaitAllCaseTest : public ::testing::TestWithParam<WaitAllCase> {};

TEST_P(WaitAllCaseTest, CompletesWhenTheLastMemberEndsWithStatusesInMemberOrder) {
    const WaitAllCase& c = GetParam();
    const auto log = std::make_shared<EventLog>();
    const std::vector<MonadPtr<int>> members = MakeMembers(c.members, log);
    const auto all = Monad::WaitAll(members);
    // The result stays null until completion, so callers can tell "not finished" from "finished
    // with no members", which gives an empty array.
    EXPECT_FALSE(all->Result());
    Runner runner(all);
    EXPECT_EQ(runner.RunToEnd(), c.endsInStep);
    // Holds even for the case where all the members fail; their errors are found only in the
    // statuses.
    EXPECT_FALSE(all->Error());
    // Has to be an ASSERT, as the next line dereferences the result.
    ASSERT_TRUE(all->Result());
    EXPECT_THAT(Describe(*all->Result()), ::testing::ElementsAreArray(c.statuses));
}

// In the second case the first member fails in step 1 and the other runs on to step 5, which ends
// the whole. In the last case the members end in steps 2, 3 and 1, yet the statuses read 10, 20,
// 30.
INSTANTIATE_TEST_SUITE_P(Cases, WaitAllCaseTest,
                         ::testing::Values(WaitAllCase{"NoMembersCompleteAtOnce", {}, 1, {}},
                                           WaitAllCase{"AFailureInTheFirstStepDoesNotStopTheOthers",
                                                       {{0, true}, {4, false}},
                                                       5,
                                                       {"error A", "ok 20"}},
                                           WaitAllCase{"EveryMemberFailingStillCompletes",
                                                       {{1, true}, {0, true}, {2, true}},
                                                       3,
                                                       {"error A", "error B", "error C"}},
                                           WaitAllCase{"StatusesFollowMemberOrderNotEndingOrder",
                                                       {{1, false}, {2, false}, {0, false}},
                                                       3,
                                                       {"ok 10", "ok 20", "ok 30"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaitAllConcurrentMonadTest, DoIsCalledFirstMemberFirstButTheLastMemberStepsFirst) {
    const auto log = std::make_shared<EventLog>();
    Runner runner(Monad::WaitAll<int>({Scripted("A", log, 1, 0), Scripted("B", log, 1, 0)}));
    // One step covers both phases: all members are started in list order, then stepped from the
    // back. With one pause each, neither has ended yet.
    runner.Step();
    EXPECT_THAT(log->Events(), ElementsAre("A do", "B do", "B step", "A step"));
}

TEST(WaitAllConcurrentMonadTest, ThePairShapeIsAbsentBeforeCompletionAndHoldsBothStatusesAfter) {
    const auto log = std::make_shared<EventLog>();
    const auto pair =
        Monad::WaitAll(Scripted("A", log, 2, 4, MakeError("A")), Scripted("B", log, 0, std::string("b")));
    Runner runner(pair);
    // B has no pauses and ends in this step, but A still runs, so the pair must stay absent.
    runner.Step();
    EXPECT_FALSE(pair->Result()) << "no pair of empty statuses before completion";
    // The count includes the step made by hand above: A pauses twice and so ends in step 3.
    EXPECT_EQ(runner.RunToEnd(), 3);
    ASSERT_TRUE(pair->Result());
    const auto& [first, second] = *pair->Result();
    EXPECT_EQ(MessageOf(first.Error()), "A");
    EXPECT_FALSE(second.Error());
    EXPECT_EQ(second.Result(), "b");
    EXPECT_FALSE(pair->Error());
}

TEST(WaitAllConcurrentMonadTest, TheTripleShapeHoldsThreeStatuses) {
    const auto triple =
        Monad::WaitAll(Monad::With(1), Monad::WithError<double>(MakeError("x")), Monad::With('c'));
    Runner runner(triple);
    // All three members end at once, so the combinator completes in its first step; the failing
    // one in the middle leaves its neighbours' values alone.
    EXPECT_EQ(runner.RunToEnd(), 1);
    const auto& [a, b, c] = *triple->Result();
    EXPECT_EQ(a.Result(), 1);
    EXPECT_EQ(MessageOf(b.Error()), "x");
    EXPECT_EQ(c.Result(), 'c');
}

TEST(WaitAllConcurrentMonadTest, AFollowingBindAlwaysGoesOnToItsBinder) {
    const auto all = Monad::WaitAll({Monad::WithError<int>(MakeError("x")), Monad::With(2)});
    // Map would skip its function if `all` had an error. The size of 2 shows that the function ran
    // and that the failed member has its place in the array.
    const MonadPtr<std::size_t> count =
        Monad::Map(all, [](const SharedArray<CompletionStatus<int>>& statuses) { return statuses->size(); });
    Runner runner(count);
    runner.RunToEnd();
    EXPECT_FALSE(count->Error());
    EXPECT_EQ(count->Result(), 2u);
}

TEST(WaitAllConcurrentMonadTest, DisposingARunningCombinatorDisposesRunningMembersInMemberOrder) {
    const auto log = std::make_shared<EventLog>();
    const auto all =
        Monad::WaitAll<int>({Scripted("A", log, 5, 0), Scripted("B", log, 0, 0), Scripted("C", log, 5, 0)});
    Runner runner(all);
    runner.Step();
    runner.GetCoroutine().Dispose();
    // B ends in step 1 and is disposed there, which puts it first in the log. Disposing the
    // combinator then reaches only the members still running, A before C.
    EXPECT_THAT(log->Only(" dispose"), ElementsAre("B dispose", "A dispose", "C dispose"));
    EXPECT_FALSE(all->Result());
}

TEST(WaitAllConcurrentMonadTest, AMemberWhoseFirstStepThrowsLeavesTheStepAfterEveryMemberIsDisposed) {
    const auto log = std::make_shared<EventLog>();
    const auto a = Scripted("A", log, 5, 0);
    const auto b = Scripted("B", log, 5, 0);
    // Unlike a scripted failure, this exception comes out of the member's step itself, so it is
    // not turned into a status.
    b->throwAtStep = 1;
    const auto all = Monad::WaitAll({MonadPtr<int>(a), MonadPtr<int>(b)});
    Runner runner(all);
    EXPECT_THROW(runner.Step(), Testing::TestError);
    // A is disposed too, although it did not throw; otherwise it would be left running with nobody
    // to step it.
    EXPECT_THAT(log->Only(" dispose"), ElementsAre("A dispose", "B dispose"));
    EXPECT_FALSE(all->Result());
}

TEST(WaitAllConcurrentMonadTest, AMissingListOrMemberIsANullReferenceErrorAfterDisposingTheMembersAdded) {
    // Building the monad over a null list does not throw; the error comes with the first step.
    Runner noList(Monad::WaitAll(SharedArray<MonadPtr<int>>()));
    EXPECT_THROW(noList.Step(), NullReferenceException);

    const auto log = std::make_shared<EventLog>();
    Runner noMember(Monad::WaitAll({MonadPtr<int>(Scripted("A", log, 5, 0)), MonadPtr<int>()}));
    EXPECT_THROW(noMember.Step(), NullReferenceException);
    // A was started before the empty second member was met, so it must be cleaned up. There is no
    // "A step", because stepping begins only after all members have been started.
    EXPECT_THAT(log->Events(), ElementsAre("A do", "A dispose", "A destroy"));
}

TEST(WaitAllConcurrentMonadTest, ALaterRunKeepsTheEarlierResultUntilItCompletes) {
    const auto log = std::make_shared<EventLog>();
    const auto all = Monad::WaitAll<int>({Scripted("A", log, 1, 1)});
    Runner first(all);
    first.RunToEnd();
    // Holding the first array keeps it alive, so the second run's array cannot land at the same
    // address and pass for the old one.
    const SharedArray<CompletionStatus<int>> earlier = all->Result();
    Runner second(all);
    second.Step();
    // The member pauses once, so the second run is still under way after one step.
    EXPECT_EQ(all->Result(), earlier);
    second.RunToEnd();
    EXPECT_NE(all->Result(), earlier) << "each completion makes a new array";
}

} // namespace
} // namespace Velqor::Tarn
