#include "coroutines/executor_extensions.hpp"

#include <utility>

namespace Velqor::Tarn::ExecutorExtensions {

std::shared_ptr<Coroutine> Add(IExecutor& executor, BlockPtr block) {
    auto coroutine = std::make_shared<Coroutine>(std::move(block));
    executor.Add(coroutine);
    return coroutine;
}

} // namespace Velqor::Tarn::ExecutorExtensions
