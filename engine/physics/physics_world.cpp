#include "engine/physics/physics_world.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/component.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/detail/bullet_math.hpp"
#include "engine/physics/detail/compound_shape.hpp"
#include "engine/physics/detail/contact_tracker.hpp"
#include "engine/physics/detail/object_kind.hpp"
#include "engine/physics/rigid_body.hpp"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <chrono>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace Engine {

namespace detail {

/// A began contact, held as Refs so that receivers may destroy anything while it is delivered.
struct PendingContact {
    Ref<Collider> first;
    Ref<Collider> second;
    Ref<RigidBody> firstBody;
    Ref<RigidBody> secondBody;
    glm::vec3 firstVelocity{0.0f};
    glm::vec3 secondVelocity{0.0f};
    glm::vec3 point{0.0f};
    bool trigger = false;
};

struct PhysicsWorldParts {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    OverlapFilter filter;
    ContactTracker tracker;
    std::vector<ContactPair> began;
    std::vector<PendingContact> contacts;
    std::shared_ptr<btCollisionShape> emptyShape = std::make_shared<btEmptyShape>();
};

} // namespace detail

namespace {

using detail::ObjectKind;

// Rays longer than this are cut here: Bullet's ray test needs a finite end point.
constexpr float longestRay = 1.0e6f;

btTransform WorldPose(const Transform& transform) {
    return detail::ToBullet(transform.Position(), transform.Rotation());
}

// Where a collider's shape sits: its object's world pose, moved by the scaled centre.
btTransform ColliderPose(const Collider& collider) {
    const Transform& transform = collider.GetObject().GetTransform();
    return detail::ToBullet(transform.ToWorldPoint(collider.Center()), transform.Rotation());
}

btTransform RelativePose(const RigidBody& body, const Collider& collider) {
    return WorldPose(body.GetObject().GetTransform()).inverseTimes(ColliderPose(collider));
}

bool NearlyEqual(const btTransform& a, const btTransform& b) {
    constexpr btScalar tolerance = 1.0e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > tolerance * tolerance) {
        return false;
    }
    for (int row = 0; row < 3; ++row) {
        if ((a.getBasis()[row] - b.getBasis()[row]).length2() > tolerance * tolerance) {
            return false;
        }
    }
    return true;
}

int DepthOf(const SceneObject& object) {
    int depth = 0;
    for (const SceneObject* node = object.Parent(); node != nullptr; node = node->Parent()) {
        ++depth;
    }
    return depth;
}

bool InMask(const Collider& collider, std::uint32_t layerMask) {
    return (layerMask & (1u << static_cast<unsigned>(collider.GetObject().Layer()))) != 0;
}

template <class T>
void EraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

} // namespace

PhysicsWorld::PhysicsWorld() : _parts(std::make_unique<detail::PhysicsWorldParts>()) {
    _parts->world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    _parts->world.getPairCache()->setOverlapFilterCallback(&_parts->filter);
}

