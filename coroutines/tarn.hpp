#pragma once

/// The whole coroutine runtime of Velqor::Tarn in one include:
/// - `IBlock`, `BlockPtr`, `Yielded` (i_block.hpp, yielded.hpp): the unit a coroutine steps and what it
/// yields;
/// - `Block` (block.hpp): blocks written as C++20 coroutine functions;
/// - `Coroutine` (coroutine.hpp): runs nested blocks; `Sleep`, `Become`, `Empty`, `Delta`;
/// - `EmptyBlock` (empty_block.hpp);
/// - `IResumable`, `IExecutor`, `Executor`, `ExecutorExtensions::Add`;
/// - `ResumableExtensions::Join`, `JoinWhile`, `TimedJoin`, `Condition`, `Joinable`: waiting for others;
/// - `Defer`: clean-up actions run newest first;
/// - exceptions.hpp: the library's error types.

#include "coroutines/block.hpp"
#include "coroutines/condition.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/defer.hpp"
#include "coroutines/empty_block.hpp"
#include "coroutines/exceptions.hpp"
#include "coroutines/executor.hpp"
#include "coroutines/executor_extensions.hpp"
#include "coroutines/i_block.hpp"
#include "coroutines/i_executor.hpp"
#include "coroutines/i_resumable.hpp"
#include "coroutines/joinable.hpp"
#include "coroutines/resumable_extensions.hpp"
#include "coroutines/yielded.hpp"
