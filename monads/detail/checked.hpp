#pragma once

#include "coroutines/exceptions.hpp"

#include <memory>

namespace Velqor::Tarn::detail {

/// `*pointer`, or `NullReferenceException` with `message` when it is null: a missing monad is an error the
/// caller sees, never a null dereference.
template <class P>
auto& Checked(const P& pointer, const char* message) {
    if (!pointer) {
        throw NullReferenceException(message);
    }
    return *pointer;
}

} // namespace Velqor::Tarn::detail
