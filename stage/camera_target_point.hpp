#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace Engine {
class Camera;
class SceneObject;
} // namespace Engine

/// Keeps a camera pointed at a target point while either of them moves.
///
/// Each frame (late, after the updates and tweens moved things): when both references exist and the
/// camera's or the point's transform has its changed flag set, the camera turns to look at the point
/// with world up as up, and the point's flag is cleared. The camera's own flag is left alone, so while
/// something else keeps it set the aim is renewed every frame. Inert while either reference is missing.
/// The authoring tool also runs it while a scene is edited; headless runs have no edit mode.
///
/// Main thread only.
class CameraTargetPoint : public Engine::Component {
public:
    /// The camera to aim. Stored.
    Engine::Ref<Engine::Camera> targetCamera;
    /// The object whose position the camera aims at. Stored.
    Engine::Ref<Engine::SceneObject> targetPoint;

    CameraTargetPoint() = default;
    ~CameraTargetPoint() override;

protected:
    void OnAfterTick() override;
};
