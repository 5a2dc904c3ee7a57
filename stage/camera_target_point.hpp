#pragma once

#include "engine/core/component.hpp"
#include "engine/core/kept_search.hpp"
#include "engine/core/ref.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

class StageController;

namespace Engine {
class Camera;
class SceneObject;
class UiCanvas;
} // namespace Engine

/// Keeps a camera pointed at a target point while either of them moves, and, when it is given a
/// stage to frame, places the camera so that the whole stage fits the free part of the screen.
///
/// *Aim.* Each frame (late, after the updates and tweens moved things): when both references exist
/// and the camera's or the point's transform has its changed flag set, the camera turns to look at
/// the point with world up as up, and the point's flag is cleared. The camera's own flag is left
/// alone, so while something else keeps it set the aim is renewed every frame. Inert while either
/// reference is missing. The authoring tool also runs it while a scene is edited; headless runs have
/// no edit mode.
///
/// *Framing* (only with `framedRoots`). The stage is the box around every drawn mesh below the
/// framed roots, measured when a new stage appears below them (a new `StageController`), grown by
/// `margin` all round and by `headroom` above, for what explosions throw up. The camera keeps the
/// direction from the aim point in which it was authored and moves along it, as near as it can while
/// the box still fits across the screen and between the HUD's band at the top (`HudBandPixels`) and the
/// strip at the bottom (`bottomBand`); its lens shift then centres the box in that free area. So a
/// wider or taller screen moves the camera instead of cropping the island, and the aim point stays
/// where the camera looks. The fit follows the camera's screen size every frame it changes.
///
/// Main thread only.
class CameraTargetPoint : public Engine::Component {
public:
    /// An axis-aligned box in world units.
    struct Box {
        glm::vec3 min{0.0f};
        glm::vec3 max{0.0f};
    };

    /// The camera to aim. Stored.
    Engine::Ref<Engine::Camera> targetCamera;
    /// The object whose position the camera aims at. Stored.
    Engine::Ref<Engine::SceneObject> targetPoint;
    /// The objects whose meshes make up the stage to frame (the island and the stage root); empty:
    /// no framing, the camera stays where it was put. Stored.
    std::vector<Engine::Ref<Engine::SceneObject>> framedRoots;
    /// World units kept in view around the stage's box, >= 0. Stored.
    float margin = 0.25f;
    /// World units kept in view above the stage's box, for objects thrown up, >= 0. Stored.
    float headroom = 1.5f;
    /// The height the HUD takes at the top of the screen, as a fraction of the screen's shorter side,
    /// 0..1, for a scene whose UI reserves no top band of its own (`Engine::UiCanvas`). Stored.
    float hudBand = 0.0f;
    /// The height kept free at the bottom of the screen, as a fraction of the screen's height, 0..1. Stored.
    float bottomBand = 0.0f;

    CameraTargetPoint() = default;
    ~CameraTargetPoint() override;

    /// The stage's box as last measured (without margin and headroom), or nothing before the first
    /// framing or without `framedRoots`.
    const std::optional<Box>& StageBox() const { return _stageBox; }

    /// Frames the stage for the camera's screen now, as every late tick does when the stage, the
    /// screen or the aim changed; for whoever changes the camera's screen between ticks. Does
    /// nothing without `framedRoots` or either reference.
    void FrameStage();

    /// The HUD's band at the top in pixels on a screen of `screen` pixels: the top area the scene's UI
    /// canvases reserve (`Engine::UiCanvas::ReservedTop`), or `hudBand` when they reserve none.
    /// The framing reads it when it frames: a band that changes during an attempt moves no camera.
    float HudBandPixels(glm::vec2 screen) const;

    /// Places `camera` for `box` (world units) seen from `aim` along the unit `direction` (from the aim
    /// towards the camera) on the camera's screen, keeping `topPixels` free at the top and
    /// `bottomPixels` at the bottom: sets its position, its aim and its lens shift. Does nothing
    /// when the free area is empty. Cost: a few hundred projections of the box's corners.
    static void Frame(Engine::Camera& camera, const Box& box, const glm::vec3& aim,
                      const glm::vec3& direction, float topPixels, float bottomPixels);

protected:
    void OnEnable() override;
    void OnAfterTick() override;

private:
    void Aim();
    bool MeasureStage();

    bool FramedStagesStayed() const;

    std::optional<Box> _stageBox;
    std::vector<std::uint64_t> _stageKey;
    // The scene's arrival version, the framed roots and the stages found when the key was last
    // taken: while the first two hold and every stage found is still there, no stage came or went,
    // and the tree is not searched again.
    bool _keyTaken = false;
    std::uint64_t _keyArrivalVersion = 0;
    std::vector<std::uint64_t> _keyRoots;
    std::vector<Engine::Ref<StageController>> _keyStages;
    // The scene's canvases, for the HUD's band, which is read every frame.
    mutable Engine::KeptSearch<Engine::UiCanvas> _canvases;
    std::optional<glm::vec3> _direction;
    glm::vec2 _framedScreen{0.0f};
    glm::vec3 _framedAim{0.0f};
    float _framedBand = -1.0f;
};
