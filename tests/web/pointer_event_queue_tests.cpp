#include "web/src/pointer_event_queue.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace Web {
namespace {

using Kind = PointerEventQueue::Kind;
const glm::vec2 drawable{720.0f, 1280.0f};

PointerEventQueue::Event Finger(Kind kind, std::int64_t finger, glm::vec2 normalized) {
    return {kind, finger, normalized, drawable};
}

// What the frames see, one `ApplyTo` each, until the queue is empty.
std::vector<Engine::PointerState> Frames(PointerEventQueue& queue, Render::PointerTracker& tracker) {
    std::vector<Engine::PointerState> seen;
    for (int frame = 0; frame < 10 && (frame == 0 || queue.Size() > 0); ++frame) {
        queue.ApplyTo(tracker);
        seen.push_back(tracker.State());
    }
    return seen;
}

TEST(PointerEventQueue, AQuickTapBetweenTwoFramesIsHeldForOneFrameWhereItLanded) {
    PointerEventQueue queue;
    Render::PointerTracker tracker;
    queue.Push(Finger(Kind::FingerDown, 3, {0.5f, 0.25f}));
    queue.Push(Finger(Kind::FingerUp, 3, {0.5f, 0.25f}));
    const auto seen = Frames(queue, tracker);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].held);
    EXPECT_EQ(seen[0].position, glm::vec2(360.0f, 320.0f));
    EXPECT_FALSE(seen[1].held);
}

TEST(PointerEventQueue, AQuickClickAndTwoTapsInOneFrameEachCountInTurn) {
    PointerEventQueue queue;
    Render::PointerTracker tracker;
    queue.Push({Kind::MouseDown, 0, {10.0f, 20.0f}, {}});
    queue.Push({Kind::MouseUp, 0, {10.0f, 20.0f}, {}});
    queue.Push(Finger(Kind::FingerDown, 1, {0.1f, 0.1f}));
    queue.Push(Finger(Kind::FingerUp, 1, {0.1f, 0.1f}));
    const auto seen = Frames(queue, tracker);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (Engine::PointerState{true, {10.0f, 20.0f}}));
    EXPECT_EQ(seen[1], (Engine::PointerState{true, {72.0f, 128.0f}})) << "the mouse's release waited a frame";
    EXPECT_FALSE(seen[2].held);
}

TEST(PointerEventQueue, MovesAndReleasesOfAPressFromAnEarlierFrameAreTakenAtOnce) {
    PointerEventQueue queue;
    Render::PointerTracker tracker;
    queue.Push(Finger(Kind::FingerDown, 1, {0.5f, 0.5f}));
    queue.ApplyTo(tracker);
    queue.Push(Finger(Kind::FingerMove, 1, {0.25f, 0.5f}));
    queue.Push(Finger(Kind::FingerMove, 1, {0.0f, 0.5f}));
    queue.Push(Finger(Kind::FingerUp, 1, {0.0f, 0.5f}));
    queue.ApplyTo(tracker);
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(tracker.State(), (Engine::PointerState{false, {0.0f, 640.0f}}));
}

TEST(PointerEventQueue, ASecondFingerNeitherPressesNorHoldsBackTheFirstOnesRelease) {
    PointerEventQueue queue;
    Render::PointerTracker tracker;
    queue.Push(Finger(Kind::FingerDown, 1, {0.5f, 0.5f}));
    queue.ApplyTo(tracker);
    queue.Push(Finger(Kind::FingerDown, 2, {0.1f, 0.1f}));
    queue.Push(Finger(Kind::FingerUp, 1, {0.5f, 0.5f}));
    queue.ApplyTo(tracker);
    EXPECT_FALSE(tracker.State().held);
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(PointerEventQueue, LosingFocusReleasesEverythingButStillShowsAPressFirst) {
    PointerEventQueue queue;
    Render::PointerTracker tracker;
    queue.Push({Kind::MouseDown, 0, {5.0f, 5.0f}, {}});
    queue.Push({Kind::ReleaseAll, 0, {}, {}});
    const auto seen = Frames(queue, tracker);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].held);
    EXPECT_FALSE(seen[1].held);
}

} // namespace
} // namespace Web
