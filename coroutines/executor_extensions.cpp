/*
 * Wraps a block in a coroutine that two sides share: the executor gets a copied pointer, so the
 * returned one stays usable.
 */
#include "coroutines/executor_extensions.hpp"

#include "coroutines/detail/frame_block.hpp"

#include <utility>

namespace Velqor::Tarn::ExecutorExtensions {

std::shared_ptr<Coroutine> Add(IExecutor& executor, BlockPtr block) {
    std::shared_ptr<Coroutine> coroutine = detail::FrameBlock::MakeCoroutine(std::move(block));
    executor.Add(coroutine);
    return coroutine;
}

} // namespace Velqor::Tarn::ExecutorExtensions
