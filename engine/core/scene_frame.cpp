// Scene: one frame (input, clock, the systems' phases, the components' starts, ticks and
// after-ticks) and the freeing of what the frame destroyed.
#include "engine/core/assert.hpp"
#include "engine/core/detail/flag_scope.hpp"
#include "engine/core/scene.hpp"

namespace Engine {

bool Scene::IsLive(const Component& component) {
#ifndef NDEBUG
    BW_ASSERT(component._enabledCalled == (component._created && component.IsRunning()),
              "a component's enable state went out of step with its object's enabled state");
#endif
    return component._enabledCalled;
}

void Scene::Tick(float realDelta) {
    BW_ASSERT(!_ticking, "Scene::Tick called from inside a frame of the same scene");
    // Cleared on every way out, an exception from a callback included, so the next frame can run.
    const detail::FlagScope ticking(_ticking);
    _input.Sample(_clock.FrameCount() + 1);
    _clock.Advance(realDelta);
    for (std::size_t i = 0; i < _systems.size(); ++i) {
        _systems[i].system->OnPhysicsPhase();
    }
    RunStarts();
    RunTicks();
    for (std::size_t i = 0; i < _systems.size(); ++i) {
        _systems[i].system->OnAfterUpdate();
    }
    RunAfterTicks();
    for (std::size_t i = 0; i < _systems.size(); ++i) {
        _systems[i].system->OnFrameEnd();
    }
    FreeDestroyed();
}

// `_enabledCalled` is kept equal to "created and running" by every path that changes one of those
// (RefreshComponent, Destroy), so the passes below test a flag instead of climbing each component's
// ancestors.
void Scene::RunStarts() {
    // Only the components not started yet, in creation order (the order they were registered in);
    // those registered by an OnStart are started in the same pass, as are those later in the list.
    // Disabled ones wait for a later frame. A waiting one can only come alive by an arrival (it or
    // its object switched on), so while nothing arrived since the last pass there is nothing to look at.
    if (_arrivalVersion == _startsPassedAt) {
        return;
    }
    // Taken before the pass: what arrives during it (an OnStart that switches on a component the pass
    // already went by) is looked at in the next frame's pass, as it always was.
    const std::uint64_t arrivals = _arrivalVersion;
    std::size_t waiting = 0;
    for (std::size_t i = 0; i < _unstarted.size(); ++i) {
        Component* component = _unstarted[i].Get();
        if (component == nullptr || component->_started) {
            continue;
        }
        if (IsLive(*component)) {
            component->_started = true;
            MarkReady(*component);
            component->OnStart();
        } else {
            _unstarted[waiting++] = _unstarted[i];
        }
    }
    _unstarted.erase(_unstarted.begin() + static_cast<std::ptrdiff_t>(waiting), _unstarted.end());
    _startsPassedAt = arrivals;
}

void Scene::RunTicks() {
    RunPass(_tickers, &Component::OnTick, &Component::_takesTick, &Component::_tickIndex);
}

void Scene::RunAfterTicks() {
    RunPass(_afterTickers, &Component::OnAfterTick, &Component::_takesAfterTick, &Component::_afterTickIndex);
}

void Scene::RunPass(detail::TickList& list, void (Component::*call)(), bool Component::*takes,
                    std::size_t Component::*index) {
    // Components registered during the pass take the call from the next frame. One whose call is the
    // empty base leaves the list at its first call (its memory outlives the call, destroyed or not).
    const std::size_t count = list.Size();
    for (std::size_t i = list.NextReady(0, count); i < count; i = list.NextReady(i + 1, count)) {
        Component* component = list.At(i);
        if (component != nullptr && component->_started && IsLive(*component)) {
            (component->*call)();
            if (!(component->*takes)) {
                list.Remove(*component, component->*index);
            }
        }
    }
}

void Scene::FreeDestroyed() {
    _freedComponents.clear();
    _freedObjects.clear();
    _tickers.Compact([](Component& component) -> std::size_t& { return component._tickIndex; });
    _afterTickers.Compact([](Component& component) -> std::size_t& { return component._afterTickIndex; });
}

} // namespace Engine
