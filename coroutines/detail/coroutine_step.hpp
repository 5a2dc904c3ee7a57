#pragma once

// The step, inline so that an executor pass and a coroutine's own resume compile it in place.
// Included only by the runtime's sources.
#include "coroutines/coroutine.hpp"
#include "coroutines/detail/frame_block.hpp"
#include "coroutines/detail/frame_chunk.hpp"

namespace Velqor::Tarn {

namespace detail {

/// The direct step: when `cell`'s word reads `Step::idle`, resumes the frame after it and returns true if
/// that was the whole step (the frame yielded none and nothing else happened); false when the coroutine
/// must finish the step (`_AfterDirectStep`), or must take the full step because the word was not idle.
/// Sets `resumed` to whether the frame was resumed.
inline bool StepDirect(StepCell* cell, bool& resumed) {
    if (cell->word != Step::idle) {
        resumed = false;
        return false;
    }
    resumed = true;
    // The word doubles as the running mark of the frame and of its coroutine's step.
    cell->word = Step::direct;
    FrameAfter(cell).resume();
    if (cell->word == Step::direct) [[likely]] {
        cell->word = Step::idle;
        return true;
    }
    return false;
}

} // namespace detail

inline void Coroutine::_Resume() {
    for (;;) {
        // Nothing in a step replaces `_block`: a dispose asked for during it waits for the caller, and
        // operations run in `_Continue`.
        const Yielded* yielded;
        detail::StepCell* const cell = _cell;
        // A coroutine-function block plainly suspended is resumed by handle, unless another coroutine keeps
        // its step state in that frame's word.
        if (cell != nullptr && (cell->word & detail::Step::frameBits) == 0 &&
            (cell == _home || (cell->word & detail::Step::anchor) == 0)) {
            cell->word |= detail::Step::stepped;
            detail::FrameAfter(cell).resume();
            cell->word &= ~detail::Step::stepped;
            if ((cell->word & detail::Step::frameBits) == 0) [[likely]] {
                return;
            }
            yielded = _AfterFrameResume();
        } else {
            yielded = _block->Advance();
        }
        if (yielded != nullptr && yielded->IsNone()) [[likely]] {
            return;
        }
        if (!_Continue(*_block, yielded)) {
            return;
        }
    }
}

inline void Coroutine::_AfterStep() {
    std::uint32_t& word = _Word();
    const std::uint32_t state = word;
    word = state & ~(detail::Step::inStep | detail::Step::disposeAsked | detail::Step::inPass);
    if ((state & detail::Step::disposeAsked) != 0) [[unlikely]] {
        _DisposeNow();
    }
}

inline void Coroutine::_Step(bool inExecutorPass) {
    std::uint32_t& word = _Word();
    if ((word & (detail::Step::inStep | detail::Step::stepped)) != 0) [[unlikely]] {
        _ThrowSelfResume();
    }
    if (!_block && !_next) {
        return;
    }
    word |= detail::Step::inStep | (inExecutorPass ? detail::Step::inPass : 0);
    try {
        if (_block) {
            _Resume();
        }
        if (_next) [[unlikely]] {
            _ResumeSiblings();
        }
    } catch (...) {
        _AfterFailedStep();
        throw;
    }
    _AfterStep();
}

} // namespace Velqor::Tarn
