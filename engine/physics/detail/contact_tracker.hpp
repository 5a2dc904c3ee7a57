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
    /// Starts step `step` (> the previous one; the default: the next), clearing the began pairs.
    void BeginStep(std::uint64_t step) {
        _pairs.NextStep(step);
        _began.clear();
    }
    void BeginStep() { BeginStep(_pairs.Step() + 1); }

    /// The clock of the sides' awake steps (see `ContactPairSet`); nullptr: none (not owned).
    void SetAwakeClock(const AwakeClock* clock) {
        _clock = clock;
        _pairs.SetAwakeClock(clock);
    }

    /// Records that colliders `a` (id `idA`, on side `sideA`) and `b` (id `idB`, on side `sideB`) touch at
    /// `point` in this step; duplicates are fine (the first one recorded is kept). The pair began unless
    /// it touched in the previous step, or touched when last seen and both its sides have slept since
    /// (a pair of sleeping sides is not reported while it sleeps).
    void Add(std::uint64_t idA, Collider* a, std::uint64_t idB, Collider* b, const glm::vec3& point,
             std::uint32_t sideA = AwakeClock::alwaysAwake, std::uint32_t sideB = AwakeClock::alwaysAwake) {
        if (idA == idB) {
            return;
        }
        if (idA > idB) {
            std::swap(idA, idB);
            std::swap(a, b);
            std::swap(sideA, sideB);
        }
        const std::uint64_t step = _pairs.Step();
        const std::uint64_t before = _pairs.Touch(idA, idB, sideA, sideB);
        const bool continues = before != ContactPairSet::never &&
                               (before == step || before + 1 == step ||
                                (_clock != nullptr && _clock->LatestAwakeBefore(sideA, step) <= before &&
                                 _clock->LatestAwakeBefore(sideB, step) <= before));
        if (!continues) {
            _began.push_back({idA, idB, a, b, point});
        }
    }

    /// Marks the pair as touching in this step without asking whether it began: for the pairs of sleeping
    /// sides, which are not reported while they sleep, at the moment their manifold is about to go.
    void KeepAlive(std::uint64_t idA, std::uint64_t idB, std::uint32_t sideA, std::uint32_t sideB) {
        if (idA == idB) {
            return;
        }
        if (idA > idB) {
            std::swap(idA, idB);
            std::swap(sideA, sideB);
        }
        _pairs.Touch(idA, idB, sideA, sideB);
    }

    /// Ends the step: fills `began` (cleared first) with the pairs that began in it, ordered by key.
    void EndStep(std::vector<ContactPair>& began);

private:
    ContactPairSet _pairs;
    const AwakeClock* _clock = nullptr;
    std::vector<ContactPair> _began;
};

} // namespace Engine::detail
