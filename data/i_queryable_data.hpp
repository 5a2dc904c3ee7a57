#pragma once

#include <optional>
#include <string>

/// A record with a string identifier: what lookups by identifier (`QueryableDataExtensions`)
/// compare. The entries of the stage list and of the object-type table, and every data asset
/// derived from `QueryableData`, implement it.
///
/// Identifiers are `std::optional<std::string>`: an empty optional is the null identifier. Two
/// identifiers are equal exactly when `std::optional`'s `==` says so: equal, case-sensitive strings,
/// or both null; a null identifier never equals a string, not even the empty one.
///
/// Copying and assignment are protected so that a record is never sliced through this interface;
/// value records derived from it (`StageObjectTypeSetting::StageObjectTypeSettingItem`) copy as
/// themselves.
class IQueryableData {
public:
    virtual ~IQueryableData() = default;

    /// The record's identifier; empty for a null identifier. May throw when the record cannot
    /// name itself (`MissingReferenceException` for a stage-list entry without a template).
    virtual std::optional<std::string> GetID() const = 0;

protected:
    IQueryableData() = default;
    IQueryableData(const IQueryableData&) = default;
    IQueryableData& operator=(const IQueryableData&) = default;
};
