#pragma once

#include "coroutines/exceptions.hpp"
#include "coroutines/i_block.hpp"
#include "monads/detail/run_block.hpp"
#include "monads/detail/shared_self.hpp"
#include "monads/i_monad.hpp"
#include "monads/i_return.hpp"

#include <exception>
#include <memory>
#include <utility>

namespace Velqor::Tarn {

/// A monad completed from outside: `Monad()` is a monad whose runs wait (yielding none once per resume) until
/// `Accept` or `Fail` is called, then end at their next step. Any number of runs may wait at once; a run that
/// starts after completion ends on its first step.
///
/// Completing twice raises `TarnException` "Already done" and keeps the first outcome. `Fail(nullptr)`
/// completes as a success with the default result.
///
/// Threads: complete it on the thread that resumes the coroutines waiting on it; nothing is locked.
template <class T>
class MonadCompletionSource final : public IReturn<T> {
public:
    /// A source whose monad is not done, with a default result and no error.
    MonadCompletionSource() : _monad(std::make_shared<InternalMonad>()) {}

    /// Always the same monad.
    MonadPtr<T> Monad() const { return _monad; }

    /// Stores `result` as the monad's result, then marks it done. Raises "Already done" if it is done.
    void Accept(T result) override {
        _ThrowIfDone();
        _monad->result = std::move(result);
        _monad->isDone = true;
    }
    /// Stores `error` as the monad's error, then marks it done. Raises "Already done" if it is done.
    void Fail(std::exception_ptr error) override {
        _ThrowIfDone();
        _monad->error = std::move(error);
        _monad->isDone = true;
    }

private:
    // Its own block: waits while not done. Stateless per run, so one object serves every waiting run.
    class InternalMonad final : public IMonad<T>,
                                public IBlock,
                                public std::enable_shared_from_this<InternalMonad> {
    public:
        const T& Result() const noexcept override { return result; }
        const std::exception_ptr& Error() const noexcept override { return error; }
        BlockPtr Do() override { return detail::SharedSelf(*this); }

        bool MoveNext() noexcept override { return !isDone; }
        const Yielded& Current() const noexcept override { return detail::NoneYielded(); }
        void Reset() override {}

        bool isDone = false;
        T result{};
        std::exception_ptr error;
    };

    void _ThrowIfDone() const {
        if (_monad->isDone) {
            throw TarnException("Already done");
        }
    }

    const std::shared_ptr<InternalMonad> _monad;
};

} // namespace Velqor::Tarn
