/*
 * Forwards a component's queries to its owning object and gates the events that reach its hooks.
 * Accessors dereference `_object` unchecked, so it must be set first. Enabled changes are passed
 * to the scene.
 */
#include "engine/core/component.hpp"

#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"

namespace Engine {

Component::~Component() = default;

// An override that calls this base version also clears its own tick flag.
void Component::OnTick() {
    _takesTick = false;
}

void Component::OnAfterTick() {
    _takesAfterTick = false;
}

Transform& Component::GetTransform() const {
    return _object->GetTransform();
}

Scene* Component::GetScene() const {
    return _object->GetScene();
}

const std::string& Component::Name() const {
    return _object->Name();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    // Stored before the refresh, so `IsRunning` already gives the new answer there; without a
    // scene only the flag changes.
    _enabled = enabled;
    if (Scene* scene = GetScene(); scene != nullptr && !IsDestroyed()) {
        scene->RefreshComponent(*this);
    }
}

bool Component::IsRunning() const {
    return !IsDestroyed() && _enabled && _object->IsEnabledInTree();
}

void ComponentEvents::TriggerEnter(Component& component, Collider& other) {
    if (component.GetScene() != nullptr && component.IsRunning()) {
        component.OnTriggerBegin(other);
    }
}

void ComponentEvents::CollisionBegin(Component& component, const Collision& collision) {
    if (component.GetScene() != nullptr && component.IsRunning()) {
        component.OnCollisionBegin(collision);
    }
}

void ComponentEvents::Reset(Component& component) {
    // Unlike the physics events, this also reaches disabled components and those without a scene.
    if (!component.IsDestroyed()) {
        component.OnReset();
    }
}

} // namespace Engine
