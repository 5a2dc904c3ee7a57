/*
 * Registers the enums, records, components and assets that the core tests use, so that the engine
 * can find them and their fields by name. The registrations are static and take effect when the
 * program starts, before a test asks for a type. Each description names its type and base, then
 * chains its fields, with rules attached where a value is restricted.
 */
#include "tests/engine/core/core_test_types.hpp"

#include "engine/core/asset_menu_entry.hpp"
#include "engine/core/describe.hpp"
#include "tests/engine/core/lifecycle_recorder.hpp"

namespace EngineTests {

// The text is given separately from the enumerator, so renaming an enumerator leaves the
// registered name unchanged.
static const Engine::EnumRegistration<CoreTestKind> kindNames("CoreTestKind", {{"Small", CoreTestKind::Small},
                                                                               {"Large", CoreTestKind::Large},
                                                                               {"Huge", CoreTestKind::Huge}});
static const Engine::EnumRegistration<CoreTestFlags>
    flagNames("CoreTestFlags",
              {{"None", CoreTestFlags::None}, {"Red", CoreTestFlags::Red}, {"Round", CoreTestFlags::Round}},
              true);

BW_DESCRIBE(CoreTestPair, void) {
    d.Field("label", &CoreTestPair::label).Field("target", &CoreTestPair::target);
}

BW_DESCRIBE(CoreTestShape, void) {
    d.Field("size", &CoreTestShape::size);
}

// Lists only its own field; size belongs to the described base, CoreTestShape.
BW_DESCRIBE(CoreTestCircle, CoreTestShape) {
    d.Field("owner", &CoreTestCircle::owner);
}

// Holds one field of each of many kinds, from plain values to references, lists and nested
// records. NotStored at the end of the chain names no field and so applies to the one just before
// it.
BW_DESCRIBE(CoreTestEverything, Engine::Component) {
    d.Field("flag", &CoreTestEverything::flag)
        .Field("count", &CoreTestEverything::count)
        .Field("speed", &CoreTestEverything::speed)
        .Field("precise", &CoreTestEverything::precise)
        .Field("title", &CoreTestEverything::title)
        .Field("kind", &CoreTestEverything::kind)
        .Field("flags", &CoreTestEverything::flags)
        .Field("v2", &CoreTestEverything::v2)
        .Field("v3", &CoreTestEverything::v3)
        .Field("v4", &CoreTestEverything::v4)
        .Field("turn", &CoreTestEverything::turn)
        .Field("tint", &CoreTestEverything::tint)
        .Field("object", &CoreTestEverything::object)
        .Field("peer", &CoreTestEverything::peer)
        .Field("list", &CoreTestEverything::list)
        .Field("numbers", &CoreTestEverything::numbers)
        .Field("pair", &CoreTestEverything::pair)
        .Field("pairs", &CoreTestEverything::pairs)
        .Field("shape", &CoreTestEverything::shape)
        .Field("prototype", &CoreTestEverything::prototype)
        .Field("notStored", &CoreTestEverything::notStored)
        .NotStored();
}

// Rules for a single field are passed along with it. The fields low and high have none of their
// own, because their limit depends on both and is tested by the check at the end.
BW_DESCRIBE(CoreTestRules, Engine::Component) {
    d.Field("weight", &CoreTestRules::weight, Engine::Positive{})
        .Field("share", &CoreTestRules::share, Engine::InRange{0, 1})
        .Field("extent", &CoreTestRules::extent, Engine::Positive{})
        .Field("gaps", &CoreTestRules::gaps, Engine::NotNegative{})
        .Field("kind", &CoreTestRules::kind, Engine::NamedValue{})
        .Field("low", &CoreTestRules::low)
        .Field("high", &CoreTestRules::high)
        .Field("prefab", &CoreTestRules::prefab, Engine::TemplateReference{})
        .Field("live", &CoreTestRules::live)
        .Check([](const CoreTestRules& self) {
            // An empty string means the object passes; other text is the complaint. Equal values
            // are allowed: low 2 and high 2 pass, low 3 and high 2 do not.
            return self.low <= self.high ? std::string() : std::string("low must not be above high");
        });
}

// No fields, but the description is still needed for the type to be known by name.
BW_DESCRIBE(LifecycleRecorder, Engine::Component) {}

BW_DESCRIBE(CoreTestMarker, Engine::Component) {
    d.Field("id", &CoreTestMarker::id);
}

BW_DESCRIBE(CoreTestShelf, Engine::DataAsset) {
    d.Field("first", &CoreTestShelf::first).Field("more", &CoreTestShelf::more);
}

BW_DESCRIBE(CoreTestCatalog, Engine::DataAsset) {
    // Attached to the type as a whole, not to a field, so it comes before the first Field call.
    d.AnnotateType(Engine::AssetMenuEntry("Tests/Core Test Catalog", "CoreTestCatalog"))
        .Field("entries", &CoreTestCatalog::entries)
        .Field("version", &CoreTestCatalog::version);
}

} // namespace EngineTests
