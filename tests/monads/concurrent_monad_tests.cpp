/*
 * Drives Monad::WhenAll over scripted members and checks in which step it ends, what it yields and
 * in which order members are started, stepped and disposed. MakeMembers or Scripted builds members
 * that write to a shared EventLog, a Runner resumes the combined run step by step, and the log and
 * the combinator's Result and Error are then compared. The expectations rest on one model: a pass
 * visits members from last to first, a member that ends is disposed within that pass, and after a
 * failure the ones still running are disposed from first to last.
 */
#include "monads/bind_monad.hpp"
#include "monads/block_monad.hpp"
#include "monads/concurrent_monad.hpp"
#include "monads/simple_monad.hpp"
#include "tests/monads/test_monads.hpp"
#include "tests/named_case.hpp"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tuple>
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

// One row of the WhenAll table. A member with s suspensions ends in step s + 1, so a successful
// row ends in step max(s) + 1 and a failing row in the step of its earliest failure; a row with no
// members still takes one step.
struct AllOfCase : BwTesting::NamedCase {
    std::vector<Testing::MemberScript> members;
    int endsInStep;
    std::string error;                  // "" for success
    std::vector<std::string> disposals; // every " dispose" event, in order
};

class ConcurrentMonadCaseTest : public ::testing::TestWithParam<AllOfCase> {};

TEST_P(ConcurrentMonadCaseTest, EndsInTheRightStepWithTheRightOutcomeAndDisposals) {
    const AllOfCase& c = GetParam();
    const auto log = std::make_shared<EventLog>();
    const std::vector<MonadPtr<int>> members = MakeMembers(c.members, log);
    const MonadPtr<SharedArray<int>> all = Monad::WhenAll(members);
    Runner runner(all);
    EXPECT_EQ(runner.RunToEnd(), c.endsInStep);
    // MessageOf gives an empty string for a null error, so this one comparison covers both the
    // successful and the failing rows.
    EXPECT_EQ(MessageOf(all->Error()), c.error);
    if (c.error.empty()) {
        ASSERT_TRUE(all->Result());
        std::vector<int> expected;
        for (std::size_t i = 0; i < c.members.size(); ++i) {
            expected.push_back(static_cast<int>(i + 1) * 10);
        }
        EXPECT_THAT(*all->Result(), ElementsAreArray(expected));
    } else {
        EXPECT_FALSE(all->Result()) << "a failed run writes no result";
    }
    EXPECT_THAT(log->Only(" dispose"), ElementsAreArray(c.disposals));
}

