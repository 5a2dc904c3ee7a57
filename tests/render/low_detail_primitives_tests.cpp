/*
 * Holds the reduced meshes of round shapes against the full primitives: far fewer vertices, the
 * same reach, and triangles that still face outwards. The parameterised tests run for four kinds
 * at two levels, and a last test checks that kinds without a reduced mesh give null. Only mesh
 * data is read, so no display is needed.
 */
#include "engine/graphics/primitive_meshes.hpp"
#include "render/detail/low_detail_primitives.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

namespace Render::detail {
namespace {

using Engine::PrimitiveKind;

using Level = LowDetailPrimitives::Level;

class LowDetailPrimitive : public ::testing::TestWithParam<std::tuple<PrimitiveKind, Level>> {
protected:
    // Returns the high corner and writes the low one through the parameter. Both start far beyond
    // the shapes' size, so the first vertex replaces them; a mesh with no vertices would give the
    // start values back.
    static glm::vec3 Extent(const Engine::Mesh& mesh, glm::vec3& low) {
        low = glm::vec3(1e9f);
        glm::vec3 high(-1e9f);
        for (const glm::vec3& p : mesh.Positions()) {
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        return high;
    }
};

TEST_P(LowDetailPrimitive, HasFewerVerticesThanTheFullShapeAndTheSameBounds) {
    const auto [kind, level] = GetParam();
    const Engine::Mesh* coarse = LowDetailPrimitives::Get(kind, level);
    const auto& full = Engine::PrimitiveMeshes::Get(kind);
    ASSERT_NE(coarse, nullptr);
    // Fewer than half is required: a full shape of 100 vertices allows at most 49 here.
    EXPECT_LT(coarse->VertexCount() * 2, full->VertexCount());
    glm::vec3 coarseLow, fullLow;
    const glm::vec3 coarseHigh = Extent(*coarse, coarseLow);
    const glm::vec3 fullHigh = Extent(*full, fullLow);
    EXPECT_NEAR(coarseHigh.y, fullHigh.y, 1e-4f);
    EXPECT_NEAR(coarseLow.y, fullLow.y, 1e-4f);
    EXPECT_NEAR(coarseHigh.x, fullHigh.x, 1e-4f);
    for (const glm::vec3& p : coarse->Positions()) {
        // The distance is taken from the origin, and the radius depends on the kind alone, so one
        // value must enclose both levels. The small margin is for rounding.
        EXPECT_LE(glm::length(p), LowDetailPrimitives::BoundingRadius(kind) + 1e-4f);
    }
    // Only the coarsest level is compared, since Coarse would otherwise be measured against
    // itself.
    if (level == Level::Coarsest) {
        EXPECT_LT(coarse->IndexCount(), LowDetailPrimitives::Get(kind, Level::Coarse)->IndexCount());
    }
}

TEST_P(LowDetailPrimitive, HasWhiteColoursUnitNormalsAndTrianglesFacingOutwards) {
    const Engine::Mesh& mesh = *LowDetailPrimitives::Get(std::get<0>(GetParam()), std::get<1>(GetParam()));
    ASSERT_EQ(mesh.Colors().size(), mesh.VertexCount());
    for (const Engine::Color& c : mesh.Colors()) {
        EXPECT_EQ(c, Engine::Color::White());
    }
    for (const glm::vec3& n : mesh.Normals()) {
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    }
    const auto positions = mesh.Positions();
    const auto indices = mesh.Indices();
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        const glm::vec3 a = positions[indices[i]], b = positions[indices[i + 1]],
                        c = positions[indices[i + 2]];
        // The cross product follows the winding, so a triangle with two corners swapped gives a
        // face pointing inwards and a negative dot product below.
        const glm::vec3 face = glm::cross(b - a, c - a);
        // A triangle with no area, as when two of its corners coincide, has no direction to test.
        if (glm::length(face) < 1e-8f) {
            continue;
        }
        // Every shape is convex and holds the origin, so an outward face points away from it.
        EXPECT_GT(glm::dot(face, (a + b + c) / 3.0f), 0.0f) << "triangle " << i / 3;
    }
}

// The enum value is used as an index, so this list must keep the order of PrimitiveKind; a kind
// added in the middle would shift the names after it.
std::string KindName(const ::testing::TestParamInfo<std::tuple<PrimitiveKind, Level>>& info) {
    static const std::string names[] = {"None", "Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane"};
    return names[static_cast<int>(std::get<0>(info.param))] +
           (std::get<1>(info.param) == Level::Coarse ? "Coarse" : "Coarsest");
}

INSTANTIATE_TEST_SUITE_P(RoundShapes, LowDetailPrimitive,
                         ::testing::Combine(::testing::Values(PrimitiveKind::Sphere, PrimitiveKind::Capsule,
                                                              PrimitiveKind::Cylinder, PrimitiveKind::Cone),
                                            ::testing::Values(Level::Coarse, Level::Coarsest)),
                         KindName);

// Null is a normal answer here, so a caller must be ready to use the full mesh instead.
TEST(LowDetailPrimitives, ShapesThatAreAlreadyCoarseHaveNoCoarserMesh) {
    for (PrimitiveKind kind : {PrimitiveKind::None, PrimitiveKind::Box, PrimitiveKind::Plane}) {
        EXPECT_EQ(LowDetailPrimitives::Get(kind), nullptr) << static_cast<int>(kind);
        EXPECT_EQ(LowDetailPrimitives::Get(kind, Level::Coarsest), nullptr) << static_cast<int>(kind);
    }
}

} // namespace
} // namespace Render::detail
