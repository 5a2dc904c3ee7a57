/*
 * Checks the built-in shapes, both as shared meshes and through their bounds. The parameterized
 * tests run once per shape and verify sharing, normals, colours, triangle winding and exact
 * bounds. The plain tests fix the box's counts, each shape's size and the refusal of kinds that
 * are not shapes.
 */
#include "engine/graphics/primitive_meshes.hpp"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace Engine {
namespace {

// The kind is the test parameter; a new shape gets these checks once it is added to the Values
// list below.
class PrimitiveMeshesTest : public ::testing::TestWithParam<PrimitiveKind> {};

TEST_P(PrimitiveMeshesTest, IsBuiltOnceAndShared) {
    // Comparing addresses, not contents, shows that both calls return the same mesh.
    EXPECT_EQ(PrimitiveMeshes::Get(GetParam()).get(), PrimitiveMeshes::Get(GetParam()).get());
}

TEST_P(PrimitiveMeshesTest, HasUnitNormalsAndWhiteColoursOnEveryVertex) {
    const Mesh& mesh = *PrimitiveMeshes::Get(GetParam());
    // Fatal, since an empty mesh would pass the loop without checking anything; the two size
    // checks below keep the loop inside both arrays.
    ASSERT_GT(mesh.VertexCount(), 0u);
    ASSERT_EQ(mesh.Normals().size(), mesh.VertexCount());
    ASSERT_EQ(mesh.Colors().size(), mesh.VertexCount());
    for (std::size_t i = 0; i < mesh.VertexCount(); ++i) {
        EXPECT_NEAR(glm::length(mesh.Normals()[i]), 1.0f, 1e-5f) << "vertex " << i;
        EXPECT_EQ(mesh.Colors()[i], Color::White()) << "vertex " << i;
    }
}

TEST_P(PrimitiveMeshesTest, TrianglesFaceTheWayTheirNormalsPoint) {
    const Mesh& mesh = *PrimitiveMeshes::Get(GetParam());
    ASSERT_GT(mesh.IndexCount(), 0u);
    // Indices are read in threes below, so an incomplete last triangle would be read past the end.
    ASSERT_EQ(mesh.IndexCount() % 3, 0u);
    const auto positions = mesh.Positions();
    const auto normals = mesh.Normals();
    const auto indices = mesh.Indices();
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const glm::vec3 a = positions[indices[t]];
        const glm::vec3 b = positions[indices[t + 1]];
        const glm::vec3 c = positions[indices[t + 2]];
        // The cross product points to the side from which a, b, c run counter-clockwise. For
        // (0,0,0), (1,0,0), (0,1,0) it is (0,0,1); with normals of (0,0,1) the dot product below
        // is 3, and swapping b and c would make it -3.
        const glm::vec3 faceNormal = glm::cross(b - a, c - a);
        // The length is twice the triangle's area, so a value near zero means a collapsed triangle
        // with no usable direction.
        ASSERT_GT(glm::length(faceNormal), 1e-7f) << "degenerate triangle " << t / 3;
        // Corners of a curved shape have differing normals, so their sum stands for the general
        // direction. Only the sign of the dot product counts, so nothing is normalized.
        const glm::vec3 vertexNormals =
            normals[indices[t]] + normals[indices[t + 1]] + normals[indices[t + 2]];
        EXPECT_GT(glm::dot(faceNormal, vertexNormals), 0.0f) << "triangle " << t / 3;
    }
}

// What measures a shape without building it must agree with the built shape to the last bit: the
// camera frames a stage by it, and a frame that moved would move where every tap lands.
TEST_P(PrimitiveMeshesTest, ItsBoundsAreExactlyThoseOfItsBuiltPositions) {
    const Mesh& mesh = *PrimitiveMeshes::Get(GetParam());
    // Starting from a real vertex keeps made-up limits out of the result, but needs a mesh that is
    // not empty.
    glm::vec3 min = mesh.Positions().front();
    glm::vec3 max = min;
    for (const glm::vec3& p : mesh.Positions()) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    const PrimitiveBounds& bounds = PrimitiveMeshes::Bounds(GetParam());
    for (int axis = 0; axis < 3; ++axis) {
        // Exact equality on purpose, with no tolerance for rounding.
        EXPECT_EQ(bounds.min[axis], min[axis]) << "axis " << axis;
        EXPECT_EQ(bounds.max[axis], max[axis]) << "axis " << axis;
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, PrimitiveMeshesTest,
                         ::testing::Values(PrimitiveKind::Box, PrimitiveKind::Sphere, PrimitiveKind::Capsule,
                                           PrimitiveKind::Cylinder, PrimitiveKind::Cone,
                                           PrimitiveKind::Plane));

TEST(PrimitiveMeshes, ABoxHas24VerticesAnd12Triangles) {
    const Mesh& box = *PrimitiveMeshes::Get(PrimitiveKind::Box);
    // Six faces with four corners each give 24, since corners are not shared between faces with
    // different normals. Two triangles per face make 6 * 2 * 3 = 36 indices.
    EXPECT_EQ(box.VertexCount(), 24u);
    EXPECT_EQ(box.IndexCount(), 36u);
}

struct Extent {
    PrimitiveKind kind;
    glm::vec3 min;
    glm::vec3 max;
};

TEST(PrimitiveMeshes, EachShapeHasItsDocumentedSize) {
    // Capsule and cylinder are two units high and one wide, while box, sphere and cone fit a unit
    // cube. The plane is 10 by 10 and flat at y = 0.
    const Extent extents[] = {
        {PrimitiveKind::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveKind::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveKind::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {PrimitiveKind::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {PrimitiveKind::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveKind::Plane, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}},
    };
    for (const Extent& e : extents) {
        SCOPED_TRACE(static_cast<int>(e.kind));
        // Starts far outside the shapes, low end high and high end low, so the first vertex
        // replaces both.
        glm::vec3 lo(1e9f);
        glm::vec3 hi(-1e9f);
        for (const glm::vec3& p : PrimitiveMeshes::Get(e.kind)->Positions()) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        for (int axis = 0; axis < 3; ++axis) {
            // A small tolerance is enough here, as curved shapes compute their vertices in
            // floating point.
            EXPECT_NEAR(lo[axis], e.min[axis], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(hi[axis], e.max[axis], 1e-5f) << "axis " << axis;
        }
    }
}

TEST(PrimitiveMeshes, NoneIsNotAShape) {
    EXPECT_THROW(PrimitiveMeshes::Get(PrimitiveKind::None), std::invalid_argument);
    // A value outside the enum must be refused like None, by both Get and Bounds.
    EXPECT_THROW(PrimitiveMeshes::Get(static_cast<PrimitiveKind>(42)), std::invalid_argument);
    EXPECT_THROW(PrimitiveMeshes::Bounds(PrimitiveKind::None), std::invalid_argument);
    EXPECT_THROW(PrimitiveMeshes::Bounds(static_cast<PrimitiveKind>(42)), std::invalid_argument);
}

} // namespace
} // namespace Engine
