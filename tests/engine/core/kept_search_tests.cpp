/*
 * Checks a search that keeps its list between calls and renews it when a component arrives, not
 * when one leaves.
 */
#include "engine/core/kept_search.hpp"
#include "engine/core/scene.hpp"

#include <gtest/gtest.h>

namespace {

using Engine::KeptSearch;
using Engine::Scene;

class Marker : public Engine::Component {};

TEST(KeptSearchTest, FindsWhatArrivedAndKeepsWhatLeftAsEntriesTheCallerTests) {
    Scene scene;
    auto root = scene.CreateObject("Root");
    auto a = scene.CreateObject("A", root.Get());
    a->Add<Marker>();
    KeptSearch<Marker> kept;
    ASSERT_EQ(kept.Below(*root).size(), 1u);

    auto b = scene.CreateObject("B", root.Get());
    b->Add<Marker>();
    ASSERT_EQ(kept.Below(*root).size(), 2u) << "a component that arrived is found";

    b->SetEnabled(false);
    ASSERT_EQ(kept.Below(*root).size(), 2u) << "one switched off stays listed";
    // Results follow the order of the children, so entry 0 belongs to A and entry 1 to B.
    EXPECT_FALSE(kept.Below(*root)[1]->GetObject().IsEnabledInTree());

    scene.Destroy(*a);
    ASSERT_EQ(kept.Below(*root).size(), 2u);
    EXPECT_FALSE(kept.Below(*root)[0]) << "a destroyed one reads as empty";

    // Switching B back on counts as an arrival, so the list is built anew: the dead entry of A
    // drops out and 2 becomes 1.
    b->SetEnabled(true);
    EXPECT_EQ(kept.Below(*root).size(), 1u) << "searched again once something arrived";

    auto other = scene.CreateObject("Other");
    other->Add<Marker>();
    auto below = scene.CreateObject("Below", other.Get());
    below->Add<Marker>();
    EXPECT_EQ(kept.Below(*other).size(), 2u) << "another root is searched";
    // The three are on B, Other and Below.
    EXPECT_EQ(kept.In(scene).size(), 3u) << "and so is the whole scene";
}

} // namespace
