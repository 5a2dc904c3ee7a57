#pragma once

#include "coroutines/detail/block_promise.hpp"
#include "coroutines/i_block.hpp"

#include <coroutine>
#include <cstdint>
#include <exception>

namespace Velqor::Tarn::detail {

class BlockPromise;

/// The block behind a coroutine function returning `Block`: the function's frame is the iterator. Its run
/// state (running, ended, dispose requested) is kept in the frame's promise.
class FrameBlock final : public IBlock {
public:
    explicit FrameBlock(std::coroutine_handle<BlockPromise> frame) noexcept : _frame(frame) {
        _isFrame = true;
    }
    ~FrameBlock() override;

    FrameBlock(const FrameBlock&) = delete;
    FrameBlock& operator=(const FrameBlock&) = delete;

    /// Resumes the frame up to its next `co_yield` or its end, and rethrows what the body threw.
    /// Raises `InvalidOperationException` when the frame is already running (a block that nests itself).
    bool MoveNext() override;
    const Yielded& Current() const override;
    /// Inline, so that a coroutine stepping a frame it knows to be one compiles the resume in place: a
    /// suspended frame that suspends again costs two tests of its state around the resume.
    const Yielded* Advance() override {
        // A copy: `Dispose` during the step only marks the state, so the handle stays valid through it.
        const std::coroutine_handle<BlockPromise> frame = _frame;
        if (!frame) [[unlikely]] {
            return nullptr;
        }
        BlockPromise& promise = frame.promise();
        if (promise.State() != 0) [[unlikely]] {
            return _AdvanceUnready();
        }
        promise.State() = BlockPromise::running;
        frame.resume();
        if (promise.State() != BlockPromise::running) [[unlikely]] {
            return _AfterUnusualStep();
        }
        promise.State() = 0;
        return &promise.Current();
    }
    /// Raises `NotSupportedException`: a frame cannot go back to its start.
    void Reset() override;
    /// Destroys the frame, which runs the destructors of the body's live locals (its pending clean-up).
    /// Called while the frame runs, it takes effect when the frame suspends.
    void Dispose() override;

private:
    void _Destroy() noexcept;
    const Yielded* _AdvanceUnready();
    const Yielded* _AfterUnusualStep();

    std::coroutine_handle<BlockPromise> _frame;
};

} // namespace Velqor::Tarn::detail
