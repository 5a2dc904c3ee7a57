/*
 * Checks how a slider holds its value inside its range when the value is set, when a bound moves,
 * when the bounds are reversed and when the input is infinite or NaN. A table of cases runs on a
 * slider in a scene, while the other tests use a bare Slider with no object. Moving a bound clamps
 * the current value at once, so the order of the setters matters.
 */
#include "engine/core/scene.hpp"
#include "engine/ui/slider.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace Engine {
namespace {

struct SliderCase {
    float minValue;
    float maxValue;
    float set;
    float expected;
};

class SliderClamps : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderClamps, TheValueIntoItsRange) {
    Scene scene;
    Slider& slider = scene.CreateObject("S")->Add<Slider>();
    // The bounds go in before the value: 14.5 set first would be cut to the default maximum of 1.
    slider.SetMaxValue(GetParam().maxValue);
    slider.SetMinValue(GetParam().minValue);
    slider.SetValue(GetParam().set);
    EXPECT_FLOAT_EQ(slider.Value(), GetParam().expected);
}

// In the rows with bounds 5 and 1 the range is read as 1 to 5, so 7 gives 5 and 0 gives 1.
INSTANTIATE_TEST_SUITE_P(Cases, SliderClamps,
                         ::testing::Values(SliderCase{0, 15, 14.5f, 14.5f}, SliderCase{0, 15, 16, 15},
                                           SliderCase{0, 15, -0.2f, 0}, SliderCase{0, 1, 0.25f, 0.25f},
                                           SliderCase{2, 2, 5, 2}, SliderCase{5, 1, 7, 5},
                                           SliderCase{5, 1, 0, 1},
                                           SliderCase{0, 15, std::numeric_limits<float>::infinity(), 15}));

TEST(Slider, StartsAtZeroInZeroToOne) {
    Slider slider;
    EXPECT_EQ(slider.MinValue(), 0.0f);
    EXPECT_EQ(slider.MaxValue(), 1.0f);
    EXPECT_EQ(slider.Value(), 0.0f);
}

TEST(Slider, NarrowingTheRangeClampsTheValueAgain) {
    Slider slider;
    slider.SetMaxValue(15);
    slider.SetValue(12);
    slider.SetMaxValue(10);
    EXPECT_EQ(slider.Value(), 10.0f);
    slider.SetValue(3);
    slider.SetMinValue(5);
    EXPECT_EQ(slider.Value(), 5.0f);
}

TEST(Slider, NotANumberChangesNothing) {
    Slider slider;
    slider.SetValue(0.5f);
    slider.SetValue(std::nanf(""));
    slider.SetMaxValue(std::nanf(""));
    slider.SetMinValue(std::nanf(""));
    EXPECT_EQ(slider.Value(), 0.5f);
    EXPECT_EQ(slider.MaxValue(), 1.0f);
    EXPECT_EQ(slider.MinValue(), 0.0f);
}

TEST(Slider, NormalizedValueIsTheFilledFraction) {
    Slider slider;
    slider.SetMaxValue(15);
    slider.SetValue(3);
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.2f);
    // The range is now 0 to 0, where the fraction would be 0 / 0; the result must be 0, not NaN.
    slider.SetMaxValue(0);
    EXPECT_EQ(slider.NormalizedValue(), 0.0f);
}

} // namespace
} // namespace Engine
