#pragma once

class DataGroup;

/// The authoring tool's way to a data group's validation queries. They are private to `DataGroup`
/// because the game never calls them; tools and tests go through here (and the type description
/// offers them as the methods "dataHaveRepeatId" and "dataHaveNull").
struct DataGroupValidation {
    /// True when two or more present records of `group` have equal identifiers. O(n log n).
    static bool DataHaveRepeatId(const DataGroup& group);
    /// True when `group` has an empty slot (or a destroyed record). O(n).
    static bool DataHaveNull(const DataGroup& group);
};
