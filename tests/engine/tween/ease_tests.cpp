/*
 * Checks the easing curves as plain functions of time: exact end values, clamping outside 0 to 1,
 * a few points worked out by hand, and the overshoot of the one curve that passes its end.
 */
#include "engine/tween/ease.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace Engine {
namespace {

const Ease allEases[] = {Ease::Linear,    Ease::InQuad,   Ease::OutQuad,
                         Ease::InOutQuad, Ease::OutCubic, Ease::OutBack};

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndClampsOutsideThem) {
    for (const Ease ease : allEases) {
        EXPECT_EQ(ApplyEase(ease, 0.0f), 0.0f) << static_cast<int>(ease);
        EXPECT_EQ(ApplyEase(ease, 1.0f), 1.0f) << static_cast<int>(ease);
        EXPECT_EQ(ApplyEase(ease, -3.0f), 0.0f) << static_cast<int>(ease);
        EXPECT_EQ(ApplyEase(ease, 4.0f), 1.0f) << static_cast<int>(ease);
        // NaN must count as the start, or it would spread into whatever value is being eased.
        EXPECT_EQ(ApplyEase(ease, std::nanf("")), 0.0f) << static_cast<int>(ease);
    }
}

TEST(EaseTest, CurvesHaveTheirShapes) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // For example, in-out-quad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and out-cubic at 0.5 is 1 - 0.5
    // * 0.5 * 0.5 = 0.875.
    for (const Case c : {Case{Ease::Linear, 0.3f, 0.3f}, Case{Ease::InQuad, 0.5f, 0.25f},
                         Case{Ease::OutQuad, 0.5f, 0.75f}, Case{Ease::InOutQuad, 0.25f, 0.125f},
                         Case{Ease::InOutQuad, 0.75f, 0.875f}, Case{Ease::OutCubic, 0.5f, 0.875f}}) {
        EXPECT_NEAR(ApplyEase(c.ease, c.t), c.expected, 1e-6f) << static_cast<int>(c.ease) << " at " << c.t;
    }
}

TEST(EaseTest, OutBackOvershootsByAboutTenPercentAndSettles) {
    float peak = 0.0f;
    for (int i = 0; i <= 1000; ++i) {
        peak = std::max(peak, ApplyEase(Ease::OutBack, static_cast<float>(i) / 1000.0f));
    }
    EXPECT_NEAR(peak, 1.1f, 0.01f);
}

TEST(EaseTest, TheDefaultEaseIsOutQuad) {
    EXPECT_EQ(defaultEase, Ease::OutQuad);
}

} // namespace
} // namespace Engine
