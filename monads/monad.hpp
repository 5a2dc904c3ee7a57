#pragma once

/// The monad library of Velqor::Tarn in one include.
///
/// A monad (`IMonad<T>`, held as `MonadPtr<T>`) is an asynchronous operation that, once run, ends with a
/// result or an error (`std::exception_ptr`). It runs as a block of the coroutine runtime: `Do()` returns the
/// block of one run; yield that block from a block of your own and the coroutine runs it nested, so your
/// block goes on in the step in which the monad ends and then reads `Error()` (first) and `Result()`.
/// Everything advances only when the coroutine is resumed, on the resuming thread; only the threaded monads
/// use other threads.
///
/// Contents:
/// - values: `None`, `Loop<T>` with `Loop<>::Break` / `Loop<>::Continue`, `CompletionStatus<T>`,
/// `SharedArray<T>`;
/// - the contract: `IMonad<T>`, `IReturn<T>`;
/// - basic monads: `SimpleMonad` (`Monad::With`, `Monad::WithError`, `Monad::NoneMonad()`), `BlockMonad`
///   (`Monad::Wrap`), `FuncMonad` (`Monad::WithFunc`), `MonadCompletionSource`, `WaitMonad` (`Monad::Wait`);
/// - composition: `BindMonad` (`Monad::Then`, `Monad::Map`, `MonadLinq::Select`, `MonadLinq::SelectMany`),
///   `CatchMonad` (`Monad::Catch`), `LoopMonad` (`Monad::Loop`);
/// - threads: `ThreadedMonad` (a thread per run, stoppable through a `std::stop_token`), `PoolThreadedMonad`;
/// - side by side: `ConcurrentMonad` (`Monad::WhenAll`), `WaitAllConcurrentMonad` (`Monad::WaitAll`),
///   `FirstConcurrentMonad` (`Monad::WhenAnyCompleted`, `Monad::WhenAnyCompletedOrFaulted`).
///
/// Example: a computation on a thread of its own, raced against a two-second timeout; a timeout (or any other
/// error) becomes the fallback value -1. When the timeout wins, the race disposes the computation's run,
/// which asks its thread to stop.
///
/// @code
/// using namespace Velqor::Tarn;
///
/// struct TimeoutError : TarnException {
///     TimeoutError() : TarnException("timed out") {}
/// };
///
/// Block ShowAnswer(MonadPtr<int> answer, int& shown) {
///     co_yield answer->Do();  // runs the whole composition nested; goes on in the step in which it ends
///     shown = answer->Error() ? -2 : answer->Result();
/// }
///
/// auto compute = std::make_shared<ThreadedMonad<int>>([](std::stop_token stop) {
///     return SearchForAnswer(stop);  // returns early once `stop` is requested
/// });
/// auto timeout = Monad::Then(Monad::Wrap<None>([](ReturnPtr<None>) { return Coroutine::Sleep(2.0f); }),
///                            [](const None&) {
///                                return Monad::WithError<int>(std::make_exception_ptr(TimeoutError()));
///                            });
/// auto answer = Monad::Catch(Monad::WhenAnyCompletedOrFaulted(compute, timeout),
///                            [](const std::exception_ptr&) { return Monad::With(-1); });
///
/// Executor executor;
/// int shown = 0;
/// ExecutorExtensions::Add(executor, ShowAnswer(answer, shown));
/// // then, once per frame: executor.Resume(frameSeconds);
/// @endcode

#include "monads/bind_monad.hpp"
#include "monads/block_monad.hpp"
#include "monads/catch_monad.hpp"
#include "monads/completion_status.hpp"
#include "monads/concurrent_monad.hpp"
#include "monads/first_concurrent_monad.hpp"
#include "monads/func_monad.hpp"
#include "monads/i_monad.hpp"
#include "monads/i_return.hpp"
#include "monads/loop.hpp"
#include "monads/loop_monad.hpp"
#include "monads/monad_completion_source.hpp"
#include "monads/monad_linq.hpp"
#include "monads/none.hpp"
#include "monads/pool_threaded_monad.hpp"
#include "monads/shared_array.hpp"
#include "monads/simple_monad.hpp"
#include "monads/threaded_monad.hpp"
#include "monads/wait_all_concurrent_monad.hpp"
#include "monads/wait_monad.hpp"
