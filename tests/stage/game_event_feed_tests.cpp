/*
 * Pins how events reach their listeners in a scene: in the order they subscribed, with one able to
 * drop out during delivery, and with no effect at all when the scene has no feed. Of creates the
 * feed on demand while Find merely looks, so a test that wants to hear something calls Of and
 * Listen before the event is raised.
 */
#include "stage/game_event_feed.hpp"
#include "stage/stage_object_tnt.hpp"
#include "stage_test_scene.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Kind = GameEvent::Kind;

class GameEventFeedTest : public StageTestScene {};

TEST_F(GameEventFeedTest, ListenersHearEveryEventInTheOrderTheyStartedListening) {
    GameEventFeed& feed = GameEventFeed::Of(scene);
    EXPECT_EQ(&GameEventFeed::Of(scene), &feed) << "one feed per scene";
    std::vector<int> order;
    feed.Listen([&](const GameEvent&) { order.push_back(1); });
    // A wrong kind pushes -2, so the single vector comparison below checks the delivery order and
    // the event's content together.
    feed.Listen([&](const GameEvent& e) { order.push_back(e.kind == Kind::Splash ? 2 : -2); });
    RaiseGameEvent(&scene, GameEvent(Kind::Splash, {1, 0, 2}, 4.0f));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(GameEventFeedTest, AListenerMayStopListeningWhileItHearsAndTheOthersStillHear) {
    GameEventFeed& feed = GameEventFeed::Of(scene);
    int first = 0;
    int second = 0;
    // Declared ahead of the lambda, which captures it by reference: the real id is assigned after
    // Listen returns, before the first Raise.
    GameEventFeed::ListenerId id = 0;
    id = feed.Listen([&](const GameEvent&) {
        ++first;
        feed.StopListening(id);
    });
    feed.Listen([&](const GameEvent&) { ++second; });
    feed.Raise(GameEvent(Kind::Win));
    feed.Raise(GameEvent(Kind::Win));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // Stopping an id that belongs to no listener has to pass without effect.
    feed.StopListening(12345);
}

TEST_F(GameEventFeedTest, ASceneWithoutAFeedTakesEventsInSilence) {
    EXPECT_EQ(GameEventFeed::Find(scene), nullptr);
    RaiseGameEvent(&scene, GameEvent(Kind::Explosion));
    RaiseGameEvent(nullptr, GameEvent(Kind::Explosion));
    EXPECT_EQ(GameEventFeed::Find(scene), nullptr) << "raising makes no feed";
}

TEST_F(GameEventFeedTest, AChargeWhoseFuseStartsTellsItWithItself) {
    std::vector<GameEvent> heard;
    GameEventFeed::Of(scene).Listen([&](const GameEvent& e) { heard.push_back(e); });
    auto charge = MakeBox<StageObject_TNT>("Charge", {1.0f, 2.0f, 3.0f});
    charge->Fire();
    EXPECT_TRUE(heard.empty()) << "an unregistered charge takes no fuse";
    controller->AddTarget(charge);
    charge->Fire();
    // Two Fire calls but one event: the refused first call is not queued and replayed on
    // registration.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kind, Kind::FuseLit);
    EXPECT_EQ(heard[0].object.Get(), &charge->GetObject());
    EXPECT_EQ(heard[0].position, glm::vec3(1.0f, 2.0f, 3.0f));
}

} // namespace