PhysicsWorld::~PhysicsWorld() {
    // The scene destroys its objects before its systems, so this is normally empty; a component that
    // outlives the world must not call into it.
    for (RigidBody* body : _bodies) {
        _parts->world.removeRigidBody(body->_body.get());
        body->_world = nullptr;
    }
    for (Collider* collider : _standalone) {
        _parts->world.removeCollisionObject(collider->_object.get());
        collider->_world = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    if (PhysicsWorld* world = scene.GetSystem<PhysicsWorld>()) {
        return *world;
    }
    return scene.AddSystem<PhysicsWorld>();
}

void PhysicsWorld::SetAutoSimulation(bool on) {
    if (on && !_autoSimulation) {
        _accumulator = 0.0;
    }
    _autoSimulation = on;
}

glm::vec3 PhysicsWorld::Gravity() const {
    return detail::ToGlm(_parts->world.getGravity());
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    _parts->world.setGravity(detail::ToBullet(gravity));
    // Bullet only updates awake bodies; sleeping ones would keep the old gravity.
    for (RigidBody* body : _bodies) {
        ConfigureBody(*body);
    }
}

std::size_t PhysicsWorld::CollisionObjectCount() const {
    return static_cast<std::size_t>(_parts->world.getNumCollisionObjects());
}

btDiscreteDynamicsWorld& PhysicsWorld::BulletWorld() {
    return _parts->world;
}

void PhysicsWorld::OnPhysicsPhase() {
    _lastStepSeconds = 0.0;
    if (!_autoSimulation) {
        return;
    }
    // A tiny tolerance, so that frames of exactly 0.02 s run one step each despite rounding.
    constexpr double tolerance = 1.0e-6;
    _accumulator += static_cast<double>(GetScene().Clock().DeltaTime());
    // Ends the phase also when an event handler throws out of a step.
    struct PhaseScope {
        bool& inPhase;
        explicit PhaseScope(bool& flag) : inPhase(flag) { inPhase = true; }
        ~PhaseScope() { inPhase = false; }
        PhaseScope(const PhaseScope&) = delete;
        PhaseScope& operator=(const PhaseScope&) = delete;
    } phase(_inPhysicsPhase);
    int steps = 0;
    while (_accumulator + tolerance >= static_cast<double>(fixedTimeStep)) {
        if (steps == maxStepsPerFrame) {
            _accumulator = 0.0;
            break;
        }
        Step();
        _accumulator -= static_cast<double>(fixedTimeStep);
        ++steps;
        if (!_autoSimulation) {
            // An event handler switched it off: the rest of the frame stays frozen.
            break;
        }
    }
    _accumulator = std::max(_accumulator, 0.0);
}

void PhysicsWorld::OnFrameEnd() {
    Flush();
}

void PhysicsWorld::OnParentChanged(SceneObject& object) {
    _reparented.emplace_back(&object);
}

void PhysicsWorld::Step() {
    Flush();
    PushTransforms(true);
    if (!_inPhysicsPhase) {
        _lastStepSeconds = 0.0;
    }
    _inBulletCall = true;
    const auto bulletStart = std::chrono::steady_clock::now();
    _parts->world.stepSimulation(fixedTimeStep, 0, fixedTimeStep);
    _lastStepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - bulletStart).count();
    _inBulletCall = false;
    ++_stepCount;
    PullTransforms();
    CollectContacts();
    DeliverContacts();
}

bool PhysicsWorld::PushTransforms(bool forStep) {
    bool moved = false;
    for (RigidBody* body : _bodies) {
        btRigidBody& native = *body->_body;
        if (native.getBroadphaseHandle() == nullptr) {
            continue;
        }
        const Transform& transform = body->GetObject().GetTransform();
        if (transform.Version() != body->_syncedVersion) {
            const btTransform pose = WorldPose(transform);
            native.setWorldTransform(pose);
            if (!body->_kinematic) {
                // A teleport: without the interpolation pose Bullet would see a huge velocity.
                native.setInterpolationWorldTransform(pose);
                native.activate(true);
            }
            body->_syncedVersion = transform.Version();
            moved = true;
        }
        if (!body->_offsetColliders.empty() && SyncOffsetColliders(*body)) {
            moved = true;
        }
        if (forStep) {
            body->_velocityBeforeStep = detail::ToGlm(native.getLinearVelocity());
            if (body->_hasPendingForce) {
                if (!body->_kinematic) {
                    native.activate(true);
                    native.applyCentralForce(detail::ToBullet(body->_pendingForce));
                }
                body->_pendingForce = glm::vec3(0.0f);
                body->_hasPendingForce = false;
            }
            body->_awakeBeforeStep = native.isActive();
        }
    }
    for (Collider* collider : _standalone) {
        const Transform& transform = collider->GetObject().GetTransform();
        if (transform.Version() != collider->_syncedVersion) {
            const btTransform pose = ColliderPose(*collider);
            collider->_object->setWorldTransform(pose);
            collider->_object->setInterpolationWorldTransform(pose);
            _parts->world.updateSingleAabb(collider->_object.get());
            collider->_syncedVersion = transform.Version();
            moved = true;
        }
    }
    return moved;
}

