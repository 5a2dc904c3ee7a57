#pragma once

#include "coroutines/detail/block_promise.hpp"
#include "coroutines/detail/frame_chunk.hpp"
#include "coroutines/i_block.hpp"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>

namespace Velqor::Tarn {
class Coroutine;
}

namespace Velqor::Tarn::detail {

/// The block behind a coroutine function returning `Block`: the function's frame is the iterator. It lives
/// in the frame's chunk, in front of the frame, and keeps all its state there (see `FrameChunk`); its run
/// state is the chunk's step word (see `Step`), which a coroutine reads and writes to resume the frame
/// directly, without a call through this object.
class FrameBlock final : public IBlock {
public:
    /// The block of the fresh frame in `chunk`; from now on it owns the frame.
    explicit FrameBlock(FrameChunk& chunk) noexcept : _chunk(chunk) {
        _isFrame = true;
        chunk.block = this;
        if (!chunk.blockInSlot) {
            // Made on the heap: it keeps the chunk (and so its step word) for as long as it lives.
            chunk.parts.fetch_add(1, std::memory_order_relaxed);
        }
    }
    ~FrameBlock() override;

    FrameBlock(const FrameBlock&) = delete;
    FrameBlock& operator=(const FrameBlock&) = delete;

    /// Resumes the frame up to its next `co_yield` or its end, and rethrows what the body threw.
    /// Raises `InvalidOperationException` when the frame is already running (a block that nests itself).
    bool MoveNext() override;
    const Yielded& Current() const override;
    const Yielded* Advance() override;
    /// Raises `NotSupportedException`: a frame cannot go back to its start.
    void Reset() override;
    /// Destroys the frame, which runs the destructors of the body's live locals (its pending clean-up).
    /// Called while the frame runs, it takes effect when the frame suspends.
    void Dispose() override;

    /// The step word and the anchored coroutine, in front of the frame.
    StepCell& Cell() const noexcept { return _chunk.cell; }
    FrameChunk& Chunk() const noexcept { return _chunk; }

    /// What `Advance` returns for a resume just made: the body's error rethrown, null when the frame ended
    /// or was disposed meanwhile, else the yielded value (none when the frame yielded none).
    const Yielded* AfterResume();

    /// Takes the child this frame runs inline, for the coroutine that takes the nesting in.
    BlockPtr TakeInline();
    /// The chunk of the child that the frame of `chunk` runs inline (it must have one).
    static FrameChunk* InlineChildOf(FrameChunk& chunk) noexcept;

    /// Destroys a fresh frame, which nothing asked for as a block: its `Block` lets go of it.
    static void DestroyFresh(FrameChunk& chunk) noexcept;

    /// A coroutine running `block`, in the chunk of `block`'s frame when that is free (one allocation for
    /// frame, block and coroutine), else on its own.
    static std::shared_ptr<Coroutine> MakeCoroutine(BlockPtr block);

private:
    void _Destroy() noexcept;

    FrameChunk& _chunk;
    // The inline child when this frame was destroyed while the child ran: the child outlives the frame that
    // held it, until the coroutine takes it in.
    BlockPtr _orphan;
};

} // namespace Velqor::Tarn::detail
