#pragma once

#include "coroutines/detail/frame_chunk.hpp"
#include "coroutines/empty_block.hpp"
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

/// The promise of a `Block` coroutine function. It holds nothing itself, so the frame stays small and its
/// suspension point sits next to its resume address: the run state is the step word in front of the frame,
/// and the last yielded value and the body's error are kept in the frame's `FrameBlock`, all in the one
/// allocation that `operator new` makes (see `FrameChunk`).
class BlockPromise {
public:
    BlockPromise() noexcept = default;
    BlockPromise(const BlockPromise&) = delete;
    BlockPromise& operator=(const BlockPromise&) = delete;

    /// The chunk that holds the frame, its block and room for a coroutine.
    static void* operator new(std::size_t size) { return FrameChunk::Allocate(size); }
    static void operator delete(void* frame, std::size_t) noexcept;

    Block get_return_object();
    std::suspend_always initial_suspend() const noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
        _Cell().word |= Step::ended;
        return {};
    }
    void return_void() const noexcept {}
    /// Hands the body's error to the owning block, which rethrows it from the step.
    void unhandled_exception() noexcept;

    /// Suspends; nothing to store: the value of an earlier yield was dropped before this resume.
    std::suspend_always yield_value(std::nullptr_t) noexcept { return {}; }

    /// Suspends unless the value is the shared empty block and a coroutine's step runs this frame: nesting a
    /// block that ends at once changes nothing for that coroutine, so the body goes on at once.
    struct YieldAwaiter {
        bool skip;
        bool await_ready() const noexcept { return skip; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    template <class T>
    YieldAwaiter yield_value(T&& value) {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, Yielded>) {
            if (value.IsBlock() && _SkipsEmpty(value.AsBlock().get())) {
                return {true};
            }
            _Hold(Yielded(std::forward<T>(value)));
        } else if constexpr (std::is_same_v<U, Block>) {
            if (_SkipsEmpty(value.Ptr().get())) {
                return {true};
            }
            _Hold(Yielded(BlockPtr(std::forward<T>(value))));
        } else if constexpr (IsYieldablePointer<U>::value) {
            if constexpr (std::derived_from<typename U::element_type, IBlock>) {
                if (_SkipsEmpty(value.get())) {
                    return {true};
                }
            }
            _Hold(Yielded(std::forward<T>(value)));
        } else {
            _Hold(Yielded::Other(std::forward<T>(value)));
        }
        return {false};
    }

    // Blocks advance only through whoever steps them; awaiting anything would suspend the frame behind
    // their back.
    template <class T>
    void await_transform(T&&) = delete;

private:
    FrameChunk& _Chunk() noexcept {
        return FrameChunk::Of(std::coroutine_handle<BlockPromise>::from_promise(*this).address());
    }
    StepCell& _Cell() noexcept { return _Chunk().cell; }
    bool _SkipsEmpty(const IBlock* block) noexcept {
        return (_Cell().word & Step::stepped) != 0 && IsEmptyBlock(block);
    }
    // Keeps `value` as the block's current value until the next resume.
    void _Hold(Yielded&& value) noexcept;
};

} // namespace detail
} // namespace Velqor::Tarn
