#include "stage/i_game_play_controller.hpp"

namespace {

// The owner Ref is what makes the pointer safe: it tests absent once the component is destroyed.
struct InstanceSlot {
    Engine::Ref<Engine::Component> owner;
    IGamePlayController* controller = nullptr;
};

InstanceSlot& Slot() {
    static InstanceSlot slot;
    return slot;
}

} // namespace

IGamePlayController* IGamePlayController::Instance() {
    InstanceSlot& slot = Slot();
    return slot.owner ? slot.controller : nullptr;
}

void IGamePlayController::SetInstance(IGamePlayController& controller, Engine::Component& owner) {
    InstanceSlot& slot = Slot();
    slot.owner = Engine::Ref<Engine::Component>(owner);
    slot.controller = &controller;
}

void IGamePlayController::ClearInstance(const IGamePlayController& controller) {
    InstanceSlot& slot = Slot();
    if (slot.controller == &controller) {
        slot.owner.Reset();
        slot.controller = nullptr;
    }
}
