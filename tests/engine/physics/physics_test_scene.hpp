#pragma once
// A small scene with physics for the physics tests: ground, boxes, and a component that records the
// contact events it receives.
#include "engine/core/assert.hpp"
#include "engine/core/component.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Engine::Testing {

/// Records the names of the other side's objects for every contact event it receives, and also in
/// `outliving` when set (for tests in which the recorder itself is destroyed).
class ContactRecorder final : public Component {
public:
    std::vector<std::string> triggers;
    std::vector<std::string> collisions;
    std::vector<Collision> records;
    std::vector<std::string>* outliving = nullptr;

protected:
    void OnTriggerBegin(Collider& other) override { Record(triggers, other.GetObject().Name()); }
    void OnCollisionBegin(const Collision& collision) override {
        Record(collisions, collision.collider->GetObject().Name());
        records.push_back(collision);
    }

private:
    void Record(std::vector<std::string>& list, const std::string& name) {
        list.push_back(name);
        if (outliving != nullptr) {
            outliving->push_back(name);
        }
    }
};

class PhysicsScene : public ::testing::Test {
protected:
    ScopedThrowingAsserts asserts;
    Scene scene;
    PhysicsWorld& physics = scene.AddSystem<PhysicsWorld>();

    /// A static ground 40 x 1 x 40 whose top face is at y = 0.
    Ref<SceneObject> AddGround() {
        Ref<SceneObject> ground = scene.CreateObject("Ground");
        ground->GetTransform().SetLocalPosition({0.0f, -0.5f, 0.0f});
        ground->Add<BoxShape>().SetSize({40.0f, 1.0f, 40.0f});
        return ground;
    }

    /// A dynamic unit box at `position`.
    Ref<SceneObject> AddBox(const std::string& name, const glm::vec3& position,
                            SceneObject* parent = nullptr) {
        Ref<SceneObject> box = scene.CreateObject(name, parent);
        box->GetTransform().SetPosition(position);
        box->Add<RigidBody>();
        box->Add<BoxShape>();
        return box;
    }

    static RigidBody& BodyOf(const Ref<SceneObject>& object) { return *object->Find<RigidBody>(); }

    /// Runs frames of exactly one physics step each.
    void RunSeconds(float seconds) {
        const int frames = static_cast<int>(seconds / PhysicsWorld::fixedTimeStep + 0.5f);
        for (int i = 0; i < frames; ++i) {
            scene.Tick(PhysicsWorld::fixedTimeStep);
        }
    }
};

} // namespace Engine::Testing
