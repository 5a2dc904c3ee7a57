/*
 * Checks what a reference reports before, during and after the destruction of its target.
 * Destroying makes references test absent at once, while the memory is freed at the next tick; a
 * component that counts its instances makes the two moments visible. A counted handle outlives the
 * target, which lets references still be compared, hashed and tested afterwards. Further tests
 * follow that count through copies, moves and casts.
 */
#include "engine/core/assert.hpp"
#include "engine/core/scene.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

using Engine::Ref;
using Engine::Scene;
using Engine::SceneObject;

/// Counts its live instances, to see when memory is freed.
class Counted : public Engine::Component {
public:
    // Shared by the tests in this process, so each test relies on earlier scenes having freed
    // their components.
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};

TEST(RefTest, TestsAbsentRightAfterDestroyAndTheMemoryGoesAtTheEndOfTheFrame) {
    Scene scene;
    auto object = scene.CreateObject("A");
    Ref<Counted> component = object->Add<Counted>();
    ASSERT_EQ(Counted::alive, 1);

    scene.Destroy(*object);
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    EXPECT_EQ(object.Get(), nullptr);
    // IsEmpty is true for a reference without a target; one whose target was destroyed tests false
    // yet is not empty.
    EXPECT_FALSE(object.IsEmpty()) << "a destroyed target is not the same as no target";
    EXPECT_EQ(Counted::alive, 1) << "memory stays until the end of the frame";

    scene.Tick(0.01f);
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_FALSE(component);
}

TEST(RefTest, DestroyingOneComponentKeepsItsObject) {
    Scene scene;
    auto object = scene.CreateObject("A");
    Ref<Counted> first = object->Add<Counted>();
    Ref<Counted> second = object->Add<Counted>();
    scene.Destroy(first);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_TRUE(object);
    // The first component is no longer found although its memory has not been freed yet; the tick
    // below brings the count from 2 to 1.
    EXPECT_EQ(object->Find<Counted>(), second);
    scene.Tick(0.01f);
    EXPECT_EQ(Counted::alive, 1);
}

TEST(RefTest, ComparesAndHashesByIdentityEvenAfterDestruction) {
    Scene scene;
    auto a = scene.CreateObject("A");
    auto b = scene.CreateObject("B");
    std::unordered_map<Ref<SceneObject>, int> map{{a, 1}, {b, 2}};
    // Made from a plain pointer rather than copied from the other reference, yet it has the same
    // identity.
    Ref<SceneObject> again = a.Get();
    EXPECT_EQ(again, a);
    EXPECT_FALSE(a == b);
    scene.Destroy(a);
    EXPECT_EQ(again, a);
    // Hash and equality must not change when the target dies, or the entry could no longer be
    // found in its bucket.
    EXPECT_EQ(map.at(again), 1) << "a destroyed key still finds its entry";
    EXPECT_EQ(Ref<SceneObject>(), Ref<SceneObject>());
    EXPECT_FALSE(Ref<SceneObject>() == a);
}

TEST(RefTest, ConvertsToABaseAndCastsBackWithACheck) {
    Scene scene;
    auto object = scene.CreateObject("A");
    Ref<Counted> counted = object->Add<Counted>();
    Ref<Engine::Component> base = counted;
    EXPECT_EQ(base, counted);
    EXPECT_EQ(Engine::RefCast<Counted>(base), counted);
    Ref<Engine::Object> asObject = object;
    // Objects and components share a base, so this cast compiles and the type is checked at run
    // time.
    EXPECT_TRUE(Engine::RefCast<Counted>(asObject).IsEmpty()) << "an object is not a component";
}

