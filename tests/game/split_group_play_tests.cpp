/*
 * Checks when a split group breaks into its pieces: on a fast landing, on a blast while it moves
 * faster than its splitForce, or on a blast once its allowance of counted blasts is used up. Each
 * case starts a fixture stage, lets it settle, and takes a reference to the house that reads as
 * empty once the group is gone. The surviving pieces are then looked up by name, because the group
 * can no longer be asked for them.
 */
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game_test_support.hpp"
#include "stage/stage_object_split_group.hpp"

#include <glm/geometric.hpp>

namespace {

class SplitGroups : public GameTest {
protected:
    /// The house's pieces once it split: its floors and its roof, or the roof's two halves when the
    /// roof split at once too (a one-in-five chance). Each is free, dynamic and under the stage copy's root.
    std::vector<Engine::Ref<StageObject>> ReleasedPieces() {
        std::vector<std::string> names = {"Floor1", "Floor2"};
        if (FindStageObject("Roof")) {
            names.push_back("Roof");
        } else {
            names.insert(names.end(), {"CubeA", "CubeB"});
        }
        std::vector<Engine::Ref<StageObject>> pieces;
        for (const auto& name : names) {
            const auto piece = FindStageObject(name);
            // ASSERT macros return without a value and so can't be used in a function that returns
            // a vector. A missing piece is reported here and then skipped, which keeps the null
            // reference out of the checks below.
            EXPECT_TRUE(piece) << name;
            if (!piece) {
                continue;
            }
            EXPECT_FALSE(piece->group) << name;
            EXPECT_FALSE(piece->rigid->Kinematic()) << name;
            EXPECT_EQ(piece->GetObject().Parent(), &Controller().currentStage->GetObject()) << name;
            pieces.push_back(piece);
        }
        return pieces;
    }
};

TEST_F(SplitGroups, AGroupThatLandsFastSplitsAndItsElementsKeepItsVelocity) {
    Start({{fixture::fastGroup, 3}});
    Frames(2);
    auto house = Engine::RefCast<StageObjectSplitGroup>(FindStageObject("House"));
    ASSERT_TRUE(house);
    house->GetTransform().SetPosition({0.0f, 7.0f, 0.0f});
    // The lambda captures the reference itself, so the run stops in the frame where the group
    // disappears and the pieces have had little time to drift apart in speed.
    ASSERT_TRUE(RunUntil([&] { return !house; }, FramesIn(2.0f))) << "it never split";
    const auto pieces = ReleasedPieces();
    ASSERT_FALSE(pieces.empty());
    // The first piece is the yardstick: all pieces must move alike, and the check after it rules
    // out a match of pieces that all stand still.
    const glm::vec3 velocity = pieces.front()->rigid->Velocity();
    EXPECT_GT(glm::length(velocity), 0.0f);
    for (const auto& piece : pieces) {
        EXPECT_LT(glm::length(piece->rigid->Velocity() - velocity), 1e-4f) << piece->Name();
    }
}

TEST_F(SplitGroups, AnExplosionThatFindsTheGroupFlyingFastSplitsIt) {
    Start({{fixture::fastGroup, 3}});
    Frames(2);
    auto house = Engine::RefCast<StageObjectSplitGroup>(FindStageObject("House"));
    Controller().ExplosionAtPoint(house->GetTransform().Position());
    EXPECT_TRUE(house) << "a blast that finds it at rest only counts";
    EXPECT_EQ(house->counter, 1);
    house->rigid->SetVelocity({0.0f, 8.0f, 0.0f});
    Frames(2);
    // The speed must really exceed the threshold before the blast. Otherwise a split below could
    // not be put down to the speed, since the counter already stands at 1.
    ASSERT_GT(glm::length(house->rigid->Velocity()), house->splitForce);
    // Copied before the blast, because the house and its body can't be read after the split.
    const glm::vec3 flyingVelocity = house->rigid->Velocity();
    Controller().ExplosionAtPoint(house->GetTransform().Position() + glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(house) << "split by the second blast";
    for (const auto& piece : ReleasedPieces()) {
        EXPECT_LT(glm::length(piece->rigid->Velocity() - flyingVelocity), 1e-3f) << piece->Name();
    }
}

TEST_F(SplitGroups, ASlowGroupAbsorbsItsAllowanceAndTheNextExplosionSplitsIt) {
    Start({{fixture::splitGroup, 3}});
    Frames(FramesIn(0.5f));
    Engine::PhysicsWorld::Of(GetScene()).SetAutoSimulation(false);
    auto house = Engine::RefCast<StageObjectSplitGroup>(FindStageObject("House"));
    // The allowance is two, so blasts one and two raise the counter to 1 and 2 and the third one
    // splits.
    ASSERT_EQ(house->clickTimes, 2);
    const int groupsBefore = static_cast<int>(Controller().targets().size());
    for (int blast = 1; blast <= 2; ++blast) {
        Controller().ExplosionAtPoint(house->GetTransform().Position());
        ASSERT_TRUE(house) << "blast " << blast << " only counts";
        EXPECT_EQ(house->counter, blast);
    }
    Controller().ExplosionAtPoint(house->GetTransform().Position());
    EXPECT_FALSE(house) << "the third blast splits it";
    const auto& targets = Controller().targets();
    EXPECT_EQ(std::find(targets.begin(), targets.end(), Engine::Ref<StageObject>(house)), targets.end())
        << "the group left the registry";
    EXPECT_LT(static_cast<int>(targets.size()), groupsBefore);
    EXPECT_FALSE(ReleasedPieces().empty());
}

} // namespace