bool PhysicsWorld::SyncOffsetColliders(RigidBody& body) {
    if (!body._compound) {
        return false;
    }
    auto& compound = static_cast<btCompoundShape&>(*body._shape);
    bool changed = false;
    for (Collider* collider : body._offsetColliders) {
        const std::uint64_t version = collider->GetObject().GetTransform().Version();
        if (version == collider->_syncedVersion) {
            continue;
        }
        collider->_syncedVersion = version;
        const auto found = std::find(body._shapeColliders.begin(), body._shapeColliders.end(), collider);
        if (found == body._shapeColliders.end()) {
            continue;
        }
        const int index = static_cast<int>(found - body._shapeColliders.begin());
        const btTransform relative = RelativePose(body, *collider);
        if (!NearlyEqual(relative, compound.getChildTransform(index))) {
            compound.updateChildTransform(index, relative, false);
            changed = true;
        }
    }
    if (changed) {
        compound.recalculateLocalAabb();
        _parts->world.updateSingleAabb(body._body.get());
        body._body->activate(true);
    }
    return changed;
}

void PhysicsWorld::PullTransforms() {
    for (RigidBody* body : _bodies) {
        const btRigidBody& native = *body->_body;
        if (body->_kinematic || native.getBroadphaseHandle() == nullptr) {
            continue;
        }
        // A body that fell asleep in this step still moved in it.
        if (!body->_awakeBeforeStep && !native.isActive()) {
            continue;
        }
        const btTransform& pose = native.getWorldTransform();
        Transform& transform = body->GetObject().GetTransform();
        transform.SetWorldPose(detail::ToGlm(pose.getOrigin()), detail::ToGlm(pose.getRotation()));
        body->_syncedVersion = transform.Version();
        for (Collider* collider : body->_offsetColliders) {
            collider->_syncedVersion = collider->GetObject().GetTransform().Version();
        }
    }
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject& object, int childIndex) {
    const ObjectKind kind = detail::KindOf(object);
    if (!detail::IsBody(kind)) {
        return static_cast<Collider*>(object.getUserPointer());
    }
    const auto& colliders = static_cast<const RigidBody*>(object.getUserPointer())->_shapeColliders;
    if (colliders.empty()) {
        return nullptr;
    }
    if (!static_cast<const RigidBody*>(object.getUserPointer())->_compound) {
        return colliders.front();
    }
    if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= colliders.size()) {
        return nullptr;
    }
    return colliders[static_cast<std::size_t>(childIndex)];
}

Collider* PhysicsWorld::SoleColliderOf(const btCollisionObject& object, bool& several) {
    several = false;
    if (!detail::IsBody(detail::KindOf(object))) {
        return static_cast<Collider*>(object.getUserPointer());
    }
    const auto& body = *static_cast<const RigidBody*>(object.getUserPointer());
    if (body._shapeColliders.size() > 1) {
        several = true;
        return nullptr;
    }
    return body._shapeColliders.empty() ? nullptr : body._shapeColliders.front();
}

