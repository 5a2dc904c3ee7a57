#pragma once

#include "engine/core/component.hpp"

/// A solid collider that destroys any registered stage object whose body collides with it, without
/// removing it: the object stays registered at the controller as an entry that no longer exists.
/// Collisions without a body, or with a body that is not registered, are ignored. Needs a solid
/// collider on its object.
///
/// Main thread only (events come from the physics step).
class TriggerDestroyer : public Engine::Component {
public:
    TriggerDestroyer() = default;
    ~TriggerDestroyer() override;

protected:
    void OnCollisionBegin(const Engine::Collision& collision) override;
};
