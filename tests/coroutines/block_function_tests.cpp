#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/exceptions.hpp"
#include "tests/coroutines/test_blocks.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace Velqor::Tarn {
namespace {

using ::testing::ElementsAre;
using Testing::EventLog;

// Logs its destruction: a live one inside a block body is that block's pending clean-up.
class Guard {
public:
    Guard(EventLog& log, std::string name) : _log(log), _name(std::move(name)) {}
    ~Guard() { _log.Add(_name + " cleaned up"); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    EventLog& _log;
    std::string _name;
};

Block Suspending(EventLog& log, std::string name, int suspensions) {
    Guard guard(log, name);
    for (int i = 0; i < suspensions; ++i) {
        log.Add(name + " suspends");
        co_yield nullptr;
    }
    log.Add(name + " ends");
}

Block Nesting(EventLog& log, BlockPtr inner) {
    Guard guard(log, "outer");
    log.Add("outer nests");
    co_yield inner;
    log.Add("outer continues");
    co_yield nullptr;
}

Block Throwing(EventLog& log) {
    Guard guard(log, "thrower");
    co_yield nullptr;
    throw std::runtime_error("boom");
}

Block YieldingNumber() {
    co_yield 42;
}

Block Becoming(EventLog& log) {
    Guard guard(log, "becoming");
    co_yield Coroutine::Become(Suspending(log, "replacement", 1));
    log.Add("never reached");
}

class BlockFunctionTest : public ::testing::Test {
protected:
    EventLog log;
};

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
    log.Clear();
    coroutine.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("inner ends", "inner cleaned up", "outer continues"));
}

TEST_F(BlockFunctionTest, DisposingASuspendedBlockRunsTheGuardsOfTheBodyInnermostFirst) {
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
    EXPECT_THAT(log.Events(), ElementsAre("becoming cleaned up", "replacement suspends"));
    coroutine.Resume(0.1f);
    EXPECT_TRUE(coroutine.Finished());
}

TEST_F(BlockFunctionTest, ABlockSharedByTwoCoroutinesStepsOneFrameForBoth) {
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
    block->Dispose();
    EXPECT_THAT(log.Events(), ElementsAre("A suspends", "A cleaned up"));
    coroutine.Resume(0.1f);
    EXPECT_TRUE(coroutine.Finished());
    EXPECT_THAT(log.Events(), ElementsAre("A suspends", "A cleaned up"));
}

TEST_F(BlockFunctionTest, ACoroutineDestroyedWhileAnotherStepsTheirSharedBlockEndsItSafely) {
    std::unique_ptr<Coroutine> first;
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
    second.Resume(0.1f);
    EXPECT_THAT(log.Events(), ElementsAre("A continues", "A cleaned up"));
    EXPECT_TRUE(second.Finished()) << "the destroyed coroutine disposed the block it shared";
}

TEST_F(BlockFunctionTest, ResetIsNotSupported) {
    BlockPtr block = Suspending(log, "A", 1);
    EXPECT_THROW(block->Reset(), NotSupportedException);
}

TEST_F(BlockFunctionTest, AdvancingABlockFromInsideItsOwnBodyRaisesInsteadOfResumingARunningFrame) {
    auto self = std::make_shared<BlockPtr>();
    *self = [](std::shared_ptr<BlockPtr> me) -> Block {
        (*me)->MoveNext();
        co_return;
    }(self);
    BlockPtr block = *self;
    EXPECT_THROW(block->MoveNext(), InvalidOperationException);
    EXPECT_FALSE(block->MoveNext());
    self->reset();
}

TEST_F(BlockFunctionTest, ABodyRunByItsCoroutineThatAdvancesItsOwnBlockRaisesOutOfResume) {
    auto self = std::make_shared<BlockPtr>();
    *self = [](std::shared_ptr<BlockPtr> me) -> Block {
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
    BlockPtr block = Suspending(log, "A", 0);
    EXPECT_FALSE(block->MoveNext());
    EXPECT_FALSE(block->MoveNext());
    block->Dispose();
    EXPECT_FALSE(block->MoveNext());
}

} // namespace
} // namespace Velqor::Tarn
