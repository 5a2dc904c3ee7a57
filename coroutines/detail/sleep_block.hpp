#pragma once

#include "coroutines/i_block.hpp"

namespace Velqor::Tarn::detail {

/// The block of `Coroutine::Sleep`: counts `remain` down by `Coroutine::Delta()` from its second step on.
class SleepBlock final : public IBlock {
public:
    explicit SleepBlock(float remain) noexcept : _remain(remain) {}

    bool MoveNext() override { return Advance() != nullptr; }
    const Yielded* Advance() override;
    const Yielded& Current() const override { return _current; }
    /// Raises `NotSupportedException`.
    void Reset() override;

private:
    Yielded _current;
    float _remain;
    bool _started = false;
};

} // namespace Velqor::Tarn::detail
