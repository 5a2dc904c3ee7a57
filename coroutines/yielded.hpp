#pragma once

#include "coroutines/detail/coroutine_operation.hpp"

#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace Velqor::Tarn {

class IBlock;

/// Shared ownership of a block. Shared because some objects are their own block.
using BlockPtr = std::shared_ptr<IBlock>;
/// Shared ownership of an operation on a coroutine (`Coroutine::IOperation`).
using OperationPtr = std::shared_ptr<detail::CoroutineOperation>;

/// The value a block yields at a suspension point, read through `IBlock::Current`. One of:
/// - none: the coroutine suspends until its next `Resume` (also what a null block or null operation means);
/// - a block: the coroutine runs it nested, to its end, then continues the yielding block;
/// - an operation: the coroutine executes it on itself at once, then continues;
/// - other: any other value; `Coroutine::Resume` rejects it with
///   "Return type is not ether an iterator or an operation".
///
/// An object that is both a block and an operation counts as a block.
/// Copying costs at most one reference-count increment; none and block values never allocate.
class Yielded {
public:
    enum class Kind : std::uint8_t { None, Block, Operation, Other };

    /// The none value.
    Yielded() noexcept = default;
    /// The none value, so that `co_yield nullptr` and `_current = nullptr` read naturally.
    Yielded(std::nullptr_t) noexcept {}

    /// A block or an operation held by shared pointer (null means none). A type that is both counts as a
    /// block.
    template <class T>
    requires std::derived_from<T, IBlock> || std::derived_from<T, detail::CoroutineOperation>
    Yielded(std::shared_ptr<T> value)
    noexcept {
        if (!value) {
            return;
        }
        if constexpr (std::derived_from<T, IBlock>) {
            _kind = Kind::Block;
            _block = std::move(value);
        } else {
            _kind = Kind::Operation;
            _operation = std::move(value);
        }
    }

    /// A value of no known kind, kept for inspection. A coroutine that meets it raises an error.
    template <class T>
    static Yielded Other(T&& value) {
        Yielded yielded;
        yielded._kind = Kind::Other;
        yielded._other = std::forward<T>(value);
        return yielded;
    }

    Kind GetKind() const noexcept { return _kind; }
    bool IsNone() const noexcept { return _kind == Kind::None; }
    bool IsBlock() const noexcept { return _kind == Kind::Block; }
    bool IsOperation() const noexcept { return _kind == Kind::Operation; }
    bool IsOther() const noexcept { return _kind == Kind::Other; }

    /// The block; null unless `IsBlock()`.
    const BlockPtr& AsBlock() const noexcept { return _block; }
    /// The operation; null unless `IsOperation()`.
    const OperationPtr& AsOperation() const noexcept { return _operation; }
    /// The other value; empty unless `IsOther()`.
    const std::any& AsOther() const noexcept { return _other; }

private:
    // The kind first: a step tests only it, at the start of the value.
    Kind _kind = Kind::None;
    BlockPtr _block;
    OperationPtr _operation;
    std::any _other;
};

} // namespace Velqor::Tarn
