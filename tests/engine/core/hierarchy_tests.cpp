/*
 * Checks searching, destroying, layering and reparenting on trees of scene objects. The fixture
 * tests share one tree whose components carry numbered markers, so a list of ids shows both what a
 * search found and in which order. The lifecycle tests build small scenes of their own and compare
 * a journal written by recorder components. That journal is cleared after setup, so it holds just
 * the calls made by the step under test.
 */
#include "engine/core/assert.hpp"
#include "engine/core/scene.hpp"
#include "tests/engine/core/core_test_types.hpp"
#include "tests/engine/core/lifecycle_recorder.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Engine::Ref;
using Engine::Scene;
using Engine::SceneObject;
using EngineTests::CoreTestMarker;
using EngineTests::LifecycleRecorder;
using Journal = std::vector<std::string>;

/// Root
///   A (marker 1)
///     A1 (marker 2)  inactive
///       A1a (marker 3)
///     A2 (marker 4)
///   B (marker 5, marker 6)
class HierarchyTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = scene.CreateObject("Root");
        a = scene.CreateObject("A", root.Get());
        a1 = scene.CreateObject("A1", a.Get());
        a1a = scene.CreateObject("A1a", a1.Get());
        a2 = scene.CreateObject("A2", a.Get());
        b = scene.CreateObject("B", root.Get());
        Mark(a, 1);
        Mark(a1, 2);
        Mark(a1a, 3);
        Mark(a2, 4);
        Mark(b, 5);
        Mark(b, 6);
        // Switching off A1 also makes A1a inactive through its parent, which is why searches
        // without inactive objects miss both marker 2 and marker 3.
        a1->SetEnabled(false);
    }

    static void Mark(const Ref<SceneObject>& object, int id) { object->Add<CoreTestMarker>().id = id; }

    // Keeps the order of the list and dereferences each entry, so the markers must still be alive.
    static std::vector<int> Ids(const std::vector<Ref<CoreTestMarker>>& markers) {
        std::vector<int> ids;
        for (const auto& marker : markers) {
            ids.push_back(marker->id);
        }
        return ids;
    }

    Scene scene;
    Ref<SceneObject> root, a, a1, a1a, a2, b;
};

TEST_F(HierarchyTest, FindsComponentsDepthFirstWithAndWithoutInactiveObjects) {
    struct Case {
        Ref<SceneObject> from;
        bool includeDisabled;
        std::vector<int> expected;
    };
    // From the root without inactive objects, 2 and 3 drop out and 1, 4, 5, 6 remain. The starting
    // object is tested too: a search from the inactive A1 gives nothing, not even its own marker.
    const Case cases[] = {
        {root, true, {1, 2, 3, 4, 5, 6}},
        {root, false, {1, 4, 5, 6}},
        {a, true, {1, 2, 3, 4}},
        {a1, true, {2, 3}},
        {a1, false, {}},
        {b, false, {5, 6}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ids(c.from->FindAllBelow<CoreTestMarker>(c.includeDisabled)), c.expected)
            << "from " << c.from->Name() << (c.includeDisabled ? " with" : " without") << " inactive";
    }
    EXPECT_EQ(Ids(scene.FindComponents<CoreTestMarker>(true)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Ids(b->FindAll<CoreTestMarker>()), (std::vector<int>{5, 6}));
    // The upward search begins at the object itself, so A1a yields its own marker 3 and not marker
    // 2 of its parent. The root has neither a marker nor a parent, so its search ends empty.
    EXPECT_EQ(a1a->FindAbove<CoreTestMarker>()->id, 3);
    EXPECT_TRUE(root->FindAbove<CoreTestMarker>().IsEmpty());
}

TEST_F(HierarchyTest, FindsObjectsByNameAndPath) {
    EXPECT_EQ(scene.FindObject("A2"), a2);
    EXPECT_TRUE(scene.FindObject("A1a").IsEmpty()) << "inactive objects are skipped by default";
    EXPECT_EQ(scene.FindObject("A1a", true), a1a);
    EXPECT_EQ(scene.FindPath("Root/A/A1/A1a"), a1a);
    // A2 exists, but under A: each part of a path must be a child of the part before it.
    EXPECT_TRUE(scene.FindPath("Root/B/A2").IsEmpty());
}

TEST_F(HierarchyTest, DestroyTakesTheWholeSubtreeAtOnce) {
    // Collected before the destruction, because afterwards no search from the root reaches these
    // markers.
    const auto markersBelowA = a->FindAllBelow<CoreTestMarker>(true);
    scene.Destroy(*a);
    for (const auto& object : {a, a1, a1a, a2}) {
        EXPECT_FALSE(object) << "every object of the subtree tests absent";
    }
    for (const auto& marker : markersBelowA) {
        EXPECT_FALSE(marker);
    }
    EXPECT_EQ(root->ChildCount(), 1u) << "it left its parent at once";
    EXPECT_EQ(root->Child(0).Name(), "B");
    EXPECT_EQ(Ids(root->FindAllBelow<CoreTestMarker>(true)), (std::vector<int>{5, 6}));
    scene.Tick(0.01f);
    // Of the six markers, the four below A are gone and the two on B remain.
    EXPECT_EQ(scene.ComponentCount(), 2u);
}

TEST_F(HierarchyTest, TheLayerIsCheckedToBeInRange) {
    // Makes a failed assertion throw while this object lives, so the refused layers 32 and -1 can
    // be observed.
    Engine::ScopedThrowingAsserts throwing;
    b->SetLayer(31);
    EXPECT_EQ(b->Layer(), 31);
    EXPECT_THROW(b->SetLayer(32), Engine::AssertionError);
    EXPECT_THROW(b->SetLayer(-1), Engine::AssertionError);
}

TEST(HierarchyLifecycle, DestroyCallsDisableThenDestroyDepthFirstAndOnlyForEnabledOnes) {
    Journal journal;
    Scene scene;
    auto parent = scene.CreateObject("P");
    auto child = scene.CreateObject("C", parent.Get());
    auto hidden = scene.CreateObject("H", parent.Get());
    hidden->SetEnabled(false);
    for (const auto& object : {parent, child, hidden}) {
        object->Add<LifecycleRecorder>(&journal);
    }
    journal.clear();
    scene.Destroy(parent);
    // Both disable calls come before the first destroy call, parent ahead of child in each round.
    // H was already switched off, so it gets no disable but is still destroyed.
    EXPECT_EQ(journal, (Journal{"P.disable", "C.disable", "P.destroy", "C.destroy", "H.destroy"}));
    journal.clear();
    scene.Destroy(parent);
    EXPECT_TRUE(journal.empty()) << "destroying twice does nothing";
}

TEST(HierarchyLifecycle, ReparentingUnderAnInactiveObjectDisablesAndBackEnables) {
    Journal journal;
    Scene scene;
    auto hidden = scene.CreateObject("Hidden");
    hidden->SetEnabled(false);
    auto object = scene.CreateObject("O");
    object->Add<LifecycleRecorder>(&journal);
    journal.clear();
    // No tick runs between the two moves, so the calls must come from SetParent itself. The
    // object's own switch is never touched; just its place in the tree changes.
    object->SetParent(hidden.Get());
    object->SetParent(nullptr);
    EXPECT_EQ(journal, (Journal{"O.disable", "O.enable"}));
}

} // namespace
