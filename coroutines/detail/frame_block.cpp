#include "coroutines/detail/frame_block.hpp"

#include "coroutines/block.hpp"
#include "coroutines/exceptions.hpp"

#include <utility>

namespace Velqor::Tarn::detail {

BlockPromise::~BlockPromise() = default;

void BlockPromise::_ClearCurrent() noexcept {
    _current = Yielded();
}

FrameBlock::~FrameBlock() {
    _Destroy();
}

bool FrameBlock::MoveNext() {
    return Advance() != nullptr;
}

const Yielded* FrameBlock::_AdvanceUnready() {
    if ((_frame.promise().State() & BlockPromise::running) != 0) {
        throw InvalidOperationException("A block cannot be advanced from inside its own step");
    }
    // Otherwise the frame has ended, and it stays ended.
    return nullptr;
}

const Yielded* FrameBlock::_AfterUnusualStep() {
    BlockPromise& promise = _frame.promise();
    std::uint8_t& state = promise.State();
    state &= static_cast<std::uint8_t>(~BlockPromise::running);
    const bool disposeRequested = (state & BlockPromise::disposeRequested) != 0;
    if (std::exception_ptr error = promise.TakeError()) {
        if (disposeRequested) {
            _Destroy();
        }
        std::rethrow_exception(error);
    }
    if (disposeRequested) {
        _Destroy();
        return nullptr;
    }
    // The body returned; the frame stays until the block is disposed.
    return nullptr;
}

const Yielded& FrameBlock::Current() const {
    if (!_frame) {
        throw InvalidOperationException("A disposed block has no current value");
    }
    return _frame.promise().Current();
}

void FrameBlock::Reset() {
    throw NotSupportedException("A coroutine-function block cannot be reset");
}

void FrameBlock::Dispose() {
    if (_frame && (_frame.promise().State() & BlockPromise::running) != 0) {
        _frame.promise().State() |= BlockPromise::disposeRequested;
        return;
    }
    _Destroy();
}

void FrameBlock::_Destroy() noexcept {
    // Cleared first: a local's destructor that reaches this block again finds it ended.
    if (std::coroutine_handle<BlockPromise> frame = std::exchange(_frame, nullptr)) {
        frame.destroy();
    }
}

} // namespace Velqor::Tarn::detail
