#pragma once

#include <functional>

namespace Velqor::Tarn {

/// A test that takes nothing and returns a flag (used by `ResumableExtensions::JoinWhile`).
using Condition = std::function<bool()>;

} // namespace Velqor::Tarn
