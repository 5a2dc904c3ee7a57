/*
 * Defines the shared empty block, constant-initialised, and makes reading a value from any empty
 * block throw.
 */
#include "coroutines/empty_block.hpp"

#include "coroutines/exceptions.hpp"

namespace Velqor::Tarn {

namespace detail {
constinit SharedEmptyBlock sharedEmptyBlock;
}

const Yielded& EmptyBlock::Current() const {
    throw InvalidOperationException("An empty block has no current value");
}

} // namespace Velqor::Tarn
