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
/// and the last yielded value and the body's error are kept in the frame's chunk, all in the one allocation
/// that `operator new` makes (see `FrameChunk`).
class BlockPromise {
public:
    BlockPromise() noexcept = default;
    BlockPromise(const BlockPromise&) = delete;
    BlockPromise& operator=(const BlockPromise&) = delete;

    /// The chunk that holds the frame, room for its block and for a coroutine.
    static void* operator new(std::size_t size) { return FrameChunk::Allocate(size); }
    static void operator delete(void* frame, std::size_t) noexcept;

    Block get_return_object() noexcept;
    std::suspend_always initial_suspend() const noexcept { return {}; }

    /// Suspends for good; a child run inline that ended plainly hands the thread straight back to its
    /// parent, which lets go of it (see `NestAwaiter`).
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        HandOver await_suspend(std::coroutine_handle<BlockPromise> frame) const noexcept;
        void await_resume() const noexcept {}
    };

    FinalAwaiter final_suspend() noexcept {
        _Chunk().cell.word |= Step::ended;
        return {};
    }
    void return_void() const noexcept {}
    /// Keeps the body's error for the step that ran it to rethrow.
    void unhandled_exception() noexcept {
        FrameChunk& chunk = _Chunk();
        chunk.error = std::current_exception();
        chunk.cell.word |= Step::failed;
    }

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

    /// Nests a fresh block. When a coroutine's step runs this frame and the block is a coroutine-function
    /// block that nothing has started or asked for yet, the child runs inline: this frame suspends with the
    /// child linked to it and hands the thread to the child at once; a child that ends with nothing for the
    /// coroutine to act on hands it back, and this frame goes on and lets go of it, all within the step, so
    /// entering and leaving a level costs no block object, no trip through the coroutine's nesting and no
    /// return to the step. A child that suspends (or fails, or is disposed) is taken into that nesting
    /// exactly as if this frame had yielded it: the same steps, in the same resume. When the hand-overs in a
    /// row run out (`handOverLimit`), the step's own loop goes on with them (`Coroutine::_RunInline`).
    struct NestAwaiter {
        // The yielded child, to run inline; null when the value is kept as this frame's current value
        // instead. It stays with the yielded `Block`, which lives in this frame until the yield is over, and
        // whose fresh frame is the child until the child ends inline or the coroutine takes it in.
        Block* child = nullptr;
        bool skip = false;

        bool await_ready() const noexcept { return skip; }
        HandOver await_suspend(std::coroutine_handle<BlockPromise> frame) const noexcept;
        void await_resume() const noexcept {}
    };

    NestAwaiter yield_value(Block&& value);

    template <class T>
    YieldAwaiter yield_value(T&& value) {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, Yielded>) {
            if (value.IsBlock() && _SkipsEmpty(value.AsBlock().get())) {
                return {true};
            }
            _Chunk().Hold(Yielded(std::forward<T>(value)));
        } else if constexpr (std::is_same_v<U, Block>) {
            if (_SkipsEmpty(value.Ptr().get())) {
                return {true};
            }
            _Chunk().Hold(Yielded(BlockPtr(std::forward<T>(value))));
        } else if constexpr (IsYieldablePointer<U>::value) {
            if constexpr (std::derived_from<typename U::element_type, IBlock>) {
                if (_SkipsEmpty(value.get())) {
                    return {true};
                }
            }
            _Chunk().Hold(Yielded(std::forward<T>(value)));
        } else {
            _Chunk().Hold(Yielded::Other(std::forward<T>(value)));
        }
        return {false};
    }

    // Blocks advance only through whoever steps them; awaiting anything would suspend the frame behind
    // their back.
    template <class T>
    void await_transform(T&&) = delete;

private:
    // The rest of `yield_value(Block&&)` for a child that does not run inline.
    NestAwaiter _YieldNested(Block&& value);

    FrameChunk& _Chunk() noexcept {
        return FrameChunk::Of(std::coroutine_handle<BlockPromise>::from_promise(*this).address());
    }
    bool _SkipsEmpty(const IBlock* block) noexcept {
        return (_Chunk().cell.word & Step::stepped) != 0 && IsEmptyBlock(block);
    }
};

} // namespace detail
} // namespace Velqor::Tarn
