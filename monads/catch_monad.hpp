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

#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace Velqor::Tarn {

/// Runs a monad and, if it fails, runs the recovery monad that the handler makes from the error.
///
/// - Success of the first monad: its result becomes `Result()`, `Error()` is cleared; the handler is not
/// called.
/// - Failure: the handler is called with the error (whatever its kind; unguarded: its exception leaves the
///   step and nothing is stored) and its monad is run; that monad alone decides the outcome, so if it fails
///   the whole fails with its error, not with the first one.
/// Each part happens in the step in which the part before it ended. A handler that returns null raises
/// `NullReferenceException` out of the step.
template <class T>
class CatchMonad final : public detail::OwnedOutcome<T>, public std::enable_shared_from_this<CatchMonad<T>> {
public:
    using Handler = std::function<MonadPtr<T>(const std::exception_ptr&)>;

    /// Stores both; nothing runs yet.
    CatchMonad(MonadPtr<T> first, Handler handler) : _first(std::move(first)), _handler(std::move(handler)) {}
    /// Releases the monad it holds in a loop, so a chain of any length is released without deep recursion.
    ~CatchMonad() override { detail::ReleaseLinked(std::move(_first)); }
    CatchMonad(const CatchMonad&) = delete;
    CatchMonad& operator=(const CatchMonad&) = delete;

    /// A fresh block for one run; allocates it.
    BlockPtr Do() override { return detail::MakeRecycled<Run>(detail::SharedSelf(*this)); }

private:
    class Run final : public detail::RunBlock {
    public:
        explicit Run(std::shared_ptr<CatchMonad> monad) noexcept : _monad(std::move(monad)) {}

        bool MoveNext() override {
            CatchMonad& monad = *_monad;
            switch (_stage) {
            case Stage::NotStarted: {
                BlockPtr first = detail::Checked(monad._first, "CatchMonad has no first monad").Do();
                _stage = Stage::First;
                if (!EndsAtOnce(first)) {
                    return Nest(std::move(first));
                }
                [[fallthrough]];
            }
            case Stage::First: {
                const IMonad<T>& first = *monad._first;
                if (!first.Error()) {
                    monad._result = first.Result();
                    monad._error = nullptr;
                    return _End();
                }
                _recovery = monad._handler(first.Error());
                BlockPtr recovery = detail::Checked(_recovery, "The handler returned no monad").Do();
                _stage = Stage::Recovery;
                if (!EndsAtOnce(recovery)) {
                    return Nest(std::move(recovery));
                }
                [[fallthrough]];
            }
            case Stage::Recovery:
                monad._result = _recovery->Result();
                monad._error = _recovery->Error();
                return _End();
            case Stage::Ended:
                break;
            }
            return false;
        }

    private:
        enum class Stage { NotStarted, First, Recovery, Ended };

        bool _End() {
            _stage = Stage::Ended;
            _recovery.reset();
            return End();
        }

        std::shared_ptr<CatchMonad> _monad;
        MonadPtr<T> _recovery;
        Stage _stage = Stage::NotStarted;
    };

    // Not const, so the destructor can hand it on (see `~CatchMonad`); set once by the constructor.
    MonadPtr<T> _first;
    const Handler _handler;
};

namespace Monad {

/// A `CatchMonad` of `monad` and `handler` (a function from the error, a `std::exception_ptr`, to a monad of
/// the same result type).
template <MonadPointer P, class F>
MonadPtr<MonadResultOf<P>> Catch(P&& monad, F&& handler) {
    using T = MonadResultOf<P>;
    return detail::MakeRecycled<CatchMonad<T>>(MonadPtr<T>(std::forward<P>(monad)),
                                               typename CatchMonad<T>::Handler(std::forward<F>(handler)));
}

} // namespace Monad
} // namespace Velqor::Tarn
