#pragma once

// The step, inline so that an executor pass and a coroutine's own resume compile it in place.
// Included only by the runtime's sources.
#include "coroutines/coroutine.hpp"
#include "coroutines/detail/frame_block.hpp"

namespace Velqor::Tarn {

inline void Coroutine::_Resume() {
    for (;;) {
        // Nothing in a step replaces `_block`: a dispose asked for during it waits for the caller, and
        // operations run in `_Continue`.
        const Yielded* yielded = _block->Advance();
        if (yielded != nullptr && yielded->IsNone()) [[likely]] {
            return;
        }
        if (!_Continue(*_block, yielded)) {
            return;
        }
    }
}

inline void Coroutine::_ResumeInPass() {
    if (_state != 0) [[unlikely]] {
        _ThrowSelfResume();
    }
    // The common case: the current block is a claimed frame, plainly suspended, that resumes and suspends on
    // none again. `_state` marks both this step and the running frame, so the whole step stores twice.
    const std::coroutine_handle<detail::BlockPromise> frame = _frame;
    if (frame && !_next && detail::FrameBlock::IsPlainlySuspended(frame)) [[likely]] {
        _state = stepping | inFrame;
        frame.resume();
        if (detail::FrameBlock::IsPlainlySuspended(frame) && _state == (stepping | inFrame)) [[likely]] {
            _state = 0;
            return;
        }
        _FinishFrameStep();
        return;
    }
    if (!_block || _next) [[unlikely]] {
        _ResumeWithSiblings();
        return;
    }
    _state = stepping;
    try {
        _Resume();
    } catch (...) {
        _AfterFailedStep();
        throw;
    }
    if (_state != stepping) [[unlikely]] {
        _AfterStep();
        return;
    }
    _state = 0;
}

} // namespace Velqor::Tarn
