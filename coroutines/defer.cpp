#include "coroutines/defer.hpp"

#include <utility>

namespace Velqor::Tarn {

void Defer::Add(Action action) {
    if (action) {
        _actions.push_back(std::move(action));
    }
}

void Defer::Dispose() {
    for (std::size_t i = _actions.size(); i-- > 0;) {
        // A copy, because the action may add to this Defer and so move the stored ones.
        const Action action = _actions[i];
        action();
    }
}

} // namespace Velqor::Tarn
