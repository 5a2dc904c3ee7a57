#pragma once

#include "coroutines/detail/block_promise.hpp"
#include "coroutines/detail/frame_block.hpp"
#include "coroutines/i_block.hpp"

#include <any>
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace Velqor::Tarn {

/// The return type of a block written as a C++20 coroutine function. The function's frame is the
/// iterator; it does not start until the first step:
///
/// @code
/// Block Fuse(float seconds, int& fired) {
///     co_yield Coroutine::Sleep(seconds); // nest a block: continues when the sleep ends
///     co_yield nullptr;                   // suspend until the next resume
///     co_yield Coroutine::Become(Other()); // replace this block by another one
///     ++fired;                            // never reached: Become disposed this block
/// }
/// executor.Add(std::make_shared<Coroutine>(Fuse(0.8f, fired)));
/// @endcode
///
/// - `co_yield nullptr` suspends; `co_yield` of a `Block` or of a `std::shared_ptr` to a block nests it;
///   `co_yield` of an operation (`Coroutine::Become(b)`) executes it; `co_yield` of anything else yields
///   a value of kind other, which the coroutine rejects. `co_return;` (or falling off the end) ends the
///   block.
/// - `co_await` is not available inside a block.
/// - An exception thrown inside the body propagates out of `MoveNext`, to whoever resumed the coroutine;
///   the block has ended after that.
/// - Disposing the block destroys its frame: RAII guards alive in the body are its pending clean-up.
/// - `Reset` raises `NotSupportedException`.
///
/// Cost: one allocation per call, for the frame and everything around it (and, through
/// `ExecutorExtensions::Add`, the coroutine that runs it), taken from blocks this thread freed before when it
/// can. The block object itself (behind `Ptr()`) is made in that allocation when first asked for. A child
/// yielded straight from its call (`co_yield Child();`) by a block that a coroutine is stepping runs inline:
/// if it ends in that step, entering and leaving it costs neither a block object nor a trip through the
/// coroutine's nesting.
///
/// @warning Arguments taken by reference must outlive the block (the frame keeps the reference, not a copy).
class [[nodiscard]] Block {
public:
    using promise_type = detail::BlockPromise;

    /// No block (a null `BlockPtr`).
    Block() noexcept = default;
    /// Shares the block; the copy and `other` refer to the same frame.
    Block(const Block& other) : _block(other.Ptr()) {}
    Block(Block&& other) noexcept
        : _block(std::move(other._block)), _fresh(std::exchange(other._fresh, nullptr)) {}
    Block& operator=(const Block& other) {
        if (this != &other) {
            Block copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Block& operator=(Block&& other) noexcept {
        if (this != &other) {
            _Drop();
            _block = std::move(other._block);
            _fresh = std::exchange(other._fresh, nullptr);
        }
        return *this;
    }
    /// Lets go of the block; a block that nothing else holds ends, its frame destroyed.
    ~Block() { _Drop(); }

    /// The block, shared. The block object is made on the first call (in the frame's own allocation).
    const BlockPtr& Ptr() const {
        if (_fresh != nullptr) {
            _Make();
        }
        return _block;
    }
    operator BlockPtr() const& { return Ptr(); }
    operator BlockPtr() && {
        Ptr();
        return std::move(_block);
    }
    explicit operator bool() const noexcept { return _fresh != nullptr || static_cast<bool>(_block); }
    IBlock* operator->() const { return Ptr().get(); }

private:
    friend class Coroutine;
    friend class detail::BlockPromise;
    friend class detail::FrameBlock;
    explicit Block(detail::FrameChunk& fresh) noexcept : _fresh(&fresh) {}

    // Makes the block object of a fresh frame, which takes the frame over.
    void _Make() const;
    // Destroys a fresh frame (one that nothing has asked for as a block), or lets go of the block.
    void _Drop() noexcept;

    mutable BlockPtr _block;
    // The chunk of the frame this owns alone, while no block object is made for it; else null.
    mutable detail::FrameChunk* _fresh = nullptr;
};

namespace detail {

inline Block BlockPromise::get_return_object() noexcept {
    return Block(_Chunk());
}

// The frame's end and the nesting path, inline so that a frame's body compiles them in place.

inline void BlockPromise::operator delete(void* frame, std::size_t) noexcept {
    FrameChunk& chunk = FrameChunk::Of(frame);
    // A block made in the chunk owns it from then on, and destroys the frame before it goes itself.
    if (!chunk.blockInSlot) {
        chunk.ReleasePart();
    }
}

inline BlockPromise::NestAwaiter BlockPromise::yield_value(Block&& value) {
    FrameChunk* const fresh = value._fresh;
    // Run inline only under a coroutine's step, which runs the child, and only a child that nothing has asked
    // for as a block or started yet.
    if (fresh != nullptr && (_Chunk().cell.word & Step::stepped) != 0 && fresh->cell.word == 0) [[likely]] {
        return {&value};
    }
    return _YieldNested(std::move(value));
}

inline HandOver
BlockPromise::NestAwaiter::await_suspend(std::coroutine_handle<BlockPromise> frame) const noexcept {
    if (child == nullptr) {
        return BackToResumer();
    }
    // The frame keeps its stepped mark while the child runs: it is still inside the step, and goes on
    // stepped when the child hands the thread back.
    FrameChunk& chunk = FrameChunk::Of(frame.address());
    chunk.cell.word |= Step::nesting;
    chunk.inlineChild = child;
    FrameChunk& fresh = *child->_fresh;
    fresh.inlineParent = &chunk.cell;
#if VELQOR_TARN_HANDS_OVER
    if (const std::uint32_t left = chunk.cell.handOvers; left != 0) [[likely]] {
        fresh.cell.word = Step::stepped;
        fresh.cell.handOvers = left - 1;
        return FrameAfter(&fresh.cell);
    }
#endif
    return BackToResumer();
}

inline HandOver
BlockPromise::FinalAwaiter::await_suspend(std::coroutine_handle<BlockPromise> frame) const noexcept {
#if VELQOR_TARN_HANDS_OVER
    FrameChunk& chunk = FrameChunk::Of(frame.address());
    // Ended plainly, run inline by a parent that can go on (not gone, no dispose waiting): the parent takes
    // the thread, and its yielded `Block` destroys this frame as the yield ends. Anything else goes back to
    // whoever resumed the chain.
    if ((chunk.cell.word & (Step::frameBits | Step::loopResumed)) == (Step::ended | Step::stepped)) {
        StepCell* const up = chunk.inlineParent;
        const std::uint32_t left = chunk.cell.handOvers;
        if (up != nullptr && (up->word & (Step::gone | Step::halted)) == 0 && left != 0) [[likely]] {
            FrameChunk::OfCell(up).inlineChild = nullptr;
            up->word &= ~Step::nesting;
            up->handOvers = left - 1;
            return FrameAfter(up);
        }
    }
#else
    static_cast<void>(frame);
#endif
    return BackToResumer();
}

} // namespace detail

inline void Block::_Make() const {
    detail::FrameChunk& chunk = *_fresh;
    // Made in the frame's own allocation, so a block function allocates once.
    _block = std::allocate_shared<detail::FrameBlock>(
        detail::SlotAllocator<detail::FrameBlock, detail::Slot::Block>(chunk), chunk);
    _fresh = nullptr;
}

inline void Block::_Drop() noexcept {
    if (detail::FrameChunk* const chunk = std::exchange(_fresh, nullptr)) {
        detail::FrameBlock::DestroyFresh(*chunk);
    }
    _block.reset();
}

} // namespace Velqor::Tarn
