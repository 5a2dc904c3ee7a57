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

class FrameBlock;

template <class T>
struct IsYieldablePointer : std::false_type {};
template <class T>
struct IsYieldablePointer<std::shared_ptr<T>>
    : std::bool_constant<std::derived_from<T, IBlock> || std::derived_from<T, CoroutineOperation>> {};

/// The promise of a `Block` coroutine function: keeps the last yielded value and the frame's run state,
/// here in the frame, so that a step reads and writes only memory the resume touches anyway. What a step
/// does not need (the body's error, the coroutine that steps the frame) is kept in the owning `FrameBlock`,
/// which keeps the frame small.
class BlockPromise {
public:
    /// Bits of the frame's run state. 0 is a frame plainly suspended: not started yet or at a yield of none,
    /// with nothing to act on before or after its next resume.
    enum StateBit : std::uint8_t {
        running = 1,          // inside a resume made through the block (`FrameBlock::Advance`)
        ended = 2,            // at its final suspension: returned or threw
        disposeRequested = 4, // `Dispose` was called while running; acted on when the frame suspends
        holdsValue = 8, // the last yield was a value other than `nullptr`; dropped before the next resume
    };

    BlockPromise() noexcept = default;
    // Out of line, so that the frame's resume function does not carry the release of the held value.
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
    /// Hands the body's error to the owning block, which rethrows it from the step.
    void unhandled_exception() noexcept;

    /// Nothing to do: the value of an earlier yield was dropped before this resume, so the current value is
    /// already none. The common suspension thus costs the body nothing.
    std::suspend_always yield_value(std::nullptr_t) noexcept { return {}; }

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
        _state |= holdsValue;
        return {};
    }

    // Blocks advance only through the coroutine that steps them; awaiting anything would suspend the
    // frame behind that coroutine's back.
    template <class T>
    void await_transform(T&&) = delete;

    const Yielded& Current() const noexcept { return _current; }

    /// Drops the value of the last yield, if it held one.
    void DropCurrent() noexcept;

    /// The run state, a combination of `StateBit`s.
    std::uint8_t& State() noexcept { return _state; }

    /// The block that owns this frame. Set once, when the block is made; the block outlives its frame.
    FrameBlock& Owner() const noexcept { return *_owner; }
    void SetOwner(FrameBlock& owner) noexcept { _owner = &owner; }

private:
    std::uint8_t _state = 0;
    Yielded _current;
    FrameBlock* _owner = nullptr;
};

} // namespace detail
} // namespace Velqor::Tarn
