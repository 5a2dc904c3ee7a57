#pragma once

#include <glm/vec3.hpp>
#include <memory>

namespace Engine {
class Mesh;
class SceneObject;
class WaterSurface;
} // namespace Engine

namespace Render::detail {

/// The first water surface of a frame, as the other passes see it: what lies below it is tinted
/// (or not drawn), the sky and the lit shaders take its colours.
struct WaterLook {
    float level = 0.0f;
    glm::vec3 deepColor{0.0f};
    glm::vec3 shallowColor{0.0f};
    float shallowWidth = 0.0f;
    float clarity = 0.0f;
    bool toHorizon = false;
    float opacity = 1.0f;
    /// What holds the ground whose waterline gets foam and shallows (see `ShoreShapeOf`); none
    /// for open water. Valid for the frame.
    const Engine::SceneObject* shoreRoot = nullptr;

    /// The look of `surface` on `object`, its values kept in their ranges.
    static WaterLook Of(const Engine::SceneObject& object, const Engine::WaterSurface& surface);
};

/// The sea out to the horizon: rings round the centre, close together near it (where the shallows
/// and waves show, worked out per vertex) and ever wider out to 700 units, facing up.
std::shared_ptr<Engine::Mesh> BuildSeaMesh();

} // namespace Render::detail
