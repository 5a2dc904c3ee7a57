/*
 * Drives a Scene through ticks, switches, moves and destruction, and checks what its components
 * and systems are told and when. In the journal tests the components, and in the first one also a
 * system, append a line per callback to one shared Journal, so a single vector comparison covers
 * both which callbacks ran and their order. TickAction and StartAction put test code into the
 * middle of a pass, where creating, destroying or switching things is most delicate. The last two
 * tests read the scene's version counters instead of a journal.
 */
#include "engine/core/scene.hpp"
#include "engine/core/scene_system.hpp"
#include "tests/engine/core/lifecycle_recorder.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Engine::Ref;
using Engine::Scene;
using Engine::SceneObject;
using EngineTests::LifecycleRecorder;
using Journal = std::vector<std::string>;

/// Runs an action from its update, once.
class TickAction : public Engine::Component {
public:
    // Gets the component as an argument, so an action can reach the scene or its own object
    // without capturing either.
    std::function<void(TickAction&)> action;

protected:
    void OnTick() override {
        if (action) {
            // The callable is moved to a local and the member emptied before the call. The action
            // may destroy this very component, and the local keeps the running code and its
            // captures alive until it returns. Clearing first also means an action that throws is
            // not run again by the next tick.
            auto run = std::move(action);
            action = nullptr;
            run(*this);
        }
    }
};

/// Runs an action from its start.
class StartAction : public Engine::Component {
public:
    std::function<void()> action;

protected:
    void OnStart() override {
        // Left in place after the call, unlike in TickAction, because a component's start comes
        // once.
        if (action) {
            action();
        }
    }
};

// Writes the scene-wide phases into the same journal as the components, which is what makes their
// interleaving visible. Both destruction callbacks read a name, so they need the component or
// object to be still readable when they are called.
class PhaseSystem : public Engine::SceneSystem {
public:
    explicit PhaseSystem(Journal& journal) : _journal(journal) {}
    void OnPhysicsPhase() override { _journal.push_back("system.physics"); }
    void OnAfterUpdate() override { _journal.push_back("system.after-update"); }
    void OnFrameEnd() override { _journal.push_back("system.frame-end"); }
    void OnComponentDestroyed(Engine::Component& component) override {
        _journal.push_back("system.component-destroyed." + component.Name());
    }
    void OnObjectDestroyed(SceneObject& object) override {
        _journal.push_back("system.object-destroyed." + object.Name());
    }

private:
    Journal& _journal;
};

TEST(SceneLifecycle, CallsEveryStepInTheDocumentedOrder) {
    // Declared outside the inner block so that it outlives the scene: the system writes one more
    // entry while the scene is torn down.
    Journal journal;
    {
        Scene scene;
        scene.AddSystem<PhaseSystem>(journal);
        auto object = scene.CreateObject("A");
        object->Add<LifecycleRecorder>(&journal);
        journal.push_back("--- tick 1");
        scene.Tick(0.016f);
        journal.push_back("--- tick 2");
        scene.Tick(0.016f);
        journal.push_back("--- destroy");
        scene.Destroy(*object);
        journal.push_back("--- tick 3");
        scene.Tick(0.016f);
        journal.push_back("--- end");
    }
    // A.start appears in tick 1 alone, and the system's after-update falls between A.tick and
    // A.after-tick. Destroying disables the component before it destroys it, then tells the system
    // of the component and last of the object. Tick 3 therefore holds system entries only, and
    // closing the block adds the final frame-end after "--- end".
    const Journal expected = {
        "A.create",
        "A.enable",
        "--- tick 1",
        "system.physics",
        "A.start",
        "A.tick",
        "system.after-update",
        "A.after-tick",
        "system.frame-end",
        "--- tick 2",
        "system.physics",
        "A.tick",
        "system.after-update",
        "A.after-tick",
        "system.frame-end",
        "--- destroy",
        "A.disable",
        "A.destroy",
        "system.component-destroyed.A",
        "system.object-destroyed.A",
        "--- tick 3",
        "system.physics",
        "system.after-update",
        "system.frame-end",
        "--- end",
        "system.frame-end",
    };
    EXPECT_EQ(journal, expected);
}

TEST(SceneLifecycle, EnableRunsOnEveryReEnableAndStartOnlyOnce) {
    Journal journal;
    Scene scene;
    auto object = scene.CreateObject("A");
    auto& recorder = object->Add<LifecycleRecorder>(&journal);
    scene.Tick(0.01f);
    journal.clear();

    // The tick while disabled leaves no entry. Switching the component on again brings a second
    // enable but no second start, and switching its object off and on reaches the component just
    // as its own switch does.
    recorder.SetEnabled(false);
    scene.Tick(0.01f);
    recorder.SetEnabled(true);
    scene.Tick(0.01f);
    object->SetEnabled(false);
    object->SetEnabled(true);

    const Journal expected = {"A.disable", "A.enable", "A.tick", "A.after-tick", "A.disable", "A.enable"};
    EXPECT_EQ(journal, expected);
}

