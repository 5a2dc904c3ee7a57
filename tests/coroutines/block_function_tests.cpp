/*
 * Checks how functions that return a Block behave when a Coroutine resumes them or a test advances
 * them by hand. The bodies write to one shared log and their guards add an entry on destruction,
 * so the expected sequences fix the order of steps and clean-ups alike. The first tests cover
 * single blocks, nesting, sharing, disposal and errors; the later ones repeat much of this for
 * children yielded straight from their call. No body sleeps, so the time given to Resume plays no
 * part.
 */
#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/exceptions.hpp"
#include "tests/coroutines/test_blocks.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velqor::Tarn {
namespace {

using ::testing::ElementsAre;
using Testing::EventLog;

// Logs its destruction: a live one inside a block body is that block's pending clean-up.
class Guard {
public:
    Guard(EventLog& log, std::string name) : _log(log), _name(std::move(name)) {}
    ~Guard() { _log.Add(_name + " cleaned up"); }
    // A copy would log a second clean-up for the same body.
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    // Held by reference, so the log must outlive every block that still has a guard alive.
    EventLog& _log;
    std::string _name;
};

// The name is taken by value and so lives in the frame; a reference to the caller's temporary
// would dangle once the body runs. A block with n suspensions needs n + 1 steps: with 2, two steps
// log "suspends" and the third logs "ends" and the clean-up.
Block Suspending(EventLog& log, std::string name, int suspensions) {
    Guard guard(log, name);
    for (int i = 0; i < suspensions; ++i) {
        log.Add(name + " suspends");
        co_yield nullptr;
    }
    log.Add(name + " ends");
}

// The inner block comes ready made and is yielded through a pointer this frame holds, in contrast
// to Parent below, which yields the call itself. The last yield keeps the outer block alive after
// it has continued.
Block Nesting(EventLog& log, BlockPtr inner) {
    Guard guard(log, "outer");
    log.Add("outer nests");
    co_yield inner;
    log.Add("outer continues");
    co_yield nullptr;
}

// The first step suspends and the second throws, so the error comes from a resumed body; unwinding
// runs the guard before the exception reaches the caller.
Block Throwing(EventLog& log) {
    Guard guard(log, "thrower");
    co_yield nullptr;
    throw std::runtime_error("boom");
}

// A number compiles as a yielded value; the refusal comes at run time, from the coroutine that
// receives it.
Block YieldingNumber() {
    co_yield 42;
}

Block Becoming(EventLog& log) {
    Guard guard(log, "becoming");
    // The frame is destroyed while suspended at this yield, so the line after it does not run, but
    // the guard does.
    co_yield Coroutine::Become(Suspending(log, "replacement", 1));
    log.Add("never reached");
}

class BlockFunctionTest : public ::testing::Test {
protected:
    // Each test gets a fixture of its own and so an empty log. As a member it outlives the
    // coroutines local to the test body, whose guards may still log when they are destroyed.
    EventLog log;
};

// Calling the function and wrapping its block in a coroutine run nothing of the body. Later tests
// rely on this to fill in pointers between the call and the first resume.
TEST_F(BlockFunctionTest, ABlockFunctionDoesNotStartUntilItsFirstStep) {
    Coroutine coroutine(Suspending(log, "A", 1));
    EXPECT_TRUE(log.Events().empty());
    coroutine.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("A suspends"));
}

TEST_F(BlockFunctionTest, SuspendsAtEachYieldOfNothingAndEndsWithTheFunction) {
    Coroutine coroutine(Suspending(log, "A", 2));
    coroutine.Resume(0.1f);
    coroutine.Resume(0.1f);
    EXPECT_FALSE(coroutine.Finished());
    coroutine.Resume(0.1f);
    EXPECT_TRUE(coroutine.Finished());
    EXPECT_THAT(log.Events(), ElementsAre("A suspends", "A suspends", "A ends", "A cleaned up"));
}