void PhysicsWorld::CollectContacts() {
    detail::ContactTracker& tracker = _parts->tracker;
    tracker.BeginStep();
    btCollisionDispatcher& dispatcher = _parts->dispatcher;
    const int manifoldCount = dispatcher.getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        const int pointCount = manifold.getNumContacts();
        if (pointCount == 0) {
            continue;
        }
        const btCollisionObject& a = *manifold.getBody0();
        const btCollisionObject& b = *manifold.getBody1();
        bool severalA = false;
        bool severalB = false;
        Collider* soleA = SoleColliderOf(a, severalA);
        Collider* soleB = SoleColliderOf(b, severalB);
        if (!severalA && !severalB) {
            // One collider on each side (a compound of one child included): every point names the
            // same pair, so the first point stands for the manifold.
            Collider* first = soleA;
            Collider* second = soleB;
            if (first != nullptr && second != nullptr) {
                tracker.Add(first->InstanceId(), first, second->InstanceId(), second,
                            detail::ToGlm(manifold.getContactPoint(0).getPositionWorldOnB()));
            }
            continue;
        }
        // Bodies of several colliders: each point names the child it came from.
        for (int p = 0; p < pointCount; ++p) {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            Collider* first = ColliderOf(a, point.m_index0);
            Collider* second = ColliderOf(b, point.m_index1);
            if (first != nullptr && second != nullptr) {
                tracker.Add(first->InstanceId(), first, second->InstanceId(), second,
                            detail::ToGlm(point.getPositionWorldOnB()));
            }
        }
    }
    tracker.EndStep(_parts->began);

    // Turn the began pairs into Refs now: the pointers are only good until user code runs.
    auto& contacts = _parts->contacts;
    contacts.clear();
    for (const detail::ContactPair& pair : _parts->began) {
        Collider& first = *pair.first;
        Collider& second = *pair.second;
        if (first._isTrigger && second._isTrigger) {
            continue;
        }
        detail::PendingContact contact;
        contact.first = Ref<Collider>(&first);
        contact.second = Ref<Collider>(&second);
        contact.firstBody = Ref<RigidBody>(first._body);
        contact.secondBody = Ref<RigidBody>(second._body);
        contact.firstVelocity = first._body != nullptr ? first._body->_velocityBeforeStep : glm::vec3(0.0f);
        contact.secondVelocity =
            second._body != nullptr ? second._body->_velocityBeforeStep : glm::vec3(0.0f);
        contact.point = pair.point;
        contact.trigger = first._isTrigger || second._isTrigger;
        contacts.push_back(std::move(contact));
    }
}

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

    const auto deliver = [](const Ref<Collider>& self, const Ref<RigidBody>& selfBody,
                            const Ref<Collider>& other, const Ref<RigidBody>& otherBody,
                            const glm::vec3& velocity, const glm::vec3& relativeVelocity,
                            const glm::vec3& point, bool trigger) {
        const Collider* receiver = self.Get();
        if (receiver == nullptr || !other) {
            return;
        }
        Ref<SceneObject> objects[2] = {Ref<SceneObject>(&receiver->GetObject()), Ref<SceneObject>()};
        if (const RigidBody* body = selfBody.Get();
            body != nullptr && &body->GetObject() != &receiver->GetObject()) {
            objects[1] = Ref<SceneObject>(&body->GetObject());
        }
        const Collision collision{other, otherBody, relativeVelocity, point, velocity};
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
    };

    for (const detail::PendingContact& contact : contacts) {
        deliver(contact.first, contact.firstBody, contact.second, contact.secondBody, contact.firstVelocity,
                contact.firstVelocity - contact.secondVelocity, contact.point, contact.trigger);
        deliver(contact.second, contact.secondBody, contact.first, contact.firstBody, contact.secondVelocity,
                contact.secondVelocity - contact.firstVelocity, contact.point, contact.trigger);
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

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxLength, std::uint32_t layerMask, bool hitTriggers) {
    const float directionLength = glm::length(direction);
    if (!(maxLength > 0.0f) || !std::isfinite(directionLength) || !(directionLength > 0.0f) ||
        !std::isfinite(origin.x + origin.y + origin.z)) {
        return std::nullopt;
    }
    const float length = std::min(maxLength, longestRay);
    Flush();
    if (PushTransforms(false)) {
        _parts->world.updateAabbs();
    }

    // Tests layers per collider: the broadphase proxy of a body stands for all its colliders, so the
    // proxy passes when any of them is on a masked layer and each hit child is tested on its own.
    struct LayerRayCallback final : btCollisionWorld::ClosestRayResultCallback {
        LayerRayCallback(const btVector3& from, const btVector3& to, std::uint32_t mask, bool triggers)
            : ClosestRayResultCallback(from, to), layerMask(mask), hitTriggers(triggers) {}

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const ObjectKind kind = detail::KindOf(object);
            if (!detail::IsBody(kind)) {
                const auto& collider = *static_cast<const Collider*>(object.getUserPointer());
                return (hitTriggers || !collider.IsTrigger()) && InMask(collider, layerMask);
            }
            const auto& colliders = static_cast<const RigidBody*>(object.getUserPointer())->_shapeColliders;
            return std::any_of(colliders.begin(), colliders.end(),
                               [this](const Collider* collider) { return InMask(*collider, layerMask); });
        }

        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
            const int child =
                result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
            Collider* collider = ColliderOf(*result.m_collisionObject, child);
            if (collider == nullptr || !InMask(*collider, layerMask) ||
                (!hitTriggers && collider->IsTrigger())) {
                return m_closestHitFraction;
            }
            hitCollider = collider;
            return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
        }

        std::uint32_t layerMask;
        bool hitTriggers;
        Collider* hitCollider = nullptr;
    };

    const glm::vec3 unit = direction / directionLength;
    const btVector3 from = detail::ToBullet(origin);
    const btVector3 to = detail::ToBullet(origin + unit * length);
    LayerRayCallback callback(from, to, layerMask, hitTriggers);
    callback.m_collisionFilterGroup = -1;
    callback.m_collisionFilterMask = -1;
    _parts->world.rayTest(from, to, callback);
    if (!callback.hasHit() || callback.hitCollider == nullptr) {
        return std::nullopt;
    }
    Collider& collider = *callback.hitCollider;
    RaycastHit hit;
    hit.point = detail::ToGlm(callback.m_hitPointWorld);
    hit.normal = detail::ToGlm(callback.m_hitNormalWorld.normalized());
    hit.distance = callback.m_closestHitFraction * length;
    hit.collider = Ref<Collider>(&collider);
    hit.body = Ref<RigidBody>(collider._body);
    hit.object = Ref<SceneObject>(&collider.GetObject());
    return hit;
}

