/*
 * Steps coroutines by hand and compares the exact sequence of log events, which pins down what
 * runs, in which Resume and in what order. Scripted blocks yield their listed values one per step
 * and log their steps, disposal and destruction. A yielded null ends the current Resume while a
 * yielded block is stepped within it, so the nulls decide where a test pauses. Several tests reset
 * their own pointers first, because a block they still held would not log its destruction at the
 * expected point. Hand-written blocks cover throwing, reading the delta and calling back into the
 * running coroutine.
 */
#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/empty_block.hpp"
#include "coroutines/exceptions.hpp"
#include "tests/coroutines/test_blocks.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace Velqor::Tarn {
namespace {

using ::testing::ElementsAre;
using Testing::EventLog;
using Testing::MakeScript;

class CoroutineTest : public ::testing::Test {
protected:
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
};

TEST_F(CoroutineTest, ABlockThatSuspendsThreeTimesEndsInTheFourthResume) {
    // Three values take four steps: steps 1 to 3 each stop at a null, and step 4 runs past the
    // last one and ends the block.
    Coroutine coroutine(MakeScript("A", log, {nullptr, nullptr, nullptr}));
    for (int resume = 1; resume <= 3; ++resume) {
        coroutine.Resume(0.1f);
        EXPECT_FALSE(coroutine.Finished()) << "resume " << resume;
    }
    coroutine.Resume(0.1f);
    EXPECT_TRUE(coroutine.Finished());
    EXPECT_THAT(log->Events(), ElementsAre("A step", "A step", "A step", "A step", "A dispose", "A destroy"));
}

TEST_F(CoroutineTest, ANestedBlockEndsAndItsParentContinuesWithinTheSameResume) {
    auto nested = MakeScript("N", log, {nullptr});
    Coroutine coroutine(MakeScript("O", log, {nested, nullptr}));
    // From here the parent's script holds the nested block; a reference kept by the test would
    // hold back "N destroy".
    nested.reset();

    coroutine.Resume(0.1f);
    EXPECT_THAT(log->Events(), ElementsAre("O step", "N step"));
    log->Clear();

    coroutine.Resume(0.1f);
    // N's second step ends it, and O is stepped at once instead of waiting for another Resume. O's
    // last yielded value still refers to N, so N is destroyed only after O's step has moved on to
    // the next value.
    EXPECT_THAT(log->Events(), ElementsAre("N step", "N dispose", "O step", "N destroy"));
    EXPECT_FALSE(coroutine.Finished());
}

TEST_F(CoroutineTest, YieldingTheEmptyBlockContinuesWithinTheSameResume) {
    // The empty block ends in its first step, so O is stepped a second time in the same Resume and
    // stops at the null.
    Coroutine coroutine(MakeScript("O", log, {Coroutine::Empty(), nullptr}));
    coroutine.Resume(0.1f);
    EXPECT_THAT(log->Events(), ElementsAre("O step", "O step"));
    EXPECT_FALSE(coroutine.Finished());
}

TEST_F(CoroutineTest, ANullBlockOrANullOperationYieldedMeansSuspend) {
    // Both values are typed pointers that hold null. Were either taken for a child that is already
    // done, O would be stepped again and the log would show a second "O step".
    for (const Yielded& value : {Yielded(BlockPtr()), Yielded(OperationPtr())}) {
        // The coroutine of the previous round logs its disposal and destruction when it goes out
        // of scope, after that round's checks.
        log->Clear();
        Coroutine coroutine(MakeScript("O", log, {value}));
        coroutine.Resume(0.1f);
        EXPECT_THAT(log->Events(), ElementsAre("O step"));
        EXPECT_FALSE(coroutine.Finished());
    }
}

TEST_F(CoroutineTest, ACoroutineWithNoBlockIsFinishedFromTheStart) {
    Coroutine coroutine(nullptr);
    EXPECT_TRUE(coroutine.Finished());
    // Resuming a finished coroutine is allowed and changes nothing.
    coroutine.Resume(0.1f);
    EXPECT_TRUE(coroutine.Finished());
}

TEST_F(CoroutineTest, AYieldedValueOfNoKnownKindRaisesAndTheBlockIsAdvancedAgainLater) {
    Coroutine coroutine(MakeScript("A", log, {Yielded::Other(42), nullptr}));
    try {
        coroutine.Resume(0.1f);
        FAIL() << "expected an error";
    } catch (const TarnException& error) {
        // The whole text is compared, so it has to match the thrown message character for
        // character.
        EXPECT_STREQ(error.what(), "Return type is not ether an iterator or an operation");
    }
    EXPECT_FALSE(coroutine.Finished());
    // The rejected value is not tried again: this Resume advances A to its second value, the null,
    // and suspends there.
    coroutine.Resume(0.1f);
    EXPECT_THAT(log->Events(), ElementsAre("A step", "A step"));
    EXPECT_FALSE(coroutine.Finished());
}

TEST_F(CoroutineTest, BecomeFromANestedBlockReplacesItAndTheOuterBlockContinuesAfterwards) {
    auto replacement = MakeScript("B", log, {nullptr});
    auto nested = MakeScript("N", log, {Coroutine::Become(replacement)});
    Coroutine coroutine(MakeScript("O", log, {nested, nullptr}));
    nested.reset();
    replacement.reset();

    coroutine.Resume(0.1f);
    // All of this happens in one Resume: O yields N, N yields the become operation, N is disposed,
    // and B takes its place and is stepped until its null.
    EXPECT_THAT(log->Events(), ElementsAre("O step", "N step", "N dispose", "B step"));
    log->Clear();

    coroutine.Resume(0.1f);
    // When B ends, control goes to O, the parent of the block that B replaced. O's yielded value
    // still refers to N, so N, though disposed in the first Resume, is destroyed only once O has
    // moved on.
    EXPECT_THAT(log->Events(), ElementsAre("B step", "B dispose", "B destroy", "O step", "N destroy"));
    EXPECT_FALSE(coroutine.Finished());
}

TEST_F(CoroutineTest, BecomeNeedsABlock) {
    // The null is refused when the operation is made, before any coroutine sees it.
    EXPECT_THROW(Coroutine::Become(nullptr), NullReferenceException);
}

// Counts calls through each of its two interfaces, so a test can tell which one the coroutine
// chose. It ends in its first step.
class BlockAndOperation final : public IBlock, public Coroutine::IOperation {
public:
    bool MoveNext() override {
        ++steps;
        return false;
    }
    const Yielded& Current() const override { return _current; }
    void Execute(Coroutine&) override { ++executions; }

