#pragma once

#include "coroutines/i_block.hpp"
#include "monads/detail/run_block.hpp"
#include "monads/detail/shared_self.hpp"
#include "monads/i_monad.hpp"

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Velqor::Tarn {

/// A monad that calls a function synchronously: it is its own block, whose one step calls the function and
/// ends. A returned value becomes `Result()`; any exception becomes `Error()` (with `Result()` unchanged).
/// A later successful run stores the new result and leaves an earlier run's `Error()` in place.
///
/// `Do()` returns the monad itself and allocates nothing. Its current value is always none, `Reset` does
/// nothing and it has no dispose action. Hold it in a `std::shared_ptr` (`Monad::WithFunc` does).
template <class T>
class FuncMonad final : public IMonad<T>, public IBlock, public std::enable_shared_from_this<FuncMonad<T>> {
public:
    using Func = std::function<T()>;

    /// Stores `func`; nothing runs yet.
    explicit FuncMonad(Func func) : _func(std::move(func)) {}

    const T& Result() const noexcept override { return _result; }
    const std::exception_ptr& Error() const noexcept override { return _error; }
    /// The monad itself.
    BlockPtr Do() override { return detail::SharedSelf(*this); }

    /// Calls the function, stores its outcome and ends.
    bool MoveNext() override {
        try {
            _result = _func();
        } catch (...) {
            _error = std::current_exception();
        }
        return false;
    }
    const Yielded& Current() const noexcept override { return detail::NoneYielded(); }
    void Reset() override {}

private:
    const Func _func;
    T _result{};
    std::exception_ptr _error;
};

namespace Monad {

/// A `FuncMonad` of `func`, a function that takes nothing; T is what it returns.
template <class F>
auto WithFunc(F&& func) -> MonadPtr<std::decay_t<std::invoke_result_t<F&>>> {
    using T = std::decay_t<std::invoke_result_t<F&>>;
    return std::make_shared<FuncMonad<T>>(typename FuncMonad<T>::Func(std::forward<F>(func)));
}

} // namespace Monad
} // namespace Velqor::Tarn
