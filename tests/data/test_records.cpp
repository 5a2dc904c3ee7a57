/*
 * Describes `NamedTestRecord` with one string member, through which a null identifier reads as an
 * empty string.
 */
#include "tests/data/test_records.hpp"

#include "engine/core/describe.hpp"

BW_DESCRIBE(NamedTestRecord, QueryableData) {
    d.Accessor<std::string>(
        "id", [](const NamedTestRecord& self) { return self.id.value_or(""); },
        [](NamedTestRecord& self, std::string value) { self.id = std::move(value); });
}
