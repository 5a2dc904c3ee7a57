#pragma once

#include "data/i_queryable_data.hpp"
#include "data/i_queryable_data_sequence.hpp"
#include "engine/core/data_asset.hpp"
#include "engine/core/lazy_ref.hpp"
#include "engine/core/ref.hpp"
#include "stage/stage_object_enums.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Sprite;
class Template;
} // namespace Engine

/// The object-type table: for each kind of stage object, the picture the HUD shows for it and the
/// object template of that kind. It should hold exactly one entry for each type used on any stage.
/// Loaded from a file such as
///
///     {"type": "StageObjectTypeSetting",
///      "data": [{"type": "Foods_Donut", "objectTemplate": "objects/donut.json", "icon": "icons/donut.png"}]}
///
/// where `type` is a name or a number. Enumerating the table yields a fresh copy of each entry, so
/// changing a record obtained that way leaves the table unchanged. Main thread only.
class StageObjectTypeSetting : public Engine::DataAsset, public IQueryableDataSequence {
public:
    /// One entry of the table: a value record (copied on assignment).
    struct StageObjectTypeSettingItem : IQueryableData {
        /// The object type this entry describes.
        StageObjectTypeEnum type{};
        /// The template of an object of this type; authoring data that the game never reads, so
        /// its file is read only when it is first used.
        Engine::LazyRef<Engine::Template> objectTemplate;
        /// The picture of this type in the HUD lists; its file is read when it is first shown.
        Engine::LazyRef<Engine::Sprite> icon;

        StageObjectTypeSettingItem() = default;
        StageObjectTypeSettingItem(StageObjectTypeEnum type, Engine::LazyRef<Engine::Template> objectTemplate,
                                   Engine::LazyRef<Engine::Sprite> icon);
        StageObjectTypeSettingItem(const StageObjectTypeSettingItem&) = default;
        StageObjectTypeSettingItem& operator=(const StageObjectTypeSettingItem&) = default;

        /// The name of `type` exactly as the enumeration spells it ("Foods_Donut" for 20), or its
        /// decimal digits for a value without a name ("0"). Never null.
        std::optional<std::string> GetID() const override;
    };

    StageObjectTypeSetting();
    /// A table made in code.
    explicit StageObjectTypeSetting(std::vector<StageObjectTypeSettingItem> data);

    /// A copy of the one entry for `type`. O(n).
    /// @throws InvalidOperationException when the table has no entry for `type`, or more than one
    /// (nothing is logged).
    StageObjectTypeSettingItem Query(StageObjectTypeEnum type) const;

    /// A walk yielding a fresh copy of each entry of `data` as it is at the first advance.
    /// @see SnapshotEnumerator
    std::unique_ptr<IQueryableDataEnumerator> GetEnumerator() const override;

    /// The entries, in order.
    const std::vector<StageObjectTypeSettingItem>& Data() const { return data; }
    /// Replaces the entries (for tools and tables made in code); walks already begun keep the
    /// array they took.
    void SetData(std::vector<StageObjectTypeSettingItem> entries) { data = std::move(entries); }

private:
    friend struct StageObjectTypeSettingMembers;

    /// One entry per object type. Stored.
    std::vector<StageObjectTypeSettingItem> data;
};

/// The object-type table's entry type under its short name.
using StageObjectTypeSettingItem = StageObjectTypeSetting::StageObjectTypeSettingItem;
