#pragma once

#include "coroutines/detail/block_promise.hpp"
#include "coroutines/i_block.hpp"

#include <coroutine>
#include <exception>

namespace Velqor::Tarn::detail {

class BlockPromise;

/// The block behind a coroutine function returning `Block`: the function's frame is the iterator.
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
    const Yielded* Advance() override {
        if (!_frame || _frame.done()) {
            return nullptr;
        }
        if (_running) {
            _ThrowRunning();
        }
        _running = true;
        _frame.resume();
        _running = false;
        BlockPromise& promise = _frame.promise();
        if (promise.HasError() || _disposeRequested) [[unlikely]] {
            return _AfterErrorOrDispose();
        }
        return _frame.done() ? nullptr : &promise.Current();
    }
    /// Raises `NotSupportedException`: a frame cannot go back to its start.
    void Reset() override;
    /// Destroys the frame, which runs the destructors of the body's live locals (its pending clean-up).
    /// Called while the frame runs, it takes effect when the frame suspends.
    void Dispose() override;

private:
    void _Destroy() noexcept;
    [[noreturn]] static void _ThrowRunning();
    const Yielded* _AfterErrorOrDispose();

    std::coroutine_handle<BlockPromise> _frame;
    bool _running = false;
    bool _disposeRequested = false;
};

} // namespace Velqor::Tarn::detail
