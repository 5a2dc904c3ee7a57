#pragma once

#include "coroutines/i_block.hpp"

namespace Velqor::Tarn {

/// A block that ends on its first step. `Coroutine::Empty()` is the one shared instance; yielding it
/// nests nothing and the yielding block continues within the same resume.
class EmptyBlock final : public IBlock {
public:
    constexpr EmptyBlock() noexcept = default;

    /// Always false.
    bool MoveNext() override { return false; }
    /// Always raises `InvalidOperationException`: an empty block never yields.
    const Yielded& Current() const override;
    /// Does nothing.
    void Reset() override {}
};

namespace detail {

/// Holds the instance behind `Coroutine::Empty()`: a static object that exists before any code runs and is
/// never destroyed (a static's destructor may still meet it at exit), and that costs no reference counting.
union SharedEmptyBlock {
    constexpr SharedEmptyBlock() noexcept : block() {}
    ~SharedEmptyBlock() {}
    EmptyBlock block;
};
extern constinit SharedEmptyBlock sharedEmptyBlock;

/// True for the shared empty block. Yielding it changes nothing but costs a trip through the coroutine, so
/// the runtime and the monads go on at once instead.
inline bool IsEmptyBlock(const IBlock* block) noexcept {
    return block == &sharedEmptyBlock.block;
}

} // namespace detail
} // namespace Velqor::Tarn
