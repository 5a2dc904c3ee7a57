#pragma once
// Finds the contact pairs that began in a step by comparing this step's pairs with the last step's.
#include "engine/physics/detail/contact_pair_set.hpp"

#include <cstdint>
#include <glm/vec3.hpp>
#include <utility>
#include <vector>

namespace Engine {
class Collider;
}

namespace Engine::detail {

/// One touching pair of colliders in one step, keyed by the colliders' instance ids. `first` is the
/// collider with the lower id, so a pair has one key whichever way round Bullet reports it.
struct ContactPair {
    std::uint64_t firstId = 0;
    std::uint64_t secondId = 0;
    Collider* first = nullptr;
    Collider* second = nullptr;
    /// A contact point of the pair, world space.
    glm::vec3 point{0.0f};

    bool SameKey(const ContactPair& other) const {
        return firstId == other.firstId && secondId == other.secondId;
    }
    bool KeyBefore(const ContactPair& other) const {
        return firstId != other.firstId ? firstId < other.firstId : secondId < other.secondId;
    }
};

/// Collects the touching collider pairs of one step and compares them with the previous step's.
///
/// Pairs are keyed by the colliders' ids (creation order), never by address, so the began pairs come out
/// in the same order for the same inputs. The collider pointers are only valid until the caller runs any
/// code that may disable or destroy colliders: turn began pairs into references before delivering them.
///
/// Only the began pairs are sorted: in a settled scene nearly every pair touched in the last step too,
/// so a step costs one hash look-up per reported pair plus O(b log b) in the b began pairs, and allocates
/// nothing once the sets have grown to the scene's size.
class ContactTracker {
public:
    /// Starts a new step's collection.
    void BeginStep() {
        _pairs.NextStep();
        _began.clear();
    }

    /// Records that colliders `a` (id `idA`) and `b` (id `idB`) touch at `point` in this step;
    /// duplicates are fine (the first one recorded is kept).
    void Add(std::uint64_t idA, Collider* a, std::uint64_t idB, Collider* b, const glm::vec3& point) {
        if (idA == idB) {
            return;
        }
        if (idA > idB) {
            std::swap(idA, idB);
            std::swap(a, b);
        }
        if (_pairs.Touch(idA, idB) == ContactPairSet::Seen::New) {
            _began.push_back({idA, idB, a, b, point});
        }
    }

    /// Ends the step: fills `began` (cleared first) with the pairs that touch now and did not touch in the
    /// previous step, ordered by key, and remembers this step's pairs.
    void EndStep(std::vector<ContactPair>& began);

private:
    ContactPairSet _pairs;
    std::vector<ContactPair> _began;
};

} // namespace Engine::detail