TEST(RefTest, ACastOfATemporaryTakesItsHandleAndAFailedCastLeavesItsArgument) {
    Scene scene;
    auto object = scene.CreateObject("A");
    const Ref<Counted> counted = object->Add<Counted>();
    // Taken as a baseline, so the checks below do not depend on how many other holders there are.
    const std::uint32_t count = counted.Handle()->count;

    EXPECT_EQ(Engine::RefCast<Counted>(Ref<Engine::Component>(counted)), counted);
    Ref<Engine::Object> moved = counted;
    const Ref<Counted> taken = Engine::RefCast<Counted>(std::move(moved));
    EXPECT_EQ(taken, counted);
    EXPECT_TRUE(moved.IsEmpty()) << "a successful cast takes the handle";
    // Moved added one count and the cast passed it on to taken, so the total is one above the
    // baseline and not two. The temporary cast earlier had already given its count back.
    EXPECT_EQ(counted.Handle()->count, count + 1) << "only the result holds a count";

    Ref<Engine::Object> asObject = object;
    // std::move merely permits taking the handle; the cast takes it if the type fits.
    EXPECT_TRUE(Engine::RefCast<Counted>(std::move(asObject)).IsEmpty());
    EXPECT_EQ(asObject, object) << "a failed cast leaves its argument as it was";
}

TEST(RefTest, ACastOfADestroyedTargetIsEmpty) {
    Scene scene;
    auto object = scene.CreateObject("A");
    const Ref<Engine::Component> component = object->Add<Counted>();
    scene.Destroy(*object);
    // Unlike a plain copy, which still names its dead target, a cast gives a reference with no
    // target at all, from a named reference as from a temporary.
    EXPECT_TRUE(Engine::RefCast<Counted>(component).IsEmpty());
    EXPECT_TRUE(Engine::RefCast<Counted>(Ref<Engine::Component>(component)).IsEmpty());
}

// A Ref with a copy captured beside it, released one after the other in one function, and casts
// of temporaries: the patterns where an inlined delete drew a false use-after-free warning, which
// this file, built with warnings as errors, keeps out.
TEST(RefTest, CopiesCapturedBesideTheOriginalAndCastsOfTemporariesGiveEveryCountBack) {
    Scene scene;
    auto object = scene.CreateObject("A");
    const Ref<Counted> counted = object->Add<Counted>();
    const std::uint32_t count = counted.Handle()->count;
    {
        const Ref<Counted> self = counted;
        auto callback = [self] {
            return self.IsAlive();
        };
        EXPECT_TRUE(callback());
        const Ref<Counted> cast = Engine::RefCast<Counted>(Ref<Engine::Object>(self));
        EXPECT_TRUE(Engine::RefCast<Counted>(Ref<Engine::Component>(cast)).IsAlive());
    }
    // The copy, the one captured in the callback and the cast result all ended with the block, so
    // the count is back at its baseline.
    EXPECT_EQ(counted.Handle()->count, count);
    // Held across the tick that frees the component, so testing it afterwards reads the handle and
    // not the freed target.
    Ref<Counted> last = Engine::RefCast<Counted>(Ref<Engine::Component>(counted));
    scene.Destroy(*object);
    scene.Tick(0.0f);
    EXPECT_FALSE(last) << "the handle outlives its object";
}

TEST(RefTest, UsingAnAbsentRefIsACheckedError) {
    Engine::ScopedThrowingAsserts throwing;
    Scene scene;
    auto object = scene.CreateObject("A");
    scene.Destroy(object);
    // A destroyed target and a reference that never had one are both caught on use.
    EXPECT_THROW((void)object->Name(), Engine::AssertionError);
    Ref<SceneObject> empty;
    EXPECT_THROW((void)*empty, Engine::AssertionError);
}

TEST(RefTest, OutlivesTheSceneAndThenTestsAbsent) {
    Ref<SceneObject> kept;
    {
        // Nothing is destroyed by name here: the end of the scene alone must make the outer
        // reference test absent.
        Scene scene;
        kept = scene.CreateObject("A");
        EXPECT_TRUE(kept);
    }
    EXPECT_FALSE(kept);
}

TEST(RefTest, InstanceIdsIncreaseInCreationOrder) {
    Scene scene;
    auto a = scene.CreateObject("A");
    auto b = scene.CreateObject("B");
    EXPECT_LT(a.Id(), b.Id());
    // The hash comes from the instance id and not from the contents of the target.
    EXPECT_EQ(std::hash<Ref<SceneObject>>()(a), std::hash<std::uint64_t>()(a->InstanceId()));
}

} // namespace
