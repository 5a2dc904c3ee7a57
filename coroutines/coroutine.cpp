#include "coroutines/coroutine.hpp"

#include "coroutines/detail/sleep_block.hpp"
#include "coroutines/empty_block.hpp"
#include "coroutines/exceptions.hpp"

#include <utility>

namespace Velqor::Tarn {

namespace {

constinit thread_local float currentDelta = 0.0f;

// Puts the thread's earlier delta back on every way out of a resume, errors included.
class DeltaScope {
public:
    explicit DeltaScope(float delta) noexcept : _saved(currentDelta) { currentDelta = delta; }
    ~DeltaScope() { currentDelta = _saved; }
    DeltaScope(const DeltaScope&) = delete;
    DeltaScope& operator=(const DeltaScope&) = delete;

private:
    float _saved;
};

constexpr const char* badYieldMessage = "Return type is not ether an iterator or an operation";

} // namespace

class Coroutine::BecomeOperation final : public Coroutine::IOperation {
public:
    explicit BecomeOperation(BlockPtr target) noexcept : _target(std::move(target)) {}

    void Execute(Coroutine& coroutine) override {
        // Taken out first so that a clean-up that looks at the coroutine never sees the old block.
        BlockPtr replaced = std::exchange(coroutine._block, _target);
        if (replaced) {
            _DisposeBlock(*replaced);
        }
    }

private:
    BlockPtr _target;
};

Coroutine::Coroutine(BlockPtr block) noexcept : _block(std::move(block)) {}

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

void Coroutine::Resume(float delta) {
    if (_stepping) {
        throw InvalidOperationException("A coroutine cannot be resumed from inside its own step");
    }
    DeltaScope deltaScope(delta);
    if (!_block && !_next) {
        return;
    }
    _stepping = true;
    try {
        if (_block) {
            _Resume();
        }
        _ResumeSiblings();
    } catch (...) {
        _stepping = false;
        if (_disposeRequested) {
            _DisposeNow();
        }
        throw;
    }
    _stepping = false;
    if (_disposeRequested) {
        _DisposeNow();
    }
}

void Coroutine::_Resume() {
    for (;;) {
        IBlock& block = *_block;
        const bool yielded = block.MoveNext();
        if (_disposeRequested) {
            return;
        }
        if (!yielded) {
            _DisposeBlock(block);
            _Unnest();
            if (!_block) {
                return;
            }
            continue;
        }
        const Yielded& current = block.Current();
        switch (current.GetKind()) {
        case Yielded::Kind::None:
            return;
        case Yielded::Kind::Block:
            if (_stack.capacity() == 0) {
                _stack.reserve(initialStackCapacity);
            }
            // `block` and `current` stay valid: the stack now holds the yielding block.
            _stack.push_back(std::move(_block));
            _block = current.AsBlock();
            continue;
        case Yielded::Kind::Operation: {
            // A copy, because the operation may dispose the block that holds `current`.
            const OperationPtr operation = current.AsOperation();
            operation->Execute(*this);
            if (_disposeRequested) {
                return;
            }
            // An operation of the caller's own that leaves no block ends this level like an ended block.
            if (!_block) {
                _Unnest();
                if (!_block) {
                    return;
                }
            }
            continue;
        }
        case Yielded::Kind::Other:
            break;
        }
        throw TarnException(badYieldMessage);
    }
}

void Coroutine::_Unnest() {
    if (_stack.empty()) {
        _block.reset();
        return;
    }
    _block = std::move(_stack.back());
    _stack.pop_back();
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
        } else {
            previous = sibling;
        }
    }
}

void Coroutine::Dispose() {
    if (_stepping) {
        _disposeRequested = true;
        return;
    }
    _DisposeNow();
}

void Coroutine::_DisposeNow() {
    _disposeRequested = false;
    for (Coroutine* coroutine = this; coroutine != nullptr; coroutine = coroutine->_next.get()) {
        coroutine->_Dispose();
    }
}

void Coroutine::_Dispose() {
    // Each block leaves the coroutine before its clean-up runs, so a clean-up that disposes or resumes the
    // coroutine again finds a consistent state.
    if (_block) {
        const BlockPtr block = std::move(_block);
        _DisposeBlock(*block);
    }
    while (!_stack.empty()) {
        const BlockPtr block = std::move(_stack.back());
        _stack.pop_back();
        _DisposeBlock(*block);
    }
}

} // namespace Velqor::Tarn
