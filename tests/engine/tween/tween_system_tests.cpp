/*
 * Runs tweens by ticking a scene with a fixed frame time, then checks the values their setters
 * received and the state of their handles. A tween is made through the system, which returns a
 * handle; each later tick advances it on its clock and calls its setter, until it ends, is killed,
 * or its target is destroyed. Durations are mostly whole numbers of frames, so the tests can name
 * the exact frame in which a tween ends. End values are compared exactly, values on the way within
 * a tolerance.
 */
#include "engine/core/assert.hpp"
#include "engine/core/euler_angles.hpp"
#include "engine/core/scene.hpp"
#include "engine/tween/tween_system.hpp"
#include "engine/util/random.hpp"

#include <cmath>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Engine {
namespace {

constexpr float frame = 1.0f / 60.0f;

// Runs a callback in its update, to make tweens from inside a frame.
class Hook : public Component {
public:
    std::function<void()> onTick;

protected:
    void OnTick() override {
        if (onTick) {
            onTick();
        }
    }
};

class TweenSystemTest : public ::testing::Test {
protected:
    TweenSystemTest() : tweens(TweenSystem::For(scene)), object(scene.CreateObject("Target")) {}

    void Run(int frames, float delta = frame) {
        for (int i = 0; i < frames; ++i) {
            scene.Tick(delta);
        }
    }

    // Must stay the first member: members are built in order of declaration, and both the tween
    // system and the object come from this scene.
    Scene scene;
    TweenSystem& tweens;
    Ref<SceneObject> object;
};

TEST_F(TweenSystemTest, ForAddsTheSystemOnceAndFindsItAfterwards) {
    EXPECT_EQ(&TweenSystem::For(scene), &tweens);
    EXPECT_EQ(scene.GetSystem<TweenSystem>(), &tweens);
}

TEST_F(TweenSystemTest, AFloatFromZeroToAQuarterTakesOneAndAQuarterSeconds) {
    float value = 0.0f;
    std::vector<float> seen;
    TweenHandle handle = tweens.TweenFloat(0.0f, 0.25f, 1.25f, [&](float v) {
        value = v;
        seen.push_back(v);
    });
    // 1.25 s at 60 frames per second is 75 frames, so after 74 the tween is one frame short of its
    // end.
    Run(74);
    EXPECT_TRUE(handle.IsActive());
    EXPECT_LT(value, 0.25f);
    Run(1);
    EXPECT_EQ(value, 0.25f);
    EXPECT_FALSE(handle.IsActive());
    // One call for each frame: none when the tween is made, and none after its last frame, as the
    // count after ten more frames confirms.
    ASSERT_EQ(seen.size(), 75u);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GT(seen[i], seen[i - 1]);
    }
    // The default curve: after 0.625 s, out-quad at one half.
    EXPECT_NEAR(seen[37], 0.25f * ApplyEase(defaultEase, 38.0f / 75.0f), 1e-6f);
    Run(10);
    EXPECT_EQ(seen.size(), 75u);
}

TEST_F(TweenSystemTest, AFloatFromAGetterStartsAtItsCurrentValue) {
    float value = 3.0f;
    tweens.TweenFloat([&] { return value; }, [&](float v) { value = v; }, 5.0f, 1.0f).WithEase(Ease::Linear);
    // Making the tween reads the getter but writes nothing yet.
    EXPECT_EQ(value, 3.0f);
    Run(30);
    EXPECT_NEAR(value, 4.0f, 1e-5f);
    Run(30);
    EXPECT_EQ(value, 5.0f);
}

TEST_F(TweenSystemTest, ATweenFirstMovesInTheFrameAfterItWasMade) {
    float value = -1.0f;
    TweenHandle handle;
    Hook& hook = object->Add<Hook>();
    hook.onTick = [&] {
        // Makes the tween in the middle of the third frame, while the scene is updating.
        if (scene.Clock().FrameCount() == 3) {
            handle =
                tweens.TweenFloat(0.0f, 1.0f, 10 * frame, [&](float v) { value = v; }).WithEase(Ease::Linear);
        }
    };
    Run(3);
    // The frame that made the tween must not advance it, whatever the order of updates. The fourth
    // frame is its first: one tenth of ten frames, so 0.1.
    EXPECT_EQ(value, -1.0f);
    Run(1);
    EXPECT_NEAR(value, 0.1f, 1e-6f);
    Run(9);
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(handle.IsActive());
}

TEST_F(TweenSystemTest, KillStopsWhereItStands) {
    float value = 0.0f;
    int calls = 0;
    TweenHandle handle = tweens.TweenFloat(0.0f, 1.0f, 1.0f, [&](float v) {
        value = v;
        ++calls;
    });
    Run(20);
    const float standing = value;
    handle.Kill();
    EXPECT_FALSE(handle.IsActive());
    // Killing neither jumps to the end value nor calls the setter once more; the call count of 20
    // below checks the same.
    EXPECT_EQ(value, standing);
    Run(60);
    EXPECT_EQ(value, standing);
    EXPECT_EQ(calls, 20);
    EXPECT_GT(standing, 0.0f);
    EXPECT_LT(standing, 1.0f);
}

