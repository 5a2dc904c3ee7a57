#include "stage/camera_target_point.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/util/camera.hpp"

BW_DESCRIBE(CameraTargetPoint, Engine::Component) {
    d.Field("targetCamera", &CameraTargetPoint::targetCamera)
        .Field("targetPoint", &CameraTargetPoint::targetPoint);
}

CameraTargetPoint::~CameraTargetPoint() = default;

void CameraTargetPoint::OnAfterTick() {
    if (!targetCamera || !targetPoint) {
        return;
    }
    Engine::Transform& cameraTransform = targetCamera->GetTransform();
    Engine::Transform& pointTransform = targetPoint->GetTransform();
    if (!cameraTransform.HasChanged() && !pointTransform.HasChanged()) {
        return;
    }
    targetCamera->LookAt(pointTransform.Position(), {0.0f, 1.0f, 0.0f});
    pointTransform.ClearChanged();
}
