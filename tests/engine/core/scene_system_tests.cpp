/*
 * Checks that a Scene holds one system per type and passes tree changes on to it. Watcher turns
 * each callback into a line of text, so one comparison covers the events and their order.
 */
#include "engine/core/assert.hpp"
#include "engine/core/scene.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Engine::Scene;
using Engine::SceneObject;

class Watcher : public Engine::SceneSystem {
public:
    std::vector<std::string> events;
    void OnParentChanged(SceneObject& object) override {
        // Read after the move, so this is the new parent, or null for a root.
        events.push_back(object.Name() + " under " + (object.Parent() ? object.Parent()->Name() : "root"));
    }
    void OnObjectDestroyed(SceneObject& object) override { events.push_back(object.Name() + " destroyed"); }
};

class Other : public Engine::SceneSystem {};

TEST(SceneSystemTest, IsFoundByTypeAndAddedOnlyOnce) {
    Engine::ScopedThrowingAsserts throwing;
    Scene scene;
    Watcher& watcher = scene.AddSystem<Watcher>();
    EXPECT_EQ(scene.GetSystem<Watcher>(), &watcher);
    EXPECT_EQ(scene.GetSystem<Other>(), nullptr);
    EXPECT_EQ(&watcher.GetScene(), &scene);
    EXPECT_THROW(scene.AddSystem<Watcher>(), Engine::AssertionError);
}

TEST(SceneSystemTest, HearsOfReparentingAndDestructionParentsFirst) {
    Scene scene;
    Watcher& watcher = scene.AddSystem<Watcher>();
    auto a = scene.CreateObject("A");
    auto b = scene.CreateObject("B");
    auto c = scene.CreateObject("C", b.Get());
    b->SetParent(a.Get());
    c->SetParent(nullptr, false);
    // C is a root already, so this call adds no event. Having left B, it also survives the
    // destruction of A's subtree.
    c->SetParent(nullptr);
    scene.Destroy(a);
    EXPECT_EQ(watcher.events,
              (std::vector<std::string>{"B under A", "C under root", "A destroyed", "B destroyed"}));
}

} // namespace