TEST_F(BlockFunctionTest, AYieldedBlockFunctionRunsNestedAndItsParentContinuesInTheSameResume) {
    Coroutine coroutine(Nesting(log, Suspending(log, "inner", 1)));
    coroutine.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("outer nests", "inner suspends"));
    // Clearing splits the log by resume: the rest shows that one resume ends the inner block,
    // cleans it up and carries the parent on to its next yield.
    log.Clear();
    coroutine.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("inner ends", "inner cleaned up", "outer continues"));
}

TEST_F(BlockFunctionTest, DisposingASuspendedBlockRunsTheGuardsOfTheBodyInnermostFirst) {
    // With 3 suspensions the inner block is still in its loop after one resume, so both frames are
    // suspended when disposed. They are destroyed, not run on: no "inner ends" or "outer
    // continues" appears.
    Coroutine coroutine(Nesting(log, Suspending(log, "inner", 3)));
    coroutine.Resume(0.1f);
    log.Clear();
    coroutine.Dispose();
    EXPECT_TRUE(coroutine.Finished());
    EXPECT_THAT(log.Events(), ElementsAre("inner cleaned up", "outer cleaned up"));
}

TEST_F(BlockFunctionTest, AnExceptionInTheBodyLeavesResumeAndTheBlockHasEndedAfterwards) {
    Coroutine coroutine(Throwing(log));
    coroutine.Resume(0.1f);
    EXPECT_THROW(coroutine.Resume(0.1f), std::runtime_error);
    EXPECT_THAT(log.Events(), ElementsAre("thrower cleaned up"));
    // The throw does not remove the block from the coroutine, so it takes one more resume, which
    // finds the block ended and runs no body, to finish it.
    EXPECT_FALSE(coroutine.Finished()) << "the coroutine keeps the block that threw";
    coroutine.Resume(0.1f);
    EXPECT_TRUE(coroutine.Finished());
}

TEST_F(BlockFunctionTest, YieldingANumberIsRejectedByTheCoroutine) {
    Coroutine coroutine(YieldingNumber());
    EXPECT_THROW(coroutine.Resume(0.1f), TarnException);
}

TEST_F(BlockFunctionTest, BecomeDestroysTheYieldingFrameAndRunsTheReplacement) {
    Coroutine coroutine(Becoming(log));
    coroutine.Resume(0.1f);
    // Both entries come from one resume: the old frame is gone before the replacement takes its
    // first step.
    EXPECT_THAT(log.Events(), ElementsAre("becoming cleaned up", "replacement suspends"));
    coroutine.Resume(0.1f);
    EXPECT_TRUE(coroutine.Finished());
}

TEST_F(BlockFunctionTest, ABlockSharedByTwoCoroutinesStepsOneFrameForBoth) {
    // Two suspensions make three steps, which the coroutines share: first, second, then first
    // again, which ends the block. The single clean-up entry shows that there was one frame.
    BlockPtr block = Suspending(log, "A", 2);
    Coroutine first(block);
    Coroutine second(block);
    first.Resume(0.1f);
    second.Resume(0.1f);
    first.Resume(0.1f);
    EXPECT_TRUE(first.Finished());
    EXPECT_THAT(log.Events(), ElementsAre("A suspends", "A suspends", "A ends", "A cleaned up"));
    second.Resume(0.1f);
    EXPECT_TRUE(second.Finished()) << "the other coroutine finds the block ended";
}

TEST_F(BlockFunctionTest, ABlockDisposedBehindItsCoroutinesBackEndsItAtTheNextResume) {
    BlockPtr block = Suspending(log, "A", 3);
    Coroutine coroutine(block);
    coroutine.Resume(0.1f);
    // Disposing through the block destroys the suspended frame at once, without the coroutine
    // being told. The next resume must neither run the body nor clean up a second time.
    block->Dispose();
    EXPECT_THAT(log.Events(), ElementsAre("A suspends", "A cleaned up"));
    coroutine.Resume(0.1f);
    EXPECT_TRUE(coroutine.Finished());
    EXPECT_THAT(log.Events(), ElementsAre("A suspends", "A cleaned up"));
}

