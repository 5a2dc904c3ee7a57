#pragma once

#include "coroutines/coroutine.hpp"
#include "coroutines/exceptions.hpp"
#include "coroutines/i_block.hpp"

namespace Velqor::Tarn::detail {

/// Shared shape of the blocks that a monad makes afresh for each run: they yield none or an inner block,
/// and cannot be reset.
class RunBlock : public IBlock {
public:
    const Yielded& Current() const override { return _current; }
    /// One step and its yielded value in one call, saving the runtime a second virtual call per step.
    const Yielded* Advance() override { return MoveNext() ? &_current : nullptr; }
    /// Raises `NotSupportedException`: a run cannot go back to its start.
    void Reset() override { throw NotSupportedException("A monad's run cannot be reset"); }

protected:
    /// Suspends until the next resume.
    bool Suspend() {
        _current = nullptr;
        return true;
    }
    /// Yields `inner` as a nested block.
    bool Nest(BlockPtr inner) {
        _current = Yielded(std::move(inner));
        return true;
    }
    /// Ends the block, letting go of the last yielded value.
    bool End() {
        _current = nullptr;
        return false;
    }

    /// True for the shared empty block: it would end on its first step, so yielding it changes nothing but
    /// costs a trip through the coroutine; the caller goes on at once instead.
    static bool EndsAtOnce(const BlockPtr& block) noexcept { return detail::IsEmptyBlock(block.get()); }

private:
    Yielded _current;
};

/// The current value of blocks that never yield anything: always none.
inline const Yielded& NoneYielded() noexcept {
    static const Yielded none;
    return none;
}

} // namespace Velqor::Tarn::detail
