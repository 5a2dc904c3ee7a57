#pragma once

#include <string>

namespace detail {

/// `value` as whole units, rounded half away from zero ("{0:#0}": 5.8 -> "6", 5.5 -> "6").
std::string FormatWhole(float value);

/// `fraction` as a whole percentage, rounded half away from zero ("{0:#0%}": 0.25 -> "25%").
std::string FormatPercent(float fraction);

/// "x {count}": the charges-left counter.
std::string FormatCharges(int count);

} // namespace detail
