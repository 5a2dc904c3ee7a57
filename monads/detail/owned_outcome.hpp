#pragma once

#include "monads/i_monad.hpp"

#include <exception>

namespace Velqor::Tarn::detail {

/// The result and error that a monad keeps itself, for the monads whose runs write their outcome into the
/// monad; the derived monad's runs assign `_result` and `_error` by its own rules. Both are handed out by
/// reference and stay valid as long as the monad. `T` must be default-constructible: `_result` holds the
/// default T until a run writes it.
template <class T>
class OwnedOutcome : public IMonad<T> {
public:
    const T& Result() const noexcept override { return _result; }
    const std::exception_ptr& Error() const noexcept override { return _error; }

protected:
    T _result{};
    std::exception_ptr _error;
};

} // namespace Velqor::Tarn::detail
