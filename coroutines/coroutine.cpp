#include "coroutines/coroutine.hpp"

#include "coroutines/block.hpp"
#include "coroutines/detail/coroutine_step.hpp"
#include "coroutines/detail/finish_epoch.hpp"
#include "coroutines/detail/frame_block.hpp"
#include "coroutines/detail/sleep_block.hpp"
#include "coroutines/exceptions.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

namespace Velqor::Tarn {

namespace {

constinit thread_local float currentDelta = 0.0f;
constinit std::atomic<std::uint64_t> finishEpoch{0};

constexpr const char* badYieldMessage = "Return type is not ether an iterator or an operation";

constexpr std::uint32_t Without(std::uint32_t word, std::uint32_t bits) noexcept {
    return word & ~bits;
}

// Resumes the frame after `cell` from the step's own loop, its word set to `word`. Where frames hand the
// thread over, it is marked so that its own end comes back to the loop, and it may hand over afresh.
void ResumeFromLoop(detail::StepCell* cell, std::uint32_t word) {
#if VELQOR_TARN_HANDS_OVER
    cell->word = word | detail::Step::loopResumed;
    cell->handOvers = detail::handOverLimit;
    detail::FrameAfter(cell).resume();
    cell->word &= ~detail::Step::loopResumed;
#else
    cell->word = word;
    detail::FrameAfter(cell).resume();
#endif
}

} // namespace

namespace detail {

std::uint64_t FinishEpoch() noexcept {
    return finishEpoch.load(std::memory_order_relaxed);
}
void NoteFinished() noexcept {
    finishEpoch.fetch_add(1, std::memory_order_relaxed);
}

} // namespace detail

using detail::Step::anchor;
using detail::Step::away;
using detail::Step::coroutineBits;
using detail::Step::disposeAsked;
using detail::Step::gone;
using detail::Step::inPass;
using detail::Step::inStep;
using detail::Step::ownWord;
using detail::Step::stepped;

Coroutine::DeltaScope::DeltaScope(float delta) noexcept : _saved(currentDelta) {
    currentDelta = delta;
}
Coroutine::DeltaScope::~DeltaScope() {
    currentDelta = _saved;
}

class Coroutine::BecomeOperation final : public Coroutine::IOperation {
public:
    explicit BecomeOperation(BlockPtr target) noexcept : _target(std::move(target)) {}

