/*
 * Reaches a tween through a weak pointer, an index and a generation, looked up anew on each call.
 * A handle therefore never keeps the store alive, and its calls turn into no-ops once `Slot()`
 * finds nothing.
 */
#include "engine/tween/tween_handle.hpp"

#include "engine/tween/detail/tween_store.hpp"

namespace Engine {

// The lock is dropped on return, so the result is for immediate use and must not be kept.
detail::TweenSlot* TweenHandle::Slot() const {
    const std::shared_ptr<detail::TweenStore> store = _store.lock();
    if (!store) {
        return nullptr;
    }
    detail::TweenSlot* slot = store->Find(_index, _generation);
    return slot != nullptr && slot->active ? slot : nullptr;
}

bool TweenHandle::IsActive() const {
    const detail::TweenSlot* slot = Slot();
    // A destroyed target ends the tween at its next update; report that at once.
    return slot != nullptr && !(slot->hasTarget && !slot->target);
}

bool TweenHandle::IsPlaying() const {
    // `IsActive()` being true means that `Slot()` is not null here.
    return IsActive() && !Slot()->paused;
}

void TweenHandle::Kill() {
    if (detail::TweenSlot* slot = Slot()) {
        // Only a flag: the slot and its setter stay in place until `Collect`, so a setter may kill
        // its own tween.
        slot->active = false;
    }
}

void TweenHandle::Pause() {
    if (detail::TweenSlot* slot = Slot()) {
        slot->paused = true;
    }
}

void TweenHandle::Play() {
    if (detail::TweenSlot* slot = Slot()) {
        slot->paused = false;
    }
}

TweenHandle& TweenHandle::WithEase(Ease ease) {
    if (detail::TweenSlot* slot = Slot()) {
        slot->ease = ease;
    }
    return *this;
}

TweenHandle& TweenHandle::WithClock(TweenClock clock) {
    if (detail::TweenSlot* slot = Slot()) {
        slot->clock = clock;
    }
    return *this;
}

float TweenHandle::Elapsed() const {
    const detail::TweenSlot* slot = Slot();
    return slot != nullptr ? static_cast<float>(slot->elapsed) : 0.0f;
}

} // namespace Engine
