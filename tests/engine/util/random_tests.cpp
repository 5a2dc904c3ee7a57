/*
 * Checks the seeded random generator: that a seed fixes the sequence, that ranges keep their
 * bounds, and that each scene has a generator of its own. Draws advance the generator's state, so
 * results depend on the seed and on the order of calls. The statistical tests use fixed seeds,
 * which makes them give the same result on each run.
 */
#include "engine/core/assert.hpp"
#include "engine/core/scene.hpp"
#include "engine/util/random.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace Engine {
namespace {

TEST(RandomTest, SameSeedGivesTheSameSequenceOfEveryKindOfDraw) {
    Random a(42);
    Random b(42);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(a.NextUInt32(), b.NextUInt32());
        // The kinds are mixed in one loop, so each must also use up the same amount of the
        // sequence in both generators.
        EXPECT_EQ(a.Range(-3.0f, 7.0f), b.Range(-3.0f, 7.0f));
        EXPECT_EQ(a.Range(0, 3), b.Range(0, 3));
        EXPECT_EQ(a.UnitVector(), b.UnitVector());
    }
}

TEST(RandomTest, ReseedingRestartsTheSequenceAndOtherSeedsDiffer) {
    Random random(7);
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 8; ++i) {
        first.push_back(random.NextUInt32());
    }
    random.Seed(7);
    for (const std::uint32_t expected : first) {
        EXPECT_EQ(random.NextUInt32(), expected);
    }
    Random other(8);
    int same = 0;
    for (const std::uint32_t value : first) {
        same += other.NextUInt32() == value ? 1 : 0;
    }
    EXPECT_LT(same, 2);
}

// The generator and its mappings are our own, not the standard library's, so a seed gives these
// values on every build and platform: replays and recorded tests rely on it.
TEST(RandomTest, ASeedGivesTheSameValuesOnEveryBuild) {
    Random random(1);
    for (const std::uint32_t expected : {1672695399u, 2507696204u, 696860609u, 480552184u}) {
        EXPECT_EQ(random.NextUInt32(), expected);
    }
    Random other(2026);
    // The integer below is the draw after this one; swapping the two lines would compare them with
    // other parts of the sequence.
    EXPECT_EQ(other.Range(0.8f, 1.0f), 0.87081331f);
    EXPECT_EQ(other.Range(0, 3), 0);
}

TEST(RandomTest, FloatRangesStayInsideTheirBoundsAndReachBothEnds) {
    struct Case {
        float min;
        float max;
    };
    for (const Case c :
         {Case{0.8f, 1.0f}, Case{-0.01f, 0.01f}, Case{-0.01f, 0.0f}, Case{0.0f, 0.01f}, Case{5.0f, -5.0f}}) {
        Random random(3);
        // The pair 5, -5 reaches Range in reverse and must still work, so the test sorts the
        // bounds itself.
        const float low = std::min(c.min, c.max);
        const float high = std::max(c.min, c.max);
        float seenLow = high;
        float seenHigh = low;
        for (int i = 0; i < 20000; ++i) {
            const float value = random.Range(c.min, c.max);
            ASSERT_GE(value, low);
            ASSERT_LE(value, high);
            seenLow = std::min(seenLow, value);
            seenHigh = std::max(seenHigh, value);
        }
        // For 0.8..1.0 some draw must land within 0.002 of the end, which 20000 even draws are
        // practically certain to do.
        EXPECT_LT(seenLow - low, (high - low) * 0.01f) << c.min << ".." << c.max;
        EXPECT_LT(high - seenHigh, (high - low) * 0.01f) << c.min << ".." << c.max;
    }
}

TEST(RandomTest, ValueIncludesBothZeroAndOne) {
    // 2^24 values are equally likely; among enough draws both ends appear.
    Random random(11);
    bool sawZero = false;
    bool sawOne = false;
    // With 2^24 = 16777216 outcomes, 200 million draws hit each end about 12 times on average; the
    // loop stops once both are seen.
    for (int i = 0; i < 200'000'000 && !(sawZero && sawOne); ++i) {
        const float value = random.Value();
        sawZero = sawZero || value == 0.0f;
        sawOne = sawOne || value == 1.0f;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawOne);
}

TEST(RandomTest, EqualFloatBoundsGiveThatValue) {
    Random random(5);
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomTest, IntegerRangesExcludeTheirUpperBoundAndCoverEveryValueEvenly) {
    Random random(9);
    std::array<int, 3> counts{};
    const int draws = 30000;
    for (int i = 0; i < draws; ++i) {
        const int value = random.Range(0, 3);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 3);
        ++counts[static_cast<std::size_t>(value)];
    }
    for (const int count : counts) {
        // Each value is expected 10000 times, with 1000 either way allowed.
        EXPECT_NEAR(count, draws / 3, draws / 30);
    }
}

TEST(RandomTest, IntegerRangesWorkAcrossTheWholeIntRange) {
    Random random(13);
    const int min = std::numeric_limits<int>::min();
    const int max = std::numeric_limits<int>::max();
    for (int i = 0; i < 1000; ++i) {
        // The width is 4294967295, which does not fit an int, so the mapping needs unsigned or
        // wider arithmetic.
        const int value = random.Range(min, max);
        ASSERT_LT(value, max);
    }
    EXPECT_EQ(random.Range(-4, -3), -4);
}

TEST(RandomTest, AnEmptyIntegerRangeIsRefused) {
    ScopedThrowingAsserts asserts;
    Random random;
    // Float ranges accept equal and reversed bounds, but with the upper bound excluded an integer
    // range like this has no value to give.
    EXPECT_THROW(random.Range(3, 3), AssertionError);
    EXPECT_THROW(random.Range(4, 3), AssertionError);
}

TEST(RandomTest, UnitVectorsHaveLengthOneAndPointEveryWay) {
    Random random(17);
    glm::vec3 sum(0.0f);
    const int draws = 5000;
    for (int i = 0; i < draws; ++i) {
        const glm::vec3 v = random.UnitVector();
        ASSERT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0f, 1e-5f);
        sum += v;
    }
    // Vectors spread evenly average to nearly zero; if only one half of the sphere were hit, the
    // mean on that axis would be about 0.5.
    EXPECT_LT(std::abs(sum.x / draws), 0.05f);
    EXPECT_LT(std::abs(sum.y / draws), 0.05f);
    EXPECT_LT(std::abs(sum.z / draws), 0.05f);
}

TEST(RandomTest, EachSceneHasItsOwnSeedableGenerator) {
    Scene scene;
    Scene other;
    Random::Of(scene).Seed(99);
    Random::Of(other).Seed(99);
    const float first = Random::Of(scene).Range(0.0f, 1.0f);
    EXPECT_EQ(&Random::Of(scene), &Random::Of(scene));
    EXPECT_EQ(Random::Of(other).Range(0.0f, 1.0f), first) << "a draw in one scene moves no other's sequence";
    // Once seeded, a scene's generator gives the same sequence as a free-standing one.
    EXPECT_EQ(Random(99).Range(0.0f, 1.0f), first);
}

} // namespace
} // namespace Engine
