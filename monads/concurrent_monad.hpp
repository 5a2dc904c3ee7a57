#pragma once

#include "coroutines/i_block.hpp"
#include "monads/detail/checked.hpp"
#include "monads/detail/concurrent_member.hpp"
#include "monads/detail/concurrent_run.hpp"
#include "monads/detail/monad_traits.hpp"
#include "monads/detail/run_block.hpp"
#include "monads/detail/shared_self.hpp"
#include "monads/i_monad.hpp"
#include "monads/shared_array.hpp"

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <memory>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace Velqor::Tarn {

/// The all-of combinator: runs its members side by side, interleaved step by step on one thread, and
/// completes when every one has completed, with all their results in member order; it fails as soon as one
/// fails and then cancels the others.
///
/// One class name, three shapes, as partial specialisations of one variadic template:
/// - `ConcurrentMonad<T>`: any number of members of one type, as a shared array; the result is a
///   `SharedArray<T>`, null until a run succeeds.
/// - `ConcurrentMonad<T1, T2, Ts...>`: two members (the pair shape), three (the triple shape) or more, each
///   of its own type; the result is a `std::tuple` held by value, its items default until a run succeeds.
///
/// One run (both shapes):
/// - First step: one coroutine per member is added to a private executor, in member order; then every step
///   runs one pass, which resumes the members still running from the last to the first, each with the
///   step's `Coroutine::Delta()`. A member's `Do()` is called at its own first step, so the last member
///   starts (and takes its first step) before the first one is started.
/// - A member that ends with an error writes it as `Error()` (the member's exception itself); when several
///   fail in one pass, the one nearest the front survives.
/// - After each pass: all done without error: the result is built from the members' results, in member
///   order; an error: the members still running are disposed, first member first, and never stepped again.
///   The combinator completes in the very step in which its last member completes (within its first step
///   when all end at once) and fails in the step in which a member fails.
/// - An exception thrown out of a member's step disposes every member coroutine of the run, then leaves the
///   step. A missing member list or member raises `NullReferenceException` the same way.
/// - `Result()` and `Error()` are not cleared when a run starts: after a failed run, a new run ends after its
///   first pass with the old error.
/// Per run: one block, one coroutine and one wrapper block per member (the array shape makes all of them in
/// two allocations), one clean-up action, and on success the result array (array shape). The block cannot
/// be reset (`NotSupportedException`).
template <class T, class... Ts>
class ConcurrentMonad;

/// The array shape (see the primary template).
template <class T>
class ConcurrentMonad<T> final : public IMonad<SharedArray<T>>,
                                 public std::enable_shared_from_this<ConcurrentMonad<T>> {
public:
    /// Stores the member list (which may be null: the run then raises `NullReferenceException`).
    explicit ConcurrentMonad(SharedArray<MonadPtr<T>> ms) : _ms(std::move(ms)) {}

    /// The members' results in member order after a successful run; null before.
    const SharedArray<T>& Result() const noexcept override { return _result; }
    const std::exception_ptr& Error() const noexcept override { return _error; }
    /// A fresh block for one run; nothing runs until its first step.
    BlockPtr Do() override { return std::make_shared<Run>(detail::SharedSelf(*this)); }

private:
    // A member's wrapper reports here when the member's block ends: its error, if any, fails the run.
    friend class detail::ConcurrentMember<ConcurrentMonad, T>;
    using Member = detail::ConcurrentMember<ConcurrentMonad, T>;
    void MemberEnded(const MonadPtr<T>& member) {
        if (member->Error()) {
            _error = member->Error();
        }
    }

    class Run final : public detail::ConcurrentRun {
    public:
        explicit Run(std::shared_ptr<ConcurrentMonad> monad) noexcept : _monad(std::move(monad)) {}
        ~Run() override { Release(); }

        bool MoveNext() override {
            if (Finished()) {
                return false;
            }
            ConcurrentMonad& monad = *_monad;
            const bool allEnded = Running() ? Pass() : Guarded([&] {
                _ms = monad._ms;
                const std::vector<MonadPtr<T>>& ms =
                    detail::Checked(_ms, "A ConcurrentMonad has no member list");
                return BeginMembers(_members, monad, ms, "A ConcurrentMonad member is null");
            });
            if (monad._error) {
                return EndRun();
            }
            if (!allEnded) {
                return Suspend();
            }
            auto results = std::make_shared<std::vector<T>>();
            results->reserve(_ms->size());
            for (const MonadPtr<T>& member : *_ms) {
                results->push_back(member->Result());
            }
            monad._result = std::move(results);
            return EndRun();
        }

    private:
        std::shared_ptr<ConcurrentMonad> _monad;
        SharedArray<MonadPtr<T>> _ms;
        std::unique_ptr<Member[]> _members;
    };

    const SharedArray<MonadPtr<T>> _ms;
    SharedArray<T> _result;
    std::exception_ptr _error;
};

/// The pair, triple and longer shapes (see the primary template).
template <class T1, class T2, class... Ts>
class ConcurrentMonad<T1, T2, Ts...> final
    : public IMonad<std::tuple<T1, T2, Ts...>>,
      public std::enable_shared_from_this<ConcurrentMonad<T1, T2, Ts...>> {
public:
    using Members = std::tuple<MonadPtr<T1>, MonadPtr<T2>, MonadPtr<Ts>...>;
    using ResultType = std::tuple<T1, T2, Ts...>;

    /// Stores the members (any may be null: the run then raises `NullReferenceException`).
    explicit ConcurrentMonad(MonadPtr<T1> m1, MonadPtr<T2> m2, MonadPtr<Ts>... ms)
        : _ms(std::move(m1), std::move(m2), std::move(ms)...) {}

    /// The members' results after a successful run; default items before.
    const ResultType& Result() const noexcept override { return _result; }
    const std::exception_ptr& Error() const noexcept override { return _error; }
    /// A fresh block for one run; nothing runs until its first step.
    BlockPtr Do() override { return std::make_shared<Run>(detail::SharedSelf(*this)); }

private:
    // As in the array shape: a member that ends with an error fails the run.
    template <class, class>
    friend class detail::ConcurrentMember;
    template <class U>
    using Member = detail::ConcurrentMember<ConcurrentMonad, U>;
    template <class U>
    void MemberEnded(const MonadPtr<U>& member) {
        if (member->Error()) {
            _error = member->Error();
        }
    }

    class Run final : public detail::ConcurrentRun {
    public:
        explicit Run(std::shared_ptr<ConcurrentMonad> monad) noexcept : _monad(std::move(monad)) {}
        ~Run() override { Release(); }

        bool MoveNext() override {
            if (Finished()) {
                return false;
            }
            ConcurrentMonad& monad = *_monad;
            if (!Running()) {
                Begin(sizeof...(Ts) + 2);
                Guarded([&] {
                    std::apply([&](const auto&... members) { (_AddMember(monad, members), ...); }, monad._ms);
                });
            }
            const bool allEnded = Pass();
            if (monad._error) {
                return EndRun();
            }
            if (!allEnded) {
                return Suspend();
            }
            monad._result = std::apply(
                [](const auto&... members) { return ResultType(members->Result()...); }, monad._ms);
            return EndRun();
        }

    private:
        template <class U>
        void _AddMember(ConcurrentMonad& monad, const MonadPtr<U>& member) {
            Add(std::make_shared<Member<U>>(monad, member, "A ConcurrentMonad member is null"));
        }

        std::shared_ptr<ConcurrentMonad> _monad;
    };

    const Members _ms;
    ResultType _result{};
    std::exception_ptr _error;
};

namespace Monad {

/// The all-of combinator over a shared member list (null raises `NullReferenceException` at the first step).
template <class T>
MonadPtr<SharedArray<T>> WhenAll(SharedArray<MonadPtr<T>> ms) {
    return std::make_shared<ConcurrentMonad<T>>(std::move(ms));
}

/// The all-of combinator over a copy of `ms`.
template <class T>
MonadPtr<SharedArray<T>> WhenAll(std::span<const MonadPtr<T>> ms) {
    return WhenAll<T>(std::make_shared<const std::vector<MonadPtr<T>>>(ms.begin(), ms.end()));
}

/// The all-of combinator over a copy of `ms`.
template <class T>
MonadPtr<SharedArray<T>> WhenAll(const std::vector<MonadPtr<T>>& ms) {
    return WhenAll<T>(std::span<const MonadPtr<T>>(ms));
}

/// The all-of combinator over a variable-length list of one type: `Monad::WhenAll({a, b, c})`; give T
/// (`Monad::WhenAll<int>({a, b})`) when the members are pointers to concrete monad classes.
template <class T>
MonadPtr<SharedArray<T>> WhenAll(std::initializer_list<MonadPtr<T>> ms) {
    return WhenAll<T>(std::span<const MonadPtr<T>>(ms.begin(), ms.size()));
}

/// The all-of combinator over two or more members of their own types (the pair and triple shapes, and
/// longer); the result is a `std::tuple` of their results.
template <MonadPointer P1, MonadPointer P2, MonadPointer... Ps>
auto WhenAll(P1&& m1, P2&& m2, Ps&&... ms)
    -> MonadPtr<std::tuple<MonadResultOf<P1>, MonadResultOf<P2>, MonadResultOf<Ps>...>> {
    return std::make_shared<ConcurrentMonad<MonadResultOf<P1>, MonadResultOf<P2>, MonadResultOf<Ps>...>>(
        std::forward<P1>(m1), std::forward<P2>(m2), std::forward<Ps>(ms)...);
}

} // namespace Monad
} // namespace Velqor::Tarn
