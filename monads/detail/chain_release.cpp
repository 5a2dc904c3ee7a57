#include "monads/detail/chain_release.hpp"

#include <utility>
#include <vector>

namespace Velqor::Tarn::detail {

namespace {

using Queue = std::vector<std::shared_ptr<const void>>;

// The queue of the outermost release under way on this thread, or null. A plain pointer, so it is usable
// for as long as the thread runs, also while its other thread-local objects are destroyed.
constinit thread_local Queue* working = nullptr;

} // namespace

void ReleaseLinked(std::shared_ptr<const void> reference) noexcept {
    // Not the last reference (or none): dropping it destroys nothing.
    if (!reference || reference.use_count() > 1) {
        return;
    }
    if (working != nullptr) {
        try {
            working->push_back(std::move(reference));
        } catch (...) {
            // No room to queue it: released here, by recursion, as without the queue.
        }
        return;
    }
    Queue queue;
    working = &queue;
    reference.reset();
    while (!queue.empty()) {
        std::shared_ptr<const void> next = std::move(queue.back());
        queue.pop_back();
        next.reset();
    }
    working = nullptr;
}

} // namespace Velqor::Tarn::detail
