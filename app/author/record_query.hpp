#pragma once

#include "engine/core/json_context.hpp"

#include <optional>
#include <string>

namespace Engine {
class AssetStore;
class DataAsset;
} // namespace Engine

namespace Author {

/// The record of `table` (a data group or a settings table: a data asset that is a sequence of
/// `IQueryableData`) that `QueryableDataExtensions::QueryByID` finds for `id`, as JSON through its
/// type description: a record that is an asset of its own as its file would hold it, an entry of
/// the table as the table's file would hold it. O(number of records).
/// @return nothing when there is no such record or more than one; the lookup has then logged its
/// error line.
/// @throws AuthorUsageError when `table` is not a sequence of records.
/// @throws whatever a record's `GetID` throws (a stage entry without a template).
std::optional<Engine::Json> QueryRecord(const Engine::AssetStore& store, const Engine::DataAsset& table,
                                        const std::string& id);

} // namespace Author
