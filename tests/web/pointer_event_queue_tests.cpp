/*
 * Feeds hand-made mouse and finger events through the queue into a real pointer tracker and
 * compares the resulting state. Each `ApplyTo` stands for one frame, so the tests choose which
 * events share a frame by where they place that call.
 */
#include "web/src/pointer_event_queue.hpp"

#include <gtest/gtest.h>

namespace Web {
namespace {

using Kind = PointerEventQueue::Kind;
// Finger positions are fractions of this size: {0.5, 0.25} becomes {0.5 x 720, 0.25 x 1280} =
// {360, 320}.
const glm::vec2 drawable{720.0f, 1280.0f};

PointerEventQueue::Event Finger(Kind kind, std::int64_t finger, glm::vec2 normalized) {
    return {kind, finger, normalized, drawable};
}

TEST(PointerEventQueue, AQuickTapBetweenTwoFramesIsTheNextFramesPressWhereItLanded) {
    PointerEventQueue queue;
    Render::PointerTracker tracker;
    queue.Push(Finger(Kind::FingerDown, 3, {0.5f, 0.25f}));
    queue.Push(Finger(Kind::FingerMove, 3, {0.6f, 0.25f}));
    queue.Push(Finger(Kind::FingerUp, 3, {0.6f, 0.25f}));
    queue.ApplyTo(tracker);
    // Already released, yet pressed in this frame. The position is that of the touch down, not the
    // later move to 0.6 x 720 = 432.
    EXPECT_EQ(tracker.State(), (Engine::PointerState{false, {360.0f, 320.0f}, true}));
    EXPECT_EQ(queue.Size(), 0u);
    // Even with no events waiting, the call begins a new frame, which is what ends the press.
    queue.ApplyTo(tracker);
    EXPECT_FALSE(tracker.State().pressed) << "the press belongs to one frame only";
}

TEST(PointerEventQueue, EventsWaitForTheFrameAndArriveInOrder) {
    PointerEventQueue queue;
    Render::PointerTracker tracker;
    queue.Push({Kind::MouseDown, 0, {10.0f, 20.0f}, {}});
    EXPECT_FALSE(tracker.State().held) << "nothing reaches the pointer before the frame takes it";
    queue.ApplyTo(tracker);
    EXPECT_EQ(tracker.State(), (Engine::PointerState{true, {10.0f, 20.0f}, true}));
    queue.Push({Kind::MouseMove, 0, {30.0f, 40.0f}, {}});
    queue.ApplyTo(tracker);
    EXPECT_EQ(tracker.State(), (Engine::PointerState{true, {30.0f, 40.0f}, false}));
    queue.Push({Kind::MouseUp, 0, {30.0f, 40.0f}, {}});
    queue.ApplyTo(tracker);
    EXPECT_FALSE(tracker.State().held);
}

TEST(PointerEventQueue, OnlyTheFirstFingerIsThePointerAndLosingFocusReleasesIt) {
    PointerEventQueue queue;
    Render::PointerTracker tracker;
    queue.Push(Finger(Kind::FingerDown, 1, {0.5f, 0.5f}));
    queue.Push(Finger(Kind::FingerDown, 2, {0.1f, 0.1f}));
    queue.Push(Finger(Kind::FingerMove, 2, {0.2f, 0.2f}));
    queue.ApplyTo(tracker);
    // The second finger's touch at {72, 128} and its move leave the pointer at the first finger's
    // {360, 640}.
    EXPECT_EQ(tracker.State(), (Engine::PointerState{true, {360.0f, 640.0f}, true}));
    queue.Push({Kind::ReleaseAll, 0, {}, {}});
    queue.ApplyTo(tracker);
    EXPECT_FALSE(tracker.State().held);
}

} // namespace
} // namespace Web
