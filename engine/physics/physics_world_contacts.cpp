// PhysicsWorld: contact pairs compared step to step, and the began ones delivered as events.
#include "engine/core/component.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/detail/bullet_math.hpp"
#include "engine/physics/detail/physics_records.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

#include <glm/geometric.hpp>
#include <vector>

namespace Engine {

namespace {

// Calls `f(first, second, point)` for the collider pairs a manifold with contacts reports.
template <class F>
void ForEachColliderPair(detail::PhysicsWorldParts& parts, const btPersistentManifold& manifold, F&& f) {
    const btCollisionObject& a = *manifold.getBody0();
    const btCollisionObject& b = *manifold.getBody1();
    bool severalA = false;
    bool severalB = false;
    const detail::ContactSide soleA = detail::SoleColliderOf(parts, a, severalA);
    const detail::ContactSide soleB = detail::SoleColliderOf(parts, b, severalB);
    if (!severalA && !severalB) {
        // One collider on each side (a compound of one child included): every point names the same
        // pair, so the first point stands for the manifold.
        if (soleA.collider != nullptr && soleB.collider != nullptr) {
            f(soleA, soleB, manifold.getContactPoint(0));
        }
        return;
    }
    // Bodies of several colliders: each point names the child it came from.
    for (int p = 0; p < manifold.getNumContacts(); ++p) {
        const btManifoldPoint& point = manifold.getContactPoint(p);
        const detail::ContactSide first = detail::ColliderOf(parts, a, point.m_index0);
        const detail::ContactSide second = detail::ColliderOf(parts, b, point.m_index1);
        if (first.collider != nullptr && second.collider != nullptr) {
            f(first, second, point);
        }
    }
}

} // namespace

void PhysicsWorld::CollectContacts() {
    detail::ContactTracker& tracker = _parts->tracker;
    tracker.BeginStep(_stepCount);
    btCollisionDispatcher& dispatcher = _parts->dispatcher;
    const int manifoldCount = dispatcher.getNumManifolds();
    // First the manifolds with contacts that Bullet looked at: it leaves a pair of sleeping objects alone,
    // so its manifold says what it said when the pair was last looked at (nothing began, and the tracker
    // knows the pair from then). Most pairs of a settled pile sleep; this pass reads three cache lines for
    // each and decides without a branch, so that their loads overlap.
    auto& lookedAt = _parts->lookedAt;
    lookedAt.resize(static_cast<std::size_t>(manifoldCount));
    const btPersistentManifold* const* manifolds = dispatcher.getInternalManifoldPointer();
    std::size_t looked = 0;
    constexpr int ahead = 4;
    for (int i = 0; i < manifoldCount; ++i) {
        if (i + ahead < manifoldCount) {
            detail::PrefetchKind(*manifolds[i + ahead]->getBody0());
            detail::PrefetchKind(*manifolds[i + ahead]->getBody1());
        }
        const btPersistentManifold& manifold = *manifolds[i];
        lookedAt[looked] = &manifold;
        const auto awake = static_cast<std::size_t>(detail::LookedAtInStep(*_parts, *manifold.getBody0())) |
                           static_cast<std::size_t>(detail::LookedAtInStep(*_parts, *manifold.getBody1()));
        looked += static_cast<std::size_t>(manifold.getNumContacts() != 0) & awake;
    }
    for (std::size_t i = 0; i < looked; ++i) {
        const btPersistentManifold& manifold = *lookedAt[i];
        const detail::ManifoldSide sideA = detail::ManifoldSideOf(*_parts, *manifold.getBody0());
        const detail::ManifoldSide sideB = detail::ManifoldSideOf(*_parts, *manifold.getBody1());
        ForEachColliderPair(*_parts, manifold,
                            [&](const detail::ContactSide& first, const detail::ContactSide& second,
                                const btManifoldPoint& point) {
                                tracker.Add(first.id, first.collider, second.id, second.collider,
                                            detail::ToGlm(point.getPositionWorldOnB()), sideA.side,
                                            sideB.side);
                            });
    }
    tracker.EndStep(_parts->began);

    // Turn the began pairs into Refs now: the pointers are only good until user code runs.
    auto& contacts = _parts->contacts;
    contacts.clear();
    for (const detail::ContactPair& pair : _parts->began) {
        Collider& first = *pair.first;
        Collider& second = *pair.second;
        if (first.IsTrigger() && second.IsTrigger()) {
            continue;
        }
        const detail::BodyRecord* firstBody = detail::BodyRecordOf(*_parts, first.Entry());
        const detail::BodyRecord* secondBody = detail::BodyRecordOf(*_parts, second.Entry());
        detail::PendingContact contact;
        contact.first = Ref<Collider>(&first);
        contact.second = Ref<Collider>(&second);
        contact.firstBody = Ref<RigidBody>(firstBody != nullptr ? firstBody->component : nullptr);
        contact.secondBody = Ref<RigidBody>(secondBody != nullptr ? secondBody->component : nullptr);
        contact.firstVelocity = firstBody != nullptr ? firstBody->velocityBeforeStep : glm::vec3(0.0f);
        contact.secondVelocity = secondBody != nullptr ? secondBody->velocityBeforeStep : glm::vec3(0.0f);
        contact.point = pair.point;
        contact.trigger = first.IsTrigger() || second.IsTrigger();
        contacts.push_back(std::move(contact));
    }
}

void PhysicsWorld::KeepSleepingPairs(const btPersistentManifold& manifold) {
    if (manifold.getNumContacts() == 0) {
        return;
    }
    const detail::ManifoldSide sideA = detail::ManifoldSideOf(*_parts, *manifold.getBody0());
    const detail::ManifoldSide sideB = detail::ManifoldSideOf(*_parts, *manifold.getBody1());
    if (sideA.awake || sideB.awake) {
        return;
    }
    ForEachColliderPair(
        *_parts, manifold,
        [&](const detail::ContactSide& first, const detail::ContactSide& second, const btManifoldPoint&) {
            _parts->tracker.KeepAlive(first.id, second.id, sideA.side, sideB.side);
        });
}

namespace {

// One side's events of a began contact: to the components of the receiving collider's object and,
// when that is another object, of its body's object.
void DeliverOneSide(const Ref<Collider>& self, const Ref<RigidBody>& selfBody, const Ref<Collider>& other,
                    const Collision& collision, bool trigger) {
    const Collider* receiver = self.Get();
    if (receiver == nullptr || !other) {
        return;
    }
    Ref<SceneObject> objects[2] = {Ref<SceneObject>(&receiver->GetObject()), Ref<SceneObject>()};
    if (const RigidBody* body = selfBody.Get();
        body != nullptr && &body->GetObject() != &receiver->GetObject()) {
        objects[1] = Ref<SceneObject>(&body->GetObject());
    }
    for (const Ref<SceneObject>& object : objects) {
        if (!object) {
            continue;
        }
        for (const Ref<Component>& component : object->Components()) {
            Collider* otherCollider = other.Get();
            if (otherCollider == nullptr) {
                return;
            }
            if (Component* target = component.Get()) {
                if (trigger) {
                    ComponentEvents::TriggerEnter(*target, *otherCollider);
                } else {
                    ComponentEvents::CollisionBegin(*target, collision);
                }
            }
        }
    }
}

} // namespace

PhysicsWorld::ImpactListenerId PhysicsWorld::ListenToImpacts(ImpactListener listener) {
    const ImpactListenerId id = _nextImpactListener++;
    _impactListeners.emplace_back(id, std::move(listener));
    return id;
}

void PhysicsWorld::StopListeningToImpacts(ImpactListenerId id) {
    std::erase_if(_impactListeners, [id](const auto& entry) { return entry.first == id; });
}

void PhysicsWorld::DeliverContacts() {
    // Receivers may start another step's worth of changes; deliver from a list of our own.
    std::vector<detail::PendingContact> contacts;
    contacts.swap(_parts->contacts);
    for (const detail::PendingContact& contact : contacts) {
        DeliverOneSide(contact.first, contact.firstBody, contact.second,
                       Collision{contact.second, contact.secondBody,
                                 contact.firstVelocity - contact.secondVelocity, contact.point,
                                 contact.firstVelocity},
                       contact.trigger);
        DeliverOneSide(contact.second, contact.secondBody, contact.first,
                       Collision{contact.first, contact.firstBody,
                                 contact.secondVelocity - contact.firstVelocity, contact.point,
                                 contact.secondVelocity},
                       contact.trigger);
        if (!contact.trigger && !_impactListeners.empty()) {
            const Impact impact{contact.point, glm::length(contact.firstVelocity - contact.secondVelocity)};
            // A copy: a listener may stop listening while it hears.
            const auto listeners = _impactListeners;
            for (const auto& [id, listener] : listeners) {
                if (listener) {
                    listener(impact);
                }
            }
        }
    }
    contacts.clear();
    if (_parts->contacts.empty()) {
        // Keep the capacity for the next step.
        _parts->contacts.swap(contacts);
    }
}

} // namespace Engine
