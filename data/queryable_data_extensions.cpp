/*
 * Backs the record searches with their non-template parts: the logging of a missed identifier
 * query and a forward-only lookup by position.
 */
#include "data/queryable_data_extensions.hpp"

#include "engine/core/log.hpp"

namespace QueryableDataExtensions {

namespace detail {
void LogQueryMiss() {
    Engine::Log::Error(queryByIdErrorLine);
}
} // namespace detail

QueryableDataRef ElementAt(const IQueryableDataSequence& target, int index) {
    if (index >= 0) {
        const auto walk = target.GetEnumerator();
        for (int position = 0; walk->MoveNext(); ++position) {
            // Index 2 returns on the third successful advance; a shorter sequence leaves the loop
            // and reaches the throw.
            if (position == index) {
                return walk->Current();
            }
        }
    }
    throw IndexOutOfRangeException("position " + std::to_string(index) + " is outside the sequence");
}

} // namespace QueryableDataExtensions
