/*
 * Builds each built-in shape at most once and hands out references to static storage, so they stay
 * usable after the call. Meshes and bounds have separate tables, both indexed by the number of the
 * kind.
 */
#include "engine/graphics/primitive_meshes.hpp"

#include "engine/graphics/detail/primitive_builder.hpp"

#include <array>
#include <mutex>
#include <stdexcept>
#include <string>

namespace Engine {
namespace {

// Indexed by enum value, so the order must follow `PrimitiveKind`; the length also sets the range
// `CheckedIndex` accepts and the size of the tables below.
constexpr std::array<const char*, 7> primitiveNames = {"None",     "Box",  "Sphere", "Capsule",
                                                       "Cylinder", "Cone", "Plane"};

std::shared_ptr<const Mesh> Build(PrimitiveKind kind) {
    MeshData data = Detail::BuildPrimitive(kind);
    auto mesh = std::make_shared<Mesh>(std::string("primitive ") + primitiveNames[static_cast<int>(kind)]);
    // Positions go first: changing the vertex count clears the other arrays, and those are checked
    // against it.
    mesh->SetPositions(std::move(data.positions));
    mesh->SetNormals(std::move(data.normals));
    mesh->SetColors(std::move(data.colors));
    mesh->SetIndices(std::move(data.indices));
    return mesh;
}

int CheckedIndex(PrimitiveKind kind) {
    const int index = static_cast<int>(kind);
    // Rejects `None` (0) and anything from 7 up, which would index past the tables.
    if (index <= 0 || index >= static_cast<int>(primitiveNames.size())) {
        throw std::invalid_argument("no built-in mesh for primitive kind " + std::to_string(index));
    }
    return index;
}

} // namespace

const std::shared_ptr<const Mesh>& PrimitiveMeshes::Get(PrimitiveKind kind) {
    const int index = CheckedIndex(kind);
    static std::array<std::shared_ptr<const Mesh>, primitiveNames.size()> meshes;
    static std::array<std::once_flag, primitiveNames.size()> built;
    // One flag per kind: callers racing for the same shape wait for a single build. If `Build`
    // throws, the flag stays unset and the next call tries again.
    std::call_once(built[index], [&] { meshes[index] = Build(kind); });
    return meshes[index];
}

const PrimitiveBounds& PrimitiveMeshes::Bounds(PrimitiveKind kind) {
    const int index = CheckedIndex(kind);
    static std::array<PrimitiveBounds, primitiveNames.size()> bounds;
    static std::array<std::once_flag, primitiveNames.size()> measured;
    std::call_once(measured[index], [&] { bounds[index] = Detail::BoundsOfPrimitive(kind); });
    return bounds[index];
}

} // namespace Engine
