#pragma once

#include "engine/core/ref.hpp"
#include "stage/stage_object.hpp"

#include <cstdint>
#include <vector>

namespace Engine {
struct Collision;
}

/// A stage object made of other stage objects, its elements. While whole, its elements ride along
/// as frozen parts (kinematic bodies, colliders off), so the group moves and collides as one body.
/// It splits, releasing every element as a free body with the group's velocity, when it hits
/// something faster than `splitForce`, when an explosion finds it faster than that, or after it has
/// absorbed `clickTimes` explosions. A group whose last element leaves unregisters and destroys itself.
///
/// Groups may hold groups; a released inner group splits at once with a chance of one in five.
///
/// Main thread only.
class StageObjectSplitGroup : public StageObject {
public:
    /// The elements still held, in order; shrinks as elements leave (each change makes a new array,
    /// so a walk over an earlier one is not disturbed). Stored.
    std::vector<Engine::Ref<StageObject>> elements;
    /// Speed threshold in metres per second, compared (strictly) with the speed of the group's body:
    /// its speed now for explosions, the speed it arrived with (or now, if faster) for collisions.
    /// Stored.
    float splitForce = 0.0f;
    /// How many explosions the group absorbs before the next one splits it. Stored.
    std::int32_t clickTimes = 0;
    /// Explosions counted so far (not stored).
    std::int32_t counter = 0;
    /// Set once `Init` has run (not stored).
    bool isInit = false;

    StageObjectSplitGroup() = default;
    ~StageObjectSplitGroup() override;

    /// Freezes the elements and links them to this group: `counter` <- 0; for each element still
    /// present, `group` <- this, its body made kinematic, its `colls` disabled, and an inner group is
    /// initialised too; then `isInit` <- true. Elements or colliders that no longer exist are skipped.
    void Init();

    /// Counts the explosion or splits: splits when `counter` >= `clickTimes`; otherwise a free group
    /// (not held by a group that still exists) counts it, and then any group splits when its body is
    /// faster than `splitForce`.
    void ReceiveExplosion() override;

    /// Releases one element: makes its body dynamic with the group's velocity, enables its `colls`,
    /// moves it under the group's parent keeping its world pose, and drops it (`RemoveElement`).
    /// Does nothing when `so` no longer exists.
    void SplitElement(const Engine::Ref<StageObject>& so);

    /// Drops one element: clears its `group` (when it still exists) and removes the first entry that is
    /// `so` from `elements`. When no element is left, unregisters the group at the controller,
    /// destroys the group's object with everything still below it, and then leaves the group that
    /// holds it, if any (which may empty that one in turn). Leaving matters for a group that splits
    /// while held: a dead entry would be skipped by the holder's split forever, so the holder would
    /// never empty, never unregister and could never leave play.
    void RemoveElement(const Engine::Ref<StageObject>& so);

    /// Splits, then leaves play like any stage object, then removes the entries still held (those that
    /// no longer existed when the split ran). After a split of a group whose elements all exist this
    /// returns false: the release of the last element already unregistered and destroyed the group.
    bool Remove() override;

    /// Authoring: as the base, then `elements` <- every stage object on this object and on all its
    /// active descendants at any depth, in hierarchy order, except this group.
    void AutoInit() override;

protected:
    void OnEnable() override;
    /// Splits when the body hit something faster than `splitForce`: the faster of its own speed
    /// from before the step that made the contact (`Collision::velocity`; the step has already
    /// slowed it) and its speed now (a faster body knocked it).
    void OnCollisionBegin(const Engine::Collision& collision) override;

private:
    void Split();
    float BodySpeed() const;
    // Guards `Init` against a group that (through authoring mistakes) holds itself further down.
    bool _initializing = false;
};