void PhysicsWorld::AddBody(RigidBody& body) {
    BW_ASSERT(body._world == nullptr, "RigidBody entered the physics world twice");
    body._world = this;
    const Transform& transform = body.GetObject().GetTransform();
    if (body._body == nullptr) {
        btRigidBody::btRigidBodyConstructionInfo info(body._mass, nullptr, _parts->emptyShape.get());
        body._body = std::make_unique<btRigidBody>(info);
        body._body->setUserPointer(&body);
    }
    btRigidBody& native = *body._body;
    const btTransform pose = WorldPose(transform);
    native.setWorldTransform(pose);
    native.setInterpolationWorldTransform(pose);
    native.setLinearVelocity(body._kinematic ? btVector3(0, 0, 0) : detail::ToBullet(body._velocity));
    native.setAngularVelocity(body._kinematic ? btVector3(0, 0, 0) : detail::ToBullet(body._angularVelocity));
    native.setInterpolationLinearVelocity(native.getLinearVelocity());
    native.setInterpolationAngularVelocity(native.getAngularVelocity());
    native.clearForces();
    body._syncedVersion = transform.Version();
    body._depth = DepthOf(body.GetObject());
    body._worldIndex = _bodies.size();
    _bodies.push_back(&body);
    _bodyOrderDirty = true;
    MarkShapeDirty(body);
    // Colliders at or below it may have belonged to a body higher up, or been scenery.
    for (const Ref<Collider>& collider : body.GetObject().FindAllBelow<Collider>()) {
        if (collider->_world == this) {
            MarkPending(*collider);
        }
    }
}

void PhysicsWorld::RemoveBody(RigidBody& body) {
    btRigidBody& native = *body._body;
    if (native.getBroadphaseHandle() != nullptr) {
        WakeTouching(native);
        RemoveFromBullet(native);
    }
    body._velocity = detail::ToGlm(native.getLinearVelocity());
    body._angularVelocity = detail::ToGlm(native.getAngularVelocity());
    // Its colliders find their new place (a body higher up, or scenery) at the next update.
    for (Collider* collider : body._colliders) {
        collider->_body = nullptr;
        MarkPending(*collider);
    }
    for (Collider* collider : body._attachedStandalone) {
        collider->_body = nullptr;
        MarkPending(*collider);
    }
    body._colliders.clear();
    body._offsetColliders.clear();
    body._attachedStandalone.clear();
    body._shapeColliders.clear();
    body._childShapes.clear();
    body._shape = _parts->emptyShape;
    body._compound = false;
    native.setCollisionShape(_parts->emptyShape.get());
    body._shapeDirty = false;
    body._hasPendingForce = false;
    body._pendingForce = glm::vec3(0.0f);

    _bodies.erase(_bodies.begin() + static_cast<std::ptrdiff_t>(body._worldIndex));
    for (std::size_t i = body._worldIndex; i < _bodies.size(); ++i) {
        _bodies[i]->_worldIndex = i;
    }
    body._worldIndex = static_cast<std::size_t>(-1);
    body._world = nullptr;
}

void PhysicsWorld::AddCollider(Collider& collider) {
    BW_ASSERT(collider._world == nullptr, "Collider entered the physics world twice");
    collider._world = this;
    MarkPending(collider);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    DetachCollider(collider);
    collider._shape.reset();
    collider._pendingResolve = false;
    collider._world = nullptr;
}

