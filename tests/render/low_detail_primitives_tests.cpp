#include "engine/graphics/primitive_meshes.hpp"
#include "render/detail/low_detail_primitives.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>

namespace Render::detail {
namespace {

using Engine::PrimitiveKind;

class LowDetailPrimitive : public ::testing::TestWithParam<PrimitiveKind> {
protected:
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
    const Engine::Mesh* coarse = LowDetailPrimitives::Get(GetParam());
    const auto& full = Engine::PrimitiveMeshes::Get(GetParam());
    ASSERT_NE(coarse, nullptr);
    EXPECT_LT(coarse->VertexCount() * 2, full->VertexCount());
    glm::vec3 coarseLow, fullLow;
    const glm::vec3 coarseHigh = Extent(*coarse, coarseLow);
    const glm::vec3 fullHigh = Extent(*full, fullLow);
    EXPECT_NEAR(coarseHigh.y, fullHigh.y, 1e-4f);
    EXPECT_NEAR(coarseLow.y, fullLow.y, 1e-4f);
    EXPECT_NEAR(coarseHigh.x, fullHigh.x, 1e-4f);
    for (const glm::vec3& p : coarse->Positions()) {
        EXPECT_LE(glm::length(p), LowDetailPrimitives::BoundingRadius(GetParam()) + 1e-4f);
    }
}

TEST_P(LowDetailPrimitive, HasWhiteColoursUnitNormalsAndTrianglesFacingOutwards) {
    const Engine::Mesh& mesh = *LowDetailPrimitives::Get(GetParam());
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
        const glm::vec3 face = glm::cross(b - a, c - a);
        if (glm::length(face) < 1e-8f) {
            continue;
        }
        // Every shape is convex and holds the origin, so an outward face points away from it.
        EXPECT_GT(glm::dot(face, (a + b + c) / 3.0f), 0.0f) << "triangle " << i / 3;
    }
}

std::string KindName(const ::testing::TestParamInfo<PrimitiveKind>& info) {
    static const std::string names[] = {"None", "Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(RoundShapes, LowDetailPrimitive,
                         ::testing::Values(PrimitiveKind::Sphere, PrimitiveKind::Capsule,
                                           PrimitiveKind::Cylinder, PrimitiveKind::Cone),
                         KindName);

TEST(LowDetailPrimitives, ShapesThatAreAlreadyCoarseHaveNoCoarserMesh) {
    for (PrimitiveKind kind : {PrimitiveKind::None, PrimitiveKind::Box, PrimitiveKind::Plane}) {
        EXPECT_EQ(LowDetailPrimitives::Get(kind), nullptr) << static_cast<int>(kind);
    }
}

} // namespace
} // namespace Render::detail
