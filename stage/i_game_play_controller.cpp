/*
 * Gives each scene at most one controller slot, held as a scene system, and keeps a list of all
 * live slots beside them. Registration fills the slot of the owner's scene; look-ups by scene or
 * component read that slot, while the look-up without a scene and the clearing walk the list.
 * Look-ups hand out a controller only while its owner component still exists.
 */
#include "stage/i_game_play_controller.hpp"

#include "engine/core/scene.hpp"

#include <algorithm>
#include <vector>

namespace {

class ControllerSlot;

// The scenes' slots, for the one look-up that has no scene: `Instance()`. Main thread only.
std::vector<ControllerSlot*>& LiveSlots() {
    static std::vector<ControllerSlot*> slots;
    return slots;
}

// A scene's controller slot. The owner Ref is what makes the pointer safe: it tests absent once the
// component that carries the controller is destroyed.
class ControllerSlot final : public Engine::SceneSystem {
public:
    ControllerSlot() { LiveSlots().push_back(this); }
    ~ControllerSlot() override {
        auto& slots = LiveSlots();
        slots.erase(std::remove(slots.begin(), slots.end(), this), slots.end());
    }
    // The list holds each slot's address, entered by the default constructor; a copy would bypass
    // that and stay unlisted.
    ControllerSlot(const ControllerSlot&) = delete;
    ControllerSlot& operator=(const ControllerSlot&) = delete;

    IGamePlayController* Get() const { return owner ? controller : nullptr; }

    Engine::Ref<Engine::Component> owner;
    IGamePlayController* controller = nullptr;
};

// Only registration comes through here; the look-ups call `GetSystem` alone, so asking a scene
// without a slot does not create one.
ControllerSlot& SlotOf(Engine::Scene& scene) {
    if (ControllerSlot* slot = scene.GetSystem<ControllerSlot>()) {
        return *slot;
    }
    return scene.AddSystem<ControllerSlot>();
}

} // namespace

IGamePlayController* IGamePlayController::Of(Engine::Scene& scene) {
    const ControllerSlot* slot = scene.GetSystem<ControllerSlot>();
    return slot != nullptr ? slot->Get() : nullptr;
}

IGamePlayController* IGamePlayController::Of(const Engine::Component& from) {
    Engine::Scene* scene = from.GetScene();
    return scene != nullptr ? Of(*scene) : nullptr;
}

IGamePlayController* IGamePlayController::Instance() {
    IGamePlayController* found = nullptr;
    for (const ControllerSlot* slot : LiveSlots()) {
        if (IGamePlayController* controller = slot->Get()) {
            // A second filled slot makes the answer ambiguous: with slots A, empty, B the loop
            // keeps A, skips the empty one and gives up at B.
            if (found != nullptr) {
                return nullptr;
            }
            found = controller;
        }
    }
    return found;
}

void IGamePlayController::SetInstance(IGamePlayController& controller, Engine::Component& owner) {
    Engine::Scene* scene = owner.GetScene();
    if (scene == nullptr) {
        return;
    }
    ControllerSlot& slot = SlotOf(*scene);
    slot.owner = Engine::Ref<Engine::Component>(owner);
    slot.controller = &controller;
}

void IGamePlayController::ClearInstance(const IGamePlayController& controller) {
    for (ControllerSlot* slot : LiveSlots()) {
        // Compares the stored pointer rather than `Get()`, so a slot whose owner is already gone
        // is emptied as well.
        if (slot->controller == &controller) {
            slot->owner.Reset();
            slot->controller = nullptr;
        }
    }
}