TEST(SceneLifecycle, AnInactiveParentKeepsItsSubtreeInactive) {
    Journal journal;
    Scene scene;
    auto parent = scene.CreateObject("P");
    // Switched off before the child exists, so the recorder is added inside an inactive tree. It
    // gets its create at once, while enable and start wait until the parent is switched on.
    parent->SetEnabled(false);
    auto child = scene.CreateObject("C", parent.Get());
    child->Add<LifecycleRecorder>(&journal);
    scene.Tick(0.01f);

    EXPECT_TRUE(child->IsEnabledSelf());
    EXPECT_FALSE(child->IsEnabledInTree());
    EXPECT_EQ(journal, (Journal{"C.create"}));

    parent->SetEnabled(true);
    scene.Tick(0.01f);
    EXPECT_EQ(journal, (Journal{"C.create", "C.enable", "C.start", "C.tick", "C.after-tick"}));

    journal.clear();
    // Only the first of these three calls changes whether the child is active in the tree, so it
    // gives the single disable. When the child's own flag comes back on, the parent is off already
    // and the child stays inactive.
    child->SetEnabled(false);
    parent->SetEnabled(false);
    child->SetEnabled(true);
    EXPECT_EQ(journal, (Journal{"C.disable"}))
        << "activating a child under an inactive parent enables nothing";
}

TEST(SceneLifecycle, AComponentSwitchedOnByAStartLaterInThePassStartsInTheNextFrame) {
    Journal journal;
    Scene scene;
    auto& waiting = scene.CreateObject("A")->Add<LifecycleRecorder>(&journal);
    waiting.SetEnabled(false);
    // A's recorder comes before B's action in the start pass, so the pass is beyond it when B
    // switches it on. The enable runs within that frame. The second tick brings the start together
    // with the first update, and the third brings updates only.
    scene.CreateObject("B")->Add<StartAction>().action = [&waiting] {
        waiting.SetEnabled(true);
    };
    journal.clear();
    scene.Tick(0.01f);
    EXPECT_EQ(journal, (Journal{"A.enable"})) << "the pass had gone by it";
    journal.clear();
    scene.Tick(0.01f);
    scene.Tick(0.01f);
    EXPECT_EQ(journal, (Journal{"A.start", "A.tick", "A.after-tick", "A.tick", "A.after-tick"}));
}

TEST(SceneLifecycle, UpdatesRunInCreationOrder) {
    Journal journal;
    Scene scene;
    auto b = scene.CreateObject("B");
    auto a = scene.CreateObject("A", b.Get());
    // A is the child and its object was created second, but it gets its recorder first. As A leads
    // in the journal, the order follows the adding of components, not that of objects or the depth
    // in the tree. Each step also finishes for both before the next step begins.
    a->Add<LifecycleRecorder>(&journal);
    b->Add<LifecycleRecorder>(&journal);
    journal.clear();
    scene.Tick(0.01f);
    EXPECT_EQ(journal, (Journal{"A.start", "B.start", "A.tick", "B.tick", "A.after-tick", "B.after-tick"}));
}

TEST(SceneLifecycle, ObjectsCreatedDuringAnUpdateStartInTheNextFrame) {
    Journal journal;
    Scene scene;
    auto spawner = scene.CreateObject("Spawner");
    // The new object arrives while the update pass is running. Its create and enable fall into
    // this frame, but it must be left out of the after-tick step that is still to come, or it
    // would get that before its start.
    spawner->Add<TickAction>().action = [&](TickAction& self) {
        auto made = self.GetScene()->CreateObject("New");
        made->Add<LifecycleRecorder>(&journal);
    };
    scene.Tick(0.01f);
    EXPECT_EQ(journal, (Journal{"New.create", "New.enable"})) << "no after-tick before its start";
    journal.clear();
    scene.Tick(0.01f);
    EXPECT_EQ(journal, (Journal{"New.start", "New.tick", "New.after-tick"}));
}

TEST(SceneLifecycle, AComponentCanDestroyAnotherDuringTheUpdatePass) {
    Journal journal;
    Scene scene;
    auto killer = scene.CreateObject("Killer");
    auto& killerAction = killer->Add<TickAction>();
    auto victim = scene.CreateObject("Victim");
    victim->Add<LifecycleRecorder>(&journal);
    // Gets the victim's start over with while no action is set, so the journal afterwards shows
    // the destruction alone.
    scene.Tick(0.01f);
    journal.clear();

    Ref<SceneObject> target = victim;
    // The killer's component was added first and so updates before the victim's. The victim must
    // then miss both its tick and its after-tick in this same frame, and the Ref held here turns
    // false once its target is destroyed.
    killerAction.action = [target](TickAction& self) {
        self.GetScene()->Destroy(target);
    };
    scene.Tick(0.01f);

    EXPECT_FALSE(target);
    EXPECT_EQ(journal, (Journal{"Victim.disable", "Victim.destroy"}))
        << "the destroyed one is not updated afterwards";
}

