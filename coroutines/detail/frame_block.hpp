#pragma once

#include "coroutines/i_block.hpp"

#include <coroutine>
#include <exception>

namespace Velqor::Tarn::detail {

class BlockPromise;

/// The block behind a coroutine function returning `Block`: the function's frame is the iterator.
class FrameBlock final : public IBlock {
public:
    explicit FrameBlock(std::coroutine_handle<BlockPromise> frame) noexcept : _frame(frame) {}
    ~FrameBlock() override;

    FrameBlock(const FrameBlock&) = delete;
    FrameBlock& operator=(const FrameBlock&) = delete;

    /// Resumes the frame up to its next `co_yield` or its end, and rethrows what the body threw.
    /// Raises `InvalidOperationException` when the frame is already running (a block that nests itself).
    bool MoveNext() override;
    const Yielded& Current() const override;
    /// Raises `NotSupportedException`: a frame cannot go back to its start.
    void Reset() override;
    /// Destroys the frame, which runs the destructors of the body's live locals (its pending clean-up).
    /// Called while the frame runs, it takes effect when the frame suspends.
    void Dispose() override;

private:
    void _Destroy() noexcept;

    std::coroutine_handle<BlockPromise> _frame;
    bool _running = false;
    bool _disposeRequested = false;
};

} // namespace Velqor::Tarn::detail
