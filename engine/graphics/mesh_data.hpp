#pragma once

#include "engine/core/color.hpp"

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace Engine {

/// The CPU-side vertex data of a mesh, as it is handed to a graphics device.
///
/// Every per-vertex array is either empty (the attribute is absent) or holds exactly one entry per
/// position; `Mesh` keeps that invariant. Indices name vertices by position index, three per
/// triangle, counter-clockwise when seen from the side the normals point to.
struct MeshData {
    std::vector<glm::vec3> positions;   ///< object-space positions, world units
    std::vector<glm::vec3> normals;     ///< unit normals, one per position, or empty
    std::vector<Color> colors;          ///< one per position, or empty
    std::vector<std::uint32_t> indices; ///< triangle list; a multiple of 3, each < positions.size()
};

// A device may upload `colors` as a tightly packed array of four floats per vertex.
static_assert(sizeof(Color) == 4 * sizeof(float));

} // namespace Engine
