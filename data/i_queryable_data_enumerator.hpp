#pragma once

#include "data/queryable_data_ref.hpp"

/// A walk over a sequence of `IQueryableData`, one record per advance.
///
/// The usual protocol: call `MoveNext` until it returns false, reading `Current` after each true.
/// Ending a walk early is fine (destroying the enumerator releases nothing else).
class IQueryableDataEnumerator {
public:
    virtual ~IQueryableDataEnumerator() = default;

    /// Advances to the next record. @return false once past the last (and on every later call).
    virtual bool MoveNext() = 0;

    /// The record of the last advance; absent records are yielded too.
    /// @throws InvalidOperationException before the first advance and after the end.
    virtual const QueryableDataRef& Current() const = 0;

    /// Restarting is not offered by the game's tables. @throws NotSupportedException.
    virtual void Reset() = 0;
};
