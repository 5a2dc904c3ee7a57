/*
 * Checks that component searches by type give the same results as a plain dynamic_cast, although
 * they remember their answers per type. Objects get a known mix of components, and the searches
 * run more than once, so both the first, computed answer and the remembered one are compared.
 * Further tests cover destroyed components, more types than the table holds, and several threads
 * filling the shared answers together. The factory tests check that a type description creates a
 * component with a correct address, and refuses when the created object is not a component.
 */
#include "engine/core/assert.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/detail/component_cast.hpp"
#include "engine/core/scene.hpp"

#include <atomic>
#include <cstddef>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Engine::Component;
using Engine::Ref;
using Engine::Scene;
using Engine::SceneObject;

/// An interface that is not a component, listed first so the component part of an implementer
/// does not start at the object's address.
class ICastTestCounted {
public:
    virtual ~ICastTestCounted() = default;
    virtual int Count() const = 0;
};

class CastTestPlain : public Component {};
// Not final, because CastTestBox derives from it: a search for this type must return both.
class CastTestShape : public Component {};
class CastTestBox final : public CastTestShape {};
class CastTestFlag final : public ICastTestCounted, public Component {
public:
    // Differs from the 3 of CastTestMadeFlag, so the value shows which class answered.
    int Count() const override { return 7; }
};

/// Described, so the loader's factory makes it; its component part is not at its start.
class CastTestMadeFlag final : public ICastTestCounted, public Component {
public:
    int Count() const override { return 3; }
};

// Has no fields to list; the registration alone lets the type be found by name and created.
BW_DESCRIBE(CastTestMadeFlag, Engine::Component) {}

/// Types only one test uses, so it meets a cache that has seen none of them.
template <int N>
class CastTestNumbered final : public Component {};

/// What a plain `dynamic_cast` over the components finds, for comparison.
template <class T>
std::vector<T*> CastEach(const SceneObject& object) {
    std::vector<T*> found;
    for (const Ref<Component>& component : object.Components()) {
        if (auto* match = dynamic_cast<T*>(component.Get())) {
            found.push_back(match);
        }
    }
    return found;
}

template <class T>
std::vector<T*> Pointers(const std::vector<Ref<T>>& refs) {
    // Turns references into raw addresses, so a failed comparison is about identity and order and
    // not about equal content.
    std::vector<T*> pointers;
    for (const auto& ref : refs) {
        pointers.push_back(ref.Get());
    }
    return pointers;
}

class ComponentCastTest : public ::testing::Test {
protected:
    // The order of the Add calls is part of the tests: searches return components in this order,
    // and the expected lists below rely on it. The child carries a flag of its own, so a search
    // below the object differs from one on the object alone.
    void SetUp() override {
        object = scene.CreateObject("Mixed");
        plain = &object->Add<CastTestPlain>();
        box = &object->Add<CastTestBox>();
        shape = &object->Add<CastTestShape>();
        flag = &object->Add<CastTestFlag>();
        secondBox = &object->Add<CastTestBox>();
        child = scene.CreateObject("Child", object.Get());
        childFlag = &child->Add<CastTestFlag>();
    }

    // Declared before the references, so it is destroyed after them.
    Scene scene;
    Ref<SceneObject> object, child;
    // These are kept only as expected addresses; they do not keep the components alive.
    CastTestPlain* plain = nullptr;
    CastTestBox* box = nullptr;
    CastTestShape* shape = nullptr;
    CastTestFlag* flag = nullptr;
    CastTestBox* secondBox = nullptr;
    CastTestFlag* childFlag = nullptr;
};

