#pragma once

#include <utility>

namespace Velqor::Tarn {

/// One step's verdict in a loop: stop with `State()`, or go on with it.
///
/// C++ cannot give one name both to this value type and to the static class that makes its values, so both
/// are `Loop`: `Loop<T>` is the value, and `Loop<>` (the `void` specialisation) is the maker:
/// `Loop<>::Break(state)` and `Loop<>::Continue(state)`, with T the type of `state`. `Loop<T>::Break(state)`
/// and `Loop<T>::Continue(state)` do the same with T spelt out.
///
/// The value constructor is the library's own; a default-constructed value (what a monad holds before it has
/// a result) goes on with the default state.
template <class T = void>
class Loop {
public:
    using StateType = T;

    /// Goes on with the default state.
    Loop() = default;

    /// True: stop with `State()`; false: go on with it.
    bool IsBreak() const noexcept { return _isBreak; }
    /// The state to stop with or to go on with.
    const T& State() const noexcept { return _state; }

    /// A verdict that stops with `state`.
    static Loop Break(T state) { return Loop(std::move(state), true); }
    /// A verdict that goes on with `state`.
    static Loop Continue(T state) { return Loop(std::move(state), false); }

private:
    Loop(T state, bool isBreak) : _isBreak(isBreak), _state(std::move(state)) {}

    bool _isBreak = false;
    T _state{};
};

/// The maker of `Loop<T>` values; T is deduced from the state.
template <>
class Loop<void> {
public:
    Loop() = delete;

    /// A verdict that stops with `state`.
    template <class T>
    static Loop<T> Break(T state) {
        return Loop<T>::Break(std::move(state));
    }
    /// A verdict that goes on with `state`.
    template <class T>
    static Loop<T> Continue(T state) {
        return Loop<T>::Continue(std::move(state));
    }
};

} // namespace Velqor::Tarn