TEST(SceneLifecycle, DestroyingItselfInUpdateIsSafe) {
    Journal journal;
    Scene scene;
    auto object = scene.CreateObject("Self");
    object->Add<LifecycleRecorder>(&journal);
    // Added after the recorder, so "Self.tick" is written before the object goes. There is no
    // "Self.after-tick", since nothing is left to receive it.
    object->Add<TickAction>().action = [](TickAction& self) {
        self.GetObject().Destroy();
    };
    scene.Tick(0.01f);
    EXPECT_FALSE(object);
    EXPECT_EQ(journal, (Journal{"Self.create", "Self.enable", "Self.start", "Self.tick", "Self.disable",
                                "Self.destroy"}));
    scene.Tick(0.01f);
    EXPECT_EQ(scene.RootCount(), 0u);
}

TEST(SceneLifecycle, AFrameLeftByAnExceptionLetsTheNextFrameRun) {
    // Makes a failed engine assert throw, so a frame that is refused because the last one never
    // ended would show up at EXPECT_NO_THROW.
    Engine::ScopedThrowingAsserts asserts;
    Scene scene;
    auto object = scene.CreateObject("Thrower");
    int ticks = 0;
    auto& thrower = object->Add<TickAction>();
    thrower.action = [](TickAction&) {
        throw std::runtime_error("a tick failed");
    };
    EXPECT_THROW(scene.Tick(0.01f), std::runtime_error);

    // A new action is needed, as TickAction dropped the first one before running it.
    thrower.action = [&ticks](TickAction&) {
        ++ticks;
    };
    EXPECT_NO_THROW(scene.Tick(0.01f)) << "the frame's in-progress mark was cleared on the way out";
    EXPECT_EQ(ticks, 1);
}

TEST(SceneLifecycle, TheStructureVersionMovesWithWhatASearchOfTheTreeCanSeeAndNotWithPoses) {
    Scene scene;
    auto parent = scene.CreateObject("Parent");
    auto child = scene.CreateObject("Child", parent.Get());
    // Compares with the version seen by the previous call and then moves the mark, so each
    // expectation covers just the steps since the one before it. The lambda is mutable because it
    // updates its own copy of the mark.
    auto changes = [&scene, last = scene.StructureVersion()]() mutable {
        const bool changed = scene.StructureVersion() != last;
        last = scene.StructureVersion();
        return changed;
    };
    auto& component = child->Add<TickAction>();
    EXPECT_TRUE(changes()) << "a component entered";
    child->GetTransform().SetLocalPosition({1, 2, 3});
    scene.Tick(0.01f);
    EXPECT_FALSE(changes()) << "poses and frames are no structure";
    component.SetEnabled(false);
    EXPECT_TRUE(changes()) << "a component's enabled flag";
    parent->SetEnabled(false);
    EXPECT_TRUE(changes()) << "an object's enabled flag";
    child->SetParent(nullptr, true);
    EXPECT_TRUE(changes()) << "a move under another parent";
    scene.Destroy(*child);
    EXPECT_TRUE(changes()) << "a component left";
}

TEST(SceneLifecycle, TheArrivalVersionMovesWhenASearchCanFindMoreAndNotWhenItFindsLess) {
    Scene scene;
    auto parent = scene.CreateObject("Parent");
    auto child = scene.CreateObject("Child", parent.Get());
    auto arrived = [&scene, last = scene.ArrivalVersion()]() mutable {
        const bool changed = scene.ArrivalVersion() != last;
        last = scene.ArrivalVersion();
        return changed;
    };
    auto& component = child->Add<TickAction>();
    EXPECT_TRUE(arrived()) << "a component entered";
    child->GetTransform().SetLocalPosition({1, 2, 3});
    scene.Tick(0.01f);
    EXPECT_FALSE(arrived()) << "poses and frames";
    component.SetEnabled(false);
    EXPECT_FALSE(arrived()) << "a component switched off";
    component.SetEnabled(true);
    EXPECT_TRUE(arrived()) << "a component switched on";
    parent->SetEnabled(false);
    EXPECT_FALSE(arrived()) << "an object switched off";
    parent->SetEnabled(true);
    EXPECT_TRUE(arrived()) << "an object switched on";
    // With the component's own flag off, switching the parent on makes no component active, yet
    // the version must still move. The bare call below takes up everything so far, leaving the
    // parent's switch as the only change the next check can see.
    component.SetEnabled(false);
    parent->SetEnabled(false);
    arrived();
    parent->SetEnabled(true);
    EXPECT_TRUE(arrived()) << "an object switched on: a search finds its switched-off component again";
    child->SetParent(nullptr, true);
    EXPECT_TRUE(arrived()) << "a move under another parent";
    scene.Destroy(*child);
    EXPECT_FALSE(arrived()) << "a component left";
}

} // namespace
