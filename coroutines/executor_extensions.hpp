#pragma once

#include "coroutines/coroutine.hpp"
#include "coroutines/i_block.hpp"
#include "coroutines/i_executor.hpp"

#include <memory>

namespace Velqor::Tarn::ExecutorExtensions {

/// Wraps `block` in a new `Coroutine`, hands it to `executor.Add` and returns it, so the caller can test
/// `Finished`, remove it or dispose it later. A null `block` gives a coroutine that is finished at once
/// (an executor drops it at the end of its next pass). Allocates the coroutine, in the allocation of
/// `block`'s frame when `block` is a fresh coroutine-function block, so that frame, block and coroutine come
/// in one.
std::shared_ptr<Coroutine> Add(IExecutor& executor, BlockPtr block);

} // namespace Velqor::Tarn::ExecutorExtensions
