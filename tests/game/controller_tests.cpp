/*
 * Checks the rules around the gameplay controller, outside the blast itself. Conditions are
 * combined as bit flags, the described fields keep their order, and the shipped scene fills in the
 * references and values the controller relies on. On fixture stages the tests then cover the
 * registry of stage objects, which maps each rigid body to one object, the distance a tap ray
 * reaches, and the setups that must be refused at start.
 */
#include "engine/core/scene_object.hpp"
#include "engine/core/type_description.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game_test_support.hpp"
#include "tests/named_case.hpp"

#include <fstream>
#include <glm/geometric.hpp>
#include <gmock/gmock.h>
#include <ostream>
#include <string>

namespace {

using Win = GamePlayController::WinCondition;
using Lose = GamePlayController::LoseCondition;

TEST(ConditionFlags, CombineAndTestBitByBit) {
    const Win both = Win::CleanAllStageObject | Win::DestroyGroupGreatSetting;
    // Together the two conditions fill the two lowest bits: 1 | 2 = 3.
    EXPECT_EQ(static_cast<int>(both), 3);
    EXPECT_TRUE(HasFlag(both, Win::CleanAllStageObject));
    EXPECT_TRUE(HasFlag(both, Win::DestroyGroupGreatSetting));
    EXPECT_FALSE(HasFlag(both, Win::FindTreasure));
    // If None is zero, a plain test of (both & None) == None would hold for any value, so HasFlag
    // has to treat it separately.
    EXPECT_FALSE(HasFlag(both, Win::None)) << "no condition is never 'included'";
    EXPECT_EQ(both & Win::DestroyGroupGreatSetting, Win::DestroyGroupGreatSetting);
    const Lose lose = Lose::CleanNeedStayStageObject | Lose::TimesUp;
    EXPECT_TRUE(HasFlag(lose, Lose::TimesUp));
    EXPECT_FALSE(HasFlag(Lose::CleanNeedStayStageObject, Lose::TimesUp));
}

TEST(ControllerDescription, DescribesTheEditorFieldsInDeclarationOrder) {
    const auto& type = Engine::TypeRegistry::Get<GamePlayController>();
    std::vector<std::string> stored;
    for (const auto& member : type.OwnMembers()) {
        // Members that are described but not stored are left out, so only the stored ones count
        // for the order below.
        if (member->IsStored()) {
            stored.push_back(member->Name());
        }
    }
    // ElementsAre checks names, number and order, so adding, renaming or moving a stored field
    // means changing this list as well.
    EXPECT_THAT(stored, ::testing::ElementsAre(
                            "winCondition", "loseCondition", "groupWinProgress", "stageSetting",
                            "stageObjectTypeSetting", "gamePlayCamera", "bombRange", "bombForceCurve",
                            "bombForceRatio", "particle", "outlineParticle", "stageObjectTNT", "targetsRoot",
                            "water", "useCounterLight", "counterLight", "restartButton", "resultContainer",
                            "winText", "loseText", "timeUpText", "timeSlider", "timeText",
                            "timeResetAdButton", "adSim", "stayItemList", "discardItemList", "progressSlider",
                            "targetProgressSlider", "progressText", "tntTimesText", "stageIdText"));
}

class ShippedScene : public GameTest {};

TEST_F(ShippedScene, AuthorsEveryValueTheControllerExpects) {
    Start({});
    GamePlayController& c = Controller();
    EXPECT_EQ(c.winCondition, Win::CleanAllStageObject | Win::DestroyGroupGreatSetting);
    EXPECT_EQ(c.loseCondition, Lose::CleanNeedStayStageObject | Lose::TimesUp);
    EXPECT_GT(c.groupWinProgress, 0.0f);
    // The progress goal is a fraction: above 0, and at most 1 for the whole group.
    EXPECT_LE(c.groupWinProgress, 1.0f);
    EXPECT_GT(c.bombRange, 0.0f);
    EXPECT_GT(c.bombForceRatio, 0.0f);
    EXPECT_FALSE(c.bombForceCurve.Keys().empty());
    EXPECT_TRUE(c.water && c.targetsRoot && c.counterLight && c.outlineParticle && c.particle);
    EXPECT_TRUE(c.restartButton && c.timeResetAdButton && c.adSim && c.resultContainer);
    EXPECT_TRUE(c.winText && c.loseText && c.timeUpText && c.timeSlider && c.timeText);
    EXPECT_TRUE(c.stayItemList && c.discardItemList && c.progressSlider && c.targetProgressSlider);
    EXPECT_TRUE(c.progressText && c.tntTimesText && c.stageIdText);
    // The ground is the stage's: the scene's own colliders are the water and the seabed under it,
    // and the first stage brings sand that explodes when tapped.
    for (const auto& collider : GetScene().FindComponents<Engine::Collider>(true)) {
        // Skips what belongs to the stage and triggers, which block nothing. Any solid collider
        // left over must lie below y = 0, or it would act as ground that no stage asked for.
        if (!collider->GetObject().IsSelfOrDescendantOf(c.currentStage->GetObject()) &&
            !collider->IsTrigger()) {
            EXPECT_LT(collider->GetObject().GetTransform().Position().y, 0.0f)
                << collider->GetObject().Name();
        }
    }
    const auto base = GetScene().FindObject("Base");
    ASSERT_TRUE(base) << "the first stage's free ground";
    EXPECT_TRUE(base->IsSelfOrDescendantOf(c.currentStage->GetObject()));
    EXPECT_EQ(base->Layer(), GamePlayController::layer_DrawCollider);
    // The continue button can only be pressed once the clock ran out; the restart button with the panel.
    EXPECT_TRUE(c.timeResetAdButton->GetObject().IsSelfOrDescendantOf(*c.timeUpText));
    EXPECT_TRUE(c.restartButton->GetObject().IsSelfOrDescendantOf(c.resultContainer->GetObject()));
    // Checks only the direct parent, so the time text may not be moved deeper into the panel.
    EXPECT_EQ(c.timeText->GetObject().Parent()->Name(), "TimePanel");
}

} // namespace

