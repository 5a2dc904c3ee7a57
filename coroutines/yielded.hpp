#pragma once

#include "coroutines/detail/coroutine_operation.hpp"

#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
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
/// Copying costs at most one reference-count increment; none and block values never allocate. It holds one
/// value at a time (24 bytes), so a coroutine-function block's frame, which keeps one, stays small.
class Yielded {
public:
    enum class Kind : std::uint8_t { None, Block, Operation, Other };

    /// The none value.
    Yielded() noexcept {}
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
            ::new (static_cast<void*>(&_block)) BlockPtr(std::move(value));
            _kind = Kind::Block;
        } else {
            ::new (static_cast<void*>(&_operation)) OperationPtr(std::move(value));
            _kind = Kind::Operation;
        }
    }

    /// A value of no known kind, kept for inspection. A coroutine that meets it raises an error.
    template <class T>
    static Yielded Other(T&& value) {
        Yielded yielded;
        ::new (static_cast<void*>(&yielded._other)) std::any(std::forward<T>(value));
        yielded._kind = Kind::Other;
        return yielded;
    }

    /// Copies the value; may raise only for a value of kind other (whatever copying it raises).
    Yielded(const Yielded& other) { _CopyFrom(other); }
    Yielded(Yielded&& other) noexcept { _MoveFrom(other); }
    ~Yielded() { _Destroy(); }

    Yielded& operator=(const Yielded& other) {
        if (this != &other) {
            Yielded copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    /// The value held before is released last, once this already holds the new one.
    Yielded& operator=(Yielded&& other) noexcept {
        if (this != &other) {
            const Yielded previous(std::move(*this));
            _MoveFrom(other);
        }
        return *this;
    }

    /// Makes this the none value. The reference it held is released last, so whatever that release
    /// destroys already sees the none value here.
    void Clear() noexcept { const Yielded previous(std::move(*this)); }

    Kind GetKind() const noexcept { return _kind; }
    bool IsNone() const noexcept { return _kind == Kind::None; }
    bool IsBlock() const noexcept { return _kind == Kind::Block; }
    bool IsOperation() const noexcept { return _kind == Kind::Operation; }
    bool IsOther() const noexcept { return _kind == Kind::Other; }

    /// The block; null unless `IsBlock()`.
    const BlockPtr& AsBlock() const noexcept { return _kind == Kind::Block ? _block : _noBlock; }
    /// The operation; null unless `IsOperation()`.
    const OperationPtr& AsOperation() const noexcept {
        return _kind == Kind::Operation ? _operation : _noOperation;
    }
    /// The other value; empty unless `IsOther()`.
    const std::any& AsOther() const noexcept { return _kind == Kind::Other ? _other : _noOther; }

private:
    // Leaves `other` none.
    void _MoveFrom(Yielded& other) noexcept {
        switch (other._kind) {
        case Kind::None:
            return;
        case Kind::Block:
            ::new (static_cast<void*>(&_block)) BlockPtr(std::move(other._block));
            break;
        case Kind::Operation:
            ::new (static_cast<void*>(&_operation)) OperationPtr(std::move(other._operation));
            break;
        case Kind::Other:
            ::new (static_cast<void*>(&_other)) std::any(std::move(other._other));
            break;
        }
        _kind = other._kind;
        other._Destroy();
    }
    void _CopyFrom(const Yielded& other) {
        switch (other._kind) {
        case Kind::None:
            return;
        case Kind::Block:
            ::new (static_cast<void*>(&_block)) BlockPtr(other._block);
            break;
        case Kind::Operation:
            ::new (static_cast<void*>(&_operation)) OperationPtr(other._operation);
            break;
        case Kind::Other:
            ::new (static_cast<void*>(&_other)) std::any(other._other);
            break;
        }
        _kind = other._kind;
    }
    // Ends the held value and leaves this none.
    void _Destroy() noexcept {
        const Kind kind = std::exchange(_kind, Kind::None);
        switch (kind) {
        case Kind::None:
            break;
        case Kind::Block:
            _block.~BlockPtr();
            break;
        case Kind::Operation:
            _operation.~OperationPtr();
            break;
        case Kind::Other:
            _other.~any();
            break;
        }
    }

    // Constant-initialised, so reading them costs no guard.
    static inline const BlockPtr _noBlock{};
    static inline const OperationPtr _noOperation{};
    static inline const std::any _noOther{};

    // The kind first: a step tests only it, at the start of the value.
    Kind _kind = Kind::None;
    union {
        BlockPtr _block;
        OperationPtr _operation;
        std::any _other;
    };
};

} // namespace Velqor::Tarn
