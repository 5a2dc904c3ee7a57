/*
 * Checks that the physics components can be described, copied and loaded as data. The first test
 * looks types and members up by name in the registry, and the next two send values through a
 * template and through a JSON file into a live scene, then read them back from the components. The
 * last one feeds in files with a single bad value and checks that loading fails with the place and
 * the reason. The tests that need files write them to a temporary folder named after the process
 * and remove it at the end.
 */
#include "engine/core/asset_store.hpp"
#include "engine/core/template.hpp"
#include "engine/core/type_description.hpp"
#include "engine/physics/capsule_shape.hpp"
#include "engine/physics/mesh_shape.hpp"
#include "engine/physics/sphere_shape.hpp"
#include "tests/engine/physics/physics_test_scene.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace Engine::Testing {
namespace {

using PhysicsDescriptionTest = PhysicsScene;

// Guards the names that data files use: renaming or dropping one of these members makes the lookup
// fail here. Members missing from the table are not noticed.
TEST(PhysicsDescriptions, EveryPhysicsComponentIsDescribedWithItsMembers) {
    struct Case {
        const char* type;
        std::vector<const char*> members;
    };
    const Case cases[] = {
        {"RigidBody", {"mass", "kinematic", "gravity", "linearDamping", "angularDamping"}},
        {"BoxShape", {"isTrigger", "center", "size"}},
        {"SphereShape", {"isTrigger", "center", "radius"}},
        {"CapsuleShape", {"isTrigger", "center", "radius", "height", "axis"}},
        {"MeshShape", {"isTrigger", "center", "mesh", "vertices", "indices", "convex"}},
    };
    for (const Case& c : cases) {
        const TypeDescription* description = TypeRegistry::Find(c.type);
        ASSERT_NE(description, nullptr) << c.type;
        EXPECT_FALSE(description->IsAbstract()) << c.type;
        for (const char* member : c.members) {
            const auto entry = description->FindMember(member);
            // Stops the test before the next line uses an entry that was not found.
            ASSERT_TRUE(entry) << c.type << "." << member;
            EXPECT_TRUE(entry.member->IsStored()) << c.type << "." << member;
        }
    }
}

TEST_F(PhysicsDescriptionTest, ATemplateCopyCarriesThePhysicsValuesAndEntersTheWorld) {
    Template original("Crate");
    original.Root().GetTransform().SetLocalPosition({0.0f, 4.0f, 0.0f});
    RigidBody& body = original.Root().Add<RigidBody>();
    body.SetMass(3.0f);
    body.SetGravity(false);
    BoxShape& box = original.Root().Add<BoxShape>();
    box.SetSize({2.0f, 1.0f, 1.0f});
    box.SetCenter({0.0f, 0.5f, 0.0f});
    EXPECT_FALSE(body.IsInWorld()) << "templates are inert";

    Ref<SceneObject> copy = scene.Instantiate(original);
    // Long enough for a body with gravity to fall visibly, so an unchanged height afterwards shows
    // that the copied flag is obeyed and not just stored.
    RunSeconds(0.5f);

    const RigidBody& copiedBody = *copy->Find<RigidBody>();
    const BoxShape& copiedBox = *copy->Find<BoxShape>();
    EXPECT_FLOAT_EQ(copiedBody.Mass(), 3.0f);
    EXPECT_FALSE(copiedBody.HasGravity());
    EXPECT_EQ(copiedBox.Size(), glm::vec3(2.0f, 1.0f, 1.0f));
    EXPECT_EQ(copiedBox.Center(), glm::vec3(0.0f, 0.5f, 0.0f));
    EXPECT_TRUE(copiedBody.IsInWorld());
    // Instantiating must leave the template's own body outside the world.
    EXPECT_FALSE(body.IsInWorld());
    EXPECT_FLOAT_EQ(copy->GetTransform().Position().y, 4.0f) << "no gravity: it stays";
    // The ray goes down at x = 0.9, which a box of width 1 (reaching 0.5) would miss and the
    // copied width 2 (reaching 1) does not. The top is at 4 + 0.5 for the centre + 0.5 for the
    // half-height = 5.
    const auto hit = physics.Raycast({0.9f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 5.0f, 1e-3f) << "the copied size and centre shape the body";
}

TEST_F(PhysicsDescriptionTest, PhysicsComponentsLoadFromJson) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("bw-physics-json-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is complete and closed before the store opens it.
    std::ofstream(folder / "capsule.json") << R"({
        "name": "Pill", "position": [0, 3, 0],
        "components": [
            {"type": "RigidBody", "mass": 2.5, "kinematic": true},
            {"type": "CapsuleShape", "radius": 0.25, "height": 1.5, "axis": "Z", "isTrigger": true}
        ]
    })";
    {
        // The block ends the store's life, and that of the references taken from it, before the
        // folder is deleted.
        AssetStore store(folder);
        Ref<Template> loaded = store.LoadTemplate("capsule.json");
        Ref<SceneObject> pill = scene.Instantiate(*loaded);
        const RigidBody& body = *pill->Find<RigidBody>();
        const CapsuleShape& capsule = *pill->Find<CapsuleShape>();
        EXPECT_FLOAT_EQ(body.Mass(), 2.5f);
        EXPECT_TRUE(body.Kinematic());
        EXPECT_FLOAT_EQ(capsule.Radius(), 0.25f);
        EXPECT_FLOAT_EQ(capsule.Height(), 1.5f);
        // The file gives the axis by its name, "Z", which has to be turned into the enumeration
        // value.
        EXPECT_EQ(capsule.GetAxis(), CapsuleShape::Axis::Z);
        EXPECT_TRUE(capsule.IsTrigger());
        // The object made from the template is destroyed while the store and the template still
        // exist.
        scene.Destroy(*pill);
        scene.Tick(0.0f);
    }
    std::filesystem::remove_all(folder);
}