void PhysicsWorld::BodyChanged(RigidBody& body) {
    ConfigureBody(body);
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    DetachCollider(collider);
    collider._shape.reset();
    MarkPending(collider);
}

void PhysicsWorld::SetBodyKinematic(RigidBody& body, bool kinematic) {
    btRigidBody& native = *body._body;
    const bool inBullet = native.getBroadphaseHandle() != nullptr;
    // Bullet keeps a body's role in lists made when it was added: flipping the flag in place would leave
    // it hanging, so it leaves and comes back.
    if (inBullet) {
        WakeTouching(native);
        RemoveFromBullet(native);
    }
    body._kinematic = kinematic;
    const btTransform pose = WorldPose(body.GetObject().GetTransform());
    native.setWorldTransform(pose);
    native.setInterpolationWorldTransform(pose);
    body._syncedVersion = body.GetObject().GetTransform().Version();
    if (kinematic) {
        native.setLinearVelocity(btVector3(0, 0, 0));
        native.setAngularVelocity(btVector3(0, 0, 0));
        body._hasPendingForce = false;
        body._pendingForce = glm::vec3(0.0f);
    }
    native.setInterpolationLinearVelocity(native.getLinearVelocity());
    native.setInterpolationAngularVelocity(native.getAngularVelocity());
    if (inBullet) {
        ConfigureBody(body);
        _parts->world.addRigidBody(&native, detail::FilterGroupOf(native), -1);
    }
}

