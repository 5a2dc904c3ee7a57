#pragma once

#include "coroutines/i_block.hpp"

namespace Velqor::Tarn {

/// A block that ends on its first step. `Coroutine::Empty()` is the one shared instance; yielding it
/// nests nothing and the yielding block continues within the same resume.
class EmptyBlock final : public IBlock {
public:
    /// Always false.
    bool MoveNext() override { return false; }
    /// Always raises `InvalidOperationException`: an empty block never yields.
    const Yielded& Current() const override;
    /// Does nothing.
    void Reset() override {}
};

} // namespace Velqor::Tarn
