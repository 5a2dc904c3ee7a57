/*
 * Checks the basic monads one at a time: when a run ends, and what Result and Error hold
 * afterwards. Most tests build a monad, drive it with a Runner, and compare the number of resumes
 * it took with the number expected, so the timing is as much a part of the contract as the value.
 * The kinds differ in what they do with exceptions and in whether a later success clears an old
 * error, and the tests pin down those differences. The completion source is the one kind here that
 * is finished from outside, by a call to Accept or Fail.
 */
#include "monads/block_monad.hpp"
#include "monads/completion_status.hpp"
#include "monads/func_monad.hpp"
#include "monads/loop.hpp"
#include "monads/monad_completion_source.hpp"
#include "monads/simple_monad.hpp"
#include "monads/wait_monad.hpp"
#include "tests/monads/test_monads.hpp"
#include "tests/named_case.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>

namespace Velqor::Tarn {
namespace {

using Testing::MakeError;
using Testing::MessageOf;
using Testing::Runner;

TEST(LoopValueTest, BreakAndContinueCarryTheStateAndTheVerdict) {
    const Loop<int> stop = Loop<>::Break(3);
    const Loop<std::string> goOn = Loop<>::Continue(std::string("on"));
    EXPECT_TRUE(stop.IsBreak());
    EXPECT_EQ(stop.State(), 3);
    EXPECT_FALSE(goOn.IsBreak());
    EXPECT_EQ(goOn.State(), "on");
    // A default loop value means continue, so forgetting to break keeps a loop running.
    EXPECT_FALSE(Loop<int>().IsBreak());
    EXPECT_TRUE(Loop<int>::Break(1).IsBreak());
}

TEST(SimpleMonadTest, AYieldingBlockGoesOnInTheSameResumeAndSeesTheValue) {
    const MonadPtr<int> monad = Monad::With(7);
    Runner runner(monad);
    EXPECT_EQ(runner.RunToEnd(), 1);
    EXPECT_FALSE(monad->Error());
    EXPECT_EQ(monad->Result(), 7);
    // An immediate monad has nothing to run: Do hands out the shared empty block even after a run,
    // so it can be run again.
    EXPECT_EQ(monad->Do(), Coroutine::Empty());
}

TEST(SimpleMonadTest, BothFormsOfWithErrorFailWithTheErrorAndADefaultResult) {
    const std::exception_ptr error = MakeError("e");
    // The 5 in the second form only lets the compiler deduce the result type. The value is
    // dropped, and Result stays at the default 0.
    for (const MonadPtr<int>& monad : {Monad::WithError<int>(error), Monad::WithError(error, 5)}) {
        Runner runner(monad);
        EXPECT_EQ(runner.RunToEnd(), 1);
        EXPECT_EQ(monad->Error(), error);
        EXPECT_EQ(monad->Result(), 0);
    }
}

TEST(SimpleMonadTest, TheNoneMonadIsSharedAndEndsAtOnceEveryTimeFromEveryCoroutine) {
    EXPECT_EQ(Monad::NoneMonad(), Monad::NoneMonad());
    // Both runners exist before either is run, and they finish in the opposite order, so an end
    // state kept in the shared monad would show.
    Runner first(Monad::NoneMonad());
    Runner second(Monad::NoneMonad());
    EXPECT_EQ(second.RunToEnd(), 1);
    EXPECT_EQ(first.RunToEnd(), 1);
    Runner again(Monad::NoneMonad());
    EXPECT_EQ(again.RunToEnd(), 1);
    EXPECT_FALSE(Monad::NoneMonad()->Error());
}

// The first resume accepts 4 and stops at the first yield, the second stops at the second yield,
// and the third runs off the end. Accepting only stores the outcome, which is why three resumes
// are needed.
TEST(BlockMonadTest, ARunEndsWhenTheUsersBlockEndsNotWhenItAccepts) {
    const MonadPtr<int> monad = Monad::Wrap<int>([](ReturnPtr<int> ret) -> Block {
        ret->Accept(4);
        co_yield nullptr;
        co_yield nullptr;
    });
    Runner runner(monad);
    EXPECT_EQ(runner.RunToEnd(), 3);
    EXPECT_EQ(monad->Result(), 4);
    EXPECT_FALSE(monad->Error());
}

// The expected values show that Fail sets the error but leaves an accepted result in place, while
// Accept stores its value and clears an earlier error.
struct CompletionCase : BwTesting::NamedCase {
    std::vector<std::string> calls; // "accept N" or "fail"
    bool failed;
    int result;
};

class BlockMonadCompletionTest : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(BlockMonadCompletionTest, TheLastCallDecides) {
    const CompletionCase& c = GetParam();
    const std::exception_ptr error = MakeError("f");
    // This lambda isn't a coroutine, so all the calls happen inside Do, before any block is
    // stepped. The run then has only the empty block to finish and takes one resume.
    const MonadPtr<int> monad = Monad::Wrap<int>([&c, error](ReturnPtr<int> ret) -> BlockPtr {
        for (const std::string& call : c.calls) {
            if (call == "fail") {
                ret->Fail(error);
            } else {
                // Skips the seven characters of "accept " and parses the number behind them.
                ret->Accept(std::stoi(call.substr(7)));
            }
        }
        return Coroutine::Empty();
    });
    Runner runner(monad);
    EXPECT_EQ(runner.RunToEnd(), 1);
    EXPECT_EQ(monad->Error() != nullptr, c.failed);
    EXPECT_EQ(monad->Result(), c.result);
}

INSTANTIATE_TEST_SUITE_P(Calls, BlockMonadCompletionTest,
                         ::testing::Values(CompletionCase{"Neither", {}, false, 0},
                                           CompletionCase{"Accept", {"accept 3"}, false, 3},
                                           CompletionCase{"FailThenAccept", {"fail", "accept 2"}, false, 2},
                                           CompletionCase{"AcceptThenFail", {"accept 5", "fail"}, true, 5},
                                           CompletionCase{"AcceptTwice", {"accept 1", "accept 9"}, false, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// The block isn't cached: two calls of Do mean two calls of the function, along with any side
// effects it has.
TEST(BlockMonadTest, EveryDoCallsTheUsersFunctionAgain) {
    int calls = 0;
    const MonadPtr<int> monad = Monad::Wrap<int>([&calls](ReturnPtr<int>) -> BlockPtr {
        ++calls;
        return Coroutine::Empty();
    });
    (void)monad->Do();
    (void)monad->Do();
    EXPECT_EQ(calls, 2);
}

TEST(BlockMonadTest, ExceptionsOfTheFunctionAndOfItsBlockLeaveAndDoNotBecomeTheError) {
    const MonadPtr<int> throwing =
        Monad::Wrap<int>([](ReturnPtr<int>) -> BlockPtr { throw std::logic_error("impl"); });
    EXPECT_THROW((void)throwing->Do(), std::logic_error);
    EXPECT_FALSE(throwing->Error());

    // Being a coroutine, this function throws from the step that resumes it. The first step
    // reaches the yield, and the second one runs into the throw.
    const MonadPtr<int> stepThrows = Monad::Wrap<int>([](ReturnPtr<int>) -> Block {
        co_yield nullptr;
        throw std::logic_error("step");
    });
    Runner runner(stepThrows);
    runner.Step();
    EXPECT_THROW(runner.Step(), std::logic_error);
    EXPECT_FALSE(stepThrows->Error());
}

TEST(BlockMonadTest, AMonadNotHeldByASharedPointerIsRefusedWithAClearError) {
    // Do needs a shared owner for the monad, which an object on the stack doesn't have, so the
    // call must fail.
    BlockMonad<int> onTheStack([](ReturnPtr<int>) -> BlockPtr { return Coroutine::Empty(); });
    EXPECT_THROW((void)onTheStack.Do(), InvalidOperationException);
}

TEST(FuncMonadTest, ItIsItsOwnBlockAndEndsInTheStepThatStartsIt) {
    int calls = 0;
    const MonadPtr<int> monad = Monad::WithFunc([&calls] { return ++calls * 10; });
    const BlockPtr block = monad->Do();
    // The result and block interfaces are separate bases of one object, so the pointer has to be
    // cast across before the addresses can be compared.
    EXPECT_EQ(block.get(), dynamic_cast<IBlock*>(monad.get()));
    // Do only hands out the block. The function runs when that block is stepped, which is why the
    // count is still 0 here.
    EXPECT_EQ(calls, 0);
    Runner runner(monad);
    EXPECT_EQ(runner.RunToEnd(), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(monad->Result(), 10);
    EXPECT_TRUE(block->Current().IsNone());
}

TEST(FuncMonadTest, AThrowingFunctionFailsInTheSameStepAndALaterSuccessKeepsThatError) {
    bool fail = true;
    const MonadPtr<int> monad = Monad::WithFunc([&fail]() -> int {
        if (fail) {
            throw std::runtime_error("func");
        }
        return 3;
    });
    Runner first(monad);
    EXPECT_EQ(first.RunToEnd(), 1);
    EXPECT_EQ(MessageOf(monad->Error()), "func");
    EXPECT_EQ(monad->Result(), 0);

    fail = false;
    Runner second(monad);
    EXPECT_EQ(second.RunToEnd(), 1);
    EXPECT_EQ(monad->Result(), 3);
    // A success writes the result but doesn't reset the error, so after both runs the monad holds
    // 3 and "func" together. Code that reuses such a monad can't take Error as the outcome of the
    // latest run.
    EXPECT_EQ(MessageOf(monad->Error()), "func");
}

TEST(MonadCompletionSourceTest, AWaitingCoroutineGoesOnInTheResumeAfterCompletionNotEarlier) {
    MonadCompletionSource<int> source;
    Runner runner(source.Monad());
    EXPECT_FALSE(runner.Step());
    EXPECT_FALSE(runner.Step());
    source.Accept(8);
    // Accept only records the value and doesn't resume whoever waits. The two waiting steps and
    // the next resume add up to the 3 checked below.
    EXPECT_FALSE(runner.Ended());
    EXPECT_TRUE(runner.Step());
    EXPECT_EQ(runner.EndedIn(), 3);
    EXPECT_EQ(source.Monad()->Result(), 8);
    EXPECT_EQ(source.Monad(), source.Monad());
    EXPECT_EQ(source.Monad()->Do().get(), dynamic_cast<IBlock*>(source.Monad().get())) << "its own block";
}

// Both runs share the one monad of the source, and each notices the completion when it is next
// stepped. A run started afterwards has nothing to wait for.
TEST(MonadCompletionSourceTest, ManyRunsWaitAtOnceAndARunAfterCompletionEndsOnItsFirstStep) {
    MonadCompletionSource<int> source;
    Runner a(source.Monad());
    Runner b(source.Monad());
    a.Step();
    b.Step();
    source.Fail(MakeError("x"));
    EXPECT_TRUE(a.Step());
    EXPECT_TRUE(b.Step());
    Runner late(source.Monad());
    EXPECT_EQ(late.RunToEnd(), 1);
    EXPECT_EQ(MessageOf(source.Monad()->Error()), "x");
}

TEST(MonadCompletionSourceTest, CompletingTwiceThrowsAlreadyDoneAndKeepsTheFirstOutcome) {
    MonadCompletionSource<int> source;
    source.Accept(1);
    try {
        source.Accept(2);
        // Reached only when the second Accept returns normally. The failure macro leaves the test
        // by returning, so the handler below doesn't see it.
        FAIL() << "a second Accept must throw";
    } catch (const TarnException& error) {
        EXPECT_STREQ(error.what(), "Already done");
    }
    EXPECT_THROW(source.Fail(MakeError("late")), TarnException);
    EXPECT_EQ(source.Monad()->Result(), 1);
    EXPECT_FALSE(source.Monad()->Error());
}

// Success and failure are told apart only by whether an error is stored, so a null error can't be
// distinguished from success.
TEST(MonadCompletionSourceTest, FailingWithNoErrorIsASuccessWithTheDefaultResult) {
    MonadCompletionSource<int> source;
    source.Fail(nullptr);
    Runner runner(source.Monad());
    EXPECT_EQ(runner.RunToEnd(), 1);
    EXPECT_FALSE(source.Monad()->Error());
    EXPECT_EQ(source.Monad()->Result(), 0);
}

class WaitPredicatorTest : public ::testing::TestWithParam<int> {};

// The predicator is asked once in each resume, including the first. With k = 4 it says true four
// times and false the fifth time, so the run ends in resume 5; with k = 0 it ends in the first.
TEST_P(WaitPredicatorTest, TrueKTimesThenFalseEndsAfterKSuspensionsInTheResumeOfTheLastCall) {
    const int k = GetParam();
    int calls = 0;
    const MonadPtr<None> monad = Monad::Wait([&calls, k] { return calls++ < k; });
    Runner runner(monad);
    EXPECT_EQ(runner.RunToEnd(), k + 1);
    EXPECT_EQ(calls, k + 1);
    EXPECT_FALSE(monad->Error());
}

INSTANTIATE_TEST_SUITE_P(Counts, WaitPredicatorTest, ::testing::Values(0, 1, 4));

// The states go 1, 2, 3. The third call breaks with 3 * 100, and that value becomes the result,
// not the state the call was given.
TEST(WaitMonadTest, TheReducerIsCalledOncePerResumeAndItsBreakStateIsTheResult) {
    std::vector<int> seen;
    const MonadPtr<int> monad = Monad::Wait(
        [&seen](int state) {
            seen.push_back(state);
            return state >= 3 ? Loop<>::Break(state * 100) : Loop<>::Continue(state + 1);
        },
        1);
    Runner runner(monad);
    EXPECT_EQ(runner.RunToEnd(), 3);
    EXPECT_THAT(seen, ::testing::ElementsAre(1, 2, 3));
    EXPECT_EQ(monad->Result(), 300);
}

// The first call turns 0 into 10 and the second turns 10 into 20. When the third throws, the last
// state that was returned, 20, is kept as the result beside the error.
TEST(WaitMonadTest, AThrowOnTheThirdCallFailsWithTheStateTheSecondCallReturned) {
    int calls = 0;
    const MonadPtr<int> monad = Monad::Wait(
        [&calls](int state) {
            if (++calls == 3) {
                throw std::runtime_error("third");
            }
            return Loop<>::Continue(state + 10);
        },
        0);
    Runner runner(monad);
    EXPECT_EQ(runner.RunToEnd(), 3);
    EXPECT_EQ(MessageOf(monad->Error()), "third");
    EXPECT_EQ(monad->Result(), 20);
}

// The very first call is treated differently from later ones: its exception goes straight to
// whoever steps the run, and neither the error nor the starting state 5 reaches the monad.
TEST(WaitMonadTest, AThrowOnTheFirstCallLeavesTheStepAndStoresNothing) {
    const MonadPtr<int> monad = Monad::Wait([](int) -> Loop<int> { throw std::runtime_error("first"); }, 5);
    Runner runner(monad);
    EXPECT_THROW(runner.Step(), std::runtime_error);
    EXPECT_FALSE(monad->Error());
    EXPECT_EQ(monad->Result(), 0);
}

TEST(WaitMonadTest, APredicatorThatThrowsLaterBecomesTheError) {
    int calls = 0;
    const MonadPtr<None> monad = Monad::Wait([&calls]() -> bool {
        if (++calls == 2) {
            throw std::runtime_error("later");
        }
        return true;
    });
    Runner runner(monad);
    EXPECT_EQ(runner.RunToEnd(), 2);
    EXPECT_EQ(MessageOf(monad->Error()), "later");
}

// A waiting monad writes its result only when the wait ends, so a run that is disposed halfway
// leaves the defaults, although its state had already moved on.
TEST(WaitMonadTest, DisposingAWaitingRunChangesNothingInTheMonad) {
    const MonadPtr<int> monad = Monad::Wait([](int s) { return Loop<>::Continue(s + 1); }, 0);
    Runner runner(monad);
    runner.Step();
    runner.Step();
    runner.GetCoroutine().Dispose();
    EXPECT_TRUE(runner.GetCoroutine().Finished());
    EXPECT_FALSE(monad->Error());
    EXPECT_EQ(monad->Result(), 0);
}

// The status copies result and error when it is built and doesn't follow the monad afterwards. One
// taken too early therefore looks like a success with the default value 0.
TEST(CompletionStatusTest, AStatusMadeBeforeCompletionKeepsTheValuesOfThatMoment) {
    MonadCompletionSource<int> source;
    const CompletionStatus<int> before(source.Monad());
    source.Accept(6);
    const CompletionStatus<int> after(source.Monad());
    EXPECT_EQ(before.Result(), 0);
    EXPECT_EQ(after.Result(), 6);
    EXPECT_FALSE(after.Error());
    EXPECT_THROW(CompletionStatus<int>(MonadPtr<int>()), NullReferenceException);
}

} // namespace
} // namespace Velqor::Tarn
