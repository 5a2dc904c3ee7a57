/*
 * Turns a mesh asset or authored vertex and index lists into a Bullet shape, either a convex hull
 * or a static triangle mesh that owns its data. The setters only store their value and call
 * `ShapeChanged`; the geometry is read when `CreateShape` runs. The scale is baked into each
 * vertex, so a shape fits only the scale it was made with. Input without usable geometry gives a
 * `btEmptyShape`, never a null pointer.
 */
#include "engine/physics/mesh_shape.hpp"

#include "engine/core/describe.hpp"
#include "engine/graphics/mesh.hpp"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

namespace Engine {

BW_DESCRIBE(MeshShape, Collider) {
    d.Property("mesh", &MeshShape::GetMesh, &MeshShape::SetMesh)
        .Property("vertices", &MeshShape::Vertices, &MeshShape::SetVertices)
        .Property("indices", &MeshShape::Indices, &MeshShape::SetIndices)
        .Property("convex", &MeshShape::Convex, &MeshShape::SetConvex);
}

namespace {

// The triangle data has to outlive the shape that points into it; base classes are built in order,
// so the data member base is ready before the shape's constructor reads it.
struct TriangleData {
    std::unique_ptr<btTriangleMesh> triangles;
};

class OwningTriangleMeshShape final : private TriangleData, public btBvhTriangleMeshShape {
public:
    // `triangles.get()` reads the base's member, because `mesh` is already moved from here.
    // Destruction runs in reverse, so the shape goes before its triangles.
    explicit OwningTriangleMeshShape(std::unique_ptr<btTriangleMesh> mesh)
        : TriangleData{std::move(mesh)}, btBvhTriangleMeshShape(triangles.get(), true) {}
};

} // namespace

void MeshShape::SetMesh(const Ref<Mesh>& mesh) {
    _mesh = mesh;
    ShapeChanged();
}

// A shape made between this call and `SetIndices` pairs new vertices with old indices; the range
// check in `CreateShape` covers that.
void MeshShape::SetVertices(const std::vector<glm::vec3>& vertices) {
    _vertices = vertices;
    ShapeChanged();
}

void MeshShape::SetIndices(const std::vector<std::int32_t>& indices) {
    _indices = indices;
    ShapeChanged();
}

void MeshShape::SetConvex(bool convex) {
    _convex = convex;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshShape::CreateShape(const glm::vec3& scale) const {
    std::vector<glm::vec3> positions;
    std::vector<std::int64_t> indices;
    // The source is chosen as a whole: a readable mesh without triangles does not fall back to the
    // authored lists.
    if (const Mesh* mesh = _mesh.Get(); mesh != nullptr && mesh->IsReadable()) {
        const auto meshPositions = mesh->Positions();
        const auto meshIndices = mesh->Indices();
        positions.assign(meshPositions.begin(), meshPositions.end());
        indices.assign(meshIndices.begin(), meshIndices.end());
    } else {
        positions = _vertices;
        indices.assign(_indices.begin(), _indices.end());
    }

    // The hull takes every position, including those no index refers to.
    if (_convex) {
        if (positions.empty()) {
            return std::make_unique<btEmptyShape>();
        }
        auto hull = std::make_unique<btConvexHullShape>();
        for (const glm::vec3& position : positions) {
            const glm::vec3 scaled = position * scale;
            // `false` puts off the bounds update, which is then done once after the loop instead
            // of per point.
            hull->addPoint(btVector3(scaled.x, scaled.y, scaled.z), false);
        }
        hull->recalcLocalAabb();
        return hull;
    }

    auto triangles = std::make_unique<btTriangleMesh>();
    const auto count = static_cast<std::int64_t>(positions.size());
    const auto vertex = [&](std::int64_t index) {
        const glm::vec3 scaled = positions[static_cast<std::size_t>(index)] * scale;
        return btVector3(scaled.x, scaled.y, scaled.z);
    };
    // With 7 indices, `i` takes 0 and 3, and the seventh is dropped. Writing `size() - 2` would
    // wrap around for an empty list.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::int64_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Must come before `vertex`, which indexes unchecked. With 4 positions, triangle 0, 1, 4
        // is skipped whole.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            continue;
        }
        triangles->addTriangle(vertex(a), vertex(b), vertex(c));
    }
    if (triangles->getNumTriangles() == 0) {
        return std::make_unique<btEmptyShape>();
    }
    return std::make_unique<OwningTriangleMeshShape>(std::move(triangles));
}

} // namespace Engine
