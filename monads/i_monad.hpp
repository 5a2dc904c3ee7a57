#pragma once

#include "coroutines/i_block.hpp"

#include <exception>
#include <memory>
#include <type_traits>

namespace Velqor::Tarn {

template <class T>
class SimpleMonad;
template <class T>
class IMonad;

namespace detail {
template <class T>
const SimpleMonad<T>* AsSettled(const IMonad<T>& monad) noexcept;
}

/// An asynchronous operation that, once run, ends with either a result or an error. Hold one as
/// `MonadPtr<T>`; one monad may be held at once by its creator, by several combinators and by a running
/// block.
///
/// The contract every monad of the library keeps:
/// - Running: `Do()` starts one run and returns its block. Yield that block from a block of your own (the
///   coroutine runs it nested) or give it to a coroutine. `Do()` itself does none of the work, except in
///   `BlockMonad`, whose `Do()` calls the user's function that makes the block.
/// - Completion: the run has ended when its block has ended; there is no other signal.
/// - Outcome: after the end, a non-null `Error()` means the run failed with it; a null one means success with
///   `Result()`. Test `Error()` first. Before the end both hold whatever was last stored (a default `T` and
///   no error for a monad that never ran).
/// - Re-running: `Do()` may be called again, also after completion. No run clears `Result()` or `Error()`
///   when it starts; each run stores only what its outcome's rules say.
/// - Failures are reported through `Error()`, not thrown, apart from the few places each monad documents
///   where an exception of user code leaves the step.
/// - The blocks of monads yield only none or another monad's block, never an operation.
///
/// Threads: a monad runs on the thread that resumes the coroutine that runs its block.
///
/// T must be a copyable, default-constructible value type (use `None` for no value).
template <class T>
class IMonad {
    static_assert(!std::is_reference_v<T> && !std::is_void_v<T>, "a monad's result is a value; use None");

public:
    using ResultType = T;

    virtual ~IMonad() = default;

    /// The result of the last successful run (meaningful only when `Error()` is null after a run has ended).
    virtual const T& Result() const = 0;
    /// The error of the failed run, or null.
    virtual const std::exception_ptr& Error() const = 0;
    /// Starts one run and returns its block (see the contract above).
    virtual BlockPtr Do() = 0;

private:
    friend class SimpleMonad<T>;
    friend const SimpleMonad<T>* detail::AsSettled<T>(const IMonad<T>& monad) noexcept;
    // Set only by `SimpleMonad`, whose outcome is fixed and whose block ends at once: a combinator that
    // recognises one reads its outcome without calling through the interface.
    bool _settled = false;
};

/// How monads are held and passed.
template <class T>
using MonadPtr = std::shared_ptr<IMonad<T>>;

} // namespace Velqor::Tarn
