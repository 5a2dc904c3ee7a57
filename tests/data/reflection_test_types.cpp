/*
 * Describes the reflection test records so that their members can be found by name. Only "name",
 * "favourite" and "Greet" carry annotations, which gives filters both hits and misses.
 */
#include "tests/data/reflection_test_types.hpp"

#include "data/data_editor_annotations.hpp"
#include "engine/core/describe.hpp"

using namespace PellanCollections::DataEditor;

BW_DESCRIBE(ReflectedLeaf, void) {
    d.Field("count", &ReflectedLeaf::count);
}

BW_DESCRIBE(ReflectedRecord, QueryableData) {
    d.Field("name", &ReflectedRecord::name, NodeTitleAttribute{})
        .Field("note", &ReflectedRecord::note)
        .Field("level", &ReflectedRecord::level)
        .Field("favourite", &ReflectedRecord::favourite, NodeIconAttribute{})
        .Field("leaf", &ReflectedRecord::leaf)
        .Field("tags", &ReflectedRecord::tags)
        .Method("Greet", &ReflectedRecord::Greet, NodeActionAttribute("Say hello"));
}

BW_DESCRIBE(DerivedReflectedRecord, ReflectedRecord) {
    // Reuses the base's member name but reads and writes `shadowName`, so looking up "name" on
    // this type gives "Shadow" and not "Rex".
    d.Accessor<std::string>(
        "name", [](const DerivedReflectedRecord& self) { return self.shadowName; },
        [](DerivedReflectedRecord& self, std::string value) { self.shadowName = std::move(value); });
}
