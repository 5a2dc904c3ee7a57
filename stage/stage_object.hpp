#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "stage/stage_object_enums.hpp"

#include <string>
#include <vector>

namespace Engine {
class Collider;
class RigidBody;
} // namespace Engine

class StageObjectSplitGroup;

/// Base of every object that takes part in the rules: it can be pushed by explosions, counted and
/// removed. The gameplay controller registers every stage object below its stage root and finds it
/// again by its rigid body.
///
/// Invariant the controller relies on: a registered stage object has its own body in `rigid`, and no
/// two stage objects of a stage share one.
///
/// Main thread only.
class StageObject : public Engine::Component {
public:
    using StageObjectPurposeEnum = ::StageObjectPurposeEnum;
    using StageObjectTypeEnum = ::StageObjectTypeEnum;

    /// Authoring label; the game never reads it. Stored.
    std::string title;
    /// Authoring note (multi-line); the game never reads it. Stored.
    std::string description;
    /// The split group that currently holds this object as one of its elements; empty for a free
    /// object. Set at run time by the group (not stored).
    Engine::Ref<StageObjectSplitGroup> group;
    /// The kind of object, for the HUD and the object-type table. Stored; 0 (no name) when never set.
    StageObjectTypeEnum stageObjectType{};
    /// The object's role in the win and lose rules. Stored.
    StageObjectPurposeEnum stageObjectPurpose = StageObjectPurposeEnum::Discard;
    /// The body that explosions push and by which the controller finds this object. Stored.
    Engine::Ref<Engine::RigidBody> rigid;
    /// The colliders on the object's direct children (see `AutoInit`); split groups switch them off
    /// and on. Stored.
    std::vector<Engine::Ref<Engine::Collider>> colls;

    StageObject() = default;
    ~StageObject() override;

    /// Called by the controller for every registered object inside an explosion's range, after the
    /// blast force has been added to its body. The base does nothing.
    virtual void ReceiveExplosion();

    /// Takes the object out of play: leaves its split group (if that still exists), then unregisters
    /// at the controller, which re-evaluates the outcome. Neither destroys nor hides the object.
    /// Harmless on an object that has already been destroyed (it is unregistered by identity).
    /// @return true when the controller had the object registered; false also without a controller.
    virtual bool Remove();

    /// Authoring: `rigid` <- the body on this object (none if it has none); `colls` <- for each direct
    /// child in order, the first collider on it (children without one are skipped).
    virtual void AutoInit();
};
