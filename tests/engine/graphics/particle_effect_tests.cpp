/*
 * Checks the playback clock of ParticleEffect. The fixture puts one effect with a duration of one
 * second on an object, and the tests advance it by ticking the scene in fixed steps. They cover
 * starting, finishing, restarting, stopping and a time scale of zero.
 */
#include "engine/core/scene.hpp"
#include "engine/graphics/particle_effect.hpp"

#include <gtest/gtest.h>

namespace Engine {
namespace {

class ParticleEffectTest : public ::testing::Test {
protected:
    ParticleEffectTest() {
        object = scene.CreateObject("Explosion");
        effect = Ref<ParticleEffect>(object->Add<ParticleEffect>());
        effect->duration = 1.0f;
    }

    // At the default step, ten frames add up to the whole duration of one second.
    void Frames(int count, float delta = 0.1f) {
        for (int i = 0; i < count; ++i) {
            scene.Tick(delta);
        }
    }

    // Declared first and so destroyed last, after the references to its objects.
    Scene scene;
    Ref<SceneObject> object;
    Ref<ParticleEffect> effect;
};

TEST_F(ParticleEffectTest, IsIdleUntilPlayed) {
    Frames(3);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(effect->TimeSinceStart(), 0.0f);
    EXPECT_EQ(effect->PlayCount(), 0u);
}

TEST_F(ParticleEffectTest, PlaysAtTheObjectsCurrentPositionAndAdvancesOnGameTime) {
    object->GetTransform().SetPosition({1, 2, 3});
    effect->Play();
    // Moving the object after Play must not move the effect: the origin is fixed when it starts.
    object->GetTransform().SetPosition({9, 9, 9});
    Frames(4);

    EXPECT_TRUE(effect->IsPlaying());
    // Four steps of 0.1 are summed in floating point, hence the tolerance.
    EXPECT_NEAR(effect->TimeSinceStart(), 0.4f, 1e-5f);
    EXPECT_EQ(effect->Origin(), glm::vec3(1, 2, 3));
}

TEST_F(ParticleEffectTest, StopsOnceItsDurationHasPassed) {
    effect->Play();
    Frames(10);
    EXPECT_FALSE(effect->IsPlaying());
    // After it ends, the time still reads the full duration and is not reset to zero.
    EXPECT_FLOAT_EQ(effect->TimeSinceStart(), 1.0f);
    EXPECT_FLOAT_EQ(effect->Progress(), 1.0f);
}

TEST_F(ParticleEffectTest, ReplayingRestartsFromTheBeginningAtTheNewPosition) {
    effect->Play();
    Frames(6);
    object->GetTransform().SetPosition({5, 0, 0});
    effect->Play();

    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_EQ(effect->TimeSinceStart(), 0.0f);
    EXPECT_EQ(effect->Origin(), glm::vec3(5, 0, 0));
    EXPECT_EQ(effect->PlayCount(), 2u);
    // Nine frames after the replay make 0.9 seconds, so it still plays, and the tenth ends it. Had
    // the first six frames counted too, it would have ended after four.
    Frames(9);
    EXPECT_TRUE(effect->IsPlaying());
    Frames(1);
    EXPECT_FALSE(effect->IsPlaying());
}

TEST_F(ParticleEffectTest, ReplayingAFinishedEffectPlaysItAgain) {
    effect->Play();
    Frames(11);
    ASSERT_FALSE(effect->IsPlaying());
    effect->Play();
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_EQ(effect->TimeSinceStart(), 0.0f);
}

TEST_F(ParticleEffectTest, FollowsTheTimeScale) {
    scene.Clock().SetTimeScale(0.0f);
    effect->Play();
    // Twenty frames would be two seconds, twice the duration, but at scale zero no game time
    // passes.
    Frames(20);
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_EQ(effect->TimeSinceStart(), 0.0f);
}

TEST_F(ParticleEffectTest, StopEndsItAtOnce) {
    effect->Play();
    Frames(2);
    effect->Stop();
    EXPECT_FALSE(effect->IsPlaying());
}

} // namespace
} // namespace Engine
