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
        const Yielded* yielded =
            block._isFrame ? static_cast<detail::FrameBlock&>(block).Advance() : block.Advance();
        if (yielded != nullptr && yielded->IsNone() && !_disposeRequested) [[likely]] {
            return;
        }
        if (!_Continue(block, yielded)) {
            return;
        }
    }
}

inline void Coroutine::_ResumeInPass() {
    if (_stepping) [[unlikely]] {
        _ThrowSelfResume();
    }
    if (!_block && !_next) {
        return;
    }
    _stepping = true;
    try {
        if (_block) {
            _Resume();
        }
        if (_next) {
            _ResumeSiblings();
        }
    } catch (...) {
        _AfterFailedStep();
        throw;
    }
    _stepping = false;
    if (_disposeRequested) {
        _DisposeNow();
    }
}

} // namespace Velqor::Tarn
