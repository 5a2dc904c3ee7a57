/*
 * Gives a group of records its walks, its lookups by identifier and by position, and the checks
 * the authoring tool runs on it. All of them work on the same array: walks go through a snapshot
 * enumerator, and lookup by identifier passes the group itself to QueryByID as a sequence. The
 * checks are private, so DataGroupValidation forwards to them and DataGroupMembers enters them in
 * the type description.
 */
#include "data/data_group.hpp"

#include "data/data_editor_annotations.hpp"
#include "data/data_errors.hpp"
#include "data/data_group_validation.hpp"
#include "data/queryable_data_extensions.hpp"
#include "data/snapshot_enumerator.hpp"
#include "engine/core/asset_menu_entry.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/multiline.hpp"

#include <set>

DataGroup::DataGroup() = default;

DataGroup::DataGroup(std::string title, std::string description, std::vector<Engine::Ref<QueryableData>> data)
    : data(std::move(data)), title(std::move(title)), description(std::move(description)) {}

std::unique_ptr<IQueryableDataEnumerator> DataGroup::GetEnumerator() const {
    // An accessor is passed instead of the array, so that the enumerator can fetch the records at
    // its first advance and not here. Its reference return type keeps the accessor itself from
    // copying the vector.
    return MakeSnapshotEnumerator<DataGroup>(
        this, [](const DataGroup& self) -> const auto& { return self.data; }, &YieldAsset<QueryableData>);
}

Engine::Ref<QueryableData> DataGroup::operator[](const std::optional<std::string>& id) const {
    return QueryableDataExtensions::QueryByID<QueryableData>(*this, id);
}

Engine::Ref<QueryableData> DataGroup::operator[](int index) const {
    // With 3 entries, 0 to 2 pass while -1 and 3 throw; an empty group rejects every index. The
    // cast comes after the sign test, so it only sees values that size_t can hold.
    if (index < 0 || static_cast<std::size_t>(index) >= data.size()) {
        throw IndexOutOfRangeException("position " + std::to_string(index) + " is outside the group \"" +
                                       title + "\" of " + std::to_string(data.size()) + " entries");
    }
    return data[static_cast<std::size_t>(index)];
}

bool DataGroup::dataHaveRepeatId() const {
    std::set<std::optional<std::string>> seen;
    for (const auto& record : data) {
        // The second part of insert's result is false when the identifier is already in the set.
        // Empty slots are skipped before GetID is called, and two null identifiers compare equal,
        // so they count as a repeat.
        if (record && !seen.insert(record->GetID()).second) {
            return true;
        }
    }
    return false;
}

bool DataGroup::dataHaveNull() const {
    for (const auto& record : data) {
        if (!record) {
            return true;
        }
    }
    return false;
}

bool DataGroupValidation::DataHaveRepeatId(const DataGroup& group) {
    return group.dataHaveRepeatId();
}

bool DataGroupValidation::DataHaveNull(const DataGroup& group) {
    return group.dataHaveNull();
}

// Reaches the private members for the type description.
struct DataGroupMembers {
    static void Describe(Engine::TypeBuilder<DataGroup>& d) {
        using namespace PellanCollections::DataEditor;
        d.AnnotateType(OpenWithPellanDataEditor(true), Engine::AssetMenuEntry("Data/Data Group", "DataGroup"))
            .Field("title", &DataGroup::title)
            .Field("description", &DataGroup::description, Engine::Multiline{})
            .Field("data", &DataGroup::data, NodeElementAttribute{})
            .Method("dataHaveRepeatId", &DataGroup::dataHaveRepeatId)
            .Method("dataHaveNull", &DataGroup::dataHaveNull);
    }
};

BW_DESCRIBE(DataGroup, QueryableData) {
    DataGroupMembers::Describe(d);
}
