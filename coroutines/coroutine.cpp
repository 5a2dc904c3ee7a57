#include "coroutines/coroutine.hpp"

#include "coroutines/detail/coroutine_step.hpp"
#include "coroutines/detail/finish_epoch.hpp"
#include "coroutines/detail/sleep_block.hpp"
#include "coroutines/empty_block.hpp"
#include "coroutines/exceptions.hpp"

#include <atomic>
#include <cstdint>
#include <utility>

namespace Velqor::Tarn {

namespace {

constinit thread_local float currentDelta = 0.0f;
constinit std::atomic<std::uint64_t> finishEpoch{0};

constexpr const char* badYieldMessage = "Return type is not ether an iterator or an operation";

} // namespace

namespace detail {

std::uint64_t FinishEpoch() noexcept {
    return finishEpoch.load(std::memory_order_relaxed);
}
void NoteFinished() noexcept {
    finishEpoch.fetch_add(1, std::memory_order_relaxed);
}

} // namespace detail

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

Coroutine::Coroutine(BlockPtr block) noexcept : _block(std::move(block)) {
    if (!_block) {
        detail::NoteFinished();
    }
    _ClaimFrame();
}

void Coroutine::_SetBlock(BlockPtr block) noexcept {
    _ReleaseFrame();
    const BlockPtr previous = std::exchange(_block, std::move(block));
    _ClaimFrame();
    // `previous` goes last: whatever its destructor does finds this coroutine consistent.
}

BlockPtr Coroutine::_TakeBlock() noexcept {
    _ReleaseFrame();
    return std::move(_block);
}

void Coroutine::_ClaimFrame() noexcept {
    if (!_block || !_block->_isFrame) {
        return;
    }
    // A frame that another coroutine already steps by handle (a block shared between coroutines) is
    // stepped through its block instead.
    auto& block = static_cast<detail::FrameBlock&>(*_block);
    if (block.Frame() && block.Stepper() == nullptr) {
        block.SetStepper(this);
        _frame = block.Frame();
    }
}

void Coroutine::_ReleaseFrame() noexcept {
    if (_frame) {
        // `_frame` is set only while `_block` is the frame's block.
        static_cast<detail::FrameBlock&>(*_block).SetStepper(nullptr);
        _frame = nullptr;
    }
}

Coroutine::~Coroutine() {
    // Disposing innermost first keeps the release of a deep chain iterative: an outer frame that still
    // refers to a nested block finds that block already ended.
    try {
        _DisposeNow();
    } catch (...) {
        // A destructor cannot report it; Dispose() is the place where such an error can be seen.
    }
}

float Coroutine::Delta() noexcept {
    return currentDelta;
}

const BlockPtr& Coroutine::Empty() {
    static const BlockPtr empty = std::make_shared<EmptyBlock>();
    return empty;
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

bool Coroutine::_Continue(IBlock& block, const Yielded* yielded) {
    if ((_state & disposeRequested) != 0) {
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
    case Yielded::Kind::Block:
        if (_stack.capacity() == 0) {
            _stack.reserve(initialStackCapacity);
        }
        // `block` and `current` stay valid: the stack now holds the yielding block.
        _ReleaseFrame();
        _stack.push_back(std::move(_block));
        _SetBlock(current.AsBlock());
        return true;
    case Yielded::Kind::Operation: {
        // A copy, because the operation may dispose the block that holds `current`.
        const OperationPtr operation = current.AsOperation();
        operation->Execute(*this);
        if ((_state & disposeRequested) != 0) {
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
    const bool disposeNow = (_state & disposeRequested) != 0;
    _state = 0;
    if (disposeNow) {
        try {
            _DisposeNow();
        } catch (...) {
            // The step's own error is the one to report.
        }
    }
}

void Coroutine::_AfterStep() {
    const bool disposeNow = (_state & disposeRequested) != 0;
    _state = 0;
    if (disposeNow) {
        _DisposeNow();
    }
}

void Coroutine::_FinishFrameStep() {
    // Out of the frame's resume: from here on the frame is an ordinary suspended block.
    _state &= static_cast<std::uint8_t>(~inFrame);
    try {
        const Yielded* yielded = static_cast<detail::FrameBlock&>(*_block).AfterResume();
        if ((yielded == nullptr || !yielded->IsNone()) && _Continue(*_block, yielded)) {
            _Resume();
        }
    } catch (...) {
        _AfterFailedStep();
        throw;
    }
    _AfterStep();
}

void Coroutine::_ResumeWithSiblings() {
    if (!_block && !_next) {
        return;
    }
    _state = stepping;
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
    _AfterStep();
}

void Coroutine::Resume(float delta) {
    const DeltaScope deltaScope(delta);
    _ResumeInPass();
}

void Coroutine::_Unnest() {
    if (_stack.empty()) {
        _SetBlock(nullptr);
        detail::NoteFinished();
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
    if (_state != 0) {
        _state |= disposeRequested;
        return;
    }
    _DisposeNow();
}

void Coroutine::_DisposeNow() {
    for (Coroutine* coroutine = this; coroutine != nullptr; coroutine = coroutine->_next.get()) {
        coroutine->_Dispose();
    }
}

void Coroutine::_Dispose() {
    detail::NoteFinished();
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
