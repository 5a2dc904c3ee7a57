#pragma once

#include "coroutines/i_block.hpp"
#include "monads/completion_status.hpp"
#include "monads/detail/checked.hpp"
#include "monads/detail/concurrent_run.hpp"
#include "monads/detail/monad_traits.hpp"
#include "monads/detail/shared_self.hpp"
#include "monads/i_monad.hpp"
#include "monads/shared_array.hpp"

#include <exception>
#include <initializer_list>
#include <memory>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace Velqor::Tarn {

/// The wait-all combinator: runs its members side by side, interleaved step by step on one thread, until
/// every one has ended, whatever the outcome, and then hands back each member's outcome as a
/// `CompletionStatus` in member order. It never fails (`Error()` is always null) and a failing member neither
/// stops it nor cancels the others.
///
/// One class name, three shapes, as partial specialisations of one variadic template:
/// - `WaitAllConcurrentMonad<T>`: any number of members of one type, as a shared array; the result is a
///   `SharedArray<CompletionStatus<T>>`.
/// - `WaitAllConcurrentMonad<T1, T2, Ts...>`: two members (the pair shape), three (the triple shape) or more;
///   the result is a shared immutable `std::tuple` of their statuses.
/// Either result is null until a run completes, and made new at completion.
///
/// One run: at the first step every member's `Do()` is called, first member first, and its block runs
/// directly in a coroutine of a private executor; every step then runs one pass, which resumes the members
/// still running from the last to the first. The combinator completes in the very step in which its last
/// member ends (within its first step when all end at once). An exception from a member's `Do()` or step
/// disposes every member coroutine of the run, first added first, then leaves the step; so does a missing
/// member list or member (`NullReferenceException`). Disposing a running block disposes the running members
/// the same way. The block cannot be reset (`NotSupportedException`).
template <class T, class... Ts>
class WaitAllConcurrentMonad;

/// The array shape (see the primary template).
template <class T>
class WaitAllConcurrentMonad<T> final : public IMonad<SharedArray<CompletionStatus<T>>>,
                                        public std::enable_shared_from_this<WaitAllConcurrentMonad<T>> {
public:
    using ResultType = SharedArray<CompletionStatus<T>>;

    /// Stores the member list (which may be null: the run then raises `NullReferenceException`).
    explicit WaitAllConcurrentMonad(SharedArray<MonadPtr<T>> ms) : _ms(std::move(ms)) {}

    /// One status per member, in member order, after a run has completed; null before.
    const ResultType& Result() const noexcept override { return _result; }
    /// Always null.
    const std::exception_ptr& Error() const noexcept override { return _noError; }
    /// A fresh block for one run; nothing runs until its first step.
    BlockPtr Do() override { return std::make_shared<Run>(detail::SharedSelf(*this)); }

private:
    class Run final : public detail::ConcurrentRun {
    public:
        explicit Run(std::shared_ptr<WaitAllConcurrentMonad> monad) noexcept : _monad(std::move(monad)) {}
        ~Run() override { Release(); }

        bool MoveNext() override {
            if (Finished()) {
                return false;
            }
            WaitAllConcurrentMonad& monad = *_monad;
            if (!Running()) {
                Guarded([&] {
                    _ms = monad._ms;
                    const std::vector<MonadPtr<T>>& ms =
                        detail::Checked(_ms, "A WaitAllConcurrentMonad has no member list");
                    Begin(ms.size());
                    for (const MonadPtr<T>& member : ms) {
                        Add(detail::Checked(member, "A WaitAllConcurrentMonad member is null").Do());
                    }
                });
            }
            if (!Pass()) {
                return Suspend();
            }
            auto statuses = std::make_shared<std::vector<CompletionStatus<T>>>();
            statuses->reserve(_ms->size());
            for (const MonadPtr<T>& member : *_ms) {
                statuses->emplace_back(*member);
            }
            monad._result = std::move(statuses);
            return EndRun();
        }

    private:
        std::shared_ptr<WaitAllConcurrentMonad> _monad;
        SharedArray<MonadPtr<T>> _ms;
    };

    const SharedArray<MonadPtr<T>> _ms;
    ResultType _result;
    const std::exception_ptr _noError;
};

