// The renderer's answers to game events: what each event adds to the picture, and for how long.
#if defined(BW_RENDER_HAS_GAME)

#include "engine/core/scene.hpp"
#include "render/feedback_effects.hpp"
#include "stage/game_event_feed.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace Render {
namespace {

using detail::Billboard;
using detail::BillboardShape;
using Kind = GameEvent::Kind;

// Events go in through the scene's feed and are picked up by the next Advance; the tests then look
// at the billboards, the shake, the wobble and the desaturation that result.
class FeedbackEffectsTest : public ::testing::Test {
protected:
    std::vector<Billboard> Now() const {
        std::vector<Billboard> out;
        effects.AppendBillboards(out);
        return out;
    }
    static std::size_t CountShape(const std::vector<Billboard>& all, BillboardShape shape) {
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [shape](const Billboard& b) {
            // A billboard stores its shape as a float, so the enum is converted before comparing;
            // small whole numbers compare exactly.
            return b.shape == static_cast<float>(shape);
        }));
    }
    void Raise(const GameEvent& event) { GameEventFeed::Of(scene).Raise(event); }

    Engine::Scene scene;
    // Declared after `scene`, which its initialiser uses; members are built in order of
    // declaration.
    FeedbackEffects effects{scene};
};

TEST_F(FeedbackEffectsTest, ABlastFlashesBurnsSmokesRingsAndShakesTheViewThenEverythingEnds) {
    Raise(GameEvent(Kind::Explosion, {1, 1, 1}, 3.0f));
    EXPECT_EQ(effects.Running(), 0u) << "events wait for the next frame";
    // A step of zero length takes in the waiting events without ageing the effects, so what
    // follows is the blast at time 0.
    effects.Advance(0.0f);
    const auto start = Now();
    EXPECT_GE(CountShape(start, BillboardShape::Glow), 2u) << "the flash and the fireball's core";
    EXPECT_GE(CountShape(start, BillboardShape::GroundRing), 1u) << "the shock wave";
    effects.Advance(0.03f);
    EXPECT_GT(glm::length(effects.Shake()), 0.0f);
    effects.Advance(0.37f);
    // 0.03 + 0.37 s have passed. The comparison is exact: the shake has to be zero by then, not
    // merely small.
    EXPECT_EQ(effects.Shake(), glm::vec2(0.0f)) << "the shake dies out within 0.4 s";
    const auto later = Now();
    EXPECT_GE(CountShape(later, BillboardShape::Puff), 3u) << "smoke still rises";
    EXPECT_EQ(CountShape(later, BillboardShape::GroundRing), 0u);
    effects.Advance(1.5f);
    EXPECT_TRUE(Now().empty());
    EXPECT_EQ(effects.Running(), 0u);
}

TEST_F(FeedbackEffectsTest, BlastsCloseTogetherShakeHarderThanOneButWithinALimit) {
    Raise(GameEvent(Kind::Explosion, {0, 1, 0}, 3.0f));
    effects.Advance(0.0f);
    float one = 0.0f;
    // Nine samples 5 ms apart cover the first 0.045 s. The largest is kept, so that the result
    // does not hang on where the shake happens to be at one moment.
    for (int i = 1; i < 10; ++i) {
        effects.Advance(0.005f);
        one = std::max(one, glm::length(effects.Shake()));
    }
    // A second listener on the same scene, so the four blasts are measured apart from the effects
    // of the first one.
    FeedbackEffects chain(scene);
    for (int i = 0; i < 4; ++i) {
        Raise(GameEvent(Kind::Explosion, {0, 1, 0}, 3.0f));
    }
    chain.Advance(0.0f);
    float four = 0.0f;
    for (int i = 1; i < 10; ++i) {
        chain.Advance(0.005f);
        four = std::max(four, glm::length(chain.Shake()));
    }
    // The two bounds work together: if one blast peaked at 0.04, four would have to peak above
    // 0.06 and below 0.15.
    EXPECT_GT(four, one * 1.5f);
    EXPECT_LT(four, 0.15f) << "a few hundredths of the view at most";
}

TEST_F(FeedbackEffectsTest, ASplashThrowsMoreSprayTheFasterTheBodyFell) {
    // The last argument is the speed of the fall, 2 here against 12 below. Both splashes are
    // looked at 0.1 s after they start, so only the speed differs.
    Raise(GameEvent(Kind::Splash, {0, 0, 0}, 2.0f));
    effects.Advance(0.0f);
    effects.Advance(0.1f);
    const auto slow = Now();
    FeedbackEffects other(scene);
    Raise(GameEvent(Kind::Splash, {0, 0, 0}, 12.0f));
    other.Advance(0.0f);
    other.Advance(0.1f);
    std::vector<Billboard> fast;
    other.AppendBillboards(fast);
    EXPECT_GT(CountShape(fast, BillboardShape::Puff), CountShape(slow, BillboardShape::Puff));
    EXPECT_GE(CountShape(slow, BillboardShape::GroundRing), 1u) << "a ring spreads on the surface";
    for (const Billboard& b : fast) {
        // The splash was raised at y = 0, so that is the surface here.
        EXPECT_GE(b.center.y, 0.0f) << "nothing of a splash shows below the surface";
    }
}

