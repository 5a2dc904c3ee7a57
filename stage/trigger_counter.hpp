#pragma once

#include "engine/core/component.hpp"

/// A trigger volume (the water): every body that enters it is reported to the gameplay controller,
/// which removes the stage object that owns the body and re-evaluates the outcome. Needs a trigger
/// collider on its object. Without a controller the reports go nowhere.
///
/// Main thread only (events come from the physics step).
class TriggerCounter : public Engine::Component {
public:
    TriggerCounter() = default;
    ~TriggerCounter() override;

protected:
    /// Reports the body of `other` (an empty Ref for a collider without a body).
    void OnTriggerBegin(Engine::Collider& other) override;
};