// With scripts {1}, {2}, {0} member C ends in step 1, A in step 2 and B in step 3, yet the result
// stays 10, 20, 30. When B alone fails in step 4, it is disposed as it ends, and A and C follow in
// member order. When A and C both fail in step 3, C is reached first and A last, so A's error is
// the one left; B was still running and is disposed after both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConcurrentMonadCaseTest,
    ::testing::Values(AllOfCase{"NoMembersCompleteAtOnce", {}, 1, "", {}},
                      AllOfCase{"ImmediateMembersCompleteInTheFirstStep",
                                {{0}, {0}, {0}},
                                1,
                                "",
                                {"C dispose", "B dispose", "A dispose"}},
                      AllOfCase{"ResultsFollowMemberOrderNotCompletionOrder",
                                {{1}, {2}, {0}},
                                3,
                                "",
                                {"C dispose", "A dispose", "B dispose"}},
                      AllOfCase{"TheSecondFailingInTheFourthStepCancelsTheOthersFirstMemberFirst",
                                {{9}, {3, true}, {9}},
                                4,
                                "B",
                                {"B dispose", "A dispose", "C dispose"}},
                      AllOfCase{"TheFrontMostOfTwoFailuresInOneStepSurvives",
                                {{2, true}, {9}, {2, true}},
                                3,
                                "A",
                                {"C dispose", "A dispose", "B dispose"}},
                      AllOfCase{"TheLastMemberFailingAfterTheOthersSucceededFails",
                                {{0}, {1}, {3, true}},
                                4,
                                "C",
                                {"A dispose", "B dispose", "C dispose"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConcurrentMonadTest, MembersCancelledByAFailureAreNeverSteppedAgain) {
    const auto log = std::make_shared<EventLog>();
    const std::vector<MonadPtr<int>> members = MakeMembers({{9}, {3, true}, {9}}, log);
    Runner runner(Monad::WhenAll(members));
    runner.RunToEnd();
    for (int i = 0; i < 3; ++i) {
        runner.Step();
    }
    const std::vector<std::string>& events = log->Events();
    // B suspends three times and fails in step 4. A comes after B in that pass and is still
    // stepped, so A and C both reach four steps, and the three extra resumes add none.
    EXPECT_EQ(std::count(events.begin(), events.end(), "A step"), 4);
    EXPECT_EQ(std::count(events.begin(), events.end(), "C step"), 4);
}

TEST(ConcurrentMonadTest, TheLastMemberStartsAndStepsBeforeTheFirstIsStarted) {
    const auto log = std::make_shared<EventLog>();
    const std::vector<MonadPtr<int>> members = MakeMembers({{1}, {1}}, log);
    Runner runner(Monad::WhenAll(members));
    runner.Step();
    EXPECT_THAT(log->Events(), ElementsAre("B do", "B step", "A do", "A step"));
}

TEST(ConcurrentMonadTest, EveryMemberSeesTheCombinatorsDelta) {
    std::vector<float> deltas;
    const auto record = [&deltas] {
        return Monad::Wrap<int>([&deltas](ReturnPtr<int>) -> Block {
            deltas.push_back(Coroutine::Delta());
            co_yield nullptr;
            deltas.push_back(Coroutine::Delta());
        });
    };
    Runner runner(Monad::WhenAll({record(), record()}));
    runner.Step(0.25f);
    runner.Step(0.5f);
    // Step 1 runs both first halves with 0.25 and step 2 runs both second halves with 0.5, hence
    // the equal pairs.
    EXPECT_THAT(deltas, ElementsAre(0.25f, 0.25f, 0.5f, 0.5f));
}

TEST(ConcurrentMonadTest, DisposingARunningCombinatorDisposesEveryRunningMemberInMemberOrder) {
    const auto log = std::make_shared<EventLog>();
    const std::vector<MonadPtr<int>> members = MakeMembers({{5}, {0}, {5}, {5}}, log);
    const MonadPtr<SharedArray<int>> all = Monad::WhenAll(members);
    Runner runner(all);
    runner.Step();
    runner.GetCoroutine().Dispose();
    // B ended in the first step and was disposed there, so it comes first and is not disposed
    // again; the explicit Dispose then walks A, C and D from the front.
    EXPECT_THAT(log->Only(" dispose"), ElementsAre("B dispose", "A dispose", "C dispose", "D dispose"));
    EXPECT_FALSE(all->Error());
    EXPECT_FALSE(all->Result());
}

TEST(ConcurrentMonadTest, AMemberWhoseFirstStepThrowsLeavesTheFirstStepAfterEveryMemberIsDisposed) {
    const auto log = std::make_shared<EventLog>();
    const auto members = MakeMembers({{5}, {5}, {5}}, log);
    // This makes MoveNext itself throw, unlike a scripted error, which the member stores when it
    // ends. It therefore escapes the resume instead of becoming the combinator's Error.
    std::static_pointer_cast<Testing::ScriptedMonad<int>>(members[1])->throwAtStep = 1;
    const MonadPtr<SharedArray<int>> all = Monad::WhenAll(members);
    Runner runner(all);
    EXPECT_THROW(runner.Step(), Testing::TestError);
    // C was started first and B threw in its first step, so these two have blocks to dispose. A
    // was not reached yet and has none.
    EXPECT_THAT(log->Only(" dispose"), ElementsAre("B dispose", "C dispose"));
    EXPECT_FALSE(all->Result());
    EXPECT_FALSE(all->Error());
}

TEST(ConcurrentMonadTest, AMissingMemberListOrMemberIsANullReferenceErrorFromTheFirstStep) {
    Runner noList(Monad::WhenAll(SharedArray<MonadPtr<int>>()));
    EXPECT_THROW(noList.Step(), NullReferenceException);

    const auto log = std::make_shared<EventLog>();
    std::vector<MonadPtr<int>> members = MakeMembers({{5}, {5}}, log);
    // The null goes to the front, which a pass reaches last, so A and B are already running when
    // it is met and have to be disposed on the way out.
    members.insert(members.begin(), MonadPtr<int>());
    Runner noMember(Monad::WhenAll(members));
    EXPECT_THROW(noMember.Step(), NullReferenceException);
    EXPECT_THAT(log->Only(" dispose"), ElementsAre("A dispose", "B dispose"));
}

TEST(ConcurrentMonadTest, ARunAfterAFailedRunEndsAfterItsFirstPassWithTheOldError) {
    const auto log = std::make_shared<EventLog>();
    const auto members = MakeMembers({{0, true}, {3}}, log);
    const MonadPtr<SharedArray<int>> all = Monad::WhenAll(members);
    Runner first(all);
    first.RunToEnd();
    std::static_pointer_cast<Testing::ScriptedMonad<int>>(members[0])->error = nullptr;
    Runner second(all);
    // A now succeeds and B would need four steps, but the error left by the first run is still set
    // on the combinator, so this run counts as failed after one pass.
    EXPECT_EQ(second.RunToEnd(), 1);
    EXPECT_EQ(MessageOf(all->Error()), "A");
    EXPECT_FALSE(all->Result());
}

TEST(ConcurrentMonadTest, ThePairShapeHoldsBothResultsByValueInMemberOrder) {
    const auto log = std::make_shared<EventLog>();
    const auto number = Scripted("A", log, 2, 4);
    const auto text = Scripted("B", log, 0, std::string("four"));
    const MonadPtr<std::tuple<int, std::string>> pair = Monad::WhenAll(number, text);
    EXPECT_EQ(pair->Result(), std::make_tuple(0, std::string()));
    Runner runner(pair);
    EXPECT_EQ(runner.RunToEnd(), 3);
    EXPECT_EQ(pair->Result(), std::make_tuple(4, std::string("four")));
    EXPECT_THAT(log->Events(), ::testing::IsSupersetOf({"B do", "A do"}));
    EXPECT_EQ(log->Events()[0], "B do");
}

TEST(ConcurrentMonadTest, TheTripleShapeResumesTheLastFirstAndKeepsDefaultItemsAfterAFailure) {
    const auto log = std::make_shared<EventLog>();
    const auto a = Scripted("A", log, 1, 1);
    const auto b = Scripted("B", log, 1, 2.5);
    const auto c = Scripted("C", log, 1, std::string("c"), MakeError("C"));
    const MonadPtr<std::tuple<int, double, std::string>> triple = Monad::WhenAll(a, b, c);
    Runner runner(triple);
    EXPECT_EQ(runner.RunToEnd(), 2);
    EXPECT_EQ(MessageOf(triple->Error()), "C");
    // A and B did succeed in step 2, but one failing member keeps the whole tuple at its defaults;
    // no partial result is written.
    EXPECT_EQ(triple->Result(), std::make_tuple(0, 0.0, std::string()));
    // Step 1 gives the first six events. In step 2 C fails first, yet B and A are still stepped
    // and end by themselves. The destroy right behind each dispose shows that a finished block is
    // let go before the next member is stepped.
    EXPECT_THAT(log->Events(), ElementsAre("C do", "C step", "B do", "B step", "A do", "A step", "C step",
                                           "C dispose", "C destroy", "B step", "B dispose", "B destroy",
                                           "A step", "A dispose", "A destroy"));
}

TEST(ConcurrentMonadTest, AllMembersOfTheTripleSucceedingGiveTheTriple) {
    const MonadPtr<std::tuple<int, double, std::string>> triple =
        Monad::WhenAll(Monad::With(1), Monad::With(2.5), Monad::With(std::string("x")));
    Runner runner(triple);
    EXPECT_EQ(runner.RunToEnd(), 1);
    EXPECT_EQ(triple->Result(), std::make_tuple(1, 2.5, std::string("x")));
}

TEST(ConcurrentMonadTest, ASpanAndABracedListMakeTheArrayShape) {
    const std::vector<MonadPtr<int>> members{Monad::With(1), Monad::With(2)};
    const MonadPtr<SharedArray<int>> fromSpan = Monad::WhenAll(std::span<const MonadPtr<int>>(members));
    const MonadPtr<SharedArray<int>> fromList = Monad::WhenAll({Monad::With(3)});
    Runner a(fromSpan);
    Runner b(fromList);
    a.RunToEnd();
    b.RunToEnd();
    EXPECT_THAT(*fromSpan->Result(), ElementsAre(1, 2));
    EXPECT_THAT(*fromList->Result(), ElementsAre(3));
}

} // namespace
} // namespace Velqor::Tarn
