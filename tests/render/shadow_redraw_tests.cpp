/*
 * Compares what a shadow map of 256 x 256 texels drew last with the casters of now, and checks
 * which rectangles are to be drawn again. Each table case hands the old casters and their
 * rectangles to Remember and the present ones to Plan; the answer must match in rectangles, in its
 * full flag and in its share of the map's area. Casters and rectangles travel as parallel lists,
 * so entry i of one belongs to entry i of the other. A second test checks that Remember replaces
 * what was held and that Forget drops it.
 */
#include "render/detail/shadow_redraw.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace Render::detail {
namespace {

constexpr int mapSize = 256;

// The x offset only makes the model matrix differ. The texels covered are given apart, so a case
// that describes a move has to change both.
ShadowCaster Caster(std::uint64_t id, float x, Engine::DeviceMeshHandle mesh = 1) {
    ShadowCaster caster;
    caster.id = id;
    caster.mesh = mesh;
    caster.model = glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.0f, 0.0f));
    return caster;
}

// Turns a corner and a size into two corners: At(25, 10, 10, 10) is {25, 10, 35, 20}.
TexelRect At(int x, int y, int width, int height) {
    return {x, y, x + width, y + height};
}

// The tests do not fix the order of a plan's rectangles, so both sides are sorted before they are
// compared. Tuples bring the ordering that std::sort needs.
std::vector<std::tuple<int, int, int, int>> Sorted(const std::vector<TexelRect>& rects) {
    std::vector<std::tuple<int, int, int, int>> result;
    for (const TexelRect& r : rects) {
        result.emplace_back(r.x0, r.y0, r.x1, r.y1);
    }
    std::sort(result.begin(), result.end());
    return result;
}

struct RedrawCase {
    const char* name;
    // What the map drew last, and the casters now, each with the texels its sphere covers.
    std::vector<ShadowCaster> drawn;
    std::vector<TexelRect> drawnRects;
    std::vector<ShadowCaster> now;
    std::vector<TexelRect> nowRects;
    bool all;
    std::vector<TexelRect> expected;
    bool full;
};

std::vector<RedrawCase> Cases() {
    std::vector<ShadowCaster> nine;
    std::vector<TexelRect> nineFarApart;
    // The nine places start at 0, 80 and 160 on each axis, so 70 texels lie between neighbours.
    // Together they cover 900 of 65536 texels, so it is their number and not their area that must
    // lead to the whole map.
    for (int i = 0; i < 9; ++i) {
        nine.push_back(Caster(10 + static_cast<std::uint64_t>(i), 0.0f));
        nineFarApart.push_back(At(i % 3 * 80, i / 3 * 80, 10, 10));
    }
    // In the merging case x spans 10 to 20 and 25 to 35 lie 5 texels apart and become one span, 10
    // to 35. In the last case one place of 200 x 200 covers 40000 of 65536 texels, about 61
    // percent, which is enough for the whole map.
    return {
        {"nothing that moved draws nothing",
         {Caster(1, 0)},
         {At(10, 10, 10, 10)},
         {Caster(1, 0)},
         {At(10, 10, 10, 10)},
         false,
         {},
         false},
        {"a moved caster draws its old and its new place",
         {Caster(1, 0)},
         {At(10, 10, 10, 10)},
         {Caster(1, 5)},
         {At(100, 100, 10, 10)},
         false,
         {At(10, 10, 10, 10), At(100, 100, 10, 10)},
         false},
        {"places nearer than the gap are drawn as one",
         {Caster(1, 0)},
         {At(10, 10, 10, 10)},
         {Caster(1, 1)},
         {At(25, 10, 10, 10)},
         false,
         {At(10, 10, 25, 10)},
         false},
        {"a caster that went draws its old place",
         {Caster(1, 0), Caster(2, 9)},
         {At(10, 10, 10, 10), At(150, 150, 10, 10)},
         {Caster(1, 0)},
         {At(10, 10, 10, 10)},
         false,
         {At(150, 150, 10, 10)},
         false},
        {"a caster that came draws its place",
         {Caster(1, 0)},
         {At(10, 10, 10, 10)},
         {Caster(1, 0), Caster(2, 9)},
         {At(10, 10, 10, 10), At(150, 150, 10, 10)},
         false,
         {At(150, 150, 10, 10)},
         false},
        {"a new mesh in the same pose draws its place",
         {Caster(1, 0, 1)},
         {At(10, 10, 10, 10)},
         {Caster(1, 0, 2)},
         {At(10, 10, 10, 10)},
         false,
         {At(10, 10, 10, 10)},
         false},
        {"a place off the map is left out", {}, {}, {Caster(1, 0)}, {At(0, 0, 0, 0)}, false, {}, false},
        {"a new light or region draws the whole map",
         {Caster(1, 0)},
         {At(10, 10, 10, 10)},
         {Caster(1, 0)},
         {At(10, 10, 10, 10)},
         true,
         {At(0, 0, mapSize, mapSize)},
         true},
        {"many places draw the whole map",
         {},
         {},
         nine,
         nineFarApart,
         false,
         {At(0, 0, mapSize, mapSize)},
         true},
        {"most of the map draws all of it",
         {},
         {},
         {Caster(1, 0)},
         {At(0, 0, 200, 200)},
         false,
         {At(0, 0, mapSize, mapSize)},
         true},
    };
}

TEST(ShadowRedraw, DrawsAgainTheOldAndNewPlacesOfWhatChangedMergedAndAllOfTheMapWhenThatIsMost) {
    for (const RedrawCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case keeps one case's memory out of the next.
        ShadowRedraw redraw;
        redraw.Remember(c.drawn, c.drawnRects);
        const RedrawPlan plan = redraw.Plan(c.now, c.nowRects, mapSize, c.all);
        EXPECT_EQ(Sorted(plan.rects), Sorted(c.expected));
        EXPECT_EQ(plan.full, c.full);
        // Summing the areas is right only because no case expects rectangles that overlap. Two
        // places of 10 x 10 give 200 / 65536, a share of about 0.003.
        long long area = 0;
        for (const TexelRect& r : c.expected) {
            area += r.Area();
        }
        EXPECT_FLOAT_EQ(plan.share, static_cast<float>(area) / (mapSize * mapSize));
    }
}

TEST(ShadowRedraw, WhatIsRememberedIsWhatTheNextPlanComparesWith) {
    ShadowRedraw redraw;
    redraw.Remember({Caster(1, 0)}, {At(10, 10, 10, 10)});
    redraw.Remember({Caster(1, 5)}, {At(100, 100, 10, 10)});
    // An empty plan shows that the second Remember replaced the first: compared with the first
    // pose, the caster would have moved and its places would be listed.
    EXPECT_TRUE(redraw.Plan({Caster(1, 5)}, {At(100, 100, 10, 10)}, mapSize, false).rects.empty());
    redraw.Forget();
    // With nothing remembered, even a caster that did not change counts as new and has its place
    // drawn.
    EXPECT_EQ(Sorted(redraw.Plan({Caster(1, 5)}, {At(100, 100, 10, 10)}, mapSize, false).rects),
              Sorted({At(100, 100, 10, 10)}));
}

} // namespace
} // namespace Render::detail
