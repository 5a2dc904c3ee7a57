#include "coroutines/detail/frame_block.hpp"

#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/exceptions.hpp"

#include <utility>

namespace Velqor::Tarn::detail {

BlockPromise::~BlockPromise() = default;

void BlockPromise::unhandled_exception() noexcept {
    _owner->_error = std::current_exception();
}

void BlockPromise::DropCurrent() noexcept {
    if ((_state & holdsValue) != 0) {
        _state &= static_cast<std::uint8_t>(~holdsValue);
        _current.Clear();
    }
}

FrameBlock::~FrameBlock() {
    _Destroy();
}

bool FrameBlock::MoveNext() {
    return Advance() != nullptr;
}

bool FrameBlock::_Running() const noexcept {
    return (_frame.promise().State() & BlockPromise::running) != 0 || (_stepper && _stepper->_InFrame());
}

const Yielded* FrameBlock::Advance() {
    if (!_frame) {
        return nullptr;
    }
    if (_Running()) {
        throw InvalidOperationException("A block cannot be advanced from inside its own step");
    }
    BlockPromise& promise = _frame.promise();
    if ((promise.State() & BlockPromise::ended) != 0) {
        return nullptr;
    }
    promise.DropCurrent();
    // Dropping the value may have destroyed something whose clean-up disposed this block.
    if (!_frame) {
        return nullptr;
    }
    promise.State() |= BlockPromise::running;
    // `Dispose` during the resume only marks the state, so the frame outlives it.
    _frame.resume();
    promise.State() &= static_cast<std::uint8_t>(~BlockPromise::running);
    return AfterResume();
}

const Yielded* FrameBlock::AfterResume() {
    BlockPromise& promise = _frame.promise();
    const std::uint8_t state = promise.State();
    const bool disposeRequested = (state & BlockPromise::disposeRequested) != 0;
    if (std::exception_ptr error = std::exchange(_error, nullptr)) {
        if (disposeRequested) {
            _Destroy();
        }
        std::rethrow_exception(error);
    }
    if (disposeRequested) {
        _Destroy();
        return nullptr;
    }
    // An ended frame stays until the block is disposed.
    return (state & BlockPromise::ended) != 0 ? nullptr : &promise.Current();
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
    if (_frame && _Running()) {
        _frame.promise().State() |= BlockPromise::disposeRequested;
        return;
    }
    _Destroy();
}

void FrameBlock::_Destroy() noexcept {
    // Cleared first: a local's destructor that reaches this block again finds it ended.
    if (Handle frame = std::exchange(_frame, nullptr)) {
        if (Coroutine* stepper = std::exchange(_stepper, nullptr)) {
            stepper->_frame = nullptr;
        }
        frame.destroy();
    }
}

} // namespace Velqor::Tarn::detail
