/*
 * Prepares what drawing the water needs: a plain copy of a surface's settings, and a mesh for a
 * sea that reaches far out. Of reads the object and surface once and limits the values, so later
 * users need not check them again. BuildSeaMesh depends on nothing else and builds a new mesh at
 * each call.
 */
#include "render/detail/water_look.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/graphics/mesh.hpp"
#include "engine/graphics/water_surface.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <iterator>
#include <numbers>
#include <vector>

namespace Render::detail {

WaterLook WaterLook::Of(const Engine::SceneObject& object, const Engine::WaterSurface& surface) {
    WaterLook water;
    water.level = object.GetTransform().Position().y;
    water.deepColor = glm::vec3(surface.deepColour.ToVec4());
    water.shallowColor = glm::vec3(surface.shallowColour.ToVec4());
    water.shallowWidth = std::max(surface.shallowWidth, 0.0f);
    // Kept above zero, unlike the shallow width, which may be 0.
    water.clarity = std::max(surface.clarity, 0.01f);
    water.toHorizon = surface.reachesHorizon;
    water.opacity = std::clamp(surface.opacity, 0.0f, 1.0f);
    water.shoreRoot = surface.shore.Get();
    return water;
}

std::shared_ptr<Engine::Mesh> BuildSeaMesh() {
    constexpr int segments = 48;
    const float radii[] = {0.0f,  2.0f,  4.0f,  6.0f,   8.0f,   11.0f,  14.0f,  18.0f,  23.0f, 30.0f,
                           40.0f, 55.0f, 75.0f, 100.0f, 140.0f, 200.0f, 300.0f, 450.0f, 700.0f};
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<std::uint32_t> indices;
    for (const float radius : radii) {
        // The first radius is 0, so its 48 vertices all lie at the centre. That lets one index
        // rule serve every band; in the innermost, one triangle of each pair has no area.
        for (int s = 0; s < segments; ++s) {
            const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
            positions.emplace_back(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
            normals.emplace_back(0.0f, 1.0f, 0.0f);
        }
    }
    const auto ring = static_cast<std::uint32_t>(segments);
    for (std::uint32_t k = 0; k + 1 < std::size(radii); ++k) {
        for (std::uint32_t s = 0; s < ring; ++s) {
            // The remainder closes the ring: segment 47 joins back to vertex 0 of the same ring.
            const std::uint32_t a = k * ring + s, b = k * ring + (s + 1) % ring;
            const std::uint32_t c = a + ring, d = b + ring;
            // Counter-clockwise seen from above.
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    auto mesh = std::make_shared<Engine::Mesh>("sea");
    mesh->SetPositions(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetIndices(std::move(indices));
    return mesh;
}

} // namespace Render::detail