TEST_F(BlockFunctionTest, ACoroutineDestroyedWhileAnotherStepsTheirSharedBlockEndsItSafely) {
    std::unique_ptr<Coroutine> first;
    // The lambda takes what it needs as parameters because captures would live in the lambda
    // object, a temporary that is gone before the body first runs. Parameters are kept in the
    // frame.
    BlockPtr block = [](std::unique_ptr<Coroutine>& doomed, EventLog& events) -> Block {
        Guard guard(events, "A");
        co_yield nullptr;
        doomed.reset();
        events.Add("A continues");
        co_yield nullptr;
    }(first, log);
    first = std::make_unique<Coroutine>(block);
    Coroutine second(block);
    first->Resume(0.1f);
    // This step destroys the first coroutine, which disposes the block while its body is running.
    // The body goes on to its next yield and is cleaned up there, so "A continues" comes before
    // the clean-up.
    second.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("A continues", "A cleaned up"));
    EXPECT_TRUE(second.Finished()) << "the destroyed coroutine disposed the block it shared";
}

TEST_F(BlockFunctionTest, ResetIsNotSupported) {
    BlockPtr block = Suspending(log, "A", 1);
    EXPECT_THROW(block->Reset(), NotSupportedException);
}

TEST_F(BlockFunctionTest, AdvancingABlockFromInsideItsOwnBodyRaisesInsteadOfResumingARunningFrame) {
    // The body needs its own block, which exists only after the call has returned, so it gets a
    // shared holder that is filled before the first step. Frame and holder can then keep each
    // other alive, which is why the test empties the holder at the end.
    auto self = std::make_shared<BlockPtr>();
    *self = [](std::shared_ptr<BlockPtr> me) -> Block {
        (*me)->MoveNext();
        // Makes the lambda a coroutine; without a co_ keyword its body would be an ordinary
        // function with nothing to return.
        co_return;
    }(self);
    BlockPtr block = *self;
    // The inner MoveNext raises inside the body, and as the body does not catch it, the exception
    // leaves through the outer MoveNext. That ends the block, so the next call returns false.
    EXPECT_THROW(block->MoveNext(), InvalidOperationException);
    EXPECT_FALSE(block->MoveNext());
    self->reset();
}

TEST_F(BlockFunctionTest, ABodyRunByItsCoroutineThatAdvancesItsOwnBlockRaisesOutOfResume) {
    auto self = std::make_shared<BlockPtr>();
    *self = [](std::shared_ptr<BlockPtr> me) -> Block {
        // Suspending once first puts the forbidden advance into a later step, made by the
        // coroutine's second resume.
        co_yield nullptr;
        (*me)->MoveNext();
    }(self);
    Coroutine coroutine(*self);
    coroutine.Resume(0.1f);
    EXPECT_THROW(coroutine.Resume(0.1f), InvalidOperationException);
    self->reset();
}

TEST_F(BlockFunctionTest, ABodyRunByItsCoroutineThatDisposesItsOwnBlockIsCleanedUpWhenItSuspends) {
    auto self = std::make_shared<BlockPtr>();
    *self = [](std::shared_ptr<BlockPtr> me, EventLog& events) -> Block {
        Guard guard(events, "A");
        co_yield nullptr;
        (*me)->Dispose();
        // A running frame cannot be destroyed under itself, so the dispose above takes effect at
        // the next yield: this entry still appears, then the guard's, and nothing after the yield.
        events.Add("A suspends after its dispose");
        co_yield nullptr;
        events.Add("never reached");
    }(self, log);
    Coroutine coroutine(*self);
    coroutine.Resume(0.1f);
    coroutine.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("A suspends after its dispose", "A cleaned up"));
    EXPECT_TRUE(coroutine.Finished());
    self->reset();
}