    int steps = 0;
    int executions = 0;

private:
    Yielded _current;
};

TEST_F(CoroutineTest, AValueThatIsBothABlockAndAnOperationRunsAsABlock) {
    auto both = std::make_shared<BlockAndOperation>();
    Coroutine coroutine(MakeScript("O", log, {both, nullptr}));
    coroutine.Resume(0.1f);
    EXPECT_EQ(both->steps, 1);
    EXPECT_EQ(both->executions, 0);
}

TEST_F(CoroutineTest, DisposeEndsTheInnermostBlockFirstThenItsParentThenTheRoot) {
    auto inner = MakeScript("I", log, {nullptr});
    auto middle = MakeScript("M", log, {inner});
    Coroutine coroutine(MakeScript("R", log, {middle}));
    inner.reset();
    middle.reset();
    coroutine.Resume(0.1f);
    log->Clear();

    coroutine.Dispose();
    EXPECT_TRUE(coroutine.Finished());
    // Each parent lets go of the child it yielded when disposed, so every block is destroyed after its
    // own disposal.
    EXPECT_THAT(log->Events(),
                ElementsAre("I dispose", "M dispose", "I destroy", "R dispose", "M destroy", "R destroy"));

    // A second Dispose must not dispose the blocks again.
    log->Clear();
    coroutine.Dispose();
    EXPECT_TRUE(log->Events().empty());
}

TEST_F(CoroutineTest, DestroyingASuspendedCoroutineDisposesItsBlocksInnermostFirst) {
    auto inner = MakeScript("I", log, {nullptr});
    auto coroutine = std::make_unique<Coroutine>(MakeScript("R", log, {inner}));
    inner.reset();
    coroutine->Resume(0.1f);
    log->Clear();

    // The destructor has the same effect as Dispose on a chain that is still suspended.
    coroutine.reset();
    EXPECT_THAT(log->Events(), ElementsAre("I dispose", "R dispose", "I destroy", "R destroy"));
}

TEST_F(CoroutineTest, DeltaIsTheInnermostResumesDeltaAndIsPutBackAfterwards) {
    std::vector<float> seen;
    auto inner = std::make_shared<Coroutine>(nullptr);
    // Records the delta on entry and, if it was given a coroutine, resumes that one inside its own
    // step and records the delta again. It holds references to the test's locals, which must
    // outlive it.
    struct Probe final : IBlock {
        Probe(std::vector<float>& seen, std::shared_ptr<Coroutine>& inner) : seen(seen), inner(inner) {}
        bool MoveNext() override {
            seen.push_back(Coroutine::Delta());
            if (inner) {
                // Taking the pointer out leaves the test's variable null, so the nested coroutine
                // is resumed once and is released at the end of this branch.
                auto nested = std::exchange(inner, nullptr);
                nested->Resume(0.5f);
                seen.push_back(Coroutine::Delta());
            }
            return false;
        }
        const Yielded& Current() const override { return current; }
        std::vector<float>& seen;
        std::shared_ptr<Coroutine>& inner;
        Yielded current;
    };
    // An empty pointer makes the inner probe record once and nest nothing further.
    std::shared_ptr<Coroutine> none;
    auto innerCoroutine = std::make_shared<Coroutine>(std::make_shared<Probe>(seen, none));
    Coroutine outer(std::make_shared<Probe>(seen, innerCoroutine));

    EXPECT_EQ(Coroutine::Delta(), 0.0f);
    outer.Resume(0.25f);
    // 0.25 on entering the outer step, 0.5 inside the nested Resume, and 0.25 again once that has
    // returned. These values are exact in binary, so comparing floats for equality is sound here.
    EXPECT_THAT(seen, ElementsAre(0.25f, 0.5f, 0.25f));
    EXPECT_EQ(Coroutine::Delta(), 0.0f);
}

TEST_F(CoroutineTest, DeltaHasOneValuePerThread) {
    // Starts at a value the test never passes as a delta, so a probe that did not run cannot be
    // mistaken for one that read 0.
    float seenOnOtherThread = -1.0f;
    struct Probe final : IBlock {
        explicit Probe(float& seen) : seen(seen) {}
        bool MoveNext() override {
            // The other thread reads the delta while this one is still inside Resume(0.25f).
            // Joining before the step returns makes the write to seen visible to the check below.
            std::thread other([this] { seen = Coroutine::Delta(); });
            other.join();
            return false;
        }
        const Yielded& Current() const override { return current; }
        float& seen;
        Yielded current;
    };
    Coroutine coroutine(std::make_shared<Probe>(seenOnOtherThread));
    coroutine.Resume(0.25f);
    EXPECT_EQ(seenOnOtherThread, 0.0f);
}

// Fails in each step without logging, so the log in the test below shows the outer block alone.
class ThrowingBlock final : public IBlock {
public:
    bool MoveNext() override { throw std::runtime_error("boom"); }
    const Yielded& Current() const override { return _current; }

private:
    Yielded _current;
};

TEST_F(CoroutineTest, AnErrorInAStepLeavesResumeWithTheBlocksAsTheyWereAndDeltaPutBack) {
    auto failing = std::make_shared<ThrowingBlock>();
    Coroutine coroutine(MakeScript("O", log, {failing}));
    failing.reset();
    EXPECT_THROW(coroutine.Resume(0.25f), std::runtime_error);
    EXPECT_EQ(Coroutine::Delta(), 0.0f);
    EXPECT_FALSE(coroutine.Finished());
    // The log checked at the end holds a single "O step", which shows that this second Resume went
    // straight to the failing block and did not advance its parent.
    EXPECT_THROW(coroutine.Resume(0.25f), std::runtime_error) << "the failing block is still the current one";
    coroutine.Dispose();
    EXPECT_THAT(log->Events(), ElementsAre("O step", "O dispose", "O destroy"));
}

// Calls back into the coroutine that is stepping it, either to resume or to dispose it.
class SelfUsingBlock final : public IBlock {
public:
    enum class Action { Resume, Dispose };
    SelfUsingBlock(Action action, std::shared_ptr<EventLog> log) : _action(action), _log(std::move(log)) {}
    ~SelfUsingBlock() override { _log->Add("S destroy"); }

