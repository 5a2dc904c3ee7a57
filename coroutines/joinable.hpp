#pragma once

#include "coroutines/i_block.hpp"

#include <memory>

namespace Velqor::Tarn {

/// Wraps a block so that other blocks can wait for its end. Run the `Joinable` itself (for instance as the
/// block of a `Coroutine` on an executor) and yield `Join()` from the blocks that wait.
///
/// @code
/// auto joinable = Joinable::Make(Work());
/// ExecutorExtensions::Add(executor, joinable);
/// ExecutorExtensions::Add(executor, WaitFor(joinable)); // a block that does co_yield joinable->Join();
/// @endcode
///
/// Meant for the library's own combinators and for advanced callers; not needed to run blocks.
class Joinable final : public IBlock, public std::enable_shared_from_this<Joinable> {
public:
    /// Wraps `target`, which must not be null (raises `NullReferenceException`).
    /// Make it with `Make` or `std::make_shared`: `Join()` needs shared ownership.
    explicit Joinable(BlockPtr target);

    /// `std::make_shared<Joinable>(target)`.
    static std::shared_ptr<Joinable> Make(BlockPtr target);

    /// Advances the target and records whether it goes on.
    bool MoveNext() override;
    /// The target's current value.
    const Yielded& Current() const override { return _target->Current(); }
    /// The target's `Reset`.
    void Reset() override { _target->Reset(); }
    /// Disposes the target.
    void Dispose() override { _target->Dispose(); }

    /// True from construction until an advance of the target reported its end.
    bool Running() const noexcept { return _running; }

    /// A new block that, at every advance, ends once the target's end was seen and yields none before that.
    /// Its `Reset` raises `NotSupportedException`. Raises `std::bad_weak_ptr` unless this joinable is owned
    /// by a `std::shared_ptr`.
    BlockPtr Join();

private:
    BlockPtr _target;
    bool _running = true;
};

} // namespace Velqor::Tarn
