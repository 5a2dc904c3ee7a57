#pragma once

#include <functional>
#include <vector>

namespace Velqor::Tarn {

/// Collects clean-up actions and runs them, newest first, when disposed. The monads use one per run to
/// dispose their child coroutines and empty their private executors.
///
/// Not a scope guard: destroying a `Defer` runs nothing; its owner calls `Dispose()` at the end of the work
/// it cleans up after. Used by one thread at a time.
class Defer {
public:
    using Action = std::function<void()>;

    /// No actions.
    Defer() = default;

    /// Stores `action` to run before every action stored so far. An empty `action` is ignored.
    void Add(Action action);

    /// Runs the stored actions, the most recently added first. They stay stored: a second `Dispose` runs them
    /// all again. An action's error stops the run there (the earlier-added actions do not run) and leaves
    /// through here. Actions added while it runs are kept but run only from the next `Dispose`.
    void Dispose();

private:
    // In the order added; run from the back.
    std::vector<Action> _actions;
};

} // namespace Velqor::Tarn
