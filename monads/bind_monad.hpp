#pragma once

#include "coroutines/detail/recycled.hpp"
#include "coroutines/i_block.hpp"
#include "monads/detail/chain_release.hpp"
#include "monads/detail/checked.hpp"
#include "monads/detail/monad_traits.hpp"
#include "monads/detail/owned_outcome.hpp"
#include "monads/detail/run_block.hpp"
#include "monads/detail/shared_self.hpp"
#include "monads/i_monad.hpp"
#include "monads/none.hpp"
#include "monads/simple_monad.hpp"

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Velqor::Tarn {

/// Runs a first monad, makes a second monad from its result with the binder, runs that, and combines both
/// results with the selector. T, U: result types of the first and second monads; V: of the whole.
///
/// One run, and the step in which each part happens:
/// - first step: runs the first monad's block (unguarded: exceptions of its `Do()` or its steps leave the
///   step);
/// - in the step in which it ends: its error becomes `Error()` and the run ends; otherwise the binder is
///   called (an exception becomes `Error()`), the second monad is stored and its block is run;
/// - in the step in which that ends: its `Error()` is stored as `Error()` (so success clears an earlier
///   run's error); on success the selector combines the first result (read again) with the second (an
///   exception becomes `Error()`).
/// A bind whose inner monads end at once completes within the resume in which it starts.
///
/// The second monad is kept in the monad, not in the run: overlapping runs of one bind each read the one the
/// latest binder call stored. A binder that returns null raises `NullReferenceException` out of the step.
/// @warning A function that captures the monad that holds it makes a reference cycle that is never freed.
template <class T, class U, class V>
class BindMonad final : public detail::OwnedOutcome<V>,
                        public std::enable_shared_from_this<BindMonad<T, U, V>> {
public:
    using Binder = std::function<MonadPtr<U>(const T&)>;
    using Selector = std::function<V(const T&, const U&)>;

    /// Stores the three; nothing runs yet.
    BindMonad(MonadPtr<T> first, Binder binder, Selector selector)
        : _selector(std::move(selector)), _first(std::move(first)), _binder(std::move(binder)) {}
    /// Releases the monads it holds in a loop, so a chain of any length is released without deep recursion.
    ~BindMonad() override {
        detail::ReleaseLinked(std::move(_second));
        detail::ReleaseLinked(std::move(_first));
    }
    BindMonad(const BindMonad&) = delete;
    BindMonad& operator=(const BindMonad&) = delete;

    /// A fresh block for one run; allocates it.
    BlockPtr Do() override { return detail::MakeRecycled<Run>(detail::SharedSelf(*this)); }

private:
    class Run final : public detail::RunBlock {
    public:
        explicit Run(std::shared_ptr<BindMonad> monad) noexcept : _monad(std::move(monad)) {}

        bool MoveNext() override {
            BindMonad& monad = *_monad;
            switch (_stage) {
            case Stage::NotStarted: {
                BlockPtr first = detail::Checked(monad._first, "BindMonad has no first monad").Do();
                _stage = Stage::First;
                if (!EndsAtOnce(first)) {
                    return Nest(std::move(first));
                }
                [[fallthrough]];
            }
            case Stage::First: {
                const IMonad<T>& first = *monad._first;
                if (first.Error()) {
                    monad._error = first.Error();
                    return _End();
                }
                try {
                    monad._second = monad._binder(first.Result());
                } catch (...) {
                    monad._error = std::current_exception();
                    return _End();
                }
                BlockPtr second = detail::Checked(monad._second, "The binder returned no monad").Do();
                _stage = Stage::Second;
                if (!EndsAtOnce(second)) {
                    return Nest(std::move(second));
                }
                [[fallthrough]];
            }
            case Stage::Second: {
                const IMonad<U>& second = detail::Checked(monad._second, "The binder returned no monad");
                monad._error = second.Error();
                if (!monad._error) {
                    try {
                        monad._result = monad._selector(monad._first->Result(), second.Result());
                    } catch (...) {
                        monad._error = std::current_exception();
                    }
                }
                return _End();
            }
            case Stage::Ended:
                break;
            }
            return false;
        }

    private:
        enum class Stage { NotStarted, First, Second, Ended };

        bool _End() {
            _stage = Stage::Ended;
            return End();
        }

        std::shared_ptr<BindMonad> _monad;
        Stage _stage = Stage::NotStarted;
    };

    const Selector _selector;
    // Not const, so the destructor can hand it on (see `~BindMonad`); set once by the constructor.
    MonadPtr<T> _first;
    MonadPtr<U> _second;
    const Binder _binder;
};

namespace Monad {

/// Runs `monad`, then the monad that `binder` makes from its result; the whole has that monad's outcome.
/// The first monad's error is passed on without calling `binder`.
template <MonadPointer P, class F>
requires MonadPointer < std::invoke_result_t < F&, const MonadResultOf<P>
& >> auto Then(P&& monad, F&& binder)
         -> MonadPtr<MonadResultOf<std::invoke_result_t<F&, const MonadResultOf<P>&>>> {
    using T = MonadResultOf<P>;
    using U = MonadResultOf<std::invoke_result_t<F&, const T&>>;
    return detail::MakeRecycled<BindMonad<T, U, U>>(
        MonadPtr<T>(std::forward<P>(monad)), typename BindMonad<T, U, U>::Binder(std::forward<F>(binder)),
        [](const T&, const U& second) { return second; });
}

/// Runs `monad`, then calls `action` with its result in the same resume; the whole has the `None` value, or
/// the action's exception as its error. The first monad's error is passed on without calling `action`.
template <MonadPointer P, class F>
requires std::is_void_v < std::invoke_result_t < F&, const MonadResultOf<P>
& >> MonadPtr<None> Then(P&& monad, F&& action) {
    using T = MonadResultOf<P>;
    return detail::MakeRecycled<BindMonad<T, None, None>>(
        MonadPtr<T>(std::forward<P>(monad)), [](const T&) -> MonadPtr<None> { return NoneMonad(); },
        [action = std::function<void(const T&)>(std::forward<F>(action))](const T& first,
                                                                          const None& second) {
            action(first);
            return second;
        });
}

/// Runs `monad`, then applies `func` to its result in the same resume; the value becomes the result, an
/// exception the error. A failed `monad` never calls `func`.
template <MonadPointer P, class F>
auto Map(P&& monad, F&& func) -> MonadPtr<std::decay_t<std::invoke_result_t<F&, const MonadResultOf<P>&>>> {
    using T = MonadResultOf<P>;
    using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
    return detail::MakeRecycled<BindMonad<T, None, U>>(
        MonadPtr<T>(std::forward<P>(monad)), [](const T&) -> MonadPtr<None> { return NoneMonad(); },
        [func = std::function<U(const T&)>(std::forward<F>(func))](const T& first, const None&) {
            return func(first);
        });
}

} // namespace Monad
} // namespace Velqor::Tarn
