// Where the water finds its shore: which drawn shapes meet the surface and what footprint each
// gives, which objects count as still ground, and the distance field baked from the footprints.
// No GL: the field is what the water's shader reads.
#include "engine/core/scene.hpp"
#include "engine/physics/rigid_body.hpp"
#include "render/detail/shore_map.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Render::detail {
namespace {

using Engine::PrimitiveKind;

// A point is scaled first, then turned about the vertical axis, then moved. The turn therefore
// never tilts a shape, and its top and bottom stay at the heights that position and scale give.
glm::mat4 Placed(glm::vec3 position, glm::vec3 scale, float yawDegrees = 0.0f) {
    glm::mat4 model = glm::translate(glm::mat4(1.0f), position);
    model = glm::rotate(model, glm::radians(yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::scale(model, scale);
}

struct FootprintCase {
    std::string name;
    glm::mat4 model;
    PrimitiveKind kind;
    // When false, ShoreShapeOf must return nothing and the list of distances stays empty.
    bool meetsWater;
    // Points on the water (x, z) and how far each lies outside the footprint.
    std::vector<std::pair<glm::vec2, float>> distances;
};

TEST(ShoreShape, TheShapesThatMeetTheWaterGiveTheirFootprintsAtTheSurface) {
    const float level = 0.0f;
    // The island spans x from -1.5 to 3.5 and z from 0 to 4, so (4.5, 5) lies 1 outside on both
    // axes, sqrt(2) in all. The raft's underside is at 0.55 - 0.15 = 0.4 and still counts as
    // meeting the water, while the deck's at 0.85 - 0.15 = 0.7 does not. The ball of radius 1 with
    // its centre 0.5 above the water is cut in a circle of radius sqrt(1 - 0.25) = sqrt(0.75).
    const std::vector<FootprintCase> cases = {
        {"an island through the surface",
         Placed({1, 0, 2}, {5, 2, 4}),
         PrimitiveKind::Box,
         true,
         {{{1, 2}, 0.0f}, {{4.5f, 2}, 1.0f}, {{1, -1}, 1.0f}, {{4.5f, 5}, std::sqrt(2.0f)}}},
        {"a raft resting on the water",
         Placed({0, 0.55f, 0}, {2, 0.3f, 2}),
         PrimitiveKind::Box,
         true,
         {{{1.5f, 0}, 0.5f}}},
        {"a box turned a quarter",
         Placed({0, 0, 0}, {4, 2, 1}, 90.0f),
         PrimitiveKind::Box,
         true,
         {{{0, 2.5f}, 0.5f}, {{1.0f, 0}, 0.5f}}},
        {"a box turned an eighth",
         Placed({0, 0, 0}, {2, 2, 2}, 45.0f),
         PrimitiveKind::Box,
         true,
         {{{std::sqrt(2.0f), 0}, 0.0f},
          {{std::sqrt(0.5f), std::sqrt(0.5f)}, 0.0f},
          {{2, 2}, 2.0f * std::sqrt(2.0f) - 1.0f}}},
        {"a pillar through the surface",
         Placed({0, 0, 0}, {1, 1, 1}),
         PrimitiveKind::Cylinder,
         true,
         {{{1.5f, 0}, 1.0f}, {{0, -0.5f}, 0.0f}, {{1.5f, 1.5f}, std::sqrt(4.5f) - 0.5f}}},
        {"a ball sunk to its middle",
         Placed({0, 0, 0}, {2, 2, 2}),
         PrimitiveKind::Sphere,
         true,
         {{{2, 0}, 1.0f}}},
        {"a ball a quarter under",
         Placed({0, 0.5f, 0}, {2, 2, 2}),
         PrimitiveKind::Sphere,
         true,
         {{{std::sqrt(0.75f) + 1.0f, 0}, 1.0f}}},
        {"a mesh of its own reaching 2 units",
         Placed({0, 0, 0}, {1, 1, 1}),
         PrimitiveKind::None,
         true,
         {{{3, 0}, 1.0f}}},
        {"a deck high on its piles", Placed({0, 0.85f, 0}, {6, 0.3f, 6}), PrimitiveKind::Box, false, {}},
        {"a rock wholly under water", Placed({0, -2, 0}, {2, 2, 2}), PrimitiveKind::Box, false, {}},
        {"a flat sheet", Placed({0, 0, 0}, {1, 1, 1}), PrimitiveKind::Plane, false, {}},
        {"a box at no place at all",
         Placed({std::numeric_limits<float>::quiet_NaN(), 0, 0}, {1, 1, 1}),
         PrimitiveKind::Box,
         false,
         {}},
    };
    for (const FootprintCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same reach of 2 is passed for every kind. The mesh case shows its use: the point (3,
        // 0) must lie 3 - 2 = 1 outside.
        const std::optional<ShoreShape> shape = ShoreShapeOf(c.model, c.kind, 2.0f, level);
        // This has to stop the test on a mismatch, because the loop below dereferences the shape.
        ASSERT_EQ(shape.has_value(), c.meetsWater);
        for (const auto& [place, distance] : c.distances) {
            EXPECT_NEAR(shape->DistanceOutside(place), distance, 1e-4f) << place.x << ", " << place.y;
        }
    }
}

TEST(ShoreShape, OnlyGroundBelowTheShoreThatNoBodyMovesIsStill) {
    Engine::Scene scene;
    // The tree is StageRoot over Ground over Base, and StageRoot over Crate over Lid, with Buoy
    // outside it. Only Crate has a body, so Lid tests a body found on a parent and not on the
    // object itself.
    auto root = scene.CreateObject("StageRoot");
    auto ground = scene.CreateObject("Ground", root.Get());
    auto base = scene.CreateObject("Base", ground.Get());
    auto crate = scene.CreateObject("Crate", root.Get());
    crate->Add<Engine::RigidBody>();
    auto lid = scene.CreateObject("Lid", crate.Get());
    auto elsewhere = scene.CreateObject("Buoy");

    EXPECT_TRUE(IsStillGroundBelow(*base, *root));
    EXPECT_TRUE(IsStillGroundBelow(*root, *root)) << "the shore's own object counts";
    EXPECT_FALSE(IsStillGroundBelow(*crate, *root)) << "a body moves";
    EXPECT_FALSE(IsStillGroundBelow(*lid, *root)) << "so does what its body carries";
    EXPECT_FALSE(IsStillGroundBelow(*elsewhere, *root)) << "not below the shore";
    EXPECT_FALSE(IsStillGroundBelow(*root, *base)) << "above the shore";
}

TEST(ShoreField, HoldsTheDistanceToTheNearestShapeOutToItsRange) {
    ShoreShape island;
    island.centre = {0, 0};
    island.half = {2.5f, 2.5f};
    ShoreShape rock;
    rock.centre = {6, 0};
    // The half size is left at its default, so the rounding alone makes the shape, a disc of
    // radius 0.5. The point (6, 0.7) is therefore 0.2 outside it.
    rock.rounding = 0.5f;
    const float range = 3.5f;
    const ShoreField field = ShoreField::Bake({island, rock}, range);

    // One texel's error from the bake's grid, one byte's from its rounding.
    const float within = field.texel + range / 255.0f;
    EXPECT_LE(field.texel, 0.1f) << "fine enough for the foam line";
    // At (4.5, 0) the island's edge is 2 away and the rock's 1, so the smaller wins. At (0, 6.5)
    // the island is 4 away, beyond the range, and the field reads 3.5 instead.
    const std::vector<std::pair<glm::vec2, float>> expected = {
        {{0, 0}, 0.0f},    {{2.6f, 0}, 0.1f},  {{3.5f, 0}, 1.0f},  {{4.5f, 0}, 1.0f}, // nearer the rock
        {{6, 0.7f}, 0.2f}, {{0, -4.5f}, 2.0f}, {{0, 6.5f}, range}, {{-20, 0}, range}, {{6, -50}, range},
    };
    for (const auto& [place, distance] : expected) {
        EXPECT_NEAR(field.DistanceAt(place), distance, within) << place.x << ", " << place.y;
    }
    // The edge texels, which clamping repeats beyond the grid, are far from every shore.
    for (int x = 0; x < field.width; ++x) {
        // The first and the last width entries of the texel array are checked, the latter counted
        // back from its end. A byte of 255 stands for the full range.
        ASSERT_EQ(field.texels[static_cast<std::size_t>(x)], 255) << x;
        ASSERT_EQ(field.texels[field.texels.size() - 1 - static_cast<std::size_t>(x)], 255) << x;
    }
}

TEST(ShoreField, WithoutShoreOrWithAHugeOneTheFieldStaysSmallAndFar) {
    // With no shape there is nothing to span, yet the field must still answer: its single texel
    // reads as the full range everywhere.
    const ShoreField none = ShoreField::Bake({}, 3.0f);
    EXPECT_EQ(none.width * none.height, 1);
    EXPECT_FLOAT_EQ(none.DistanceAt({0, 0}), 3.0f);

    ShoreShape continent;
    // The shape is 10000 units across. At a texel of 0.1 that would take 100000 texels a side, so
    // the limit on the grid has to make the texels coarser.
    continent.half = {5000.0f, 5000.0f};
    const ShoreField huge = ShoreField::Bake({continent}, 3.0f);
    EXPECT_LE(huge.width, ShoreField::maxTexels);
    EXPECT_LE(huge.height, ShoreField::maxTexels);
    EXPECT_FLOAT_EQ(huge.DistanceAt({0, 0}), 0.0f);
    // The point is 4000 beyond the edge at x = 5000, far outside the grid, and reads as the range.
    EXPECT_FLOAT_EQ(huge.DistanceAt({9000, 0}), 3.0f);

    ShoreShape atTheEnd;
    // The far edge would be at 3e38 + 1e38 = 4e38, above the largest float of about 3.4e38, so the
    // extent overflows to infinity. Bake must then fall back to a single texel.
    atTheEnd.centre = {3e38f, 0.0f};
    atTheEnd.half = {1e38f, 1.0f};
    const ShoreField beyond = ShoreField::Bake({continent, atTheEnd}, 3.0f);
    EXPECT_EQ(beyond.width * beyond.height, 1) << "no grid spans the float range";
}

} // namespace
} // namespace Render::detail