TEST_F(ComponentCastTest, SearchesFindWhatACastFindsInOrderOnEveryRepeat) {
    // The first round fills the answers, the second uses them: both must agree with the cast.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(Pointers(object->FindAll<CastTestShape>()),
                  (std::vector<CastTestShape*>{box, shape, secondBox}))
            << "the exact type and a derived one";
        EXPECT_EQ(Pointers(object->FindAll<CastTestBox>()), (std::vector<CastTestBox*>{box, secondBox}));
        EXPECT_EQ(Pointers(object->FindAll<CastTestPlain>()), (std::vector<CastTestPlain*>{plain}));
        EXPECT_EQ(Pointers(object->FindAll<CastTestFlag>()), (std::vector<CastTestFlag*>{flag}))
            << "the address of the whole component, not of its component part";
        // Asking for the base type itself must match all five components of the object.
        EXPECT_EQ(Pointers(object->FindAll<Component>()), CastEach<Component>(*object));
        // The object's own components count too, and come before those of its child.
        EXPECT_EQ(Pointers(object->FindAllBelow<CastTestFlag>()),
                  (std::vector<CastTestFlag*>{flag, childFlag}));
        // An interface besides Component (searches need Object types; the test itself takes any).
        std::vector<ICastTestCounted*> counted;
        for (const Ref<Component>& component : object->Components()) {
            if (auto* match = Engine::detail::ComponentAs<ICastTestCounted>(component.Get())) {
                counted.push_back(match);
            }
        }
        EXPECT_EQ(counted, CastEach<ICastTestCounted>(*object));
        ASSERT_EQ(counted.size(), 1u);
        EXPECT_EQ(counted.front()->Count(), 7);
        // The first match in order of adding wins, so the derived box is found before the exact
        // shape added after it.
        EXPECT_EQ(object->Find<CastTestShape>().Get(), box);
        EXPECT_TRUE(child->Find<CastTestShape>().IsEmpty());
        // Only the second of three matching components satisfies the predicate, so the search must
        // not stop at box.
        EXPECT_TRUE(object->AnyOf<CastTestShape>([&](const CastTestShape& s) { return &s == shape; }));
        // The predicate would accept anything, but it has no component of the type to be asked
        // about.
        EXPECT_FALSE(child->AnyOf<CastTestShape>([](const CastTestShape&) { return true; }));
        EXPECT_EQ(Engine::detail::ComponentAs<CastTestBox>(static_cast<const Component*>(secondBox)),
                  secondBox);
        // A base object is not its derived type: shape is a plain CastTestShape and must give
        // null.
        EXPECT_EQ(Engine::detail::ComponentAs<CastTestBox>(static_cast<const Component*>(shape)), nullptr);
    }
}

TEST_F(ComponentCastTest, DestroyedComponentsStaySkipped) {
    // Asks once before destroying, so the answer for the type is already remembered. What is
    // remembered concerns types, and must not bring back a destroyed instance.
    ASSERT_EQ(object->Find<CastTestBox>().Get(), box);
    // No tick follows, so the component has to vanish from searches at once, not at the end of a
    // frame.
    scene.Destroy(*box);
    scene.Destroy(*childFlag);
    EXPECT_EQ(object->Find<CastTestBox>().Get(), secondBox);
    EXPECT_EQ(Pointers(object->FindAll<CastTestShape>()), (std::vector<CastTestShape*>{shape, secondBox}));
    EXPECT_EQ(Pointers(object->FindAllBelow<CastTestFlag>()), (std::vector<CastTestFlag*>{flag}));
}

TEST(ComponentCastFactory, ADescriptionMakesComponentsWithoutAskingWhatTheyAre) {
    Engine::ScopedThrowingAsserts throwing;
    const Engine::TypeDescription& described = *Engine::TypeRegistry::Find("CastTestMadeFlag");
    const std::unique_ptr<Component> made = described.CreateComponent();
    ASSERT_NE(made, nullptr);
    // Compares the dynamic type of the created object, not the declared Component.
    EXPECT_EQ(typeid(*made), typeid(CastTestMadeFlag));
    // Casts across from the component part to the interface beside it. With a wrong component
    // address, this cast or the virtual call would go astray, so the 3 confirms the address.
    EXPECT_EQ(dynamic_cast<ICastTestCounted&>(*made).Count(), 3) << "the address is the component part's";

    // One set up by hand, without the static conversion, still makes a component.
    const Engine::TypeDescription byHand(
        Engine::TypeDescription::Setup{"CastTestByHand",
                                       typeid(CastTestMadeFlag),
                                       typeid(Component),
                                       Engine::TypeKind::Component,
                                       nullptr,
                                       [] { return std::unique_ptr<Engine::Object>(new CastTestMadeFlag()); },
                                       {}});
    const std::unique_ptr<Component> fromHand = byHand.CreateComponent();
    EXPECT_EQ(dynamic_cast<ICastTestCounted&>(*fromHand).Count(), 3);

    // Claims to describe a component, but its factory makes a SceneObject. The mismatch shows only
    // once the object exists, so CreateComponent has to assert then rather than return it.
    const Engine::TypeDescription notAComponent(Engine::TypeDescription::Setup{
        "CastTestNotAComponent",
        typeid(Engine::SceneObject),
        typeid(void),
        Engine::TypeKind::Component,
        nullptr,
        [] { return std::unique_ptr<Engine::Object>(new Engine::SceneObject("Lost")); },
        {}});
    EXPECT_THROW((void)notAComponent.CreateComponent(), Engine::AssertionError);
    // CoreTestShape is described with no component base, so asking it for a component must assert
    // as well.
    EXPECT_THROW((void)Engine::TypeRegistry::Find("CoreTestShape")->CreateComponent(), Engine::AssertionError)
        << "a record";
}

