#pragma once

#include "coroutines/exceptions.hpp"
#include "coroutines/i_block.hpp"
#include "monads/detail/checked.hpp"
#include "monads/detail/concurrent_member.hpp"
#include "monads/detail/concurrent_run.hpp"
#include "monads/detail/monad_traits.hpp"
#include "monads/detail/run_block.hpp"
#include "monads/detail/shared_self.hpp"
#include "monads/i_monad.hpp"
#include "monads/shared_array.hpp"

#include <concepts>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace Velqor::Tarn {

/// The first-completed combinator: runs members of one result type side by side, interleaved step by step on
/// one thread, and ends as soon as one member decides; the members still running then are cancelled.
///
/// Two modes (`onlyCompleted`):
/// - true (`Monad::WhenAnyCompleted`): only a member that succeeds decides; failing members drop out. If all
///   fail, the combinator fails with an `AggregateException` holding every member's error in member order
///   (not in failure order), in the step in which the last one ends.
/// - false (`Monad::WhenAnyCompletedOrFaulted`): the first member to end decides, success or failure; a
///   failure becomes `Error()` as the member's exception itself.
/// An empty member list fails at the first step, in both modes, with an aggregate of no inner errors.
///
/// One run: one coroutine per member in a private executor, added in member order; each step runs one full
/// pass, resuming the members still running from the last to the first (a pass is never cut short). A
/// member's `Do()` is called at its own first step. When several members decide in one pass, the one nearest
/// the front wins; a decision beats the aggregate even when the decider was the last member running. The
/// losers (members still running) are disposed, first member first, and never stepped again.
///
/// The deciding member is kept in the monad, and neither it, `Result()` nor `Error()` is cleared when a run
/// starts; a success does not clear `Error()` either. An exception thrown out of a member's step disposes
/// every member coroutine of the run, then leaves the step, with nothing written; so does a missing member
/// list or member (`NullReferenceException`). The block cannot be reset (`NotSupportedException`). Per run:
/// one block, one coroutine and one wrapper block per member, one clean-up action; the aggregate only when no
/// member decides.
template <class T>
class FirstConcurrentMonad final : public IMonad<T>,
                                   public std::enable_shared_from_this<FirstConcurrentMonad<T>> {
public:
    /// Stores the member list (which may be null: the run then raises `NullReferenceException`) and the mode.
    FirstConcurrentMonad(SharedArray<MonadPtr<T>> ms, bool onlyCompleted)
        : _ms(std::move(ms)), _onlyCompleted(onlyCompleted) {}

    /// The deciding member's result after a run it decided by success; the default T before.
    const T& Result() const noexcept override { return _result; }
    /// The deciding member's error, or the aggregate; null until a run fails.
    const std::exception_ptr& Error() const noexcept override { return _error; }
    /// A fresh block for one run; nothing runs until its first step.
    BlockPtr Do() override { return std::make_shared<Run>(detail::SharedSelf(*this)); }

private:
    // A member's wrapper reports here when the member's block ends: in `onlyCompleted` mode only a success
    // decides. A later report overwrites an earlier one: a pass runs from the last member to the first, so
    // the decider nearest the front wins.
    friend class detail::ConcurrentMember<FirstConcurrentMonad, T>;
    using Member = detail::ConcurrentMember<FirstConcurrentMonad, T>;
    void MemberEnded(const MonadPtr<T>& member) {
        if (!member->Error() || !_onlyCompleted) {
            _any = member;
        }
    }

    class Run final : public detail::ConcurrentRun {
    public:
        explicit Run(std::shared_ptr<FirstConcurrentMonad> monad) noexcept : _monad(std::move(monad)) {}
        ~Run() override { Release(); }

        bool MoveNext() override {
            if (Finished()) {
                return false;
            }
            FirstConcurrentMonad& monad = *_monad;
            const bool allEnded = Running() ? Pass() : Guarded([&] {
                _ms = monad._ms;
                const std::vector<MonadPtr<T>>& ms =
                    detail::Checked(_ms, "A FirstConcurrentMonad has no member list");
                return BeginMembers(_members, monad, ms, "A FirstConcurrentMonad member is null");
            });
            if (monad._any) {
                if (monad._any->Error()) {
                    monad._error = monad._any->Error();
                } else {
                    monad._result = monad._any->Result();
                }
                return EndRun();
            }
            if (!allEnded) {
                return Suspend();
            }
            std::vector<std::exception_ptr> errors;
            errors.reserve(_ms->size());
            for (const MonadPtr<T>& member : *_ms) {
                errors.push_back(member->Error());
            }
            monad._error = std::make_exception_ptr(AggregateException(std::move(errors)));
            return EndRun();
        }

    private:
        std::shared_ptr<FirstConcurrentMonad> _monad;
        SharedArray<MonadPtr<T>> _ms;
        std::unique_ptr<Member[]> _members;
    };

    const SharedArray<MonadPtr<T>> _ms;
    MonadPtr<T> _any;
    const bool _onlyCompleted;
    T _result{};
    std::exception_ptr _error;
};

