#include "engine/core/enum_description.hpp"
#include "stage/stage_object_enums.hpp"

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

// The stored values are 32-bit: the enumerations use `int` so that their header includes nothing.
static_assert(std::is_same_v<std::underlying_type_t<StageObjectTypeEnum>, std::int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<StageObjectPurposeEnum>, std::int32_t>);

namespace {

template <class E, std::size_t N>
std::vector<std::pair<std::string, E>> NamesByValue(const char* const (&names)[N]) {
    std::vector<std::pair<std::string, E>> values;
    for (std::size_t value = 0; value < N; ++value) {
        if (names[value] != nullptr) {
            values.emplace_back(names[value], static_cast<E>(value));
        }
    }
    return values;
}

// Files give these by number or by name ("Foods_Donut", "Stay").
const Engine::EnumRegistration<StageObjectPurposeEnum>
    purposeNames("StageObjectPurposeEnum", NamesByValue<StageObjectPurposeEnum>(stageObjectPurposeNames));
const Engine::EnumRegistration<StageObjectTypeEnum>
    typeNames("StageObjectTypeEnum", NamesByValue<StageObjectTypeEnum>(stageObjectTypeNames));

} // namespace
