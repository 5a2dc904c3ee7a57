#include "engine/physics/detail/contact_tracker.hpp"

#include <algorithm>

namespace Engine::detail {

void ContactTracker::EndStep(std::vector<ContactPair>& began) {
    began.clear();
    // Not stable: which record of a pair gives its point depends only on the order of the records,
    // which is the same for the same inputs.
    std::sort(_current.begin(), _current.end(),
              [](const ContactPair& a, const ContactPair& b) { return a.KeyBefore(b); });
    auto last = std::unique(_current.begin(), _current.end(),
                            [](const ContactPair& a, const ContactPair& b) { return a.SameKey(b); });
    _current.erase(last, _current.end());

    auto previous = _previous.begin();
    for (const ContactPair& pair : _current) {
        while (previous != _previous.end() && previous->KeyBefore(pair)) {
            ++previous;
        }
        if (previous == _previous.end() || !previous->SameKey(pair)) {
            began.push_back(pair);
        }
    }
    // Only the keys of the previous step are read again; its pointers are never followed.
    _previous.swap(_current);
    _current.clear();
}

} // namespace Engine::detail
