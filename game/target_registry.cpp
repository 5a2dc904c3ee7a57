/*
 * Keeps the registered stage objects twice: as a list in registration order, which the queries
 * scan, and as a map from rigid body to object for lookups. Adding, removing and clearing change
 * both together and raise `_version`, so a differing value shows that the set has changed. An
 * object destroyed while registered stays in the list as a reference that tests false until it is
 * removed, so the scans test each reference before using it. `Problem` checks that the two
 * containers still agree.
 */
#include "game/target_registry.hpp"

#include "engine/core/scene_log.hpp"
#include "engine/physics/rigid_body.hpp"
#include "stage/stage_object.hpp"
#include "stage/stage_object_split_group.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <unordered_set>

using Engine::Ref;

// Makes all its checks before the first change, so a refusal leaves list, map and version as they
// were. A null reference is refused without a log line.
bool TargetRegistry::Add(const Ref<StageObject>& so) {
    if (!so) {
        return false;
    }
    if (!so->rigid) {
        Engine::SceneLog::Error(*so, "Stage object {0} has no rigid body of its own and is not registered",
                                so->Name());
        return false;
    }
    // `emplace` would not replace the existing entry, leaving a target in the list that its body
    // does not lead to. Adding the same object again also ends here, as its body is already a key.
    if (_bodies.contains(so->rigid)) {
        Engine::SceneLog::Error(
            *so, "Stage object {0} shares its rigid body with another stage object and is not registered",
            so->Name());
        return false;
    }
    _targets.push_back(so);
    _bodies.emplace(so->rigid, so);
    ++_version;
    return true;
}

// Returns whether the object was in the list; the version rises only in that case.
bool TargetRegistry::Remove(const Ref<StageObject>& so) {
    const auto found = std::find(_targets.begin(), _targets.end(), so);
    const bool wasRegistered = found != _targets.end();
    if (wasRegistered) {
        _targets.erase(found);
        ++_version;
    }
    // Only the entry that maps to `so` goes: a body registered for another object stays.
    bool erased = false;
    if (so && so->rigid) {
        if (auto entry = _bodies.find(so->rigid); entry != _bodies.end() && entry->second == so) {
            _bodies.erase(entry);
            erased = true;
        }
    }
    // Also reached by a live object whose `rigid` was exchanged after `Add`, as its entry still
    // sits under the old body. The scan over the whole map is limited to objects that were in the
    // list.
    if (!erased && wasRegistered) {
        // A destroyed object cannot tell its body any more: find its entry by value.
        const auto entry =
            std::find_if(_bodies.begin(), _bodies.end(), [&](const auto& pair) { return pair.second == so; });
        if (entry != _bodies.end()) {
            _bodies.erase(entry);
        }
    }
    return wasRegistered;
}

void TargetRegistry::Clear() {
    _targets.clear();
    _bodies.clear();
    // Raised even when the registry was already empty.
    ++_version;
}

Ref<StageObject> TargetRegistry::FindByBody(const Ref<Engine::RigidBody>& body) const {
    if (!body) {
        return {};
    }
    const auto entry = _bodies.find(body);
    // The reference is handed out as stored, so it can test false if its object was destroyed but
    // not yet removed.
    return entry == _bodies.end() ? Ref<StageObject>() : entry->second;
}

bool TargetRegistry::AnyWithPurpose(StageObjectPurposeEnum purpose) const {
    return std::any_of(_targets.begin(), _targets.end(), [purpose](const Ref<StageObject>& target) {
        return target && target->stageObjectPurpose == purpose;
    });
}

bool TargetRegistry::AnyOfKind(StageObjectPurposeEnum purpose, StageObjectTypeEnum type) const {
    return std::any_of(_targets.begin(), _targets.end(), [purpose, type](const Ref<StageObject>& target) {
        return target && target->stageObjectPurpose == purpose && target->stageObjectType == type;
    });
}

// Lists each type once, in the order of first registration: targets of types A, B, A give A, B.
std::vector<StageObjectTypeEnum> TargetRegistry::TypesWithPurpose(StageObjectPurposeEnum purpose) const {
    std::vector<StageObjectTypeEnum> types;
    for (const auto& target : _targets) {
        if (target && target->stageObjectPurpose == purpose &&
            std::find(types.begin(), types.end(), target->stageObjectType) == types.end()) {
            types.push_back(target->stageObjectType);
        }
    }
    return types;
}

std::size_t TargetRegistry::CountDiscardSplitGroups() const {
    return static_cast<std::size_t>(
        std::count_if(_targets.begin(), _targets.end(), [](const Ref<StageObject>& target) {
            // The cast yields null for objects that are not split groups; a group counts once,
            // whatever it contains.
            return target && target->stageObjectPurpose == StageObjectPurposeEnum::Discard &&
                   dynamic_cast<const StageObjectSplitGroup*>(target.Get()) != nullptr;
        }));
}

// `Add` refuses null, so a reference that tests false here belonged to an object destroyed after
// it was registered.
std::size_t TargetRegistry::CountDestroyed() const {
    return static_cast<std::size_t>(std::count_if(_targets.begin(), _targets.end(),
                                                  [](const Ref<StageObject>& target) { return !target; }));
}

// Destroyed objects and objects without a body do not hold this back, and an empty registry counts
// as at rest.
bool TargetRegistry::AllAtRest() const {
    return std::all_of(_targets.begin(), _targets.end(), [](const Ref<StageObject>& target) {
        return !target || !target->rigid || target->rigid->IsAtRest();
    });
}

// Returns the first disagreement found, or an empty string when there is none.
std::string TargetRegistry::Problem() const {
    // The loop over the targets skips destroyed ones, so for them only the checks on sizes,
    // duplicates and map values apply.
    if (_targets.size() != _bodies.size()) {
        return fmt::format("{} targets but {} bodies in the map", _targets.size(), _bodies.size());
    }
    std::unordered_set<Ref<StageObject>> targetSet(_targets.begin(), _targets.end());
    if (targetSet.size() != _targets.size()) {
        return "a stage object is registered twice";
    }
    for (const auto& [body, so] : _bodies) {
        if (!targetSet.contains(so)) {
            return "a body maps to an object that is not a target";
        }
    }
    std::unordered_set<Ref<Engine::RigidBody>> bodies;
    for (const auto& target : _targets) {
        if (!target) {
            continue;
        }
        if (!target->rigid) {
            return fmt::format("target {} has no body", target->Name());
        }
        // Catches a target whose `rigid` was exchanged after `Add`: the sizes still match, but the
        // map knows the old body.
        const auto entry = _bodies.find(target->rigid);
        if (entry == _bodies.end() || entry->second != target) {
            return fmt::format("the body of target {} does not map to it", target->Name());
        }
        if (!bodies.insert(target->rigid).second) {
            return fmt::format("target {} shares its body", target->Name());
        }
    }
    return {};
}
