#pragma once

#include "monads/detail/owned_outcome.hpp"

#include <atomic>
#include <exception>

namespace Velqor::Tarn::detail {

/// What the threaded monads share: the result and error that a worker writes, and the claim that lets only
/// one run at a time work on them (a second run while one is working would race on the outcome).
///
/// Order: the worker writes the outcome, then frees the claim, then sets the run's `done` flag, all with
/// release stores; a block that sees `done` (acquire) sees the outcome.
template <class T>
class ThreadedOutcome : public OwnedOutcome<T> {
protected:
    /// Claims the monad for one run; false when an earlier run has not finished working.
    bool TryClaim() noexcept { return !_busy.exchange(true, std::memory_order_acq_rel); }
    /// Frees the claim of a run whose work never started.
    void Unclaim() noexcept { _busy.store(false, std::memory_order_release); }

    /// On the worker thread: stores `work()` as the result or its exception as the error, frees the claim,
    /// then sets `done`. Nothing escapes.
    template <class F>
    void Work(F&& work, std::atomic<bool>& done) noexcept {
        try {
            this->_result = work();
        } catch (...) {
            this->_error = std::current_exception();
        }
        _busy.store(false, std::memory_order_release);
        done.store(true, std::memory_order_release);
    }

private:
    std::atomic<bool> _busy{false};
};

} // namespace Velqor::Tarn::detail