TEST_F(TweenSystemTest, RealTimeTweensRunWithTheTimeScaleAtZeroAndGameTimeTweensWait) {
    scene.Clock().SetTimeScale(0.0f);
    float game = 0.0f;
    float real = 0.0f;
    TweenHandle gameTween = tweens.TweenFloat(0.0f, 1.0f, 0.5f, [&](float v) { game = v; });
    TweenHandle realTween =
        tweens.TweenFloat(0.0f, 1.0f, 0.5f, [&](float v) { real = v; }).WithClock(TweenClock::Real);
    Run(30);
    EXPECT_EQ(real, 1.0f);
    EXPECT_FALSE(realTween.IsActive());
    EXPECT_EQ(game, 0.0f);
    EXPECT_TRUE(gameTween.IsActive());
    scene.Clock().SetTimeScale(2.0f);
    // At a time scale of 2, 15 frames make 0.5 s of game time, the whole duration, so nothing was
    // counted while the scale was zero.
    Run(15);
    EXPECT_EQ(game, 1.0f);
}

struct PunchCase {
    glm::vec3 punch;
    float duration;
    int vibrato;
    float elasticity;
    Ease ease;
};

// Includes the edges: a duration that is not a whole number of frames, no vibrato, no elasticity,
// an ease that overshoots, and a duration of zero.
const PunchCase punchCases[] = {
    {{3, 3, 3}, 0.8f, 5, 1.0f, defaultEase},
    {{3, 3, 3}, 0.937f, 5, 1.0f, defaultEase},
    {{0.4f, 0.4f, 0.4f}, 0.3f, 1, 1.0f, Ease::OutBack},
    {{1, -2, 0.5f}, 1.0f, 0, 0.0f, Ease::Linear},
    {{2, 2, 2}, 0.55f, 10, 0.5f, Ease::InOutQuad},
    {{1, 1, 1}, 0.0f, 5, 1.0f, defaultEase},
};

TEST_F(TweenSystemTest, APunchOfScaleSwingsAroundItsStartAndEndsExactlyThere) {
    for (const PunchCase& c : punchCases) {
        Transform& transform = object->GetTransform();
        const glm::vec3 start(0.7f, 1.3f, 2.1f);
        transform.SetLocalScale(start);
        TweenHandle handle =
            tweens.PunchScale(transform, c.punch, c.duration, c.vibrato, c.elasticity).WithEase(c.ease);
        float farthest = 0.0f;
        int frames = 0;
        // The limit makes a punch that never ends fail the checks below instead of hanging the
        // test.
        while (handle.IsActive() && frames < 1000) {
            Run(1);
            ++frames;
            farthest = std::max(farthest, glm::length(transform.LocalScale() - start));
        }
        EXPECT_EQ(transform.LocalScale(), start) << "duration " << c.duration;
        // The last frame may be a partial one: 0.937 s is 56.22 frames and so takes 57. The small
        // subtraction keeps rounding from turning 48 frames into 49, and a duration of zero still
        // takes one frame.
        EXPECT_EQ(frames, std::max(1, static_cast<int>(std::ceil(c.duration / frame - 1e-3f))));
        if (c.duration > 0.0f) {
            EXPECT_GT(farthest, 0.5f * glm::length(c.punch)) << "duration " << c.duration;
            EXPECT_LE(farthest, glm::length(c.punch) * 1.0001f) << "duration " << c.duration;
        }
    }
}

TEST_F(TweenSystemTest, APunchOfRotationSwingsAndEndsExactlyAtItsStart) {
    for (const PunchCase& c : punchCases) {
        Transform& transform = object->GetTransform();
        const glm::quat start = transform.LocalRotation();
        TweenHandle handle =
            tweens.PunchRotation(transform, c.punch * 5.0f, c.duration, c.vibrato, c.elasticity)
                .WithEase(c.ease);
        bool moved = false;
        for (int frames = 0; handle.IsActive() && frames < 1000; ++frames) {
            Run(1);
            moved = moved || transform.LocalRotation() != start;
        }
        EXPECT_EQ(transform.LocalRotation(), start) << "duration " << c.duration;
        // A punch of zero duration writes only its start value, so no movement may be seen.
        EXPECT_EQ(moved, c.duration > 0.0f);
        // Gives the following cases a start turned about all three axes, where rounding could
        // show.
        transform.SetLocalRotation(EulerDegreesToQuat({17.0f, -130.0f, 41.0f}));
    }
}

