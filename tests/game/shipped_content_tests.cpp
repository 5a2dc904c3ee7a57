#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game_test_support.hpp"
#include "stage/stage_controller.hpp"
#include "stage/stage_object_split_group.hpp"
#include "stage/stage_setting.hpp"

#include <fstream>
#include <glm/geometric.hpp>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace {

using Result = GamePlayController::GameResult;

/// The shipped stage files, in the order of the shipped stage list.
std::vector<std::string> ShippedStageFiles() {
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
    /// Plays like a careful player: every quarter second it blasts the ground just inside the first
    /// free object that must go, throwing it outwards; charges are spent only where the object hides
    /// that ground from the camera. Returns the result once the attempt has one.
    Result PlayByBlastingTheGroundInside(int maxFrames) {
        for (int frame = 0; frame < maxFrames; frame += 15) {
            if (Controller().gameResult != Result::None) {
                break;
            }
            for (const auto& target : Controller().targets()) {
                if (!target || target->stageObjectPurpose != StageObjectPurposeEnum::Discard ||
                    !target->rigid || target->rigid->IsKinematic() ||
                    target->GetTransform().Position().y < 0.5f) {
                    continue;
                }
                if (const auto ground = VisibleGroundInside(target->GetTransform().Position())) {
                    TapWorld(*ground);
                    break;
                }
            }
            Frames(15);
        }
        RunUntil([&] { return Controller().gameResult != Result::None; }, FramesIn(5.0f));
        return Controller().gameResult;
    }

    /// A point of the island's top 0.8 or 1.5 inside `p` (towards the centre, or around it) that the
    /// camera sees, so that a tap there reaches the ground.
    std::optional<glm::vec3> VisibleGroundInside(const glm::vec3& p) {
        glm::vec2 outward(p.x, p.z);
        outward = glm::length(outward) < 0.3f ? glm::vec2(0.0f, 1.0f) : glm::normalize(outward);
        for (const auto& [degrees, inside] : {std::pair{0.0f, 0.8f},
                                              {40.0f, 0.8f},
                                              {-40.0f, 0.8f},
                                              {0.0f, 1.5f},
                                              {40.0f, 1.5f},
                                              {-40.0f, 1.5f},
                                              {80.0f, 1.5f},
                                              {-80.0f, 1.5f}}) {
            const float a = glm::radians(degrees);
            const glm::vec2 turned(outward.x * std::cos(a) - outward.y * std::sin(a),
                                   outward.x * std::sin(a) + outward.y * std::cos(a));
            const glm::vec2 ground = glm::vec2(p.x, p.z) - turned * inside;
            const glm::vec3 point(ground.x, 1.0f, ground.y);
            const glm::vec3 screen = Session().WorldToScreen(point);
            const auto ray = Controller().gamePlayCamera->ScreenPointToRay({screen.x, screen.y});
            const auto hit =
                Engine::PhysicsWorld::Of(GetScene())
                    .Raycast(ray.origin, ray.direction, 500.0f, GamePlayController::tapLayerMask);
            if (hit && hit->object && hit->object->Name() == "Base") {
                return point;
            }
        }
        return std::nullopt;
    }
};

TEST_P(ShippedStage, loadsCleanlyWithEveryObjectRegisteredTappableAndMadeOfPrimitives) {
    Start({{GetParam(), 3}});
    EXPECT_THAT(log.Messages(Engine::LogLevel::Error), ::testing::IsEmpty());
    const auto& stage = Controller().currentStage;
    log.Clear();
    stage->VaildStage();
    EXPECT_THAT(log.Messages(Engine::LogLevel::Error), ::testing::IsEmpty()) << "no mesh colliders";
    const auto objects = stage->GetObject().GetComponentsInChildren<StageObject>(true);
    EXPECT_EQ(objects.size(), Controller().targets().size()) << "every stage object is registered";
    for (const auto& so : objects) {
        ASSERT_TRUE(so->rigid) << so->Name();
        for (const auto& collider : so->GetObject().GetComponentsInChildren<Engine::Collider>(true)) {
            EXPECT_EQ(collider->GetObject().Layer(), GamePlayController::layer_DrawCollider)
                << so->Name() << "/" << collider->Name();
        }
    }
    EXPECT_TRUE(stage->GetObject().GetComponentsInChildren<Engine::MeshCollider>(true).empty());
}

TEST_P(ShippedStage, standsStillUntilThePlayerActs) {
    Start({{GetParam(), 3}});
    const auto registered = Controller().targets().size();
    Frames(FramesIn(4.0f));
    EXPECT_EQ(Controller().targets().size(), registered) << "nothing falls into the water by itself";
    EXPECT_EQ(Controller().gameResult, Result::None);
}

TEST_P(ShippedStage, canBeWonBySensibleTapsWhicheverWayItIsTurned) {
    for (int turns = 0; turns < 3; ++turns) {
        Start({{GetParam(), 3}}, std::nullopt, SeedForTurn(turns));
        Frames(10);
        EXPECT_EQ(PlayByBlastingTheGroundInside(FramesIn(14.0f)), Result::Win) << "turned " << turns * 90;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedStage, ::testing::ValuesIn(ShippedStageFiles()),
                         [](const auto& info) {
                             std::string name = info.param;
                             name = name.substr(name.rfind('/') + 1);
                             return name.substr(0, name.find('.'));
                         });

TEST(ShippedStageList, holdsFiveStages) {
    EXPECT_EQ(ShippedStageFiles().size(), 5u);
}

} // namespace