TEST_F(BlockFunctionTest, AnEndedBlockStaysEnded) {
    // With 0 suspensions the first step already ends the block; further steps and a dispose must
    // leave it ended.
    BlockPtr block = Suspending(log, "A", 0);
    EXPECT_FALSE(block->MoveNext());
    EXPECT_FALSE(block->MoveNext());
    block->Dispose();
    EXPECT_FALSE(block->MoveNext());
}

// A child yielded straight from the call (`co_yield Child()`) runs inline under its parent while it can;
// these prove that it keeps every step of nesting: the order of steps and clean-ups, errors, disposal and
// Become.
Block Leaf(EventLog& log, std::string name, int suspensions) {
    Guard guard(log, name);
    log.Add(name + " starts");
    for (int i = 0; i < suspensions; ++i) {
        co_yield nullptr;
        log.Add(name + " goes on");
    }
}

Block Parent(EventLog& log, int childSuspensions) {
    Guard guard(log, "parent");
    // The call is yielded directly, so the child has not started and nothing else holds it when
    // the parent suspends here.
    co_yield Leaf(log, "child", childSuspensions);
    log.Add("parent continues");
    co_yield nullptr;
    log.Add("parent ends");
}

Block Grandparent(EventLog& log, int grandchildSuspensions) {
    Guard guard(log, "grandparent");
    // The middle level is itself yielded straight from its call and does the same with the
    // grandchild, which gives a chain of three fresh levels.
    co_yield [](EventLog& events, int suspensions) -> Block {
        Guard middle(events, "middle");
        co_yield Leaf(events, "grandchild", suspensions);
        events.Add("middle continues");
    }(log, grandchildSuspensions);
    log.Add("grandparent continues");
    co_yield nullptr;
}

TEST_F(BlockFunctionTest, AFreshChildThatEndsAtOnceIsCleanedUpBeforeItsParentContinuesInTheSameResume) {
    Coroutine coroutine(Parent(log, 0));
    // One resume covers the whole life of the child and the parent up to its own yield; the
    // child's clean-up must come before the parent's next entry.
    coroutine.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("child starts", "child cleaned up", "parent continues"));
    coroutine.Resume(0.1f);
    EXPECT_TRUE(coroutine.Finished());
    EXPECT_THAT(log.Events(), ElementsAre("child starts", "child cleaned up", "parent continues",
                                          "parent ends", "parent cleaned up"));
}

TEST_F(BlockFunctionTest, AFreshChildThatSuspendsIsNestedAsAnyYieldedBlock) {
    // Two suspensions take three resumes: the first starts the child, the second logs one "goes
    // on", and the third logs the other, ends the child and carries on the parent. The parent then
    // waits at its own yield, so the coroutine is not finished.
    Coroutine coroutine(Parent(log, 2));
    coroutine.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("child starts"));
    coroutine.Resume(0.1f);
    coroutine.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("child starts", "child goes on", "child goes on",
                                          "child cleaned up", "parent continues"));
    EXPECT_FALSE(coroutine.Finished());
}

TEST_F(BlockFunctionTest, ChainsOfFreshChildrenEndAtOnceOrAreNestedLevelByLevel) {
    for (const int suspensions : {0, 1}) {
        log.Clear();
        Coroutine coroutine(Grandparent(log, suspensions));
        coroutine.Resume(0.1f);
        // A grandchild that suspends stops the whole chain after its start, so this case needs a
        // second resume to get as far as the other gets in one.
        if (suspensions == 1) {
            EXPECT_THAT(log.Events(), ElementsAre("grandchild starts"));
            coroutine.Resume(0.1f);
        }
        // From the grandchild's end on both cases must log the same: each level is cleaned up
        // before the one above it continues.
        const std::vector<std::string> rest = {"grandchild cleaned up", "middle continues",
                                               "middle cleaned up", "grandparent continues"};
        std::vector<std::string> expected = {"grandchild starts"};
        if (suspensions == 1) {
            expected.push_back("grandchild goes on");
        }
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(log.Events(), expected) << suspensions << " suspensions";
        // Disposing here, with the grandparent suspended at its last yield, lets its clean-up be
        // checked before the next round clears the log.
        coroutine.Dispose();
        EXPECT_EQ(log.Events().back(), "grandparent cleaned up");
    }
}

