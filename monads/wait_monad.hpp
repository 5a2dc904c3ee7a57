#pragma once

#include "coroutines/i_block.hpp"
#include "monads/detail/owned_outcome.hpp"
#include "monads/detail/run_block.hpp"
#include "monads/detail/shared_self.hpp"
#include "monads/i_monad.hpp"
#include "monads/loop.hpp"
#include "monads/none.hpp"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace Velqor::Tarn {

/// A monad that polls: its run calls the reducer once per resume, starting with the initial state and then
/// with the state of the last verdict, and ends with that state as `Result()` in the step whose verdict is
/// `IsBreak()`. A reducer that breaks at once completes the run without suspending.
///
/// Errors: the first call of a run is unguarded (its exception leaves the step, nothing is stored); an
/// exception from a later call becomes `Error()`, with the state passed to that call as `Result()`.
/// Disposing a waiting run only drops it. Each `Do()` allocates one block.
template <class T>
class WaitMonad final : public detail::OwnedOutcome<T>, public std::enable_shared_from_this<WaitMonad<T>> {
public:
    using Reducer = std::function<Tarn::Loop<T>(const T&)>;

    /// Stores both; nothing runs yet.
    WaitMonad(Reducer reducer, T initialState)
        : _reducer(std::move(reducer)), _initialState(std::move(initialState)) {}

    BlockPtr Do() override { return std::make_shared<Run>(detail::SharedSelf(*this)); }

private:
    class Run final : public detail::RunBlock {
    public:
        explicit Run(std::shared_ptr<WaitMonad> monad) noexcept : _monad(std::move(monad)) {}

        bool MoveNext() override {
            if (_ended) {
                return false;
            }
            WaitMonad& monad = *_monad;
            if (!_last) {
                _last = monad._reducer(monad._initialState);
            } else {
                try {
                    _last = monad._reducer(_last->State());
                } catch (...) {
                    monad._error = std::current_exception();
                    monad._result = _last->State();
                    return _End();
                }
            }
            if (_last->IsBreak()) {
                monad._result = _last->State();
                return _End();
            }
            return Suspend();
        }

    private:
        bool _End() {
            _ended = true;
            _last.reset();
            return End();
        }

        std::shared_ptr<WaitMonad> _monad;
        std::optional<Tarn::Loop<T>> _last;
        bool _ended = false;
    };

    const Reducer _reducer;
    const T _initialState;
};

namespace Monad {

/// A `WaitMonad` of `reducer` (a function from T to `Loop<T>`) and `initialState`; T is the reducer's state
/// type.
template <class F, class S>
auto Wait(F&& reducer, S&& initialState)
    -> MonadPtr<typename std::decay_t<std::invoke_result_t<F&, const std::decay_t<S>&>>::StateType> {
    using T = typename std::decay_t<std::invoke_result_t<F&, const std::decay_t<S>&>>::StateType;
    return std::make_shared<WaitMonad<T>>(typename WaitMonad<T>::Reducer(std::forward<F>(reducer)),
                                          T(std::forward<S>(initialState)));
}

/// A monad that waits while `predicator()` returns true: it calls it once per resume and ends, with the
/// `None` value, in the first step in which it returns false (at once when it is false from the start).
template <class F>
MonadPtr<None> Wait(F&& predicator) {
    return std::make_shared<WaitMonad<None>>(
        [predicator = std::function<bool()>(std::forward<F>(predicator))](const None&) {
            return predicator() ? Tarn::Loop<None>::Continue(None{}) : Tarn::Loop<None>::Break(None{});
        },
        None{});
}

} // namespace Monad
} // namespace Velqor::Tarn