// The punch's last write is its start value, and the transform keeps a unit rotation bit for
// bit, so the punch ends exactly where it started, whatever the start.
TEST_F(TweenSystemTest, APunchOfRotationEndsExactlyAtAnArbitraryStart) {
    Transform& transform = object->GetTransform();
    Random random(5);
    for (int i = 0; i < 20; ++i) {
        transform.SetLocalRotation(glm::quat(random.Range(-1.0f, 1.0f), random.UnitVector()));
        // Read back from the transform, because the quaternion built above is not of unit length:
        // its vector part alone already has length 1.
        const glm::quat start = transform.LocalRotation();
        TweenHandle handle = tweens.PunchRotation(transform, random.UnitVector() * 5.0f, 0.25f, 5, 1.0f);
        Run(15);
        ASSERT_FALSE(handle.IsActive());
        EXPECT_EQ(transform.LocalRotation(), start);
    }
}

TEST_F(TweenSystemTest, ScaleFromStartsAtItsValueAndPopsBackToTheScaleItHad) {
    Transform& transform = object->GetTransform();
    scene.Clock().SetTimeScale(0.0f);
    TweenHandle handle =
        tweens.ScaleFrom(transform, 2.0f, 0.3f).WithEase(Ease::OutBack).WithClock(TweenClock::Real);
    // The start value is applied at once, before any frame, so the object is never drawn at its
    // old scale first.
    EXPECT_EQ(transform.LocalScale(), glm::vec3(2.0f));
    float smallest = 2.0f;
    for (int frames = 0; handle.IsActive() && frames < 100; ++frames) {
        Run(1);
        smallest = std::min(smallest, transform.LocalScale().x);
    }
    EXPECT_EQ(transform.LocalScale(), glm::vec3(1.0f));
    // The way from 2 to 1 is one unit long and out-back passes its end by about a tenth of it, so
    // the scale dips to about 0.9.
    EXPECT_LT(smallest, 0.95f) << "out-back overshoots below the end";
}

TEST_F(TweenSystemTest, ATweenOfADestroyedTargetStopsWithoutCallingItsSetter) {
    const Ref<SceneObject> label = scene.CreateObject("Label");
    int calls = 0;
    // The last argument ties the tween to the label. The setter uses the label without checking
    // it, so it must not be called once the label is destroyed.
    TweenHandle floatTween = tweens.TweenFloat(
        0.0f, 1.0f, 1.0f,
        [&calls, label](float v) {
            ++calls;
            label->GetTransform().SetLocalScale(glm::vec3(v));
        },
        label);
    TweenHandle punch = tweens.PunchScale(label->GetTransform(), {1, 1, 1}, 1.0f, 5, 1.0f);
    Run(5);
    EXPECT_EQ(calls, 5);
    scene.Destroy(*label);
    // Both handles go inactive at the destruction itself, with no frame in between.
    EXPECT_FALSE(floatTween.IsActive());
    EXPECT_FALSE(punch.IsActive());
    Run(60);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenSystemTest, AGetterOfADestroyedTargetIsNotCalled) {
    const Ref<SceneObject> gone = scene.CreateObject("Gone");
    scene.Destroy(*gone);
    bool called = false;
    // The target is already gone when the tween is made, so even the first read of the start value
    // has to be left out.
    TweenHandle handle = tweens.TweenFloat(
        [&] {
            called = true;
            return 0.0f;
        },
        [&](float) { called = true; }, 1.0f, 1.0f, gone);
    Run(5);
    EXPECT_FALSE(called);
    EXPECT_FALSE(handle.IsActive());
}

TEST_F(TweenSystemTest, KillingTheTweensOfATargetLeavesOtherTargetsAlone) {
    const Ref<SceneObject> other = scene.CreateObject("Other");
    Transform& transform = object->GetTransform();
    TweenHandle scale = tweens.PunchScale(transform, {1, 1, 1}, 1.0f, 5, 1.0f);
    TweenHandle rotation = tweens.PunchRotation(transform, {5, 5, 5}, 1.0f, 5, 1.0f);
    TweenHandle floatOnObject = tweens.TweenFloat(
        0.0f, 1.0f, 1.0f, [](float) {}, Ref<Object>(object));
    TweenHandle elsewhere = tweens.PunchScale(other->GetTransform(), {1, 1, 1}, 1.0f, 5, 1.0f);
    Run(10);
    const glm::vec3 standing = transform.LocalScale();
    // The count is three because a tween given the object as its target is matched as well as the
    // two made on its transform.
    EXPECT_EQ(tweens.StopTweensOn(transform), 3u);
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(rotation.IsActive());
    EXPECT_FALSE(floatOnObject.IsActive());
    EXPECT_TRUE(elsewhere.IsActive());
    Run(10);
    // The punch stops in mid-swing and does not return to its start scale.
    EXPECT_EQ(transform.LocalScale(), standing);
    EXPECT_EQ(tweens.StopTweensOn(transform), 0u);
}

