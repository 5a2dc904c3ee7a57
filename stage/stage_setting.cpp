/*
 * Serves the ordered list of stages: bounds-checked access by index, a name for each entry taken
 * from its template, and enumeration of the entries. StageCount, GetStageItem and the enumerator
 * all read the same data vector.
 */
#include "stage/stage_setting.hpp"

#include "data/data_editor_annotations.hpp"
#include "data/data_errors.hpp"
#include "data/snapshot_enumerator.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/scene_object.hpp"
#include "stage/stage_controller.hpp"

#include <utility>

BW_DESCRIBE_NAMED(StageSetting::StageSettingItem, void, "StageSettingItem") {
    d.Field("stageController", &StageSettingItem::stageController)
        .Field("tntLimit", &StageSettingItem::tntLimit);
}

BW_DESCRIBE(StageSetting, Engine::DataAsset) {
    d.AnnotateType(PellanCollections::DataEditor::OpenWithPellanDataEditor(true))
        .Field("data", &StageSetting::data);
}

StageSetting::StageSettingItem::StageSettingItem(Engine::LazyRef<StageController> stageController,
                                                 std::int32_t tntLimit)
    : stageController(std::move(stageController)), tntLimit(tntLimit) {}

std::optional<std::string> StageSetting::StageSettingItem::GetID() const {
    // An entry never given a template and one whose template is gone both test false; IsEmpty only
    // picks the message that is thrown.
    if (!stageController) {
        throw MissingReferenceException(stageController.IsEmpty()
                                            ? "the stage entry has no stage template"
                                            : "the stage template of the entry no longer exists");
    }
    return stageController->GetObject().Name();
}

StageSetting::StageSetting() = default;
StageSetting::~StageSetting() = default;

std::int32_t StageSetting::StageCount() const {
    return static_cast<std::int32_t>(data.size());
}

const std::shared_ptr<StageSetting::StageSettingItem>& StageSetting::GetStageItem(int levelIndex) const {
    // The negative test also keeps the cast to size_t below from wrapping to a huge index. With 3
    // stages, 2 is the last valid index and 3 throws.
    if (levelIndex < 0 || levelIndex >= StageCount()) {
        throw IndexOutOfRangeException("stage index " + std::to_string(levelIndex) + " is outside the " +
                                       std::to_string(StageCount()) + " stages of the list");
    }
    // The returned reference points into the vector, so adding or removing entries can leave it
    // dangling.
    return data[static_cast<std::size_t>(levelIndex)];
}

std::unique_ptr<IQueryableDataEnumerator> StageSetting::GetEnumerator() const {
    // The explicit const auto& return type matters: without it the lambda would return a copy of
    // the whole vector.
    return MakeSnapshotEnumerator<StageSetting>(
        this, [](const StageSetting& self) -> const auto& { return self.data; },
        &YieldShared<StageSettingItem>);
}