template <int... N>
void AddNumbered(SceneObject& object, std::integer_sequence<int, N...>) {
    (object.Add<CastTestNumbered<N>>(), ...);
}

TEST(ComponentCastManyTypes, MoreTypesThanTheAnswersHoldAreStillSortedRight) {
    // 200 types meet one search: beyond what its table keeps, the rest are cast every time.
    Scene scene;
    const Ref<SceneObject> object = scene.CreateObject("Crowd");
    // Adds one component of each type from 0 to 199, in that order, through a fold over the comma
    // operator.
    AddNumbered(*object, std::make_integer_sequence<int, 200>());
    const Ref<SceneObject> last = scene.CreateObject("Last", object.Get());
    last->Add<CastTestNumbered<100>>();
    for (int round = 0; round < 2; ++round) {
        // Type 100 is on both objects, so 2 are expected. Type 199 is only on the first, so 1. The
        // base type matches all 200 plus the extra one, 201.
        EXPECT_EQ(scene.FindComponents<CastTestNumbered<100>>().size(), 2u);
        EXPECT_EQ(scene.FindComponents<CastTestNumbered<199>>().size(), 1u);
        // Nothing here is a shape, so every one of the 200 types must be answered with no,
        // including those the table has no room for.
        EXPECT_EQ(scene.FindComponents<CastTestShape>().size(), 0u);
        EXPECT_EQ(scene.FindComponents<Component>().size(), 201u);
    }
}

TEST(ComponentCastThreads, SearchesOnSeveralThreadsAtOnceAgree) {
    // Each thread searches its own scene; the answers per type are shared, and these types are new
    // to them, so the threads fill them at the same time. (The scenes are built before the threads
    // start: only the searches run side by side.)
    constexpr int threadCount = 8;
    std::vector<std::unique_ptr<Scene>> scenes;
    std::vector<Ref<SceneObject>> roots;
    for (int t = 0; t < threadCount; ++t) {
        Scene& scene = *scenes.emplace_back(std::make_unique<Scene>());
        // This reference points into the vector and is used only within this pass; the next
        // emplace_back may move the elements.
        const Ref<SceneObject>& root = roots.emplace_back(scene.CreateObject("Root"));
        AddNumbered(*root, std::make_integer_sequence<int, 40>());
        for (int i = 0; i < 4; ++i) {
            // Four children with one each give the 4 expected below, while type 301 is never added
            // and must give 0.
            scene.CreateObject("Child", root.Get())->Add<CastTestNumbered<300>>();
        }
    }
    std::atomic<int> ready{0};
    // One slot per thread: no two threads write the same element, so no lock is needed.
    std::vector<int> wrong(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Takes t by value because the loop goes on changing it. The rest is captured by
        // reference, which holds because the threads are joined before those variables go away.
        threads.emplace_back([&, t] {
            const Scene& scene = *scenes[static_cast<std::size_t>(t)];
            const SceneObject& root = *roots[static_cast<std::size_t>(t)];
            ready.fetch_add(1);
            // A starting gate: each thread waits until all eight have arrived, so that the first
            // searches overlap. Without it, an early thread could fill the answers alone.
            while (ready.load() < threadCount) {
                std::this_thread::yield();
            }
            for (int round = 0; round < 50; ++round) {
                // Adds 1 for a wrong count and 0 for a right one; checking after the join keeps
                // test assertions out of the threads.
                wrong[t] += scene.FindComponents<CastTestNumbered<300>>().size() != 4u;
                wrong[t] += scene.FindComponents<CastTestNumbered<301>>().size() != 0u;
                wrong[t] += root.FindAll<CastTestNumbered<7>>().size() != 1u;
            }
        });
    }
    for (auto& thread : threads) {
        // The results may be read only after this, when the threads have finished writing.
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(threadCount, 0));
}

} // namespace
