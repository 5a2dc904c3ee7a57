/*
 * Describes a stage object's fields to the engine, gathers its body and colliders for authoring,
 * and takes it out of play. Removal goes first to the split group and then to the scene's
 * controller, with the same self reference.
 */
#include "stage/stage_object.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/multiline.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "stage/i_game_play_controller.hpp"
#include "stage/stage_object_split_group.hpp"

BW_DESCRIBE(StageObject, Engine::Component) {
    d.Field("title", &StageObject::title)
        .Field("description", &StageObject::description, Engine::Multiline{})
        .Field("group", &StageObject::group)
        .NotStored()
        .Field("stageObjectType", &StageObject::stageObjectType)
        .Field("stageObjectPurpose", &StageObject::stageObjectPurpose)
        .Field("rigid", &StageObject::rigid)
        .Field("colls", &StageObject::colls)
        .Method("AutoInit", &StageObject::AutoInit);
}

StageObject::~StageObject() = default;

void StageObject::ReceiveExplosion() {}

bool StageObject::Remove() {
    const Engine::Ref<StageObject> self(this);
    // A local copy, so the call does not depend on `group` keeping its value while the element is
    // removed.
    if (Engine::Ref<StageObjectSplitGroup> holder = group) {
        holder->RemoveElement(self);
    }
    IGamePlayController* controller = IGamePlayController::Of(*this);
    return controller != nullptr && controller->RemoveTarget(self);
}

void StageObject::AutoInit() {
    Engine::SceneObject& object = GetObject();
    rigid = object.Find<Engine::RigidBody>();
    // Emptied first, so a second run rebuilds the list instead of adding the same colliders twice.
    colls.clear();
    // With children A, B and C where only B has no collider, `colls` becomes A's, then C's.
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        if (auto collider = object.Child(i).Find<Engine::Collider>()) {
            colls.push_back(std::move(collider));
        }
    }
}
