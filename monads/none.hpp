#pragma once

namespace Velqor::Tarn {

/// The result type of a monad that produces no value (`IMonad<None>`). All its values are alike; use the
/// default one, `None{}`.
struct None {
    friend constexpr bool operator==(None, None) noexcept { return true; }
};

} // namespace Velqor::Tarn
