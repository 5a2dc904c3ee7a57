#pragma once

#include "coroutines/i_block.hpp"

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace Velqor::Tarn {

class Block;

namespace detail {

template <class T>
struct IsYieldablePointer : std::false_type {};
template <class T>
struct IsYieldablePointer<std::shared_ptr<T>>
    : std::bool_constant<std::derived_from<T, IBlock> || std::derived_from<T, CoroutineOperation>> {};

/// The promise of a `Block` coroutine function: keeps the last yielded value and the body's error.
class BlockPromise {
public:
    Block get_return_object();
    std::suspend_always initial_suspend() const noexcept { return {}; }
    std::suspend_always final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { _error = std::current_exception(); }

    std::suspend_always yield_value(std::nullptr_t) noexcept {
        if (!_current.IsNone()) {
            _current = Yielded();
        }
        return {};
    }

    template <class T>
    std::suspend_always yield_value(T&& value) {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, Yielded>) {
            _current = std::forward<T>(value);
        } else if constexpr (std::is_same_v<U, Block>) {
            _current = Yielded(BlockPtr(std::forward<T>(value)));
        } else if constexpr (IsYieldablePointer<U>::value) {
            _current = Yielded(std::forward<T>(value));
        } else {
            _current = Yielded::Other(std::forward<T>(value));
        }
        return {};
    }

    // Blocks advance only through the coroutine that steps them; awaiting anything would suspend the
    // frame behind that coroutine's back.
    template <class T>
    void await_transform(T&&) = delete;

    const Yielded& Current() const noexcept { return _current; }
    bool HasError() const noexcept { return static_cast<bool>(_error); }
    std::exception_ptr TakeError() noexcept { return std::exchange(_error, nullptr); }

private:
    Yielded _current;
    std::exception_ptr _error;
};

} // namespace detail
} // namespace Velqor::Tarn
