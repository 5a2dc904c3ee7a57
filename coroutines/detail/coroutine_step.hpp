#pragma once

// The step loop, inline so that an executor pass and a coroutine's own resume compile it in place.
// Included only by the runtime's sources.
#include "coroutines/coroutine.hpp"
#include "coroutines/detail/frame_block.hpp"

namespace Velqor::Tarn {

inline void Coroutine::_Resume() {
    // Kept small so the common step (a block that suspends) costs few instructions; the rest is out of line.
    for (;;) {
        IBlock& block = *_block;
        const Yielded* yielded;
        if (block._isFrame) [[likely]] {
            yielded = static_cast<detail::FrameBlock&>(block).Advance();
        } else {
            yielded = block.Advance();
        }
        // A dispose asked for during the step is acted on by the caller, after the step returns.
        if (yielded != nullptr && yielded->IsNone()) [[likely]] {
            return;
        }
        if (!_Continue(block, yielded)) {
            return;
        }
    }
}

inline void Coroutine::_ResumeInPass() {
    if (_state != StepState::Idle) [[unlikely]] {
        _ThrowSelfResume();
    }
    if (!_block || _next) [[unlikely]] {
        _ResumeWithSiblings();
        return;
    }
    _state = StepState::Stepping;
    try {
        _Resume();
    } catch (...) {
        _AfterFailedStep();
        throw;
    }
    if (_state != StepState::Stepping) [[unlikely]] {
        _AfterStep();
        return;
    }
    _state = StepState::Idle;
}

} // namespace Velqor::Tarn