    void Execute(Coroutine& coroutine) override {
        // Taken out first so that a clean-up that looks at the coroutine never sees the old block.
        BlockPtr replaced = coroutine._TakeBlock();
        coroutine._SetBlock(_target);
        if (replaced) {
            _DisposeBlock(*replaced);
        }
    }

private:
    BlockPtr _target;
};

Coroutine::Coroutine(BlockPtr block) noexcept : _home(&_ownCell), _block(std::move(block)) {
    _isCoroutine = true;
    _ownCell.owner = this;
    _ownCell.word = ownWord;
    // A coroutine-function block that no other coroutine anchors becomes this coroutine's anchor: its word
    // holds this coroutine's step state, so a step reads and writes one cache line, the frame's.
    if (_block && _block->_isFrame) {
        detail::StepCell& cell = static_cast<detail::FrameBlock&>(*_block).Cell();
        if ((cell.word & (anchor | gone)) == 0) {
            cell.word |= anchor;
            cell.owner = this;
            _home = &cell;
            _anchor = _block;
        }
    }
    _Track();
}

void Coroutine::_Track() noexcept {
    IBlock* const block = _block.get();
    _cell = block != nullptr && block->_isFrame ? &static_cast<detail::FrameBlock*>(block)->Cell() : nullptr;
    if (!_anchor) {
        return;
    }
    // The step state moves with the current block: into the anchor's word while the anchor frame is current
    // (a step may then be one resume of it), into this coroutine's own word while it is away, so that the
    // steps of a coroutine nested elsewhere do not touch the anchor's line. The anchor's word then reads
    // away.
    detail::StepCell* const anchorCell = &static_cast<detail::FrameBlock&>(*_anchor).Cell();
    detail::StepCell* const home = block == _anchor.get() ? anchorCell : &_ownCell;
    if (home == _home) {
        return;
    }
    constexpr std::uint32_t stepState = inStep | disposeAsked | inPass;
    const std::uint32_t state = _home->word & stepState;
    if (home == anchorCell) {
        anchorCell->word = Without(anchorCell->word, away) | state;
        _ownCell.word = ownWord;
    } else {
        anchorCell->word = Without(anchorCell->word, stepState) | away;
        _ownCell.word = ownWord | state;
    }
    _home = home;
}

void Coroutine::_SetBlock(BlockPtr block) noexcept {
    const BlockPtr previous = std::exchange(_block, std::move(block));
    _Track();
    // `previous` goes last: whatever its destructor does finds this coroutine consistent.
}

BlockPtr Coroutine::_TakeBlock() noexcept {
    BlockPtr block = std::move(_block);
    _Track();
    return block;
}

Coroutine::~Coroutine() {
    // Disposing innermost first keeps the release of a deep chain iterative: an outer frame that still
    // refers to a nested block finds that block already ended. Nothing can hold this coroutine any more, so
    // no executor needs to hear that it finished.
    try {
        _DisposeNow(false);
    } catch (...) {
        // A destructor cannot report it; Dispose() is the place where such an error can be seen.
    }
    if (_anchor) {
        // The frame may outlive this coroutine (another holds its block): it is nobody's anchor any more.
        detail::StepCell& anchorCell = static_cast<detail::FrameBlock&>(*_anchor).Cell();
        anchorCell.word = Without(anchorCell.word, anchor | coroutineBits);
        anchorCell.owner = nullptr;
    }
}

float Coroutine::Delta() noexcept {
    return currentDelta;
}

BlockPtr Coroutine::Sleep(float remain) {
    return std::make_shared<detail::SleepBlock>(remain);
}

OperationPtr Coroutine::Become(BlockPtr block) {
    if (!block) {
        throw NullReferenceException("Coroutine::Become needs a block");
    }
    return std::make_shared<BecomeOperation>(std::move(block));
}

void Coroutine::_RunInline(detail::StepCell& top) {
    using namespace detail::Step;
    // The frames hand the thread to each other on their own (see `BlockPromise::NestAwaiter`); this loop
    // takes over where they stopped: at a frame suspended on a child, go down to the innermost child; a child
    // never started (the hand-overs ran out) is started; a child that ended plainly, with its parent able to
    // go on, is destroyed and its parent goes on. The top frame, or a child that needs the coroutine (it
    // suspended, yielded, failed or was disposed, or the coroutine is to be disposed), ends the run with the
    // chain still linked, for `_Adopt`. A frame this loop resumes is marked, so that its own end comes back
    // here and `at` stays a live frame of the chain.
    detail::StepCell* at = &top;
    for (;;) {
        detail::StepCell* ran = at;
        while ((ran->word & nesting) != 0) {
            ran->word &= ~stepped;
            detail::FrameChunk& chunk = detail::FrameChunk::OfCell(ran);
            ran = chunk.inlineOrphan ? &detail::FrameBlock::InlineChildOf(chunk)->cell
                                     : &chunk.inlineChild->_fresh->cell;
        }
        if (ran->word == 0) {
            // Linked, never started.
            ResumeFromLoop(ran, stepped);
            at = ran;
            continue;
        }
        ran->word &= ~stepped;
        if (ran == &top || (ran->word & frameBits) != ended || (_Word() & disposeAsked) != 0) {
            return;
        }
        detail::StepCell* const up = detail::FrameChunk::OfCell(ran).inlineParent;
        if ((up->word & gone) != 0) {
            return;
        }
        // Ended plainly: nothing can hold it (it was never asked for as a block).
        detail::FrameChunk& upChunk = detail::FrameChunk::OfCell(up);
        upChunk.inlineChild->_fresh = nullptr;
        upChunk.inlineChild = nullptr;
        detail::FrameBlock::DestroyFresh(detail::FrameChunk::OfCell(ran));
        ResumeFromLoop(up, (up->word & ~nesting) | stepped);
        at = up;
    }
}

void Coroutine::_Adopt() {
    // Room for the whole chain first, so that taking it in cannot fail half-way.
    std::size_t length = 0;
    for (detail::FrameChunk* chunk = &static_cast<detail::FrameBlock&>(*_block).Chunk();
         (chunk->cell.word & detail::Step::nesting) != 0; chunk = detail::FrameBlock::InlineChildOf(*chunk)) {
        ++length;
    }
    if (_stack.capacity() - _stack.size() < length) {
        _stack.reserve(std::max({_stack.size() + length, 2 * _stack.capacity(), initialStackCapacity}));
    }
    for (std::size_t i = 0; i < length; ++i) {
        auto& frame = static_cast<detail::FrameBlock&>(*_block);
        frame.Cell().word &= ~detail::Step::nesting;
        BlockPtr child = frame.TakeInline();
        _stack.push_back(std::move(_block));
        _SetBlock(std::move(child));
    }
}

const Yielded* Coroutine::_AfterFrameResume() {
    if ((_cell->word & detail::Step::nesting) != 0) {
        _RunInline(*_cell);
        return _AfterInlineRun();
    }
    return static_cast<detail::FrameBlock&>(*_block).AfterResume();
}

const Yielded* Coroutine::_AfterInlineRun() {
    detail::StepCell& cell = *_cell;
    if ((cell.word & detail::Step::frameBits) == 0) {
        // Its children ended, and it went on to a yield of none.
        return &detail::FrameChunk::OfCell(&cell).current;
    }
    if ((cell.word & detail::Step::nesting) != 0) {
        _Adopt();
    }
    return static_cast<detail::FrameBlock&>(*_block).AfterResume();
}

bool Coroutine::_Continue(IBlock& block, const Yielded* yielded) {
    if ((_Word() & disposeAsked) != 0) {
        return false;
    }
    if (yielded == nullptr) {
        _DisposeBlock(block);
        _Unnest();
        return static_cast<bool>(_block);
    }
    const Yielded& current = *yielded;
    switch (current.GetKind()) {
    case Yielded::Kind::None:
        return false;
    case Yielded::Kind::Block: {
        const BlockPtr& nested = current.AsBlock();
        // The shared empty block would end at once and be disposed, which does nothing: go on instead.
        if (detail::IsEmptyBlock(nested.get())) {
            return true;
        }
        if (_stack.capacity() == 0) {
            _stack.reserve(initialStackCapacity);
        }
        // `block` and `current` stay valid: the stack now holds the yielding block.
        _stack.push_back(std::move(_block));
        _SetBlock(nested);
        return true;
    }
    case Yielded::Kind::Operation: {
        // A copy, because the operation may dispose the block that holds `current`.
        const OperationPtr operation = current.AsOperation();
        operation->Execute(*this);
        if ((_Word() & disposeAsked) != 0) {
            return false;
        }
        // An operation of the caller's own that leaves no block ends this level like an ended block.
        if (!_block) {
            _Unnest();
        }
        return static_cast<bool>(_block);
    }
    case Yielded::Kind::Other:
        break;
    }
    throw TarnException(badYieldMessage);
}

void Coroutine::_ThrowSelfResume() {
    throw InvalidOperationException("A coroutine cannot be resumed from inside its own step");
}

void Coroutine::_AfterFailedStep() noexcept {
    std::uint32_t& word = _Word();
    const bool disposeNow = (word & disposeAsked) != 0;
    word = Without(word, inStep | disposeAsked | inPass);
    if (disposeNow) {
        try {
            _DisposeNow();
        } catch (...) {
            // The step's own error is the one to report.
        }
    }
}

void Coroutine::_AfterDirectStep(bool inExecutorPass) {
    // Out of the frame's resume: from here on the frame is an ordinary suspended block of a full step.
    std::uint32_t& word = _Word();
    word = Without(word, stepped) | inStep | (inExecutorPass ? inPass : 0);
    const bool ranInline = (word & detail::Step::frameBits) == detail::Step::nesting;
    if (ranInline) {
        // The frame yielded a fresh child and nothing else: run it (running frames raises nothing). When the
        // children end and the frame goes on to a yield of none, with no dispose asked, the step is over.
        _RunInline(*_cell);
        if ((word & (detail::Step::frameBits | disposeAsked)) == 0) {
            word = Without(word, inStep | inPass);
            return;
        }
    }
    try {
        const Yielded* yielded = ranInline ? _AfterInlineRun() : _AfterFrameResume();
        if ((yielded == nullptr || !yielded->IsNone()) && _Continue(*_block, yielded)) {
            _Resume();
        }
    } catch (...) {
        _AfterFailedStep();
        throw;
    }
    _AfterStep();
}

void Coroutine::Resume(float delta) {
    const DeltaScope deltaScope(delta);
    bool resumed = false;
    if (detail::StepDirect(_home, resumed)) [[likely]] {
        return;
    }
    if (resumed) {
        _AfterDirectStep(false);
    } else {
        _Step(false);
    }
}

void Coroutine::_NoteFinished() noexcept {
    // A pass that runs this step looks at `Finished` after it; anyone else relies on the count.
    if ((_Word() & inPass) == 0) {
        detail::NoteFinished();
    }
}

void Coroutine::_Unnest() {
    if (_stack.empty()) {
        _SetBlock(nullptr);
        _NoteFinished();
        return;
    }
    BlockPtr outer = std::move(_stack.back());
    _stack.pop_back();
    _SetBlock(std::move(outer));
}

void Coroutine::_ResumeSiblings() {
    Coroutine* previous = this;
    while (Coroutine* sibling = previous->_next.get()) {
        if (sibling->_block) {
            sibling->_Resume();
        }
        if (!sibling->_block) {
            std::shared_ptr<Coroutine> after = sibling->_next;
            previous->_next = std::move(after);
            detail::NoteFinished();
        } else {
            previous = sibling;
        }
    }
}

void Coroutine::Dispose() {
    if ((_Word() & (inStep | stepped)) != 0) {
        _Word() |= disposeAsked;
        // Children running inline hand the thread back to the step, not on to their parents, so no frame
        // goes on after the dispose was asked.
        for (detail::StepCell* cell = _cell; cell != nullptr;) {
            cell->word |= detail::Step::halted;
            if ((cell->word & detail::Step::nesting) == 0) {
                break;
            }
            cell = &detail::FrameBlock::InlineChildOf(detail::FrameChunk::OfCell(cell))->cell;
        }
        return;
    }
    _DisposeNow();
}

void Coroutine::_DisposeNow(bool noteFinished) {
    for (Coroutine* coroutine = this; coroutine != nullptr; coroutine = coroutine->_next.get()) {
        coroutine->_Dispose(noteFinished);
    }
}

void Coroutine::_Dispose(bool noteFinished) {
    if (noteFinished) {
        detail::NoteFinished();
    }
    // Each block leaves the coroutine before its clean-up runs, so a clean-up that disposes or resumes the
    // coroutine again finds a consistent state.
    if (_block) {
        const BlockPtr block = _TakeBlock();
        _DisposeBlock(*block);
    }
    while (!_stack.empty()) {
        const BlockPtr block = std::move(_stack.back());
        _stack.pop_back();
        _DisposeBlock(*block);
    }
}

} // namespace Velqor::Tarn
