#pragma once

#include "monads/i_monad.hpp"

#include <concepts>
#include <memory>
#include <type_traits>

namespace Velqor::Tarn {

namespace detail {

template <class P>
struct MonadPointerTraits : std::false_type {};

template <class M>
requires requires {
    typename M::ResultType;
} && std::derived_from<M, IMonad<typename M::ResultType>>
struct MonadPointerTraits<std::shared_ptr<M>> : std::true_type {
    using Result = typename M::ResultType;
};

} // namespace detail

/// A `std::shared_ptr` to any monad class (`MonadPtr<T>`, `std::shared_ptr<ThreadedMonad<T>>`, ...), so the
/// combinators deduce T from what they are given.
template <class P>
concept MonadPointer = detail::MonadPointerTraits<std::remove_cvref_t<P>>::value;

/// The result type of the monad that `P` points to.
template <MonadPointer P>
using MonadResultOf = typename detail::MonadPointerTraits<std::remove_cvref_t<P>>::Result;

} // namespace Velqor::Tarn
