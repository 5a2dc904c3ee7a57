#pragma once

#include "coroutines/detail/block_promise.hpp"
#include "coroutines/i_block.hpp"

#include <coroutine>
#include <cstdint>
#include <exception>

namespace Velqor::Tarn {
class Coroutine;
}

namespace Velqor::Tarn::detail {

/// The block behind a coroutine function returning `Block`: the function's frame is the iterator. Its run
/// state (running, ended, dispose requested, value held) is kept in the frame's promise.
///
/// A coroutine whose current block this is may claim the frame (`SetStepper`) and resume it through the
/// handle alone, without reading this object; while it does, its own step state marks the frame as running
/// (see `Coroutine::_ResumeInPass`), so every call made here during that resume sees a running frame.
class FrameBlock final : public IBlock {
public:
    using Handle = std::coroutine_handle<BlockPromise>;

    explicit FrameBlock(Handle frame) noexcept : _frame(frame) {
        _isFrame = true;
        frame.promise().SetOwner(*this);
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

    /// The frame, or null once it was destroyed.
    Handle Frame() const noexcept { return _frame; }

    /// The coroutine that claimed this frame, or null. At most one at a time; the block clears that
    /// coroutine's handle before it destroys the frame, so the handle never dangles.
    Coroutine* Stepper() const noexcept { return _stepper; }
    void SetStepper(Coroutine* stepper) noexcept { _stepper = stepper; }

    /// True when the live `frame` is plainly suspended: not started yet or at a yield of none, with nothing
    /// to act on. Such a frame can be resumed directly, and one that is again so after its resume has
    /// yielded none. Inline, for the coroutine's step.
    static bool IsPlainlySuspended(Handle frame) noexcept { return frame.promise().State() == 0; }

    /// What `Advance` returns for a resume just made that did not leave the frame plainly suspended: the
    /// body's error rethrown, null when it ended or was disposed meanwhile, else the yielded value.
    const Yielded* AfterResume();

private:
    friend class BlockPromise;

    bool _Running() const noexcept;
    void _Destroy() noexcept;

    Handle _frame;
    Coroutine* _stepper = nullptr;
    // What the body threw, until the step that ran it rethrows it.
    std::exception_ptr _error;
};

} // namespace Velqor::Tarn::detail