    bool MoveNext() override {
        _log->Add("S step");
        if (_action == Action::Resume) {
            coroutine->Resume(0.1f);
        } else {
            coroutine->Dispose();
            // Reached only if Dispose returns normally; its place before "S dispose" in the log
            // proves that disposal was put off.
            _log->Add("S still running");
        }
        // Claims there is more to do, so when the coroutine finishes anyway, the requested
        // disposal is the cause.
        return true;
    }
    const Yielded& Current() const override { return _current; }
    void Dispose() override { _log->Add("S dispose"); }

    // Not owned. It is set after the coroutine has been built around this block and must be set
    // before the first Resume, since MoveNext uses it unchecked.
    Coroutine* coroutine = nullptr;

private:
    Action _action;
    std::shared_ptr<EventLog> _log;
    Yielded _current;
};

TEST_F(CoroutineTest, ResumingACoroutineFromInsideItsOwnStepRaises) {
    auto block = std::make_shared<SelfUsingBlock>(SelfUsingBlock::Action::Resume, log);
    Coroutine coroutine(block);
    block->coroutine = &coroutine;
    // The inner Resume throws inside MoveNext, and the error passes out through the outer Resume.
    EXPECT_THROW(coroutine.Resume(0.1f), InvalidOperationException);
}

TEST_F(CoroutineTest, DisposingACoroutineFromInsideItsOwnStepTakesEffectWhenTheStepReturns) {
    auto block = std::make_shared<SelfUsingBlock>(SelfUsingBlock::Action::Dispose, log);
    Coroutine coroutine(block);
    block->coroutine = &coroutine;
    // Leaves the coroutine as the last owner, so "S destroy" is logged inside Resume.
    block.reset();
    coroutine.Resume(0.1f);
    EXPECT_TRUE(coroutine.Finished());
    EXPECT_THAT(log->Events(), ElementsAre("S step", "S still running", "S dispose", "S destroy"));
}

TEST(EmptyBlockTest, EndsAtOnceAndHasNoCurrentValue) {
    EmptyBlock block;
    EXPECT_FALSE(block.MoveNext());
    // Reading the current value raises even after MoveNext, because this block never has one.
    EXPECT_THROW(block.Current(), InvalidOperationException);
    EXPECT_NO_THROW(block.Reset());
    EXPECT_EQ(Coroutine::Empty(), Coroutine::Empty()) << "one shared instance";
}

} // namespace
} // namespace Velqor::Tarn
