#pragma once

#include "engine/core/assert.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/util/random.hpp"
#include "test_game_play_controller.hpp"

#include <glm/vec3.hpp>
#include <gtest/gtest.h>
#include <string>

/// A small live scene with physics and the controller double, for stage content tests.
class StageTestScene : public ::testing::Test {
protected:
    static constexpr float frameTime = 1.0f / 60.0f;

    StageTestScene() {
        Engine::Random::Of(scene).Seed(1234);
        Engine::PhysicsWorld::Of(scene);
        controller = scene.CreateObject("Controller")->Add<TestGamePlayController>();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            scene.Tick(frameTime);
        }
    }

    Engine::PhysicsWorld& Physics() { return Engine::PhysicsWorld::Of(scene); }

    /// A root object (or a child of `parent`) at local `position`.
    Engine::Ref<Engine::SceneObject> MakeObject(const std::string& name, const glm::vec3& position,
                                                Engine::SceneObject* parent = nullptr) {
        auto object = scene.CreateObject(name, parent);
        object->GetTransform().SetLocalPosition(position);
        return object;
    }

    /// A 1 m box with a dynamic body and a stage object of kind `T` on it, not registered.
    template <class T>
    Engine::Ref<T> MakeBox(const std::string& name, const glm::vec3& position,
                           Engine::SceneObject* parent = nullptr) {
        auto object = MakeObject(name, position, parent);
        auto& body = object->Add<Engine::RigidBody>();
        object->Add<Engine::BoxShape>();
        auto& so = object->Add<T>();
        so.rigid = Engine::Ref<Engine::RigidBody>(body);
        return Engine::Ref<T>(so);
    }

    /// A static ground slab whose top is at y = 0.
    Engine::Ref<Engine::SceneObject> MakeGround(const std::string& name = "Ground") {
        auto ground = MakeObject(name, {0.0f, -0.5f, 0.0f});
        ground->Add<Engine::BoxShape>().SetSize({40.0f, 1.0f, 40.0f});
        return ground;
    }

    Engine::ScopedThrowingAsserts throwingAsserts;
    Engine::Scene scene;
    Engine::Ref<TestGamePlayController> controller;
};
