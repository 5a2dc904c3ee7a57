#include "coroutines/detail/frame_block.hpp"

#include "coroutines/block.hpp"
#include "coroutines/exceptions.hpp"

namespace Velqor::Tarn::detail {

FrameBlock::~FrameBlock() {
    _Destroy();
}

bool FrameBlock::MoveNext() {
    return Advance() != nullptr;
}

void FrameBlock::_ThrowRunning() {
    throw InvalidOperationException("A block cannot be advanced from inside its own step");
}

const Yielded* FrameBlock::_AfterErrorOrDispose() {
    if (std::exception_ptr error = _frame.promise().TakeError()) {
        if (_disposeRequested) {
            _Destroy();
        }
        std::rethrow_exception(error);
    }
    _Destroy();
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
    if (_running) {
        _disposeRequested = true;
        return;
    }
    _Destroy();
}

void FrameBlock::_Destroy() noexcept {
    _disposeRequested = false;
    // Cleared first: a local's destructor that reaches this block again finds it ended.
    if (std::coroutine_handle<BlockPromise> frame = std::exchange(_frame, nullptr)) {
        frame.destroy();
    }
}

} // namespace Velqor::Tarn::detail
