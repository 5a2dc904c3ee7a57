/*
 * Checks how monads behave when they are combined: Then and Map, their Select and SelectMany
 * forms, Catch, and Loop. In each, one part runs to its end, its result or error picks the next
 * part, and that part starts in the same resume, so only real suspensions cost resumes. Scripted
 * monads write to an event log to show this order, and the last tests run very long loops and
 * chains on a small stack. Exceptions are handled differently from one combinator to the next:
 * some become the monad's error and others leave the step.
 */
#include "monads/bind_monad.hpp"
#include "monads/catch_monad.hpp"
#include "monads/func_monad.hpp"
#include "monads/loop_monad.hpp"
#include "monads/monad_completion_source.hpp"
#include "monads/monad_linq.hpp"
#include "monads/simple_monad.hpp"
#include "tests/monads/test_monads.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdexcept>
#include <string>

namespace Velqor::Tarn {
namespace {

using Testing::EventLog;
using Testing::MakeError;
using Testing::MessageOf;
using Testing::Runner;
using Testing::Scripted;

// Neither part suspends, so first monad, binder and second monad all fit into one resume.
TEST(BindMonadTest, ThenOfImmediateMonadsCompletesInTheResumeItStartsIn) {
    const MonadPtr<int> bind = Monad::Then(Monad::With(1), [](int v) { return Monad::With(v + 1); });
    Runner runner(bind);
    EXPECT_EQ(runner.RunToEnd(), 1);
    EXPECT_FALSE(bind->Error());
    EXPECT_EQ(bind->Result(), 2);
}

TEST(BindMonadTest, AFailedFirstMonadPassesItsErrorOnWithoutCallingTheBinder) {
    const std::exception_ptr error = MakeError("e");
    bool called = false;
    const MonadPtr<int> bind = Monad::Then(Monad::WithError<int>(error), [&called](int) {
        called = true;
        return Monad::With(0);
    });
    Runner runner(bind);
    EXPECT_EQ(runner.RunToEnd(), 1);
    // The same exception object is passed on, not a copy or a wrapper, so callers can compare
    // pointers.
    EXPECT_EQ(bind->Error(), error);
    EXPECT_FALSE(called);
}

// A suspends twice and B once. The third resume ends A, calls the binder and takes B's first step,
// and the fourth ends B, so the total is 2 + 1 + 1 = 4 resumes.
TEST(BindMonadTest, EachPartHappensInTheStepInWhichThePartBeforeItEnded) {
    const auto log = std::make_shared<EventLog>();
    const auto first = Scripted("A", log, 2, 5);
    const auto second = Scripted("B", log, 1, 7);
    const MonadPtr<int> bind = Monad::Then(first, [&](int v) {
        log->Add("binder " + std::to_string(v));
        return second;
    });
    Runner runner(bind);
    EXPECT_EQ(runner.RunToEnd(), 4);
    EXPECT_EQ(bind->Result(), 7);
    // The bind lets go of A's block when it yields B's.
    EXPECT_THAT(log->Events(),
                ::testing::ElementsAre("A do", "A step", "A step", "A step", "A dispose", "binder 5", "B do",
                                       "A destroy", "B step", "B step", "B dispose", "B destroy"));
}

// A suspends once and ends in the second resume. The binder is called there, and its exception is
// stored instead of leaving the step.
TEST(BindMonadTest, AThrowingBinderEndsTheRunInTheStepTheFirstMonadEndedWithThatError) {
    const auto log = std::make_shared<EventLog>();
    const MonadPtr<int> bind = Monad::Then(Scripted("A", log, 1, 5),
                                           [](int) -> MonadPtr<int> { throw std::runtime_error("binder"); });
    Runner runner(bind);
    EXPECT_EQ(runner.RunToEnd(), 2);
    EXPECT_EQ(MessageOf(bind->Error()), "binder");
}

// Unlike a function monad, which keeps its old error, a bind overwrites it on each run that gets
// this far. The second run gives 1 * 3 = 3 with no error.
TEST(BindMonadTest, ASecondRunWithASucceedingSecondMonadClearsTheFirstRunsError) {
    bool fail = true;
    const MonadPtr<int> bind = Monad::Then(Monad::With(1), [&fail](int v) {
        return fail ? Monad::WithError<int>(MakeError("second")) : Monad::With(v * 3);
    });
    Runner first(bind);
    first.RunToEnd();
    EXPECT_EQ(MessageOf(bind->Error()), "second");
    fail = false;
    Runner second(bind);
    second.RunToEnd();
    EXPECT_FALSE(bind->Error());
    EXPECT_EQ(bind->Result(), 3);
}

TEST(BindMonadTest, ThenWithAnActionRunsItOnceInTheSameResumeAndGivesTheNoneValue) {
    std::vector<int> seen;
    // The lambda returns nothing, so there is no second monad to wait for and the run gives the
    // None value.
    const MonadPtr<None> then = Monad::Then(Monad::With(4), [&seen](int v) { seen.push_back(v); });
    Runner runner(then);
    EXPECT_EQ(runner.RunToEnd(), 1);
    EXPECT_THAT(seen, ::testing::ElementsAre(4));
    EXPECT_FALSE(then->Error());
    EXPECT_EQ(then->Result(), None{});
}

TEST(BindMonadTest, AnActionsExceptionIsTheError) {
    const MonadPtr<None> then = Monad::Then(Monad::With(4), [](int) { throw std::runtime_error("action"); });
    Runner runner(then);
    runner.RunToEnd();
    EXPECT_EQ(MessageOf(then->Error()), "action");
}

TEST(BindMonadTest, MapAppliesTheFunctionAndNeverCallsItForAFailedMonad) {
    int calls = 0;
    const auto twice = [&calls](int v) {
        ++calls;
        return std::to_string(v * 2);
    };
    const MonadPtr<std::string> mapped = Monad::Map(Monad::With(21), twice);
    const MonadPtr<std::string> failed = Monad::Map(Monad::WithError<int>(MakeError("e")), twice);
    Runner a(mapped);
    Runner b(failed);
    EXPECT_EQ(a.RunToEnd(), 1);
    EXPECT_EQ(b.RunToEnd(), 1);
    EXPECT_EQ(mapped->Result(), "42");
    EXPECT_EQ(MessageOf(failed->Error()), "e");
    // One function serves both monads, so a count of 1 shows that the failed one skipped it.
    EXPECT_EQ(calls, 1);
}

TEST(BindMonadTest, AMapFunctionThatThrowsIsTheError) {
    const MonadPtr<int> mapped =
        Monad::Map(Monad::With(1), [](int) -> int { throw std::runtime_error("map"); });
    Runner runner(mapped);
    runner.RunToEnd();
    EXPECT_EQ(MessageOf(mapped->Error()), "map");
}

// A missing monad is treated as a programming error: it is thrown out of the step and not stored.
// Building the bind with an empty first monad still works, and the exception comes only when it is
// run.
TEST(BindMonadTest, ABinderThatReturnsNoMonadRaisesANullReferenceErrorOutOfTheStep) {
    const MonadPtr<int> bind = Monad::Then(Monad::With(1), [](int) { return MonadPtr<int>(); });
    Runner runner(bind);
    EXPECT_THROW(runner.Step(), NullReferenceException);
    const MonadPtr<int> noFirst = Monad::Then(MonadPtr<int>(), [](int) { return Monad::With(1); });
    Runner second(noFirst);
    EXPECT_THROW(second.Step(), NullReferenceException);
}

TEST(MonadLinqTest, SelectIsMapAndSelectManyWithTheSecondResultIsThen) {
    const MonadPtr<int> selected = MonadLinq::Select(Monad::With(2), [](int v) { return v + 1; });
    const MonadPtr<int> many = MonadLinq::SelectMany(
        Monad::With(2), [](int v) { return Monad::With(v * 10); }, [](int, int second) { return second; });
    const MonadPtr<std::string> combined = MonadLinq::SelectMany(
        Monad::With(2), [](int v) { return Monad::With(v * 10); },
        [](int first, int second) { return std::to_string(first) + "+" + std::to_string(second); });
    // Running the blocks obtained from Do is enough to complete the monads they came from, so the
    // results can be read from those monads afterwards.
    for (const auto& block : {selected->Do(), many->Do(), combined->Do()}) {
        Runner runner(block);
        EXPECT_EQ(runner.RunToEnd(), 1);
    }
    EXPECT_EQ(selected->Result(), 3);
    EXPECT_EQ(many->Result(), 20);
    // The combining function gets the first value, 2, and the second, 20. The plain form above has
    // the same inputs but returns only the second.
    EXPECT_EQ(combined->Result(), "2+20");
}

TEST(CatchMonadTest, ASucceedingMonadNeverCallsTheHandler) {
    bool called = false;
    const MonadPtr<int> caught = Monad::Catch(Monad::With(9), [&called](const std::exception_ptr&) {
        called = true;
        return Monad::With(0);
    });
    Runner runner(caught);
    EXPECT_EQ(runner.RunToEnd(), 1);
    EXPECT_EQ(caught->Result(), 9);
    EXPECT_FALSE(called);
}

TEST(CatchMonadTest, TheHandlerReceivesTheErrorAndTheRecoveryMonadAloneDecides) {
    const std::exception_ptr e = MakeError("e");
    const std::exception_ptr f = MakeError("f");
    std::exception_ptr received;
    const MonadPtr<int> recovered =
        Monad::Catch(Monad::WithError<int>(e), [&](const std::exception_ptr& error) {
            received = error;
            return Monad::With(5);
        });
    // Once the handler is called, the first error is gone: the outcome is that of the monad it
    // returns, whether this is a value or a new error.
    const MonadPtr<int> failedAgain = Monad::Catch(
        Monad::WithError<int>(e), [&](const std::exception_ptr&) { return Monad::WithError<int>(f); });
    Runner a(recovered);
    Runner b(failedAgain);
    a.RunToEnd();
    b.RunToEnd();
    EXPECT_EQ(received, e);
    EXPECT_FALSE(recovered->Error());
    EXPECT_EQ(recovered->Result(), 5);
    EXPECT_EQ(failedAgain->Error(), f);
}

// A ends with its error in the second resume, where R also takes its first step. R suspends twice
// and ends in the fourth, so the total is 1 + 2 + 1.
TEST(CatchMonadTest, ARecoveryThatSuspendsEndsTheCatchInTheStepItEnds) {
    const auto log = std::make_shared<EventLog>();
    const MonadPtr<int> caught =
        Monad::Catch(Scripted("A", log, 1, 0, MakeError("e")),
                     [&](const std::exception_ptr&) { return Scripted("R", log, 2, 4); });
    Runner runner(caught);
    EXPECT_EQ(runner.RunToEnd(), 4);
    EXPECT_EQ(caught->Result(), 4);
}

// A handler differs from a binder here: its exception leaves the step, and not even the error it
// was called with is stored in the catch monad.
TEST(CatchMonadTest, AThrowingHandlerLeavesTheStepAndStoresNothing) {
    const MonadPtr<int> caught =
        Monad::Catch(Monad::WithError<int>(MakeError("e")),
                     [](const std::exception_ptr&) -> MonadPtr<int> { throw std::runtime_error("handler"); });
    Runner runner(caught);
    EXPECT_THROW(runner.Step(), std::runtime_error);
    EXPECT_FALSE(caught->Error());
}

TEST(LoopMonadTest, AReducerThatBreaksAtOnceIsCalledOnceWithoutSuspension) {
    int calls = 0;
    const MonadPtr<int> loop = Monad::Loop(
        [&calls](int s) {
            ++calls;
            return Monad::With(Loop<>::Break(s + 1));
        },
        6);
    Runner runner(loop);
    EXPECT_EQ(runner.RunToEnd(), 1);
    EXPECT_EQ(calls, 1);
    // The value given to Break is the result, 6 + 1, while the starting state 6 is dropped.
    EXPECT_EQ(loop->Result(), 7);
}

// The states 0, 1 and 2 continue and 3 breaks, which makes four effects with one suspension each.
// Each resume ends one effect and starts the next, so four suspensions need five resumes.
TEST(LoopMonadTest, EffectsThatSuspendOnceTakeOneResumePerIteration) {
    const auto log = std::make_shared<EventLog>();
    const MonadPtr<int> loop = Monad::Loop(
        [&log](int s) -> MonadPtr<Loop<int>> {
            return Scripted("E", log, 1, s < 3 ? Loop<>::Continue(s + 1) : Loop<>::Break(s));
        },
        0);
    Runner runner(loop);
    EXPECT_EQ(runner.RunToEnd(), 5);
    EXPECT_EQ(loop->Result(), 3);
}

// A loop stores this mistake as its error and ends normally, while a bind throws it out of the
// step.
TEST(LoopMonadTest, AReducerThatReturnsNoMonadEndsTheLoopWithTheNullReferenceMessage) {
    const MonadPtr<int> loop = Monad::Loop([](int) { return MonadPtr<Loop<int>>(); }, 0);
    Runner runner(loop);
    EXPECT_EQ(runner.RunToEnd(), 1);
    EXPECT_EQ(MessageOf(loop->Error()), "The reducer returns null in LoopMonad");
    try {
        // An exception_ptr doesn't reveal its type, so it has to be rethrown to be examined.
        std::rethrow_exception(loop->Error());
    } catch (const NullReferenceException&) {
    } catch (...) {
        FAIL() << "the error must be a null-reference error";
    }
}

TEST(LoopMonadTest, AFailedEffectStopsTheLoopWithItsErrorAndKeepsTheResult) {
    const MonadPtr<int> loop = Monad::Loop(
        [](int s) {
            return s < 2 ? Monad::With(Loop<>::Continue(s + 1))
                         : Monad::WithError<Loop<int>>(MakeError("effect"));
        },
        0);
    Runner runner(loop);
    runner.RunToEnd();
    EXPECT_EQ(MessageOf(loop->Error()), "effect");
    // The state had reached 2 when the effect failed, but a loop stores only the value of a break,
    // so the default remains.
    EXPECT_EQ(loop->Result(), 0);
}

// Only effects that fail are stored. An exception thrown by the reducer itself goes to whoever
// steps the run.
TEST(LoopMonadTest, AThrowingReducerLeavesTheStep) {
    const MonadPtr<int> loop =
        Monad::Loop([](int) -> MonadPtr<Loop<int>> { throw std::runtime_error("reducer"); }, 0);
    Runner runner(loop);
    EXPECT_THROW(runner.Step(), std::runtime_error);
    EXPECT_FALSE(loop->Error());
}

// Runs `body` on a thread whose stack is far too small for a million nested calls, so a loop that recursed
// per iteration would crash instead of passing.
template <class F>
void OnSmallStack(F body) {
    // The ASSERT macros here return from this helper only, so the calling test carries on after a
    // failure.
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* argument) -> void* {
                      (*static_cast<F*>(argument))();
                      return nullptr;
                  },
                  &body),
              0);
    // The thread works on a pointer to `body`, which lives in this frame and refers to the
    // caller's locals. Returning before the thread has ended would leave it with dangling
    // references, and the caller would read results still being written.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(LoopMonadTest, AMillionImmediateIterationsRunWithinOneResumeOnASmallStack) {
    constexpr int iterations = 1'000'000;
    int immediateResumes = 0;
    int nestedResumes = 0;
    // Declared outside the thread's body so that the checks can read them on the test's own thread
    // after the join.
    MonadPtr<int> immediate;
    MonadPtr<int> nested;
    OnSmallStack([&] {
        immediate = Monad::Loop(
            [](int s) {
                // The state counts completed iterations: it goes from 0 to 999,999 by continuing,
                // and the last call breaks with 1,000,000.
                return Monad::With(s + 1 < iterations ? Loop<>::Continue(s + 1) : Loop<>::Break(s + 1));
            },
            0);
        Runner a(immediate);
        immediateResumes = a.RunToEnd(3);
        // Function effects are blocks of their own, so these go through the coroutine's nesting every time.
        nested = Monad::Loop(
            [](int s) {
                return Monad::WithFunc(
                    [s] { return s + 1 < iterations ? Loop<>::Continue(s + 1) : Loop<>::Break(s + 1); });
            },
            0);
        Runner b(nested);
        nestedResumes = b.RunToEnd(3);
    });
    EXPECT_EQ(immediateResumes, 1);
    EXPECT_EQ(immediate->Result(), iterations);
    EXPECT_EQ(nestedResumes, 1);
    EXPECT_EQ(nested->Result(), iterations);
}

