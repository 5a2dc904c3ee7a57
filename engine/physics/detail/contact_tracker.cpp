#include "engine/physics/detail/contact_tracker.hpp"

#include <algorithm>

namespace Engine::detail {

void ContactTracker::EndStep(std::vector<ContactPair>& began) {
    // Keys are unique here (duplicates were dropped as they came), so the order is total.
    std::sort(_began.begin(), _began.end(),
              [](const ContactPair& a, const ContactPair& b) { return a.KeyBefore(b); });
    began.swap(_began);
    _began.clear();
}

} // namespace Engine::detail
