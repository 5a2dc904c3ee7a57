/*
 * Implements a table of value records keyed by object type. A lookup scans the whole array and
 * insists on a single match, while an enumeration snapshots the array and copies each entry again
 * as it is yielded. Both therefore hand out records that can be changed without touching the
 * table.
 */
#include "data/stage_object_type_setting.hpp"

#include "data/data_editor_annotations.hpp"
#include "data/data_errors.hpp"
#include "data/snapshot_enumerator.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/template.hpp"
#include "engine/graphics/sprite.hpp"

using Item = StageObjectTypeSetting::StageObjectTypeSettingItem;

Item::StageObjectTypeSettingItem(StageObjectTypeEnum type, Engine::LazyRef<Engine::Template> objectTemplate,
                                 Engine::LazyRef<Engine::Sprite> icon)
    : type(type), objectTemplate(std::move(objectTemplate)), icon(std::move(icon)) {}

std::optional<std::string> Item::GetID() const {
    if (const char* name = StageObjectTypeName(type)) {
        return std::string(name);
    }
    // Values without a name still get an identifier, so a record of type 0 can be found as "0".
    return std::to_string(static_cast<int>(type));
}

StageObjectTypeSetting::StageObjectTypeSetting() = default;

StageObjectTypeSetting::StageObjectTypeSetting(std::vector<StageObjectTypeSettingItem> data)
    : data(std::move(data)) {}

Item StageObjectTypeSetting::Query(StageObjectTypeEnum type) const {
    const Item* found = nullptr;
    int count = 0;
    for (const auto& entry : data) {
        if (entry.type == type) {
            found = &entry;
            ++count;
        }
    }
    // Counting all matches exposes duplicates: two entries for type 20 give a count of 2 and
    // throw, naming "Foods_Donut". `found` is used only when the count is 1.
    if (count != 1) {
        // A temporary entry borrows `GetID`, so the message spells the type as the identifiers do.
        const std::string name = Item(type, {}, {}).GetID().value_or("");
        throw InvalidOperationException(count == 0 ? "the object-type table has no entry for " + name
                                                   : "the object-type table has " + std::to_string(count) +
                                                         " entries for " + name);
    }
    return *found;
}

std::unique_ptr<IQueryableDataEnumerator> StageObjectTypeSetting::GetEnumerator() const {
    // The lambda returns a reference, so the array is copied only at the first advance, not here.
    return MakeSnapshotEnumerator<StageObjectTypeSetting>(
        this, [](const StageObjectTypeSetting& self) -> const auto& { return self.data; }, &YieldCopy<Item>);
}

// Reaches the private array for the type description.
struct StageObjectTypeSettingMembers {
    static void Describe(Engine::TypeBuilder<StageObjectTypeSetting>& d) {
        d.AnnotateType(PellanCollections::DataEditor::OpenWithPellanDataEditor(true))
            .Field("data", &StageObjectTypeSetting::data);
    }
};

BW_DESCRIBE_NAMED(StageObjectTypeSetting::StageObjectTypeSettingItem, void, "StageObjectTypeSettingItem") {
    d.Field("type", &Item::type).Field("objectTemplate", &Item::objectTemplate).Field("icon", &Item::icon);
}

BW_DESCRIBE(StageObjectTypeSetting, Engine::DataAsset) {
    StageObjectTypeSettingMembers::Describe(d);
}
