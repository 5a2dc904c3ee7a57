#pragma once

#include "data/i_queryable_data.hpp"
#include "data/i_queryable_data_sequence.hpp"
#include "engine/core/data_asset.hpp"
#include "engine/core/lazy_ref.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class StageController;

/// The stage list: the stages in play order (index 0 is level 1), each naming its template and the
/// number of charges the player may place on it. Loaded from a file such as
///
///     {"type": "StageSetting",
///      "data": [{"stageController": "stages/stage01.json", "tntLimit": 3}]}
///
/// where `stageController` refers to the `StageController` at the root of a stage template. The list
/// is also a sequence of `IQueryableData` whose records are its own entries (shared, not copied),
/// and it opens in the data editor.
///
/// Main thread only.
class StageSetting : public Engine::DataAsset, public IQueryableDataSequence {
public:
    /// One stage of the list. Held by `std::shared_ptr`: the list and its readers share the entry.
    class StageSettingItem : public IQueryableData {
    public:
        /// The root component of the stage template. Its file is read when the entry is first
        /// used (a game reads only the stages it plays).
        Engine::LazyRef<StageController> stageController;
        /// How many charges the player may place on this stage.
        std::int32_t tntLimit = 0;

        StageSettingItem() = default;
        StageSettingItem(Engine::LazyRef<StageController> stageController, std::int32_t tntLimit);

        /// The name of the template's root object (the object that carries `stageController`).
        /// @throws MissingReferenceException when the entry has no template or it is gone;
        /// Engine::AssetError when its file, read now for the first time, does not load.
        std::optional<std::string> GetID() const override;
    };

    /// The stages in play order; empty for a new list. Entries may be absent (null). Stored.
    std::vector<std::shared_ptr<StageSettingItem>> data;

    StageSetting();
    ~StageSetting() override;

    /// The number of entries in `data`.
    std::int32_t StageCount() const;

    /// The entry at `levelIndex` (0-based), shared with the list.
    /// @throws IndexOutOfRangeException when `levelIndex` is below 0 or at or beyond `StageCount()`.
    const std::shared_ptr<StageSettingItem>& GetStageItem(int levelIndex) const;

    /// A walk yielding the entries themselves, from the array as it is at the first advance.
    /// @see SnapshotEnumerator
    std::unique_ptr<IQueryableDataEnumerator> GetEnumerator() const override;
};

/// The stage list's entry type under its short name.
using StageSettingItem = StageSetting::StageSettingItem;
