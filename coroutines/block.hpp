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
/// @warning Arguments taken by reference must outlive the block (the frame keeps the reference, not a copy).
class [[nodiscard]] Block {
public:
    using promise_type = detail::BlockPromise;

    /// No block (a null `BlockPtr`).
    Block() noexcept = default;

    /// The block, shared.
    const BlockPtr& Ptr() const noexcept { return _block; }
    operator BlockPtr() const& noexcept { return _block; }
    operator BlockPtr() && noexcept { return std::move(_block); }
    explicit operator bool() const noexcept { return static_cast<bool>(_block); }
    IBlock* operator->() const noexcept { return _block.get(); }

private:
    friend class detail::BlockPromise;
    explicit Block(BlockPtr block) noexcept : _block(std::move(block)) {}

    BlockPtr _block;
};

namespace detail {

inline Block BlockPromise::get_return_object() {
    // Made in the frame's own allocation, so a block function allocates once.
    FrameChunk& chunk = _Chunk();
    return Block(std::allocate_shared<FrameBlock>(SlotAllocator<FrameBlock, Slot::Block>(chunk), chunk));
}

} // namespace detail
} // namespace Velqor::Tarn
