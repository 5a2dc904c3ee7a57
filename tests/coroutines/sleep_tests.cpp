/*
 * Checks in which resume a coroutine goes on after yielding Coroutine::Sleep. SleepThenMark
 * records the resume number through a reference to the counter that the test loop raises before
 * each resume; the last cases advance a sleep block directly.
 */
#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/exceptions.hpp"
#include "tests/named_case.hpp"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace Velqor::Tarn {
namespace {

Block SleepThenMark(float seconds, int& continuedInResume, const int& resume) {
    co_yield Coroutine::Sleep(seconds);
    continuedInResume = resume;
    co_yield nullptr;
}

struct SleepCase : BwTesting::NamedCase {
    float seconds;
    float delta;
    int continuesInResume;
};
class SleepTest : public ::testing::TestWithParam<SleepCase> {};

TEST_P(SleepTest, TheYieldingBlockContinuesInTheResumeWhereTheLaterDeltasReachTheTime) {
    const SleepCase sleep = GetParam();
    int resume = 0;
    int continuedInResume = 0;
    Coroutine coroutine(SleepThenMark(sleep.seconds, continuedInResume, resume));
    while (continuedInResume == 0 && resume < 100) {
        ++resume;
        coroutine.Resume(sleep.delta);
    }
    EXPECT_EQ(continuedInResume, sleep.continuesInResume);
}

// The resume that yields the sleep does not count towards it: 0.25 at 0.1 per resume needs resumes
// 2, 3 and 4, and 1.0 at 1.0 ends in resume 2. Zero and negative times let the block continue in
// resume 1.
INSTANTIATE_TEST_SUITE_P(Sleeps, SleepTest,
                         ::testing::Values(SleepCase{"QuarterSecondInTenthSteps", 0.25f, 0.1f, 4},
                                           SleepCase{"Zero", 0.0f, 0.1f, 1},
                                           SleepCase{"Negative", -1.0f, 0.1f, 1},
                                           SleepCase{"ExactlyOneDelta", 1.0f, 1.0f, 2},
                                           SleepCase{"ShorterThanOneDelta", 0.05f, 10.0f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SleepBlockTest, ResetIsNotSupportedAndDisposeDoesNothing) {
    BlockPtr sleep = Coroutine::Sleep(1.0f);
    EXPECT_THROW(sleep->Reset(), NotSupportedException);
    sleep->Dispose();
    EXPECT_TRUE(sleep->MoveNext());
}

// A bare MoveNext carries no delta, so both advances leave the sleep pending.
TEST(SleepBlockTest, ASleepAdvancedOutsideAnyResumeCountsNothing) {
    BlockPtr sleep = Coroutine::Sleep(0.5f);
    EXPECT_TRUE(sleep->MoveNext());
    EXPECT_TRUE(sleep->MoveNext());
    EXPECT_TRUE(sleep->Current().IsNone());
}

} // namespace
} // namespace Velqor::Tarn