namespace detail {

template <class T>
MonadPtr<T> MakeFirst(std::span<const MonadPtr<T>> ms, bool onlyCompleted) {
    return std::make_shared<FirstConcurrentMonad<T>>(
        std::make_shared<const std::vector<MonadPtr<T>>>(ms.begin(), ms.end()), onlyCompleted);
}

template <class P, class... Ps>
concept SameResultMonads = MonadPointer<P> &&(MonadPointer<Ps>&&...) &&
                           (std::same_as<MonadResultOf<P>, MonadResultOf<Ps>> && ...);

} // namespace detail

namespace Monad {

/// The first member to succeed decides; all failing gives the aggregate. Over a shared member list (null
/// raises `NullReferenceException` at the first step).
template <class T>
MonadPtr<T> WhenAnyCompleted(SharedArray<MonadPtr<T>> ms) {
    return std::make_shared<FirstConcurrentMonad<T>>(std::move(ms), true);
}
/// As above, over a copy of `ms`.
template <class T>
MonadPtr<T> WhenAnyCompleted(std::span<const MonadPtr<T>> ms) {
    return detail::MakeFirst<T>(ms, true);
}
/// As above, over a copy of `ms`.
template <class T>
MonadPtr<T> WhenAnyCompleted(const std::vector<MonadPtr<T>>& ms) {
    return detail::MakeFirst<T>(std::span<const MonadPtr<T>>(ms), true);
}
/// As above, over a variable-length list: `Monad::WhenAnyCompleted(a, b, c)`.
template <class P, class... Ps>
requires detail::SameResultMonads<P, Ps...> MonadPtr<MonadResultOf<P>> WhenAnyCompleted(P&& m, Ps&&... ms) {
    const MonadPtr<MonadResultOf<P>> members[] = {std::forward<P>(m), std::forward<Ps>(ms)...};
    return detail::MakeFirst<MonadResultOf<P>>(members, true);
}

/// The first member to end decides, with its result or its error. Over a shared member list (null raises
/// `NullReferenceException` at the first step).
template <class T>
MonadPtr<T> WhenAnyCompletedOrFaulted(SharedArray<MonadPtr<T>> ms) {
    return std::make_shared<FirstConcurrentMonad<T>>(std::move(ms), false);
}
/// As above, over a copy of `ms`.
template <class T>
MonadPtr<T> WhenAnyCompletedOrFaulted(std::span<const MonadPtr<T>> ms) {
    return detail::MakeFirst<T>(ms, false);
}
/// As above, over a copy of `ms`.
template <class T>
MonadPtr<T> WhenAnyCompletedOrFaulted(const std::vector<MonadPtr<T>>& ms) {
    return detail::MakeFirst<T>(std::span<const MonadPtr<T>>(ms), false);
}
/// As above, over a variable-length list: `Monad::WhenAnyCompletedOrFaulted(a, b, c)`.
template <class P, class... Ps>
requires detail::SameResultMonads<P, Ps...> MonadPtr<MonadResultOf<P>> WhenAnyCompletedOrFaulted(P&& m,
                                                                                                 Ps&&... ms) {
    const MonadPtr<MonadResultOf<P>> members[] = {std::forward<P>(m), std::forward<Ps>(ms)...};
    return detail::MakeFirst<MonadResultOf<P>>(members, false);
}

} // namespace Monad
} // namespace Velqor::Tarn