TEST_F(TweenSystemTest, AnOldHandleDoesNotReachATweenThatReusedItsSlot) {
    float first = 0.0f;
    float second = 0.0f;
    TweenHandle old = tweens.TweenFloat(0.0f, 1.0f, frame, [&](float v) { first = v; });
    Run(2);
    EXPECT_FALSE(old.IsActive());
    TweenHandle fresh = tweens.TweenFloat(0.0f, 1.0f, 1.0f, [&](float v) { second = v; });
    // The first tween has ended and its slot may now hold the second, so these calls through the
    // old handle must do nothing.
    old.Kill();
    old.Pause();
    EXPECT_TRUE(fresh.IsPlaying());
    Run(60);
    EXPECT_EQ(second, 1.0f);
}

TEST_F(TweenSystemTest, APausedTweenHoldsUntilItPlaysAgain) {
    float value = 0.0f;
    TweenHandle handle =
        tweens.TweenFloat(0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).WithEase(Ease::Linear);
    Run(15);
    handle.Pause();
    EXPECT_TRUE(handle.IsActive());
    EXPECT_FALSE(handle.IsPlaying());
    Run(30);
    // 15 of 60 frames had run before the pause, so the value stays at 0.25, and the 45 frames
    // after it are exactly what is left.
    EXPECT_NEAR(value, 0.25f, 1e-5f);
    handle.Play();
    Run(45);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenSystemTest, ASetterCanMakeAndKillTweensWhileThePassRuns) {
    std::vector<float> chained;
    TweenHandle self;
    // The handle is captured by reference because it is assigned only after the setter has been
    // stored; a copy would still be unset when the setter kills its own tween.
    self = tweens.TweenFloat(0.0f, 1.0f, 2 * frame, [&](float v) {
        // Enough new tweens to grow the pool while this setter runs.
        for (int i = 0; i < 100; ++i) {
            tweens.TweenFloat(v, v + 1.0f, frame, [&chained](float w) { chained.push_back(w); });
        }
        self.Kill();
    });
    Run(1);
    EXPECT_FALSE(self.IsActive());
    // The tweens made by the setter wait for the next frame. Each lasts one frame, so that frame
    // brings exactly one call from each.
    EXPECT_TRUE(chained.empty());
    Run(1);
    EXPECT_EQ(chained.size(), 100u);
}

TEST_F(TweenSystemTest, HundredsOfTweensRunSideBySide) {
    std::vector<Ref<SceneObject>> objects;
    // Durations run from 0.5 s to 0.999 s, so the tweens end in different frames, and all of them
    // within the 60 frames below.
    for (int i = 0; i < 500; ++i) {
        objects.push_back(scene.CreateObject("Box"));
        tweens.PunchScale(objects.back()->GetTransform(), {1, 1, 1}, 0.5f + 0.001f * static_cast<float>(i), 5,
                          1.0f);
    }
    EXPECT_EQ(tweens.ActiveCount(), 500u);
    Run(60);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    for (const auto& box : objects) {
        EXPECT_EQ(box->GetTransform().LocalScale(), glm::vec3(1.0f));
    }
}

TEST(TweenHandleTest, AHandleIsSafeAfterItsSceneIsGone) {
    // Lives outside the inner block, so it outlasts the scene and its tween system; every call on
    // it after that must have no effect.
    TweenHandle handle;
    EXPECT_FALSE(handle.IsActive());
    handle.Kill();
    {
        Scene scene;
        handle = TweenSystem::For(scene).TweenFloat(0.0f, 1.0f, 1.0f, [](float) {});
        EXPECT_TRUE(handle.IsActive());
    }
    EXPECT_FALSE(handle.IsActive());
    EXPECT_FALSE(handle.IsPlaying());
    handle.Kill();
    handle.WithEase(Ease::OutBack).WithClock(TweenClock::Real);
    EXPECT_EQ(handle.Elapsed(), 0.0f);
}

TEST(TweenSystemChecksTest, NegativeOrNonFiniteDurationsAreRefused) {
    // Turns a failed check into an exception that the test can expect; the fixture above does not
    // set this up.
    ScopedThrowingAsserts asserts;
    Scene scene;
    TweenSystem& tweens = TweenSystem::For(scene);
    EXPECT_THROW(tweens.TweenFloat(0.0f, 1.0f, -1.0f, [](float) {}), AssertionError);
    EXPECT_THROW(tweens.TweenFloat(0.0f, 1.0f, std::nanf(""), [](float) {}), AssertionError);
    EXPECT_THROW(tweens.TweenFloat(0.0f, 1.0f, 1.0f, nullptr), AssertionError);
}

} // namespace
} // namespace Engine
