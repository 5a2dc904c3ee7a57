#pragma once

#include "data/data_errors.hpp"
#include "data/i_queryable_data_sequence.hpp"
#include "data/queryable_data_ref.hpp"

#include <optional>
#include <string>
#include <string_view>

/// Searches over any sequence of `IQueryableData` by identifier or by position, generic over the
/// requested record type `T` (the caller chooses it to match the table; the result's form is
/// `QueryResult<T>`: a Ref for data assets, a shared pointer for records).
///
/// Identifiers compare as `IQueryableData` says: exact, case-sensitive strings, null equal only to
/// null. Each search is one walk, O(n) in the records before the answer (plus the table's own
/// enumeration cost); the walk is closed on every path, also when a record's `GetID` throws.
namespace QueryableDataExtensions {

/// The error line `QueryByID` logs when it finds no record or more than one.
inline constexpr std::string_view queryByIdErrorLine =
    "QueryableData在查找id時，找到的結果為null，可能是id重複或資料本身為null";

/// Finds the first present record whose identifier equals `id`; with repeated identifiers the
/// first wins and later records are not read. Absent records are skipped.
/// @param[out] result the record as a `T`, or empty when nothing matches.
/// @return true when a record matched.
/// @throws InvalidCastException when the first match is not a `T` (`result` is then empty).
template <class T>
bool TryQueryByID(const IQueryableDataSequence& target, const std::optional<std::string>& id,
                  QueryResult<T>& result) {
    result = QueryResult<T>();
    const auto walk = target.GetEnumerator();
    while (walk->MoveNext()) {
        const QueryableDataRef& record = walk->Current();
        if (record && record->GetID() == id) {
            result = record.As<T>();
            return true;
        }
    }
    return false;
}

namespace detail {
void LogQueryMiss();
} // namespace detail

/// The one present record whose identifier equals `id`, as a `T`. Every record is read.
/// When none matches, or more than one does, logs the error line `queryByIdErrorLine` and
/// returns an empty result (never throws for a missing identifier).
/// @throws InvalidCastException when the single match is not a `T`.
template <class T>
QueryResult<T> QueryByID(const IQueryableDataSequence& target, const std::optional<std::string>& id) {
    QueryableDataRef match;
    bool repeated = false;
    const auto walk = target.GetEnumerator();
    while (walk->MoveNext()) {
        const QueryableDataRef& record = walk->Current();
        if (record && record->GetID() == id) {
            repeated = repeated || static_cast<bool>(match);
            match = record;
        }
    }
    if (!match || repeated) {
        detail::LogQueryMiss();
        return QueryResult<T>();
    }
    return match.As<T>();
}

/// The record at position `index` (from 0, in enumeration order), absent records included.
/// @throws IndexOutOfRangeException for `index` < 0 or at or beyond the end.
QueryableDataRef ElementAt(const IQueryableDataSequence& target, int index);

/// The record at position `index` as a `T`; empty for an absent record.
/// @throws IndexOutOfRangeException for `index` < 0 or at or beyond the end.
/// @throws InvalidCastException when the record there is not a `T`.
template <class T>
[[deprecated("use ElementAt(target, index).As<T>()")]] QueryResult<T>
GetDataAt(const IQueryableDataSequence& target, int index) {
    return ElementAt(target, index).template As<T>();
}

} // namespace QueryableDataExtensions
