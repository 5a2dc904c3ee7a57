#pragma once

#include "coroutines/i_block.hpp"

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace Velqor::Tarn {

class Block;

namespace detail {

template <class T>
struct IsYieldablePointer : std::false_type {};
template <class T>
struct IsYieldablePointer<std::shared_ptr<T>>
    : std::bool_constant<std::derived_from<T, IBlock> || std::derived_from<T, CoroutineOperation>> {};

/// The promise of a `Block` coroutine function: keeps the last yielded value, the body's error and the
/// frame's run state. The state lives here, in the frame, so that a step reads and writes only memory the
/// resume touches anyway.
class BlockPromise {
public:
    /// Bits of the frame's run state; 0 is a frame suspended at a yield (or not started), ready to step.
    enum StateBit : std::uint8_t {
        running = 1,          // inside `resume()`
        ended = 2,            // at its final suspension: returned or threw
        disposeRequested = 4, // `Dispose` was called while running; acted on when the frame suspends
    };

    BlockPromise() noexcept = default;
    // Out of line, so that the frame's resume function does not carry the release of the held values.
    ~BlockPromise();
    BlockPromise(const BlockPromise&) = delete;
    BlockPromise& operator=(const BlockPromise&) = delete;

    Block get_return_object();
    std::suspend_always initial_suspend() const noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
        _state |= ended;
        return {};
    }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { _error = std::current_exception(); }

    std::suspend_always yield_value(std::nullptr_t) noexcept {
        // The common suspension stays a single test; dropping an earlier value's reference is out of line.
        if (!_current.IsNone()) [[unlikely]] {
            _ClearCurrent();
        }
        return {};
    }

    template <class T>
    std::suspend_always yield_value(T&& value) {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, Yielded>) {
            _current = std::forward<T>(value);
        } else if constexpr (std::is_same_v<U, Block>) {
            _current = Yielded(BlockPtr(std::forward<T>(value)));
        } else if constexpr (IsYieldablePointer<U>::value) {
            _current = Yielded(std::forward<T>(value));
        } else {
            _current = Yielded::Other(std::forward<T>(value));
        }
        return {};
    }

    // Blocks advance only through the coroutine that steps them; awaiting anything would suspend the
    // frame behind that coroutine's back.
    template <class T>
    void await_transform(T&&) = delete;

    const Yielded& Current() const noexcept { return _current; }
    bool HasError() const noexcept { return static_cast<bool>(_error); }
    std::exception_ptr TakeError() noexcept { return std::exchange(_error, nullptr); }

    /// The run state, a combination of `StateBit`s; written only by `FrameBlock` and `final_suspend`.
    std::uint8_t& State() noexcept { return _state; }

private:
    void _ClearCurrent() noexcept;

    std::uint8_t _state = 0;
    Yielded _current;
    std::exception_ptr _error;
};

} // namespace detail
} // namespace Velqor::Tarn