TEST_F(FeedbackEffectsTest, ARefusedTapRingsAndWobblesWhatItMetBriefly) {
    auto box = scene.CreateObject("Box");
    auto other = scene.CreateObject("Other");
    Raise(GameEvent(Kind::TapRefused, {0, 1, 0}, 0.0f, box));
    effects.Advance(0.0f);
    EXPECT_EQ(CountShape(Now(), BillboardShape::Ring), 1u);
    effects.Advance(0.05f);
    // These two are ASSERTs because the rotation is read through the optional below.
    ASSERT_TRUE(effects.AnyWobble());
    ASSERT_TRUE(effects.WobbleOf(*box).has_value());
    EXPECT_FALSE(effects.WobbleOf(*other).has_value());
    // The dot product with the identity quaternion is the cosine of half the turn, and its sign
    // means nothing, as q and -q are the same rotation. Staying under 0.99999 asks for a turn of
    // more than about half a degree.
    EXPECT_LT(std::abs(glm::dot(effects.WobbleOf(*box)->rotation, glm::quat(1, 0, 0, 0))), 0.99999f);
    effects.Advance(0.4f);
    EXPECT_FALSE(effects.AnyWobble());
    EXPECT_TRUE(Now().empty());
}

TEST_F(FeedbackEffectsTest, AFuseSparkSitsOnTheChargesSparkMarkAndEndsWithTheCharge) {
    auto charge = scene.CreateObject("Charge");
    auto mark = scene.CreateObject("Spark", charge.Get());
    mark->GetTransform().SetLocalPosition({0, 0.4f, 0});
    Raise(GameEvent(Kind::FuseLit, {}, 0.0f, charge));
    effects.Advance(0.0f);
    // The charge moves after the last Advance, so the spark's place must be worked out when the
    // billboards are gathered: (2, 1, 0) plus the mark's 0.4 upwards gives (2, 1.4, 0).
    charge->GetTransform().SetPosition({2, 1, 0});
    const auto sparks = Now();
    ASSERT_FALSE(sparks.empty());
    EXPECT_NEAR(glm::length(sparks[0].center - glm::vec3(2, 1.4f, 0)), 0.0f, 1e-4f) << "follows the charge";
    scene.Destroy(*charge);
    // The effect finds out that its charge is gone during Advance, so one short step is made
    // before looking.
    effects.Advance(0.02f);
    EXPECT_TRUE(Now().empty());
}

TEST_F(FeedbackEffectsTest, AWinThrowsConfettiALossDrainsTheColourAndANewAttemptEndsBoth) {
    Raise(GameEvent(Kind::Win, {0, 1, 0}));
    effects.Advance(0.0f);
    effects.Advance(0.5f);
    EXPECT_GE(CountShape(Now(), BillboardShape::Flake), 50u);
    EXPECT_EQ(effects.Desaturation(), 0.0f);
    Raise(GameEvent(Kind::Loss, {}, 0.0f, {}, GameEvent::LossReason::TimesUp));
    effects.Advance(0.0f);
    effects.Advance(1.0f);
    EXPECT_GT(effects.Desaturation(), 0.5f);
    EXPECT_LT(effects.Desaturation(), 1.0f) << "drained, not grey";
    Raise(GameEvent(Kind::AttemptStarted));
    // A step of zero length is enough: both effects are dropped when the event is taken in, and do
    // not fade out.
    effects.Advance(0.0f);
    EXPECT_EQ(effects.Desaturation(), 0.0f);
    EXPECT_EQ(effects.Running(), 0u);
}

TEST_F(FeedbackEffectsTest, EffectsOutliveNoSceneAndTheSceneMayGoFirst) {
    auto scene2 = std::make_unique<Engine::Scene>();
    FeedbackEffects late(*scene2);
    GameEventFeed::Of(*scene2).Raise(GameEvent(Kind::Splash, {}, 3.0f));
    // The splash has been raised but not yet taken in by an Advance, so `late` must hold its own
    // copy of it and must not reach back into the scene, neither here nor when it is destroyed.
    scene2.reset();
    late.Advance(0.1f);
    std::vector<Billboard> out;
    late.AppendBillboards(out);
    EXPECT_FALSE(out.empty()) << "what was heard still plays";
}

} // namespace
} // namespace Render

#endif
