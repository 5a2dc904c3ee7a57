#pragma once

#include "data/i_queryable_data_sequence.hpp"
#include "data/queryable_data.hpp"
#include "engine/core/ref.hpp"

#include <optional>
#include <string>
#include <vector>

struct DataGroupValidation;
struct DataGroupMembers;

/// A named group of records: a data asset that holds other data assets (`QueryableData`, groups
/// included), in order. Its identifier is its title. Loaded from a file such as
///
///     {"type": "DataGroup", "title": "Monsters", "description": "...",
///      "data": ["monsters/slime.json", null, "monsters/bat.json"]}
///
/// where `data` names the records' files (null for an empty slot).
///
/// Enumerating a group yields its records as `QueryableDataRef`s (data assets), empty slots and
/// destroyed records as absent ones; each walk takes the array held at its first advance.
///
/// For the authoring tool, the type description carries `OpenWithPellanDataEditor(true)` and the
/// asset-menu entry "Data/Data Group" (default name "DataGroup"), `description` is edited as
/// multi-line text (`Engine::Multiline`), and `data` carries `NodeElementAttribute`, so each
/// record is a child node of the group. Main thread only.
class DataGroup : public QueryableData, public IQueryableDataSequence {
public:
    DataGroup();
    /// A group made in code.
    DataGroup(std::string title, std::string description, std::vector<Engine::Ref<QueryableData>> data);

    /// The title, even when other records share that text.
    std::optional<std::string> GetID() const override { return title; }

    /// A walk over `data` as it is at the first advance. @see SnapshotEnumerator
    std::unique_ptr<IQueryableDataEnumerator> GetEnumerator() const override;

    /// `QueryableDataExtensions::QueryByID` with T = `QueryableData`: the one record with this
    /// identifier, else empty (and the lookup's error line is logged). O(n).
    Engine::Ref<QueryableData> operator[](const std::optional<std::string>& id) const;
    /// The same for a C string; nullptr looks for the null identifier.
    Engine::Ref<QueryableData> operator[](const char* id) const {
        return (*this)[id != nullptr ? std::optional<std::string>(id) : std::nullopt];
    }

    /// The record at `index`; empty for an empty slot (or a destroyed record). O(1).
    /// @throws IndexOutOfRangeException for `index` < 0 or >= the number of entries.
    Engine::Ref<QueryableData> operator[](int index) const;

    /// The group's name (its identifier).
    const std::string& Title() const { return title; }
    /// Free text for the authors.
    const std::string& Description() const { return description; }
    /// The records, in order; empty Refs are empty slots.
    const std::vector<Engine::Ref<QueryableData>>& Data() const { return data; }

protected:
    /// The records of the group, in order. Stored.
    std::vector<Engine::Ref<QueryableData>> data;

private:
    friend struct DataGroupValidation;
    friend struct DataGroupMembers;

    /// True when two or more present records have equal identifiers (absent ones are not read).
    /// Authoring only: reach it through `DataGroupValidation`.
    bool dataHaveRepeatId() const;
    /// True when at least one slot is empty (or its record was destroyed). Authoring only.
    bool dataHaveNull() const;

    /// The group's name and identifier. Stored.
    std::string title;
    /// Free text for the authors, edited as multi-line text. Stored.
    std::string description;
};