// A chain of binds, each made by the binder of the one before: `depth` levels of nesting when it runs, and as
// many monads that each hold the next when it is released.
MonadPtr<int> CountDown(int n) {
    // Each level is built only when the binder of the level above runs. CountDown(2) binds 2, then
    // 1, then 0, where the binder returns a plain monad with 0 and the nesting stops.
    return Monad::Then(Monad::With(n), [](int x) { return x == 0 ? Monad::With(0) : CountDown(x - 1); });
}

// The same depth the other way round: each bind's first monad is the bind before it.
MonadPtr<int> CountUp(int depth) {
    MonadPtr<int> chain = Monad::With(0);
    for (int i = 0; i < depth; ++i) {
        // Each round wraps the chain in a map that adds 1 and a catch that should have nothing to
        // do, so CountUp(2) gives 2. If a layer failed, its handler would put -1 in place of the
        // count and the final sum would be wrong. Moving the chain leaves the new map as its
        // owner, so that no second reference keeps inner layers alive.
        chain = Monad::Catch(Monad::Map(std::move(chain), [](int x) { return x + 1; }),
                             [](const std::exception_ptr&) { return Monad::With(-1); });
    }
    return chain;
}

TEST(BindMonadTest, AHundredThousandChainedMonadsRunAndAreReleasedOnASmallStack) {
    constexpr int depth = 100'000;
    struct Outcome {
        // The defaults differ from the expected values in the fields that matter, so a run that
        // didn't happen can't pass.
        int endedIn = 0;
        int result = -1;
        bool released = false;
    };
    Outcome down;
    Outcome up;
    const auto run = [](MonadPtr<int> chain, Outcome& outcome) {
        // The weak pointer watches the outermost monad without keeping it alive, which lets the
        // code below tell whether the last owner has let go.
        const std::weak_ptr<IMonad<int>> watched = chain;
        {
            // The inner scope destroys the runner first. Its coroutine could otherwise still hold
            // blocks that refer to the chain, and the reset below would not release it.
            Runner runner(chain);
            outcome.endedIn = runner.RunToEnd(3);
        }
        outcome.result = chain->Result();
        // Drops the last reference while still on the small stack, because releasing 100,000
        // monads that own one another would overflow it if each destructor called the next.
        chain.reset();
        outcome.released = watched.expired();
    };
    OnSmallStack([&] {
        // The chains are passed as temporaries, so the parameter of `run` is their only owner.
        // Building and running them on this thread puts every stage under the same stack limit.
        run(CountDown(depth), down);
        run(CountUp(depth), up);
    });
    EXPECT_EQ(down.endedIn, 1);
    EXPECT_EQ(down.result, 0);
    EXPECT_TRUE(down.released);
    EXPECT_EQ(up.endedIn, 1);
    EXPECT_EQ(up.result, depth);
    EXPECT_TRUE(up.released);
}

} // namespace
} // namespace Velqor::Tarn
