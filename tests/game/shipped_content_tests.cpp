/*
 * Loads every stage of the shipped list in a real session and checks the content itself, not the
 * game rules. One case inspects the freshly loaded object tree for registration, layers, collider
 * kinds and ground; the other lets time pass without input and expects nothing to change. The list
 * file supplies the test parameters, so a stage added there is covered without touching this code.
 */
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/mesh_shape.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game_test_support.hpp"
#include "stage/stage_controller.hpp"
#include "stage/stage_object_split_group.hpp"
#include "stage/stage_setting.hpp"
#include "tests/named_case.hpp"

#include <fstream>
#include <glm/geometric.hpp>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace {

using Result = GamePlayController::GameResult;

/// The shipped stage files, in the order of the shipped stage list.
std::vector<std::string> ShippedStageFiles() {
    // Runs while tests are being registered. If the file is missing, the parser gets no input and
    // throws before the first case starts.
    std::ifstream file(std::string(BW_SOURCE_DIR) + "/assets/settings/stage_setting.json");
    const auto list = nlohmann::json::parse(file);
    std::vector<std::string> files;
    for (const auto& entry : list["data"]) {
        files.push_back(entry["stageController"].get<std::string>());
    }
    return files;
}

class ShippedStage : public GameTest, public ::testing::WithParamInterface<std::string> {
protected:
    /// The index of this stage in the shipped list.
    std::int32_t StageIndex() const {
        const auto files = ShippedStageFiles();
        return static_cast<std::int32_t>(std::find(files.begin(), files.end(), GetParam()) - files.begin());
    }
};

TEST_P(ShippedStage, LoadsCleanlyOnGroundOfItsOwnWithEveryObjectRegisteredTappableAndMadeOfPrimitives) {
    // The stage under test is the whole stage list of this session, with a limit of 3 charges.
    Start({{GetParam(), 3}});
    EXPECT_THAT(log.Messages(Engine::LogLevel::Error), ::testing::IsEmpty());
    const auto& stage = Controller().currentStage;
    // Cleared so that the next check sees only what VaildStage reports, apart from messages logged
    // while loading.
    log.Clear();
    stage->VaildStage();
    EXPECT_THAT(log.Messages(Engine::LogLevel::Error), ::testing::IsEmpty()) << "no mesh colliders";
    const auto objects = stage->GetObject().FindAllBelow<StageObject>(true);
    // Compares the stage objects found in the tree with those the controller knows; one that
    // failed to register makes the counts differ.
    EXPECT_EQ(objects.size(), Controller().targets().size()) << "every stage object is registered";
    for (const auto& so : objects) {
        ASSERT_TRUE(so->rigid) << so->Name();
        for (const auto& collider : so->GetObject().FindAllBelow<Engine::Collider>(true)) {
            EXPECT_EQ(collider->GetObject().Layer(), GamePlayController::layer_DrawCollider)
                << so->Name() << "/" << collider->Name();
        }
    }
    EXPECT_TRUE(stage->GetObject().FindAllBelow<Engine::MeshShape>(true).empty());
    // The ground is stage content: every stage stands on scenery of its own (islands, piers, rocks).
    std::size_t scenery = 0;
    for (const auto& collider : stage->GetObject().FindAllBelow<Engine::Collider>()) {
        // The conditional covers the whole && expression. A solid collider with no StageObject
        // above it adds 1; a trigger, or the collider of a box that belongs to a StageObject, adds
        // 0.
        scenery += !collider->IsTrigger() && !collider->GetObject().FindAbove<StageObject>() ? 1 : 0;
    }
    EXPECT_GT(scenery, 0u) << "ground of its own";
}

TEST_P(ShippedStage, StandsStillUntilThePlayerActs) {
    Start({{GetParam(), 3}});
    // Taken before time passes, because an object that is lost leaves the list of targets and
    // would lower the count.
    const auto registered = Controller().targets().size();
    Frames(FramesIn(4.0f));
    EXPECT_EQ(Controller().targets().size(), registered) << "nothing falls into the water by itself";
    EXPECT_EQ(Controller().gameResult, Result::None);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedStage, ::testing::ValuesIn(ShippedStageFiles()),
                         [](const auto& info) {
                             std::string name = info.param;
                             // Keeps what follows the last slash. Without a slash rfind gives
                             // npos, and npos + 1 wraps to 0, so the whole name is kept.
                             name = name.substr(name.rfind('/') + 1);
                             // "stage01.json" runs as Stage01, named like every other test.
                             return BwTesting::UpperCamelName(name.substr(0, name.find('.')));
                         });

TEST(ShippedStageList, HoldsThreeWorldsOfTenStages) {
    // Three times ten. A change here also needs the replay folder to keep pace, as another test
    // demands one replay for each entry of the list.
    EXPECT_EQ(ShippedStageFiles().size(), 30u);
}

} // namespace
