/*
 * Accepts the annotation only on a member whose value type is exactly std::string, and otherwise
 * words the reason.
 */
#include "engine/core/multiline.hpp"

#include "engine/core/member_description.hpp"

#include <typeindex>

namespace Engine {

std::string Multiline::PlacementError(const AnnotationPlace& place) const {
    // Comes first because the type check reads through the member pointer.
    if (place.site != AnnotationSite::Member || place.member == nullptr) {
        return "it belongs on a string member";
    }
    if (place.member->ValueType() != std::type_index(typeid(std::string))) {
        return "it belongs on a string member, not on one holding " + place.member->TypeName();
    }
    return {};
}

} // namespace Engine