TEST_F(BlockFunctionTest, AFreshChildThatThrowsStaysTheCurrentBlockAndItsParentContinuesAtTheNextResume) {
    Coroutine coroutine([](EventLog& events) -> Block {
        Guard guard(events, "parent");
        co_yield [](EventLog& inner) -> Block {
            Guard child(inner, "child");
            throw std::runtime_error("child failed");
            // Not reached, but it makes the lambda a coroutine, so the throw happens at its first
            // step and not in the parent's call.
            co_return;
        }(events);
        events.Add("parent continues");
        co_yield nullptr;
    }(log));
    // The error leaves through Resume and is not raised inside the parent: its guard stays silent,
    // and it continues at the next resume as after a child that ended normally.
    EXPECT_THROW(coroutine.Resume(0.1f), std::runtime_error);
    EXPECT_THAT(log.Events(), ElementsAre("child cleaned up"));
    coroutine.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("child cleaned up", "parent continues"));
}

TEST_F(BlockFunctionTest, AFreshChildThatDisposesItsCoroutineEndsEverythingWhenItsStepReturns) {
    // The bodies take this pointer by reference because the coroutine is constructed from their
    // block and has no address before that. It is set before the first resume, when they first
    // read it.
    Coroutine* self = nullptr;
    Coroutine coroutine([](EventLog& events, Coroutine*& me) -> Block {
        Guard guard(events, "parent");
        co_yield [](EventLog& inner, Coroutine*& target) -> Block {
            Guard child(inner, "child");
            target->Dispose();
            inner.Add("child goes on after the dispose");
            co_return;
        }(events, me);
        events.Add("never reached");
    }(log, self));
    self = &coroutine;
    // The dispose comes from inside the running step, so it waits for that step to return: the
    // child finishes its body, then child and parent are cleaned up, and the parent does not
    // continue.
    coroutine.Resume(0.1f);
    EXPECT_TRUE(coroutine.Finished());
    EXPECT_THAT(log.Events(),
                ElementsAre("child goes on after the dispose", "child cleaned up", "parent cleaned up"));
}

// `levels` fresh blocks, each yielded straight from its parent's body; the innermost disposes `target` and
// ends, and every level logs whether it went on afterwards.
Block DisposingChain(EventLog& log, Coroutine*& target, int levels) {
    // The levels count down inwards, so level 0 is the innermost and the highest number the
    // outermost.
    Guard guard(log, "level " + std::to_string(levels));
    if (levels == 0) {
        target->Dispose();
        log.Add("innermost goes on after the dispose");
        // Ends the innermost block and with it the recursion. The levels above would log "went on"
        // if they were resumed after this, and the test expects no such entry.
        co_return;
    }
    co_yield DisposingChain(log, target, levels - 1);
    log.Add("level " + std::to_string(levels) + " went on");
}

TEST_F(BlockFunctionTest, NoFrameGoesOnOnceAFreshChildDeepInTheChainDisposesItsCoroutine) {
    // The chain under the coroutine's root frame, and under a block it nests from its stack (whose step state
    // lives in the coroutine itself).
    for (const bool underNestedBlock : {false, true}) {
        for (const int levels : {1, 2, 3}) {
            log.Clear();
            Coroutine* self = nullptr;
            Block chain = DisposingChain(log, self, levels);
            // When nested, the chain is moved into Nesting and yielded from there as a held block;
            // otherwise its outermost level is the coroutine's own block.
            Coroutine coroutine(underNestedBlock ? Nesting(log, std::move(chain))
                                                 : BlockPtr(std::move(chain)));
            self = &coroutine;
            coroutine.Resume(0.1f);
            EXPECT_TRUE(coroutine.Finished());
            std::vector<std::string> expected;
            if (underNestedBlock) {
                expected.push_back("outer nests");
            }
            expected.push_back("innermost goes on after the dispose");
            // Clean-up runs from the innermost level outwards. Two levels under a nested block
            // give "outer nests", the innermost entry, the clean-ups of levels 0, 1 and 2, and
            // last that of the outer block.
            for (int level = 0; level <= levels; ++level) {
                expected.push_back("level " + std::to_string(level) + " cleaned up");
            }
            if (underNestedBlock) {
                expected.push_back("outer cleaned up");
            }
            EXPECT_EQ(log.Events(), expected) << levels << " levels" << (underNestedBlock ? ", nested" : "");
        }
    }
}

