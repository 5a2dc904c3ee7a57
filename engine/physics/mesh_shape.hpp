#pragma once

#include "engine/core/ref.hpp"
#include "engine/physics/collider.hpp"

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace Engine {

class Mesh;

/// A collider shaped by triangles: the triangles of a mesh asset, or triangle data of its own.
///
/// *Concave* (the default): the triangles as they are, for scenery (ground, walls). A concave collider
/// is never part of a body's shape: it gets a collision object of its own that follows its transform
/// (and reports its body, if it has one), so dynamic bodies bump into it but it is not moved by them.
/// *Convex* (`SetConvex(true)`): the convex hull of the vertices, which can be part of a dynamic body.
///
/// The triangles are read when the collider enters the world: from `GetMesh()` when it is set and its
/// data can still be read, otherwise from `Vertices()` and `Indices()`. No triangles: no shape.
class MeshShape final : public Collider {
public:
    /// The mesh whose triangles to use (authored as "mesh", an asset reference); may be empty.
    const Ref<Mesh>& GetMesh() const { return _mesh; }
    void SetMesh(const Ref<Mesh>& mesh);

    /// Vertex positions in the object's local units (authored as "vertices").
    const std::vector<glm::vec3>& Vertices() const { return _vertices; }
    void SetVertices(const std::vector<glm::vec3>& vertices);

    /// Triangle list into `Vertices()`, three per triangle (authored as "indices").
    /// Out-of-range indices and a trailing incomplete triangle are ignored.
    const std::vector<std::int32_t>& Indices() const { return _indices; }
    void SetIndices(const std::vector<std::int32_t>& indices);

    /// Convex hull instead of the triangles (authored as "convex"; default false).
    bool Convex() const { return _convex; }
    void SetConvex(bool convex);

    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
    bool IsConvex() const override { return _convex; }

private:
    Ref<Mesh> _mesh;
    std::vector<glm::vec3> _vertices;
    std::vector<std::int32_t> _indices;
    bool _convex = false;
};

} // namespace Engine
