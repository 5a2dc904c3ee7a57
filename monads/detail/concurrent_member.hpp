#pragma once

#include "coroutines/i_block.hpp"
#include "monads/detail/checked.hpp"
#include "monads/detail/run_block.hpp"
#include "monads/i_monad.hpp"
#include "monads/simple_monad.hpp"

namespace Velqor::Tarn::detail {

/// The wrapper that runs one member of a concurrent monad in the run's coroutine: at its first step it calls
/// the member's `Do()` and runs that block nested; once the block ends it calls
/// `owner.MemberEnded(member)` once, which is where each combinator applies its own rule. A disposed wrapper
/// lets go of the member's block (its coroutine disposes it) and reports nothing.
///
/// Default-constructible and bound later so that an array shape can make all its wrappers in one allocation;
/// the run that owns the wrapper keeps the owner and the member alive.
template <class Owner, class T>
class ConcurrentMember final : public RunBlock {
public:
    ConcurrentMember() = default;
    /// As `Bind`.
    ConcurrentMember(Owner& owner, const MonadPtr<T>& member, const char* nullMessage) noexcept {
        Bind(owner, member, nullMessage);
    }
    ConcurrentMember(const ConcurrentMember&) = delete;
    ConcurrentMember& operator=(const ConcurrentMember&) = delete;

    /// `nullMessage` (a string literal) is raised as `NullReferenceException` when the member is null.
    void Bind(Owner& owner, const MonadPtr<T>& member, const char* nullMessage) noexcept {
        _owner = &owner;
        _member = &member;
        _nullMessage = nullMessage;
    }

    /// The wrapper's first step, taken by the run itself: calls the member's `Do()`. True when the member's
    /// block ends at once, so the member has ended (and reported) without needing a coroutine; else the block
    /// is kept for the wrapper's first step in its coroutine, which runs it nested.
    bool StartAtOnce() {
        _started = true;
        IMonad<T>& member = Checked(*_member, _nullMessage);
        // A monad that is already complete runs nothing: no need to ask it for its (empty) block.
        if (AsSettled(member) == nullptr) {
            BlockPtr block = member.Do();
            if (!EndsAtOnce(block)) {
                _first = std::move(block);
                return false;
            }
        }
        _ended = true;
        _owner->MemberEnded(*_member);
        return true;
    }

    bool MoveNext() override {
        if (!_started) {
            _started = true;
            BlockPtr block = Checked(*_member, _nullMessage).Do();
            if (!EndsAtOnce(block)) {
                return Nest(std::move(block));
            }
        } else if (_first) {
            return Nest(std::move(_first));
        } else if (_ended) {
            return false;
        }
        _ended = true;
        _owner->MemberEnded(*_member);
        return End();
    }

    /// Lets go of the member's block, which its coroutine disposes.
    void Dispose() override {
        _ended = true;
        _first.reset();
        End();
    }

private:
    Owner* _owner = nullptr;
    const MonadPtr<T>* _member = nullptr;
    const char* _nullMessage = nullptr;
    // The member's block between `StartAtOnce` and the first step in its coroutine.
    BlockPtr _first;
    bool _started = false;
    bool _ended = false;
};

} // namespace Velqor::Tarn::detail