namespace {

class Registry : public GameTest {};

TEST_F(Registry, RefusesAnObjectWithoutABodyOrWithABodyAlreadyRegistered) {
    Start({{fixture::farBox, 3}});
    Frames(2);
    const auto box = FindStageObject("Box");
    auto loose = GetScene().CreateObject("Loose", Controller().targetsRoot.Get());
    auto& bodiless = loose->Add<StageObject>();
    // The first component has no body at all; this one borrows the body of the registered box.
    // They are the two separate reasons for a refusal.
    auto& sharing = loose->Add<StageObject>();
    sharing.rigid = box->rigid;
    // Drops whatever loading the stage logged, so the two errors counted below belong to the two
    // refused calls.
    log.Clear();
    Controller().AddTarget(Engine::Ref<StageObject>(bodiless));
    Controller().AddTarget(Engine::Ref<StageObject>(sharing));
    EXPECT_EQ(Controller().targets().size(), 1u);
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error).size(), 2u);
    EXPECT_EQ(Controller().RegistryProblem(), "");
    // The body must still lead to the box: a refused object may not take over the existing entry.
    EXPECT_EQ(Controller().rigidQueryStageObject().at(box->rigid), box);
}

TEST_F(Registry, RemovingAnUnregisteredObjectReportsFalseAndKeepsTheRegistry) {
    Start({{fixture::stayAtEdge, 3}});
    Frames(2);
    const auto keeper = FindStageObject("Keeper");
    EXPECT_TRUE(Controller().RemoveTarget(keeper));
    // The second removal finds nothing and answers false, and the other object of the stage stays
    // registered.
    EXPECT_FALSE(Controller().RemoveTarget(keeper));
    EXPECT_EQ(Controller().targets().size(), 1u);
    EXPECT_EQ(Controller().RegistryProblem(), "");
}

// One distance along the tap ray and the outcome it should give.
struct ReachCase : BwTesting::NamedCase {
    // Distance from the ray's origin to the near face of the anvil, not to its centre.
    float distance;
    // Expected number of placed charges: 1 when the ray hits, 0 when it falls short.
    int charges;
};

// Test lists show a case by its name.
class TapReach : public GameTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(TapReach, ATapRayReachesFiveHundredUnits) {
    Start({{fixture::heavyBox, 3}});
    Frames(2);
    // Without this the anvil could fall or drift away from the exact distance set below.
    Engine::PhysicsWorld::Of(GetScene()).SetAutoSimulation(false);
    const auto& camera = *Controller().gamePlayCamera;
    const auto anvil = FindStageObject("Anvil");
    // A ray towards the top of the screen passes over the island into the sky.
    const glm::vec2 sky{360.0f, 60.0f};
    const auto ray = camera.RayThroughPixel(sky);
    // The anvil's near face lies half a unit before its centre along the ray (it faces the camera).
    anvil->GetTransform().SetPosition(ray.GetPoint(GetParam().distance + 0.5f));
    // Turns a flat face towards the ray, which makes the half unit exact. For 499 the centre sits
    // at 499.5 and the face at 499, inside the reach of 500; for 501 the face is already beyond
    // it. Unturned, a corner of the unit cube could lie up to about 0.87 from the centre and shift
    // the limit.
    anvil->GetTransform().LookAt(ray.origin);
    // Calls the controller directly, so no frame runs between placing the anvil and casting the
    // ray.
    GamePlayControllerAccess::ExplosionAt(Controller(), sky);
    EXPECT_EQ(Controller().placeTNTTimes, GetParam().charges);
}

// The distances 499 and 501 bracket the limit of 500 by one unit on either side.
INSTANTIATE_TEST_SUITE_P(Cases, TapReach,
                         ::testing::Values(ReachCase{"NearTheCameraPlacesACharge", 20.0f, 1},
                                           ReachCase{"JustWithinReachPlacesACharge", 499.0f, 1},
                                           ReachCase{"JustBeyondReachDoesNothing", 501.0f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

class Refusals : public GameTest {};

TEST_F(Refusals, AStageListWithoutStagesCannotBePlayed) {
    // The list is well formed but empty, so it is the lack of stages that is refused and not the
    // JSON.
    std::ofstream(assetsDir / "settings" / "stage_setting.json") << R"({"type": "StageSetting", "data": []})";
    GameSessionOptions options;
    options.assetsDir = assetsDir;
    // The constructor itself throws, so a session without a stage to play never comes into being.
    EXPECT_THROW(GameSession session(options), GameSessionError);
}

TEST_F(Refusals, AStageObjectWhoseTypeHasNoIconEntryStopsTheStageEntry) {
    // Only the failure counts here; the type of the exception is left open.
    EXPECT_ANY_THROW(Start({{"stages/fixtures/unlisted_type.json", 3}}));
}

} // namespace
