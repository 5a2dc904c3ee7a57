#pragma once

#include "engine/core/ref.hpp"
#include "stage/i_game_play_controller.hpp"
#include "stage/stage_object_enums.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class StageObject;

/// The stage objects in play: a list in registration order and a map from each one's rigid body to
/// it. The two change together, so every registered object has a body of its own and two objects
/// never share one.
///
/// Entries whose objects were destroyed outright stay in the list as absent `Ref`s until they are
/// removed; the queries below skip them. Main thread only.
class TargetRegistry {
public:
    using TargetList = IGamePlayController::TargetList;
    using RigidQuery = IGamePlayController::RigidQuery;

    /// The registered objects, in registration order.
    const TargetList& Targets() const { return _targets; }
    /// From a registered object's body to that object.
    const RigidQuery& Bodies() const { return _bodies; }

    /// Appends `so` and maps its body to it. An object without a body, or whose body is already
    /// registered, would break the registry: it is refused with an error line. An absent `so` is
    /// ignored. @return whether `so` was registered.
    bool Add(const Engine::Ref<StageObject>& so);
    /// Unregisters `so`, which may already be absent (it is then found by identity).
    /// @return whether `so` was in the list.
    bool Remove(const Engine::Ref<StageObject>& so);
    /// Forgets every entry.
    void Clear();

    /// Increases whenever the list changes: an object registered or unregistered, or every entry
    /// forgotten. (An entry whose object is destroyed outright changes no version here.)
    std::uint64_t Version() const { return _version; }

    /// The registered object whose body is `body`, or an empty `Ref`. Cost: one map lookup.
    Engine::Ref<StageObject> FindByBody(const Engine::Ref<Engine::RigidBody>& body) const;

    /// Whether a live registered object has `purpose`. Cost: O(targets).
    bool AnyWithPurpose(StageObjectPurposeEnum purpose) const;
    /// Whether a live registered object has `purpose` and `type`. Cost: O(targets).
    bool AnyOfKind(StageObjectPurposeEnum purpose, StageObjectTypeEnum type) const;
    /// The distinct types of the live objects with `purpose`, each once, in the order in which the
    /// type first occurs in the list.
    std::vector<StageObjectTypeEnum> TypesWithPurpose(StageObjectPurposeEnum purpose) const;
    /// Live split groups whose purpose is `Discard`.
    std::size_t CountDiscardSplitGroups() const;
    /// Entries whose objects were destroyed outright.
    std::size_t CountDestroyed() const;
    /// Whether every live object's body is at rest.
    bool AllAtRest() const;

    /// Checks the registry's invariant: sizes equal, every live target's body maps to it, every map
    /// entry belongs to a target, no body shared. Empty when it holds, else what is wrong.
    /// Cost: O(targets). For tests and diagnostics.
    std::string Problem() const;

private:
    TargetList _targets;
    RigidQuery _bodies;
    std::uint64_t _version = 0;
};
