#include "stage/stage_object_split_group.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/util/random.hpp"
#include "stage/i_game_play_controller.hpp"

#include <algorithm>
#include <glm/geometric.hpp>

BW_DESCRIBE(StageObjectSplitGroup, StageObject) {
    d.Field("elements", &StageObjectSplitGroup::elements)
        .Field("splitForce", &StageObjectSplitGroup::splitForce)
        .Field("clickTimes", &StageObjectSplitGroup::clickTimes)
        .Field("counter", &StageObjectSplitGroup::counter)
        .NotStored()
        .Field("isInit", &StageObjectSplitGroup::isInit)
        .NotStored();
}

namespace {

// One in five released inner groups splits at once.
constexpr int nestedSplitChancePercent = 20;

} // namespace

StageObjectSplitGroup::~StageObjectSplitGroup() = default;

void StageObjectSplitGroup::OnEnable() {
    if (!isInit) {
        Init();
    }
}

void StageObjectSplitGroup::Init() {
    if (_initializing) {
        return;
    }
    _initializing = true;
    counter = 0;
    const Engine::Ref<StageObjectSplitGroup> self(this);
    const std::vector<Engine::Ref<StageObject>> held = elements;
    for (const auto& element : held) {
        if (!element) {
            continue;
        }
        element->group = self;
        if (element->rigid) {
            element->rigid->SetKinematic(true);
        }
        for (const auto& collider : element->colls) {
            if (collider) {
                collider->SetEnabled(false);
            }
        }
        if (auto inner = Engine::RefCast<StageObjectSplitGroup>(element)) {
            inner->Init();
        }
    }
    isInit = true;
    _initializing = false;
}

float StageObjectSplitGroup::BodySpeed() const {
    return rigid ? glm::length(rigid->Velocity()) : 0.0f;
}

void StageObjectSplitGroup::OnCollisionBegin(const Engine::Collision& collision) {
    // The event comes after the step that resolved the contact, when the body has already been
    // stopped by it: the hit is judged by the speed it arrived with, or by its speed now when a
    // faster body knocked it.
    if (std::max(glm::length(collision.velocity), BodySpeed()) > splitForce) {
        Split();
    }
}

void StageObjectSplitGroup::ReceiveExplosion() {
    if (counter >= clickTimes) {
        Split();
        return;
    }
    if (!group) {
        ++counter;
    }
    if (BodySpeed() > splitForce) {
        Split();
    }
}

void StageObjectSplitGroup::Split() {
    for (const auto& collider : colls) {
        if (collider) {
            collider->SetEnabled(false);
        }
    }
    const std::vector<Engine::Ref<StageObject>> held = elements;
    for (const auto& element : held) {
        if (!element) {
            continue;
        }
        SplitElement(element);
        if (auto inner = Engine::RefCast<StageObjectSplitGroup>(element)) {
            if (Engine::Random::Of(*this).Range(0, 100) < nestedSplitChancePercent) {
                inner->Split();
            }
        }
    }
}

void StageObjectSplitGroup::SplitElement(const Engine::Ref<StageObject>& so) {
    if (!so) {
        return;
    }
    const glm::vec3 velocity = rigid ? rigid->Velocity() : glm::vec3(0.0f);
    if (so->rigid) {
        so->rigid->SetKinematic(false);
        so->rigid->SetVelocity(velocity);
    }
    for (const auto& collider : so->colls) {
        if (collider) {
            collider->SetEnabled(true);
        }
    }
    so->GetObject().SetParent(GetObject().Parent(), true);
    RemoveElement(so);
}

void StageObjectSplitGroup::RemoveElement(const Engine::Ref<StageObject>& so) {
    if (so) {
        so->group.Reset();
    }
    if (auto at = std::find(elements.begin(), elements.end(), so); at != elements.end()) {
        std::vector<Engine::Ref<StageObject>> rest;
        rest.reserve(elements.size() - 1);
        rest.insert(rest.end(), elements.begin(), at);
        rest.insert(rest.end(), std::next(at), elements.end());
        elements = std::move(rest);
    }
    if (!elements.empty()) {
        return;
    }
    const Engine::Ref<StageObject> self(this);
    const Engine::Ref<StageObjectSplitGroup> holder = group;
    if (IGamePlayController* controller = IGamePlayController::Of(*this)) {
        controller->RemoveTarget(self);
    }
    if (Engine::Scene* scene = GetScene(); scene != nullptr && !IsDestroyed()) {
        scene->Destroy(GetObject());
    }
    // A group emptied while held (it split inside its holder) must not stay listed there as a dead
    // entry: the holder's own split skips such entries, so it would never empty and leave play.
    if (holder) {
        holder->RemoveElement(self);
    }
}

bool StageObjectSplitGroup::Remove() {
    Split();
    if (!StageObject::Remove()) {
        return false;
    }
    const std::vector<Engine::Ref<StageObject>> held = elements;
    for (const auto& element : held) {
        bool removed = false;
        if (element) {
            removed = element->Remove();
        } else {
            // An element destroyed while held still counts as ours and may still be registered:
            // do what its own Remove would have done, by identity.
            RemoveElement(element);
            IGamePlayController* controller = IGamePlayController::Of(*this);
            removed = controller != nullptr && controller->RemoveTarget(element);
        }
        if (!removed) {
            return false;
        }
    }
    return true;
}

void StageObjectSplitGroup::AutoInit() {
    StageObject::AutoInit();
    elements.clear();
    for (auto& found : GetObject().FindAllBelow<StageObject>(false)) {
        if (found.Get() != this) {
            elements.push_back(std::move(found));
        }
    }
}
