// The game's event feed in play: what the controller and the charges tell the renderer's effects.
#include "game_test_support.hpp"
#include "stage/game_event_feed.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Kind = GameEvent::Kind;
using Loss = GameEvent::LossReason;
using Result = GamePlayController::GameResult;

// A point of the island's top, far from every fixture object that the tests below use.
constexpr glm::vec3 openGround{2.0f, 1.0f, 1.0f};

// Records the events of the feed in arrival order, so a test can check both which kinds were sent
// and which came first. Nothing sent before `StartListening` is in `heard`, and the tests use that
// to leave out the events of their set-up.
class GameEvents : public GameTest {
protected:
    void StartListening() {
        // The listener is added to the feed of the scene running now. `Start` builds a new
        // session, so a test that starts again has to listen again.
        GameEventFeed::Of(GetScene()).Listen([this](const GameEvent& event) { heard.push_back(event); });
    }

    std::vector<GameEvent> Of(Kind kind) const {
        std::vector<GameEvent> found;
        std::copy_if(heard.begin(), heard.end(), std::back_inserter(found),
                     [kind](const GameEvent& e) { return e.kind == kind; });
        return found;
    }

    std::vector<GameEvent> heard;
};

TEST_F(GameEvents, AChargeOnABoxIsTappedLitBlastsAndTheBoxSplashesIntoTheSeaForAWin) {
    Start({{fixture::oneBox, 3}});
    Frames(5);
    StartListening();
    TapObject("Box");
    Frames(1);
    ASSERT_EQ(Of(Kind::TapTaken).size(), 1u);
    EXPECT_EQ(Of(Kind::TapTaken)[0].object->Name(), "Box") << "the object the tap met";
    ASSERT_EQ(Of(Kind::FuseLit).size(), 1u);
    EXPECT_TRUE(Of(Kind::FuseLit)[0].object) << "the charge itself";
    // `heard` keeps arrival order across kinds, which `Of` cannot show, so the order is checked on
    // the raw list.
    EXPECT_EQ(heard.front().kind, Kind::TapTaken) << "the tap is answered before what it sets off";

    // Six seconds are 6 x 60 = 360 frames at most; the run stops at the first frame with a win.
    ASSERT_TRUE(RunUntil([&] { return !Of(Kind::Win).empty(); }, FramesIn(6.0f)));
    const auto blasts = Of(Kind::Explosion);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].strength, Controller().bombRange);
    const auto splashes = Of(Kind::Splash);
    ASSERT_FALSE(splashes.empty());
    EXPECT_GT(splashes[0].strength, 1.0f) << "the speed it hit the water at";
    EXPECT_FLOAT_EQ(splashes[0].position.y, Controller().water->GetTransform().Position().y)
        << "on the surface";
    EXPECT_TRUE(Of(Kind::Loss).empty());

    Click("RestartButton");
    Frames(1);
    EXPECT_EQ(Of(Kind::AttemptStarted).size(), 1u);
}

TEST_F(GameEvents, ATapWithNoChargeLeftIsRefusedOncePerPressWithWhatItMet) {
    Start({{fixture::heavyBox, 1}});
    Frames(5);
    TapObject("Anvil");
    // The charge goes off; the anvil is too heavy to leave.
    Frames(FramesIn(1.5f));
    ASSERT_TRUE(FindStageObject("Anvil"));
    // Listening starts after the first charge is spent, so its accepted tap and blast are not in
    // `heard` and the checks for no such events hold.
    StartListening();
    TapObject("Anvil");
    Frames(1);
    // Three more frames give a refusal that wrongly repeats the chance to show up, so a count of
    // one means once per press.
    Frames(3);
    const auto refused = Of(Kind::TapRefused);
    ASSERT_EQ(refused.size(), 1u);
    ASSERT_TRUE(refused[0].object);
    EXPECT_EQ(refused[0].object->Name(), "Anvil") << "the object as a whole, not its collider";
    EXPECT_TRUE(Of(Kind::TapTaken).empty());
    EXPECT_EQ(Controller().placeTNTTimes, 1) << "nothing changes in play";

    TapWorld(openGround);
    Frames(1);
    EXPECT_EQ(Of(Kind::TapRefused).size(), 2u) << "a new press is answered again";
    EXPECT_TRUE(Of(Kind::Explosion).empty()) << "the ground takes no blast either";
    EXPECT_EQ(Of(Kind::TapRefused)[1].object->Name(), "Base");
}

TEST_F(GameEvents, ALossSaysWhyAStayObjectFellOrTheClockRanOut) {
    Start({{fixture::stayAtEdge, 3}});
    Frames(5);
    StartListening();
    TapObject("Keeper");
    ASSERT_TRUE(RunUntil([&] { return !Of(Kind::Loss).empty(); }, FramesIn(6.0f)));
    EXPECT_EQ(Of(Kind::Loss)[0].loss, Loss::StayObjectLost);
    EXPECT_TRUE(Of(Kind::Win).empty());

    // `heard` belongs to the fixture and outlives the session, so the first game's loss would
    // otherwise be counted with the second's.
    heard.clear();
    Start({{fixture::farBox, 3}});
    Frames(5);
    StartListening();
    TapWorld(openGround);
    ASSERT_TRUE(RunUntil([&] { return Controller().gameResult == Result::TimesUp; }, FramesIn(16.0f)));
    // The result is already set here; the extra frames leave time for the event to arrive and for
    // a second one to show.
    Frames(2);
    ASSERT_EQ(Of(Kind::Loss).size(), 1u);
    EXPECT_EQ(Of(Kind::Loss)[0].loss, Loss::TimesUp);
}

} // namespace
