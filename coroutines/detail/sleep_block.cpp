#include "coroutines/detail/sleep_block.hpp"

#include "coroutines/coroutine.hpp"
#include "coroutines/exceptions.hpp"

namespace Velqor::Tarn::detail {

const Yielded* SleepBlock::Advance() {
    // The resume in which the sleep starts is not counted.
    if (_started) {
        _remain -= Coroutine::Delta();
    }
    _started = true;
    return _remain > 0.0f ? &_current : nullptr;
}

void SleepBlock::Reset() {
    throw NotSupportedException("A sleep cannot be reset");
}

} // namespace Velqor::Tarn::detail
