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
/// in the frame's chunk, in front of the frame; its run state is the chunk's step word (see `Step`), which a
/// coroutine reads and writes to resume the frame directly, without a call through this object.
class FrameBlock final : public IBlock {
public:
    using Handle = std::coroutine_handle<BlockPromise>;

    /// The block of the frame in `chunk`; made by the frame's `get_return_object`.
    explicit FrameBlock(FrameChunk& chunk) noexcept;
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

    /// Keeps `value` as the current value until the next resume.
    void Hold(Yielded&& value) noexcept {
        _current = std::move(value);
        _chunk.cell.word |= Step::holds;
    }
    void Fail(std::exception_ptr error) noexcept { _error = std::move(error); }

    /// A coroutine running `block`, in the chunk of `block`'s frame when that is free (one allocation for
    /// frame, block and coroutine), else on its own.
    static std::shared_ptr<Coroutine> MakeCoroutine(BlockPtr block);

private:
    void _DropCurrent() noexcept;
    void _Destroy() noexcept;

    FrameChunk& _chunk;
    // The value of the last yield while `Step::holds` is set, else none.
    Yielded _current;
    // What the body threw, until the step that ran it rethrows it.
    std::exception_ptr _error;
};

inline void BlockPromise::_Hold(Yielded&& value) noexcept {
    _Chunk().block->Hold(std::move(value));
}

} // namespace Velqor::Tarn::detail
