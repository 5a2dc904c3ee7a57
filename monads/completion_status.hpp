#pragma once

#include "coroutines/exceptions.hpp"
#include "monads/i_monad.hpp"

#include <exception>
#include <utility>

namespace Velqor::Tarn {

/// A snapshot of one monad's outcome, as the wait-all monads hand it back: its `Result()` and `Error()` side
/// by side. Immutable; it keeps no link to the monad it was made from.
template <class T>
class CompletionStatus {
public:
    /// A status of `result` and `error`.
    CompletionStatus(T result, std::exception_ptr error)
        : _result(std::move(result)), _error(std::move(error)) {}

    /// Copies the `Result()` and `Error()` that `monad` holds at this moment.
    explicit CompletionStatus(const IMonad<T>& monad) : _result(monad.Result()), _error(monad.Error()) {}

    /// As above; raises `NullReferenceException` when `monad` is null.
    explicit CompletionStatus(const MonadPtr<T>& monad) : CompletionStatus(_Checked(monad)) {}

    /// The member's result (meaningful when `Error()` is null).
    const T& Result() const noexcept { return _result; }
    /// The member's error, or null.
    const std::exception_ptr& Error() const noexcept { return _error; }

private:
    static const IMonad<T>& _Checked(const MonadPtr<T>& monad) {
        if (!monad) {
            throw NullReferenceException("A completion status needs a monad");
        }
        return *monad;
    }

    T _result;
    std::exception_ptr _error;
};

} // namespace Velqor::Tarn