void PhysicsWorld::ConfigureBody(RigidBody& body) {
    btRigidBody& native = *body._body;
    const btCollisionShape& shape = *native.getCollisionShape();
    int flags = native.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (body._kinematic) {
        native.setMassProps(0.0f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        native.setUserIndex(static_cast<int>(ObjectKind::Kinematic));
        // Without this a kinematic body falls asleep and stops following its transform.
        native.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        if (shape.getShapeType() != EMPTY_SHAPE_PROXYTYPE) {
            shape.calculateLocalInertia(body._mass, inertia);
        }
        native.setMassProps(body._mass, inertia);
        native.setUserIndex(static_cast<int>(ObjectKind::Dynamic));
        native.forceActivationState(ACTIVE_TAG);
        native.setDeactivationTime(0.0f);
    }
    // After setMassProps, which marks a body of mass 0 as static.
    native.setCollisionFlags(flags);
    native.updateInertiaTensor();
    native.setDamping(body._linearDamping, body._angularDamping);
    int bodyFlags = native.getFlags();
    if (body._gravity) {
        bodyFlags &= ~BT_DISABLE_WORLD_GRAVITY;
    } else {
        bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
    }
    native.setFlags(bodyFlags);
    native.setGravity(body._gravity && !body._kinematic ? _parts->world.getGravity() : btVector3(0, 0, 0));
}

void PhysicsWorld::Flush() {
    if (_flushing) {
        return;
    }
    _flushing = true;
    for (std::size_t i = 0; i < _reparented.size(); ++i) {
        const SceneObject* object = _reparented[i].Get();
        if (object == nullptr) {
            continue;
        }
        for (const Ref<Collider>& collider : object->FindAllBelow<Collider>(true)) {
            if (collider->_world == this) {
                MarkPending(*collider);
            }
        }
        for (const Ref<RigidBody>& body : object->FindAllBelow<RigidBody>(true)) {
            if (body->_world == this) {
                body->_depth = DepthOf(body->GetObject());
                _bodyOrderDirty = true;
                // Colliders above it may now be below it, or the other way round.
                for (const Ref<Collider>& collider : body->GetObject().FindAllBelow<Collider>()) {
                    if (collider->_world == this) {
                        MarkPending(*collider);
                    }
                }
            }
        }
    }
    _reparented.clear();

    for (std::size_t i = 0; i < _pendingColliders.size(); ++i) {
        Collider* collider = _pendingColliders[i].Get();
        if (collider != nullptr && collider->_world == this && collider->_pendingResolve) {
            ResolveCollider(*collider);
        }
    }
    _pendingColliders.clear();
    _ownerOfObject.clear();

    for (std::size_t i = 0; i < _pendingBodies.size(); ++i) {
        RigidBody* body = _pendingBodies[i].Get();
        if (body != nullptr && body->_world == this && body->_shapeDirty) {
            RebuildBody(*body);
        }
    }
    _pendingBodies.clear();

    if (_bodyOrderDirty) {
        // Parents before children, so that writing a parent's pose never moves a child already written.
        std::stable_sort(_bodies.begin(), _bodies.end(),
                         [](const RigidBody* a, const RigidBody* b) { return a->_depth < b->_depth; });
        for (std::size_t i = 0; i < _bodies.size(); ++i) {
            _bodies[i]->_worldIndex = i;
        }
        _bodyOrderDirty = false;
    }
    _flushing = false;
}

void PhysicsWorld::MarkPending(Collider& collider) {
    if (!collider._pendingResolve) {
        collider._pendingResolve = true;
        _pendingColliders.emplace_back(&collider);
    }
}

void PhysicsWorld::MarkShapeDirty(RigidBody& body) {
    if (!body._shapeDirty) {
        body._shapeDirty = true;
        _pendingBodies.emplace_back(&body);
    }
}

RigidBody* PhysicsWorld::FindOwner(const Collider& collider) {
    const SceneObject* object = &collider.GetObject();
    if (const auto known = _ownerOfObject.find(object); known != _ownerOfObject.end()) {
        return known->second;
    }
    RigidBody* owner = nullptr;
    for (const SceneObject* node = object; node != nullptr && owner == nullptr; node = node->Parent()) {
        for (const Ref<RigidBody>& body : node->FindAll<RigidBody>()) {
            if (body->_world == this) {
                owner = body.Get();
                break;
            }
        }
    }
    _ownerOfObject.emplace(object, owner);
    return owner;
}

void PhysicsWorld::ResolveCollider(Collider& collider) {
    collider._pendingResolve = false;
    RigidBody* owner = FindOwner(collider);
    const bool standalone = collider._isTrigger || !collider.IsConvex() || owner == nullptr;
    const bool offset = owner != nullptr && &collider.GetObject() != &owner->GetObject();
    if (collider._shape != nullptr && collider._body == owner &&
        (collider._object != nullptr) == standalone) {
        if (standalone) {
            return;
        }
        const auto& offsets = owner->_offsetColliders;
        const bool listed = std::find(offsets.begin(), offsets.end(), &collider) != offsets.end();
        if (listed == offset && std::find(owner->_colliders.begin(), owner->_colliders.end(), &collider) !=
                                    owner->_colliders.end()) {
            return;
        }
    }
    DetachCollider(collider);
    if (collider._shape == nullptr) {
        collider._shape = std::shared_ptr<btCollisionShape>(
            collider.CreateShape(glm::abs(collider.GetObject().GetTransform().WorldScale())));
    }
    if (standalone) {
        AttachStandalone(collider, owner);
        return;
    }
    collider._body = owner;
    auto& colliders = owner->_colliders;
    const auto place = std::lower_bound(
        colliders.begin(), colliders.end(), &collider,
        [](const Collider* a, const Collider* b) { return a->InstanceId() < b->InstanceId(); });
    colliders.insert(place, &collider);
    if (offset) {
        owner->_offsetColliders.push_back(&collider);
    }
    MarkShapeDirty(*owner);
}

void PhysicsWorld::AttachStandalone(Collider& collider, RigidBody* body) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(collider._shape.get());
    const bool trigger = collider._isTrigger;
    const ObjectKind kind =
        trigger ? (body != nullptr ? ObjectKind::BodyTrigger : ObjectKind::Trigger) : ObjectKind::Static;
    object->setUserIndex(static_cast<int>(kind));
    object->setUserPointer(&collider);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object->setCollisionFlags(flags);
    const btTransform pose = ColliderPose(collider);
    object->setWorldTransform(pose);
    object->setInterpolationWorldTransform(pose);
    if (body != nullptr) {
        // A body never meets the triggers and meshes it carries.
        object->setIgnoreCollisionCheck(body->_body.get(), true);
    }
    _parts->world.addCollisionObject(object.get(), detail::FilterGroupOf(*object), -1);
    if (!trigger) {
        // Scenery never moves by itself: asleep, it lets resting bodies skip the exact test. Triggers stay
        // awake, so that they also find bodies that fell asleep before the trigger appeared.
        object->forceActivationState(ISLAND_SLEEPING);
    }
    collider._syncedVersion = collider.GetObject().GetTransform().Version();
    collider._object = std::move(object);
    collider._body = body;
    collider._standaloneIndex = _standalone.size();
    _standalone.push_back(&collider);
    if (body != nullptr) {
        body->_attachedStandalone.push_back(&collider);
    }
}

