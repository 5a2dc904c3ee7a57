#pragma once

#include "coroutines/detail/recycled.hpp"
#include "coroutines/exceptions.hpp"
#include "coroutines/i_block.hpp"
#include "monads/detail/monad_traits.hpp"
#include "monads/detail/owned_outcome.hpp"
#include "monads/detail/run_block.hpp"
#include "monads/detail/shared_self.hpp"
#include "monads/i_monad.hpp"
#include "monads/loop.hpp"
#include "monads/simple_monad.hpp"

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Velqor::Tarn {

/// Runs a monad made from a state, again and again: each iteration calls the reducer with the loop state,
/// runs the monad it returns (the effect) and reads the `Loop<T>` verdict in its result. A break ends the run
/// with its state as `Result()`; a continue makes its state the loop state for the next iteration. The
/// reducer is always called at least once, starting with the initial state.
///
/// - The reducer is unguarded: its exception leaves the step and nothing is stored.
/// - A reducer that returns null ends the run with `NullReferenceException` "The reducer returns null in
///   LoopMonad" as `Error()`.
/// - A failed effect ends the run with its error; `Result()` is unchanged.
///
/// Cost: no bound on iterations and no suspension between them: every iteration whose effect ends without
/// suspending runs within the same resume, without deepening the call stack (the coroutine steps nested
/// blocks iteratively, and effects of `Monad::With` are not even nested). The loop allocates nothing per
/// iteration; the effect the reducer makes is the reducer's own cost.
template <class T>
class LoopMonad final : public detail::OwnedOutcome<T>, public std::enable_shared_from_this<LoopMonad<T>> {
public:
    using Reducer = std::function<MonadPtr<Tarn::Loop<T>>(const T&)>;

    /// Stores both; nothing runs yet.
    LoopMonad(Reducer reducer, T initialState)
        : _initialState(std::move(initialState)), _reducer(std::move(reducer)) {}

    /// A fresh block for one run; allocates it.
    BlockPtr Do() override { return detail::MakeRecycled<Run>(detail::SharedSelf(*this)); }

private:
    class Run final : public detail::RunBlock {
    public:
        explicit Run(std::shared_ptr<LoopMonad> monad)
            : _monad(std::move(monad)), _state(_monad->_initialState) {}

        bool MoveNext() override {
            LoopMonad& monad = *_monad;
            if (_ended) {
                return false;
            }
            if (_effect) {
                if (!_Reduce(monad, *_effect)) {
                    return _End();
                }
                _effect.reset();
            }
            for (;;) {
                MonadPtr<Tarn::Loop<T>> effect = monad._reducer(_state);
                if (!effect) {
                    monad._error = std::make_exception_ptr(
                        NullReferenceException("The reducer returns null in LoopMonad"));
                    return _End();
                }
                // A monad made with `Monad::With` has its verdict already: no block to run.
                if (const SimpleMonad<Tarn::Loop<T>>* settled = detail::AsSettled(*effect)) {
                    if (!_Reduce(monad, *settled)) {
                        return _End();
                    }
                    continue;
                }
                BlockPtr block = effect->Do();
                if (!EndsAtOnce(block)) {
                    _effect = std::move(effect);
                    return Nest(std::move(block));
                }
                if (!_Reduce(monad, *effect)) {
                    return _End();
                }
            }
        }

    private:
        // Takes the ended effect's verdict; false when the run ends with it. `M` is the effect's own class
        // when known, so its outcome is read without a call through the interface.
        template <class M>
        bool _Reduce(LoopMonad& monad, const M& effect) {
            if (effect.Error()) {
                monad._error = effect.Error();
                return false;
            }
            const Tarn::Loop<T>& verdict = effect.Result();
            if (verdict.IsBreak()) {
                monad._result = verdict.State();
                return false;
            }
            _state = verdict.State();
            return true;
        }

        bool _End() {
            _ended = true;
            _effect.reset();
            return End();
        }

        std::shared_ptr<LoopMonad> _monad;
        T _state;
        MonadPtr<Tarn::Loop<T>> _effect;
        bool _ended = false;
    };

    const T _initialState;
    const Reducer _reducer;
};

namespace Monad {

/// A `LoopMonad` of `reducer` (a function from T to a monad of `Loop<T>`) and `initialState`; T is deduced
/// from the reducer's verdicts.
template <class F, class S>
auto Loop(F&& reducer, S&& initialState)
    -> MonadPtr<typename MonadResultOf<std::invoke_result_t<F&, const std::decay_t<S>&>>::StateType> {
    using T = typename MonadResultOf<std::invoke_result_t<F&, const std::decay_t<S>&>>::StateType;
    return std::make_shared<LoopMonad<T>>(typename LoopMonad<T>::Reducer(std::forward<F>(reducer)),
                                          T(std::forward<S>(initialState)));
}

} // namespace Monad
} // namespace Velqor::Tarn
