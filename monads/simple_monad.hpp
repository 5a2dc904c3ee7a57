#pragma once

#include "coroutines/coroutine.hpp"
#include "coroutines/detail/recycled.hpp"
#include "monads/i_monad.hpp"
#include "monads/none.hpp"

#include <concepts>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace Velqor::Tarn {

/// A monad whose outcome is fixed when it is made: already succeeded with a result, or already failed.
/// `Do()` returns the shared `Coroutine::Empty()`, so a block that yields it goes on within the same resume;
/// running it again is harmless. Made by `Monad::With` and `Monad::WithError`.
template <class T>
class SimpleMonad final : public IMonad<T> {
public:
    /// Succeeded with `result`.
    explicit SimpleMonad(T result) : _result(std::move(result)) { this->_settled = true; }
    /// Failed with `error`; `Result()` is the default T.
    explicit SimpleMonad(std::exception_ptr error) requires(!std::same_as<T, std::exception_ptr>)
        : _error(std::move(error)) {
        this->_settled = true;
    }

    const T& Result() const noexcept override { return _result; }
    const std::exception_ptr& Error() const noexcept override { return _error; }
    /// The shared empty block; allocates nothing.
    BlockPtr Do() override { return Coroutine::Empty(); }

private:
    T _result{};
    std::exception_ptr _error;
};

namespace detail {

/// `monad` as the `SimpleMonad` it is, or null: its outcome can be read at once, without running it.
template <class T>
const SimpleMonad<T>* AsSettled(const IMonad<T>& monad) noexcept {
    return monad._settled ? static_cast<const SimpleMonad<T>*>(&monad) : nullptr;
}

} // namespace detail

namespace Monad {

/// A monad that has already succeeded with `value`. Allocates the monad (a recycled block: made in a loop, it
/// costs little).
template <class V>
MonadPtr<std::decay_t<V>> With(V&& value) {
    return detail::MakeRecycled<SimpleMonad<std::decay_t<V>>>(std::forward<V>(value));
}

/// A monad of result type T that has already failed with `error`.
template <class T>
MonadPtr<T> WithError(std::exception_ptr error) {
    return detail::MakeRecycled<SimpleMonad<T>>(std::move(error));
}

/// The same as `WithError<T>(error)`; the second argument only fixes T.
template <class T>
MonadPtr<T> WithError(std::exception_ptr error, const T&) {
    return WithError<T>(std::move(error));
}

/// The one shared monad that has succeeded with the `None` value; made at first use, never changes, safe to
/// run from any number of coroutines and threads. A function rather than a variable, so that it is ready
/// whenever it is first asked for, also during static initialisation.
inline const std::shared_ptr<SimpleMonad<None>>& NoneMonad() {
    static const std::shared_ptr<SimpleMonad<None>> none = std::make_shared<SimpleMonad<None>>(None{});
    return none;
}

} // namespace Monad
} // namespace Velqor::Tarn