void PhysicsWorld::DetachCollider(Collider& collider) {
    if (collider._object != nullptr) {
        WakeTouching(*collider._object);
        RemoveFromBullet(*collider._object);
        _standalone.erase(_standalone.begin() + static_cast<std::ptrdiff_t>(collider._standaloneIndex));
        for (std::size_t i = collider._standaloneIndex; i < _standalone.size(); ++i) {
            _standalone[i]->_standaloneIndex = i;
        }
        collider._standaloneIndex = static_cast<std::size_t>(-1);
        if (collider._body != nullptr) {
            EraseValue(collider._body->_attachedStandalone, &collider);
        }
        collider._object.reset();
    } else if (collider._body != nullptr) {
        EraseValue(collider._body->_colliders, &collider);
        EraseValue(collider._body->_offsetColliders, &collider);
        MarkShapeDirty(*collider._body);
    }
    collider._body = nullptr;
}

void PhysicsWorld::RebuildBody(RigidBody& body) {
    body._shapeDirty = false;
    btRigidBody& native = *body._body;
    if (native.getBroadphaseHandle() != nullptr) {
        // Bullet caches the shape in the broadphase and the contact algorithms: a new shape means
        // leaving and coming back.
        WakeTouching(native);
        RemoveFromBullet(native);
    }

    std::vector<std::shared_ptr<btCollisionShape>> childShapes;
    std::shared_ptr<btCollisionShape> shape;
    bool compound = false;
    const auto& colliders = body._colliders;
    if (colliders.empty()) {
        shape = _parts->emptyShape;
    } else if (colliders.size() == 1 && &colliders.front()->GetObject() == &body.GetObject() &&
               colliders.front()->Center() == glm::vec3(0.0f)) {
        // One collider at the body's own pose: its shape directly, which Bullet handles faster than a
        // compound of one.
        shape = colliders.front()->_shape;
        childShapes.push_back(shape);
    } else {
        auto compoundShape =
            std::make_shared<detail::CompoundShape>(colliders.size() > 8, static_cast<int>(colliders.size()));
        for (Collider* collider : colliders) {
            compoundShape->AddChild(RelativePose(body, *collider), collider->_shape.get());
            childShapes.push_back(collider->_shape);
            collider->_syncedVersion = collider->GetObject().GetTransform().Version();
        }
        compoundShape->Finish();
        shape = std::move(compoundShape);
        compound = true;
    }
    native.setCollisionShape(shape.get());
    body._shape = std::move(shape);
    body._childShapes = std::move(childShapes);
    body._shapeColliders = colliders;
    body._compound = compound;

    const btTransform pose = WorldPose(body.GetObject().GetTransform());
    native.setWorldTransform(pose);
    native.setInterpolationWorldTransform(pose);
    body._syncedVersion = body.GetObject().GetTransform().Version();
    ConfigureBody(body);
    _parts->world.addRigidBody(&native, detail::FilterGroupOf(native), -1);
}

void PhysicsWorld::RemoveFromBullet(btCollisionObject& object) {
    BW_ASSERT(!_inBulletCall, "a physics object left the world from inside a Bullet step");
    if (btRigidBody* body = btRigidBody::upcast(&object)) {
        _parts->world.removeRigidBody(body);
    } else {
        _parts->world.removeCollisionObject(&object);
    }
}

void PhysicsWorld::WakeTouching(const btCollisionObject& object) {
    // Bullet does not wake what rests on a body that leaves: without this a box would float where its
    // support was.
    btCollisionDispatcher& dispatcher = _parts->dispatcher;
    const int manifoldCount = dispatcher.getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        if (manifold.getBody0() == &object) {
            manifold.getBody1()->activate();
        } else if (manifold.getBody1() == &object) {
            manifold.getBody0()->activate();
        }
    }
}

} // namespace Engine
