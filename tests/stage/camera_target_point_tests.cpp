#include "engine/util/camera.hpp"
#include "stage/camera_target_point.hpp"
#include "stage_test_scene.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

class CameraTargetPointTest : public StageTestScene {
protected:
    CameraTargetPointTest() {
        cameraObject = MakeObject("Camera", {0.0f, 10.0f, -10.0f});
        camera = cameraObject->Add<Engine::Camera>();
        target = MakeObject("Target", {0.0f, 0.0f, 0.0f});
        aim = MakeObject("Aim", {0.0f, 0.0f, 0.0f})->Add<CameraTargetPoint>();
        aim->targetCamera = camera;
        aim->targetPoint = target;
    }

    /// How far (cosine) the camera's forward axis is from pointing at the target.
    float Alignment() const {
        const glm::vec3 toTarget =
            glm::normalize(target->GetTransform().Position() - cameraObject->GetTransform().Position());
        return glm::dot(cameraObject->GetTransform().Forward(), toTarget);
    }

    Engine::Ref<Engine::SceneObject> cameraObject;
    Engine::Ref<Engine::Camera> camera;
    Engine::Ref<Engine::SceneObject> target;
    Engine::Ref<CameraTargetPoint> aim;
};

TEST_F(CameraTargetPointTest, TheCameraFollowsAMovingTargetEveryFrame) {
    for (int frame = 0; frame < 30; ++frame) {
        target->GetTransform().SetPosition({0.3f * frame, 0.1f * frame, 2.0f - 0.2f * frame});
        Frames(1);
        EXPECT_NEAR(Alignment(), 1.0f, 1e-5f) << "frame " << frame;
        EXPECT_FALSE(target->GetTransform().HasChanged()) << "the target's flag is cleared";
    }
}

TEST_F(CameraTargetPointTest, TheCamerasOwnFlagIsLeftSetSoTheAimIsRenewed) {
    Frames(1);
    EXPECT_TRUE(cameraObject->GetTransform().HasChanged());

    cameraObject->GetTransform().SetPosition({5.0f, 3.0f, -2.0f});
    Frames(1);

    EXPECT_NEAR(Alignment(), 1.0f, 1e-5f);
}

TEST_F(CameraTargetPointTest, NothingMovesWhenNeitherFlagIsSet) {
    Frames(1);
    cameraObject->GetTransform().ClearChanged();
    const glm::quat rotation = cameraObject->GetTransform().Rotation();
    target->GetTransform().SetPosition({4.0f, 0.0f, 0.0f});
    target->GetTransform().ClearChanged();

    Frames(1);

    EXPECT_EQ(cameraObject->GetTransform().Rotation(), rotation);
}

TEST_F(CameraTargetPointTest, AMissingReferenceMakesItInert) {
    Frames(1);
    const glm::quat rotation = cameraObject->GetTransform().Rotation();
    scene.Destroy(*target);
    Frames(2);
    EXPECT_EQ(cameraObject->GetTransform().Rotation(), rotation);

    aim->targetCamera.Reset();
    Frames(1);
    EXPECT_EQ(cameraObject->GetTransform().Rotation(), rotation);
}

} // namespace
