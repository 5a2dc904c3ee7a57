#include "game/detail/hud_format.hpp"

#include <cmath>
#include <fmt/format.h>

namespace detail {

std::string FormatWhole(float value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    // Round-to-nearest that never prints "-0": a value that rounds to zero shows as 0.
    const long rounded = std::lround(value);
    return fmt::format("{}", rounded == 0 ? 0L : rounded);
}

std::string FormatPercent(float fraction) {
    return FormatWhole(fraction * 100.0f) + "%";
}

std::string FormatCharges(int count) {
    return fmt::format("x {0}", count);
}

} // namespace detail
