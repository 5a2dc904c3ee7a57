#pragma once

#include "coroutines/exceptions.hpp"

#include <memory>

namespace Velqor::Tarn::detail {

/// The owning pointer of a monad that derives from `std::enable_shared_from_this`. A run's block keeps its
/// monad alive through it, so `Monad::With(1)->Do()` stays valid after the temporary monad is gone.
/// Raises `InvalidOperationException` for a monad not held by a `std::shared_ptr` (make them with
/// `std::make_shared` or the `Monad` factories).
template <class M>
std::shared_ptr<M> SharedSelf(M& monad) {
    std::shared_ptr<M> self = monad.weak_from_this().lock();
    if (!self) {
        throw InvalidOperationException("A monad must be held by a std::shared_ptr to be run");
    }
    return self;
}

} // namespace Velqor::Tarn::detail
