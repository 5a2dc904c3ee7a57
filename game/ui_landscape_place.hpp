#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

#include <glm/vec2.hpp>

namespace Engine {
class Camera;
class SceneObject;
class UiRect;
} // namespace Engine

/// Where a UI node goes on a landscape screen (wider than tall): under `parent` (none: where it
/// is), with these anchors and offsets in place of its `UiRect`'s. What is authored on the
/// `UiRect` is its portrait place. `UI_ScreenShape` moves it.
class UI_LandscapePlace : public Engine::Component {
public:
    /// The node it goes under in landscape, or none to stay under its own parent. Editor.
    Engine::Ref<Engine::SceneObject> parent;
    glm::vec2 anchorMin{0.0f};
    glm::vec2 anchorMax{0.0f};
    glm::vec2 offsetMin{0.0f};
    glm::vec2 offsetMax{0.0f};

    UI_LandscapePlace() = default;
    ~UI_LandscapePlace() override;

    /// Puts the node in its landscape place, or back in its portrait one. The first call keeps the
    /// portrait place (parent and rectangle) to come back to.
    void Apply(bool landscape);

private:
    bool _kept = false;
    Engine::Ref<Engine::SceneObject> _portraitParent;
    glm::vec2 _portrait[4]{};
};

/// Follows the shape of the screen for the UI below it: in the frame the screen turns from
/// portrait to landscape or back (and in the first frame), every `UI_LandscapePlace` below moves,
/// and the icon rows below lay their icons out again in their new rectangles. It runs while what it
/// moves may be hidden, so a panel shown later is already in place.
class UI_ScreenShape : public Engine::Component {
public:
    /// The camera whose screen it follows. Editor.
    Engine::Ref<Engine::Camera> screenCamera;

    UI_ScreenShape() = default;
    ~UI_ScreenShape() override;

    /// Whether the UI is laid out for landscape now.
    bool Landscape() const { return _landscape; }

protected:
    void OnStart() override;
    void OnTick() override;

private:
    void Follow(bool force);

    bool _landscape = false;
};
