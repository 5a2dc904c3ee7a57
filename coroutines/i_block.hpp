#pragma once

#include "coroutines/yielded.hpp"

namespace Velqor::Tarn {

class Coroutine;
namespace detail {
class BlockPromise;
class FrameBlock;
} // namespace detail

/// The unit a coroutine steps: an iterator that advances one step at a time and stops at suspension
/// points. Write one either as a class deriving from `IBlock` or as a coroutine function returning
/// `Block` (see block.hpp). Hold it as `BlockPtr`.
///
/// A block is used by one thread at a time; nothing here takes a lock.
class IBlock {
public:
    virtual ~IBlock() = default;

    /// Runs the block to its next suspension point. Returns false when the block has ended, true when
    /// it yielded a value, which `Current()` then returns. Errors thrown by the block leave through here.
    virtual bool MoveNext() = 0;

    /// The value yielded at the last suspension point. Valid after `MoveNext()` returned true, until the
    /// next `MoveNext()`, `Reset()` or `Dispose()`. The reference stays valid while the block lives.
    virtual const Yielded& Current() const = 0;

    /// `MoveNext()` and then, if the block yielded, `Current()`, in one call: null when the block has ended,
    /// else the yielded value. The runtime steps blocks through this; override it only to save the second
    /// call, keeping the same meaning.
    virtual const Yielded* Advance() { return MoveNext() ? &Current() : nullptr; }

    /// Part of the iterator shape; the runtime never calls it. Does nothing by default.
    virtual void Reset() {}

    /// Ends the block early and runs its pending clean-up. The runtime calls it when the block ends,
    /// when `Coroutine::Become` replaces it and when its coroutine is disposed. The default does
    /// nothing: that is what a block "that does not support disposal" is. Must be safe to call twice.
    virtual void Dispose() {}

private:
    friend class Coroutine;
    friend class detail::BlockPromise;
    friend class detail::FrameBlock;
    // Set only by coroutine-function blocks, so a coroutine can recognise one and resume its frame directly.
    bool _isFrame = false;
};

} // namespace Velqor::Tarn