TEST_F(BlockFunctionTest, AFreshChildThatDisposesItsParentDestroysItAtOnceAndEndsInItsPlace) {
    // The parent's block is reached through a shared holder, filled before the first step. The
    // frames hold copies of it, so it is emptied at the end to break the circle.
    auto parent = std::make_shared<BlockPtr>();
    *parent = [](EventLog& events, std::shared_ptr<BlockPtr> me) -> Block {
        Guard guard(events, "parent");
        co_yield [](EventLog& inner, std::shared_ptr<BlockPtr> outer) -> Block {
            Guard child(inner, "child");
            (*outer)->Dispose();
            // The parent's frame is already gone here, since it was suspended and could be
            // destroyed at once. The child can go on because its reference leads to the log itself
            // and its holder is a copy of its own.
            inner.Add("child goes on");
            co_yield nullptr;
            inner.Add("child ends");
        }(events, me);
        events.Add("never reached");
    }(log, parent);
    Coroutine coroutine(*parent);
    coroutine.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("parent cleaned up", "child goes on"));
    // The child has taken its parent's place, so its end finishes the coroutine and "never
    // reached" stays out of the log.
    coroutine.Resume(0.1f);
    EXPECT_TRUE(coroutine.Finished());
    EXPECT_THAT(log.Events(),
                ElementsAre("parent cleaned up", "child goes on", "child ends", "child cleaned up"));
    parent->reset();
}

TEST_F(BlockFunctionTest, BecomeFromAFreshChildReplacesTheChildAndItsParentContinuesAfterwards) {
    Coroutine coroutine([](EventLog& events) -> Block {
        co_yield [](EventLog& inner) -> Block {
            Guard child(inner, "child");
            // Become applies to the block that yields it, here the child, whose frame goes before
            // the replacement starts. The parent stays suspended and continues once the
            // replacement has ended, as it would have after the child.
            co_yield Coroutine::Become(Leaf(inner, "replacement", 1));
            inner.Add("never reached");
        }(events);
        events.Add("parent continues");
        co_yield nullptr;
    }(log));
    coroutine.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("child cleaned up", "replacement starts"));
    coroutine.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("child cleaned up", "replacement starts", "replacement goes on",
                                          "replacement cleaned up", "parent continues"));
}

TEST_F(BlockFunctionTest, AFreshChildAdvancedByHandIsOnlyAFrameOfItsOwn) {
    // Nobody's step runs this parent, so its child is nested through its current value like any block.
    BlockPtr block = Parent(log, 0);
    // The step returns true with the unstarted child as the current value; running it is left to
    // the caller, here the test.
    ASSERT_TRUE(block->MoveNext());
    EXPECT_TRUE(block->Current().IsBlock());
    EXPECT_TRUE(log.Events().empty()) << "the child has not started";
    BlockPtr child = block->Current().AsBlock();
    // With 0 suspensions one step runs the child to its end, so it returns false, and the parent
    // can then be advanced past its yield.
    EXPECT_FALSE(child->MoveNext());
    EXPECT_THAT(log.Events(), ElementsAre("child starts", "child cleaned up"));
    ASSERT_TRUE(block->MoveNext());
    EXPECT_THAT(log.Events(), ElementsAre("child starts", "child cleaned up", "parent continues"));
    // The child has already ended, while the parent is still suspended at its yield of nothing
    // with its guard alive.
    child->Dispose();
    block->Dispose();
}

} // namespace
} // namespace Velqor::Tarn
