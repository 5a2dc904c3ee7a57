#pragma once

#include "coroutines/i_block.hpp"
#include "monads/detail/shared_self.hpp"
#include "monads/i_monad.hpp"
#include "monads/i_return.hpp"

#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace Velqor::Tarn {

/// A monad run by a block that the user's function makes: each `Do()` calls the function with the monad's
/// completing side (`IReturn<T>`) and returns the block it made. The block completes the monad by calling
/// `Accept` or `Fail` at any step; the run ends when the block ends.
///
/// - No guard on completion: `Accept` and `Fail` may be called any number of times and the last call decides
///   (`Fail` after `Accept` is a failure that keeps the accepted result). A block that ends without calling
///   either leaves the monad succeeded with whatever `Result()` holds.
/// - Exceptions are not caught: one from the function leaves `Do()`, one from a step of its block leaves that
///   step; neither becomes `Error()`.
///
/// Hold it in a `std::shared_ptr` (`Monad::Wrap` does): the completing side passed to the function shares it.
template <class T>
class BlockMonad final : public IMonad<T>,
                         public IReturn<T>,
                         public std::enable_shared_from_this<BlockMonad<T>> {
public:
    using DoImpl = std::function<BlockPtr(ReturnPtr<T>)>;

    /// Stores `impl`; nothing runs yet.
    explicit BlockMonad(DoImpl impl) : _doImpl(std::move(impl)) {}

    const T& Result() const noexcept override { return _result; }
    const std::exception_ptr& Error() const noexcept override { return _error; }

    /// Calls the function again and returns the block it made.
    BlockPtr Do() override { return _doImpl(detail::SharedSelf(*this)); }

    /// Clears `Error()`, then stores `result`.
    void Accept(T result) override {
        _error = nullptr;
        _result = std::move(result);
    }
    /// Stores `error`; `Result()` is left as it is.
    void Fail(std::exception_ptr error) override { _error = std::move(error); }

private:
    T _result{};
    std::exception_ptr _error;
    DoImpl _doImpl;
};

namespace Monad {

/// A `BlockMonad` of `impl`, a function from the completing side (`ReturnPtr<T>`) to a block (a `BlockPtr`,
/// or a `Block` coroutine function's result). T is given explicitly.
template <class T, class F>
MonadPtr<T> Wrap(F&& impl) {
    return std::make_shared<BlockMonad<T>>(typename BlockMonad<T>::DoImpl(std::forward<F>(impl)));
}

} // namespace Monad
} // namespace Velqor::Tarn
