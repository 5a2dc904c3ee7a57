/*
 * Feeds mouse and finger events straight into a tracker and compares the single pointer state it
 * makes of them: held, position and pressed. No window is needed, since finger events carry the
 * window size with them. BeginFrame marks the border between two frames and ends the press seen in
 * the last one, so its place among the events decides what each check expects.
 */
#include "render/pointer_tracker.hpp"

#include <gtest/gtest.h>

namespace Render {
namespace {

// Positions are compared exactly, so the fingers' fractions are chosen to give whole pixels: 0.5 *
// 720 = 360 and 0.25 * 1280 = 320.
const glm::vec2 window{720.0f, 1280.0f};

TEST(PointerTracker, TheLeftButtonHoldsThePointerWhereTheMouseIs) {
    PointerTracker tracker;
    tracker.MouseMoved({10, 20});
    EXPECT_EQ(tracker.State(), (Engine::PointerState{false, {10, 20}}));
    tracker.MouseButton(true, {30, 40});
    EXPECT_EQ(tracker.State(), (Engine::PointerState{true, {30, 40}, true}));
    // Without this call the third value would still be true; after it the same hold counts as held
    // but no longer as pressed.
    tracker.BeginFrame();
    tracker.MouseMoved({35, 45});
    EXPECT_EQ(tracker.State(), (Engine::PointerState{true, {35, 45}}));
    tracker.MouseButton(false, {36, 46});
    EXPECT_EQ(tracker.State(), (Engine::PointerState{false, {36, 46}}));
}

TEST(PointerTracker, AFingerHoldsThePointerAtItsNormalisedPositionTimesTheWindowSize) {
    PointerTracker tracker;
    tracker.FingerDown(7, {0.5f, 0.25f}, window);
    EXPECT_EQ(tracker.State(), (Engine::PointerState{true, {360, 320}, true}));
    tracker.BeginFrame();
    tracker.FingerMoved(7, {0.1f, 1.0f}, window);
    EXPECT_EQ(tracker.State(), (Engine::PointerState{true, {72, 1280}}));
    tracker.FingerUp(7, {0.1f, 1.0f}, window);
    EXPECT_FALSE(tracker.State().held);
}

TEST(PointerTracker, OnlyTheFirstFingerIsFollowedUntilItLifts) {
    PointerTracker tracker;
    tracker.FingerDown(1, {0.5f, 0.5f}, window);
    // If this finger were followed, the position would become (0, 0) and then (72, 128) instead of
    // staying at (360, 640).
    tracker.FingerDown(2, {0.0f, 0.0f}, window);
    tracker.FingerMoved(2, {0.1f, 0.1f}, window);
    EXPECT_EQ(tracker.State(), (Engine::PointerState{true, {360, 640}, true}));
    tracker.FingerUp(2, {0.1f, 0.1f}, window);
    EXPECT_TRUE(tracker.State().held) << "a second finger lifting does not release the first";
    tracker.FingerUp(1, {0.5f, 0.5f}, window);
    EXPECT_FALSE(tracker.State().held);
}

TEST(PointerTracker, TheMouseDoesNotMoveAPointerThatAFingerHolds) {
    PointerTracker tracker;
    tracker.FingerDown(1, {0.5f, 0.5f}, window);
    tracker.MouseMoved({1, 1});
    EXPECT_EQ(tracker.State().position, glm::vec2(360, 640));
}

TEST(PointerTracker, ReleasingEverythingEndsMouseAndTouch) {
    PointerTracker tracker;
    tracker.MouseButton(true, {1, 1});
    tracker.FingerDown(1, {0.5f, 0.5f}, window);
    tracker.ReleaseAll();
    EXPECT_FALSE(tracker.State().held);
    // Finger 1 never reported a lift, so the release must also forget which finger was followed,
    // or finger 2 would be ignored as a second one.
    tracker.FingerDown(2, {0.0f, 0.5f}, window);
    EXPECT_TRUE(tracker.State().held) << "a new finger is followed after the release";
}

TEST(PointerTracker, AClickBetweenTwoFramesIsKeptAsAPressWhereItWent) {
    PointerTracker tracker;
    tracker.BeginFrame();
    tracker.MouseButton(true, {30, 40});
    tracker.MouseButton(false, {30, 40});
    // The move comes after the release but within the same frame. It must not drag the press away
    // from (30, 40), yet it must be remembered, because (90, 90) shows after the next BeginFrame
    // without another event.
    tracker.MouseMoved({90, 90});
    EXPECT_EQ(tracker.State(), (Engine::PointerState{false, {30, 40}, true}));
    tracker.BeginFrame();
    EXPECT_EQ(tracker.State(), (Engine::PointerState{false, {90, 90}, false})) << "seen by one frame only";
}

TEST(PointerTracker, AQuickFingerTapBetweenTwoFramesIsKeptAsAPress) {
    PointerTracker tracker;
    tracker.BeginFrame();
    tracker.FingerDown(3, {0.5f, 0.5f}, window);
    tracker.FingerUp(3, {0.5f, 0.5f}, window);
    EXPECT_EQ(tracker.State(), (Engine::PointerState{false, {360, 640}, true}));
    tracker.BeginFrame();
    EXPECT_FALSE(tracker.State().pressed);
}

TEST(PointerTracker, AReleaseAndANewPressWithinAFrameIsANewPress) {
    PointerTracker tracker;
    tracker.MouseButton(true, {1, 1});
    tracker.BeginFrame();
    EXPECT_FALSE(tracker.State().pressed) << "held on, not pressed again";
    // The pointer is held at both ends of this frame, so only the pressed flag tells that it was
    // let go in between.
    tracker.MouseButton(false, {1, 1});
    tracker.MouseButton(true, {2, 2});
    EXPECT_EQ(tracker.State(), (Engine::PointerState{true, {2, 2}, true}));
    tracker.BeginFrame();
    tracker.FingerDown(1, {0.5f, 0.5f}, window);
    EXPECT_FALSE(tracker.State().pressed) << "a finger on a pointer the mouse holds is no new press";
}

} // namespace
} // namespace Render
