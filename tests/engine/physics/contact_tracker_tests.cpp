/*
 * Feeds hand-made id pairs to the contact tracker and checks which ones it reports as newly begun.
 * Each step is bracketed by BeginStep and EndStep, with the touching pairs added in between; a
 * pair counts as begun when it was not present in the step before. The tracker therefore carries
 * state from step to step, and the order of steps within a test matters.
 */
#include "engine/physics/detail/contact_tracker.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace Engine::detail {
namespace {

using Key = std::pair<std::uint64_t, std::uint64_t>;

// Steps the tracker once over `pairs` (ids as reported, either way round) and returns the began keys.
std::vector<Key> Step(ContactTracker& tracker, const std::vector<Key>& pairs) {
    tracker.BeginStep();
    for (const auto& [a, b] : pairs) {
        tracker.Add(a, nullptr, b, nullptr, glm::vec3(0.0f));
    }
    std::vector<ContactPair> began;
    tracker.EndStep(began);
    std::vector<Key> keys;
    for (const ContactPair& pair : began) {
        keys.emplace_back(pair.firstId, pair.secondId);
    }
    return keys;
}

TEST(ContactTrackerTest, APairBeginsOnceWhileItKeepsTouchingAndAgainAfterItParts) {
    ContactTracker tracker;
    // The empty third step parts the pair, so it begins again in the fourth, reported there as {2,
    // 1} but returned as {1, 2}. The fifth turns it round once more and begins nothing.
    const std::vector<std::vector<Key>> steps = {{{1, 2}}, {{1, 2}}, {}, {{2, 1}}, {{1, 2}}};
    const std::vector<std::vector<Key>> expected = {{{1, 2}}, {}, {}, {{1, 2}}, {}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(Step(tracker, steps[i]), expected[i]) << "step " << i;
    }
}

TEST(ContactTrackerTest, BeganPairsComeOutOnceEachOrderedByKeyWhateverTheOrderTheyCameIn) {
    ContactTracker tracker;
    // Seven records give four pairs: {9, 3} and {5, 7} each come again reversed, and {4, 4} is
    // dropped.
    const std::vector<Key> began = Step(tracker, {{9, 3}, {5, 7}, {3, 9}, {1, 8}, {7, 5}, {4, 4}, {1, 2}});
    EXPECT_EQ(began, (std::vector<Key>{{1, 2}, {1, 8}, {3, 9}, {5, 7}}))
        << "a collider never pairs with itself, and duplicates either way round are one pair";
}

TEST(ContactTrackerTest, TheFirstRecordOfAPairGivesItsPoint) {
    ContactTracker tracker;
    tracker.BeginStep();
    tracker.Add(4, nullptr, 2, nullptr, glm::vec3(1.0f, 0.0f, 0.0f));
    // The same pair reversed, with another point: it must not replace the first.
    tracker.Add(2, nullptr, 4, nullptr, glm::vec3(2.0f, 0.0f, 0.0f));
    std::vector<ContactPair> began;
    tracker.EndStep(began);
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0].point, glm::vec3(1.0f, 0.0f, 0.0f));
}

TEST(ContactTrackerTest, ManyPairsKeepTheirStepToStepStateAcrossTheSetGrowing) {
    ContactTracker tracker;
    std::vector<Key> all;
    for (std::uint64_t i = 1; i <= 5000; ++i) {
        // The second id is larger and the first ones rise, so the list is already in the order the
        // tracker returns and can be compared directly.
        all.emplace_back(i, i + 7919);
    }
    EXPECT_EQ(Step(tracker, all).size(), all.size());
    EXPECT_TRUE(Step(tracker, all).empty());

    // Half of them part, then all touch again: only the half that parted begins.
    std::vector<Key> even;
    std::vector<Key> odd;
    for (std::size_t i = 0; i < all.size(); ++i) {
        (i % 2 == 0 ? even : odd).push_back(all[i]);
    }
    EXPECT_TRUE(Step(tracker, even).empty());
    EXPECT_EQ(Step(tracker, all), odd);

    // After a quiet spell with one pair (the old keys are dropped meanwhile), the rest begin again.
    for (int i = 0; i < 10; ++i) {
        Step(tracker, {all.front()});
    }
    // The first pair touched through all ten steps, so it is the only one missing here.
    EXPECT_EQ(Step(tracker, all), std::vector<Key>(all.begin() + 1, all.end()));
}

} // namespace
} // namespace Engine::detail
