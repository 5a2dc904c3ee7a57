#pragma once

#include <cstdint>

namespace Velqor::Tarn::detail {

/// A process-wide count of coroutines that became finished. An executor whose members are all coroutines
/// compares it with the value at its last sweep and skips the sweep when nothing finished since.
std::uint64_t FinishEpoch() noexcept;
/// Counts one coroutine that became finished (or was disposed).
void NoteFinished() noexcept;

} // namespace Velqor::Tarn::detail
