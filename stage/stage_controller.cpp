/*
 * Copies a stage template under a parent, logs when a stage is entered or left, and checks a stage
 * for mesh colliders. The entry line takes its count from the scene's controller at that moment,
 * so stage objects registered later are missing from it.
 */
#include "stage/stage_controller.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/mesh_shape.hpp"
#include "stage/i_game_play_controller.hpp"

BW_DESCRIBE(StageController, Engine::Component) {
    d.Field("stageName", &StageController::stageName).Method("VaildStage", &StageController::VaildStage);
}

StageController::~StageController() = default;

const std::string& StageController::DisplayName() const {
    return stageName.empty() ? GetObject().Name() : stageName;
}

Engine::Ref<StageController> StageController::InstantiateStage(Engine::SceneObject& parent) const {
    Engine::Scene* scene = parent.GetScene();
    // The parent's scene makes the copy; the scene of the template itself is not consulted.
    BW_ASSERT(scene != nullptr && !parent.IsDestroyed(), "InstantiateStage needs a live parent in a scene");
    return scene->Instantiate(*this, &parent);
}

void StageController::OnStageEnter() {
    const IGamePlayController* controller = IGamePlayController::Of(*this);
    const std::size_t count = controller != nullptr ? controller->targets().size() : 0;
    Engine::SceneLog::Info(*this, "Enter Stage {0}, Stage Object * {1}", DisplayName(), count);
}

void StageController::OnStageExit() {
    Engine::SceneLog::Info(*this, "Exit Stage " + DisplayName());
}

void StageController::VaildStage() const {
    // Only whether anything was found matters: three mesh colliders still give one line, which
    // names the stage but not the objects.
    if (!GetObject().FindAllBelow<Engine::MeshShape>(false).empty()) {
        Engine::SceneLog::Error(*this, "Stage " + DisplayName() + " 包含有 MeshCollider 的物件");
    }
}
