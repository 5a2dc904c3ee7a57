#pragma once

#include "coroutines/detail/recycled.hpp"
#include "monads/bind_monad.hpp"
#include "monads/detail/monad_traits.hpp"
#include "monads/i_monad.hpp"

#include <memory>
#include <type_traits>
#include <utility>

/// The compositions of `Monad` under query-style names.
namespace Velqor::Tarn::MonadLinq {

/// Exactly `Monad::Map(monad, selector)`.
template <MonadPointer P, class F>
auto Select(P&& monad, F&& selector) {
    return Monad::Map(std::forward<P>(monad), std::forward<F>(selector));
}

/// A `BindMonad` of `monad`, `binder` (from T to a monad of U) and `selector` (from T and U to V).
template <MonadPointer P, class B, class S>
requires MonadPointer < std::invoke_result_t < B&, const MonadResultOf<P>
& >> auto SelectMany(P&& monad, B&& binder, S&& selector) {
    using T = MonadResultOf<P>;
    using U = MonadResultOf<std::invoke_result_t<B&, const T&>>;
    using V = std::decay_t<std::invoke_result_t<S&, const T&, const U&>>;
    return MonadPtr<V>(detail::MakeRecycled<BindMonad<T, U, V>>(
        MonadPtr<T>(std::forward<P>(monad)), typename BindMonad<T, U, V>::Binder(std::forward<B>(binder)),
        typename BindMonad<T, U, V>::Selector(std::forward<S>(selector))));
}

} // namespace Velqor::Tarn::MonadLinq
