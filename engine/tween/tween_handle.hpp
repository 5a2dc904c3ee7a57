#pragma once

#include "engine/tween/ease.hpp"
#include "engine/tween/tween_clock.hpp"

#include <cstdint>
#include <memory>

namespace Engine {

namespace detail {
struct TweenStore;
struct TweenSlot;
} // namespace detail

/// A handle to one tween, made by `TweenSystem`. Cheap to copy; a default-made handle refers to
/// nothing. Every call is safe at any time: after the tween finished, was killed, or its scene is
/// gone, the handle simply reports inactive and its setters do nothing (a slot reused by a later
/// tween is told apart by a generation count). Main thread only.
class TweenHandle {
public:
    TweenHandle() = default;

    /// True from creation until the tween finishes, is killed, or its target is destroyed
    /// (paused tweens are active).
    bool IsActive() const;
    /// Active and not paused.
    bool IsPlaying() const;

    /// Stops the tween where it stands: the value keeps what the last update set, nothing jumps
    /// to the end and nothing more is written. Does nothing when inactive.
    void Kill();
    /// Holds the tween where it is: its time stops until `Play`.
    void Pause();
    /// Lets a paused tween go on.
    void Play();

    /// Chooses the easing curve (default `defaultEase`). Returns the handle for chaining.
    TweenHandle& WithEase(Ease ease);
    /// Chooses game or real time (default game time). Returns the handle for chaining.
    TweenHandle& WithClock(TweenClock clock);

    /// Seconds the tween has run, or 0 when inactive.
    float Elapsed() const;

private:
    friend class TweenSystem;
    TweenHandle(std::weak_ptr<detail::TweenStore> store, std::uint32_t index, std::uint32_t generation)
        : _store(std::move(store)), _index(index), _generation(generation) {}
    detail::TweenSlot* Slot() const;

    std::weak_ptr<detail::TweenStore> _store;
    std::uint32_t _index = 0;
    std::uint32_t _generation = 0;
};

} // namespace Engine