TEST(PhysicsDescriptions, ValuesTheEngineCannotTakeAreRefusedAsTheFileIsRead) {
    struct Case {
        const char* component;
        const char* pointer;
        const char* reason;
    };
    // Each row holds one component with one bad value, the JSON pointer to that value and a piece
    // of the expected reason. A bad element inside an array is located by its index: the second
    // number of a centre is /components/0/center/1.
    const Case cases[] = {
        {R"({"type": "RigidBody", "mass": 0})", "/components/0/mass", "must be positive, found 0"},
        {R"({"type": "RigidBody", "mass": -3})", "/components/0/mass", "must be positive"},
        {R"({"type": "RigidBody", "linearDamping": 1.5})", "/components/0/linearDamping", "must be in 0..1"},
        {R"({"type": "RigidBody", "angularDamping": -0.1})", "/components/0/angularDamping",
         "must be in 0..1"},
        {R"({"type": "BoxShape", "size": [1, 0, 1]})", "/components/0/size",
         "every component must be positive"},
        {R"({"type": "SphereShape", "radius": -1})", "/components/0/radius", "must be positive"},
        {R"({"type": "CapsuleShape", "radius": 0})", "/components/0/radius", "must be positive"},
        {R"({"type": "CapsuleShape", "height": -1})", "/components/0/height", "must be 0 or more"},
        {R"({"type": "CapsuleShape", "axis": 5})", "/components/0/axis", "5 is no value of enumeration"},
        {R"({"type": "BoxShape", "center": [0, "Infinity", 0]})", "/components/0/center/1",
         "a finite number"},
        {R"({"type": "MeshView", "primitive": 40})", "/components/0/primitive",
         "40 is no value of enumeration"},
        {R"({"type": "ParticleEffect", "count": 2000000000})", "/components/0/count", "must be in 0..10000"},
    };
    const auto folder =
        std::filesystem::temp_directory_path() / ("bw-physics-rules-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        // Every case overwrites the same file. The component is wrapped as the only element of the
        // list, which is why the expected pointers all start with /components/0.
        std::ofstream(folder / "bad.json") << R"({"name": "Bad", "components": [)" << c.component << "]}";
        // A new store for each case, so that nothing held from the previous bad.json can stand in
        // for reading this one.
        AssetStore store(folder);
        try {
            store.Load("bad.json");
            // Reached only if Load returns normally; the loop then goes on, so one run shows every
            // value that was wrongly accepted.
            ADD_FAILURE() << c.component << " was accepted";
        } catch (const AssetError& error) {
            // The pointer must match exactly, while the reason only has to contain the expected
            // words, so its wording around them may change.
            EXPECT_EQ(error.Pointer(), c.pointer) << c.component;
            EXPECT_NE(error.Reason().find(c.reason), std::string::npos) << error.what();
        }
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Engine::Testing
