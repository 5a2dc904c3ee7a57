#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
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
    /// Where a surface has no shore: one far away, so no foam shows anywhere near.
    static constexpr glm::vec4 noShore{1e5f, 1e5f, 1.0f, 1.0f};

    float level = 0.0f;
    glm::vec3 deepColor{0.0f};
    glm::vec3 shallowColor{0.0f};
    float shallowWidth = 0.0f;
    float clarity = 0.0f;
    bool toHorizon = false;
    float opacity = 1.0f;
    glm::vec4 shore = noShore; // centre x, z and half size x, z of the shore's footprint

    /// The look of `surface` on `object`, its values kept in their ranges.
    static WaterLook Of(const Engine::SceneObject& object, const Engine::WaterSurface& surface);
};

/// The sea out to the horizon: rings round the centre, close together near it (where the shallows
/// and waves show, worked out per vertex) and ever wider out to 700 units, facing up.
std::shared_ptr<Engine::Mesh> BuildSeaMesh();

} // namespace Render::detail