/// The pair, triple and longer shapes (see the primary template).
template <class T1, class T2, class... Ts>
class WaitAllConcurrentMonad<T1, T2, Ts...> final
    : public IMonad<std::shared_ptr<
          const std::tuple<CompletionStatus<T1>, CompletionStatus<T2>, CompletionStatus<Ts>...>>>,
      public std::enable_shared_from_this<WaitAllConcurrentMonad<T1, T2, Ts...>> {
public:
    using Statuses = std::tuple<CompletionStatus<T1>, CompletionStatus<T2>, CompletionStatus<Ts>...>;
    using ResultType = std::shared_ptr<const Statuses>;

    /// Stores the members (any may be null: the run then raises `NullReferenceException`).
    explicit WaitAllConcurrentMonad(MonadPtr<T1> m1, MonadPtr<T2> m2, MonadPtr<Ts>... ms)
        : _ms(std::move(m1), std::move(m2), std::move(ms)...) {}

    /// The members' statuses after a run has completed; null before.
    const ResultType& Result() const noexcept override { return _result; }
    /// Always null.
    const std::exception_ptr& Error() const noexcept override { return _noError; }
    /// A fresh block for one run; nothing runs until its first step.
    BlockPtr Do() override { return std::make_shared<Run>(detail::SharedSelf(*this)); }

private:
    class Run final : public detail::ConcurrentRun {
    public:
        explicit Run(std::shared_ptr<WaitAllConcurrentMonad> monad) noexcept : _monad(std::move(monad)) {}
        ~Run() override { Release(); }

        bool MoveNext() override {
            if (Finished()) {
                return false;
            }
            WaitAllConcurrentMonad& monad = *_monad;
            if (!Running()) {
                Begin(sizeof...(Ts) + 2);
                Guarded([&] {
                    std::apply(
                        [&](const auto&... members) {
                            (Add(detail::Checked(members, "A WaitAllConcurrentMonad member is null").Do()),
                             ...);
                        },
                        monad._ms);
                });
            }
            if (!Pass()) {
                return Suspend();
            }
            monad._result = std::apply(
                [](const auto&... members) {
                    return std::make_shared<const Statuses>(CompletionStatus(*members)...);
                },
                monad._ms);
            return EndRun();
        }

    private:
        std::shared_ptr<WaitAllConcurrentMonad> _monad;
    };

    const std::tuple<MonadPtr<T1>, MonadPtr<T2>, MonadPtr<Ts>...> _ms;
    ResultType _result;
    const std::exception_ptr _noError;
};

namespace Monad {

/// The wait-all combinator over a shared member list (null raises `NullReferenceException` at the first
/// step).
template <class T>
MonadPtr<SharedArray<CompletionStatus<T>>> WaitAll(SharedArray<MonadPtr<T>> ms) {
    return std::make_shared<WaitAllConcurrentMonad<T>>(std::move(ms));
}

/// The wait-all combinator over a copy of `ms`.
template <class T>
MonadPtr<SharedArray<CompletionStatus<T>>> WaitAll(std::span<const MonadPtr<T>> ms) {
    return WaitAll<T>(std::make_shared<const std::vector<MonadPtr<T>>>(ms.begin(), ms.end()));
}

/// The wait-all combinator over a copy of `ms`.
template <class T>
MonadPtr<SharedArray<CompletionStatus<T>>> WaitAll(const std::vector<MonadPtr<T>>& ms) {
    return WaitAll<T>(std::span<const MonadPtr<T>>(ms));
}

/// The wait-all combinator over a variable-length list of one type: `Monad::WaitAll({a, b, c})`; give T
/// (`Monad::WaitAll<int>({a, b})`) when the members are pointers to concrete monad classes.
template <class T>
MonadPtr<SharedArray<CompletionStatus<T>>> WaitAll(std::initializer_list<MonadPtr<T>> ms) {
    return WaitAll<T>(std::span<const MonadPtr<T>>(ms.begin(), ms.size()));
}

/// The wait-all combinator over two or more members of their own types (the pair and triple shapes, and
/// longer); the result is a shared tuple of their statuses.
template <MonadPointer P1, MonadPointer P2, MonadPointer... Ps>
auto WaitAll(P1&& m1, P2&& m2, Ps&&... ms) {
    using Combinator = WaitAllConcurrentMonad<MonadResultOf<P1>, MonadResultOf<P2>, MonadResultOf<Ps>...>;
    return MonadPtr<typename Combinator::ResultType>(
        std::make_shared<Combinator>(std::forward<P1>(m1), std::forward<P2>(m2), std::forward<Ps>(ms)...));
}

} // namespace Monad
} // namespace Velqor::Tarn
