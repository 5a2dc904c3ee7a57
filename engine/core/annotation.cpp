/*
 * Guards what enters an annotation list: the longer Add asks the annotation about its place, then
 * hands over to the shorter one, which refuses null and duplicates before appending.
 */
#include "engine/core/annotation.hpp"

#include "engine/core/description_error.hpp"
#include "engine/core/detail/type_name.hpp"

namespace Engine {

std::string Annotation::PlacementError(const AnnotationPlace&) const {
    return {};
}

void AnnotationList::Add(std::shared_ptr<const Annotation> annotation, const std::string& owner) {
    if (!annotation) {
        throw DescriptionError("a null annotation cannot be attached to \"" + owner + "\"");
    }
    const Annotation& added = *annotation;
    for (const auto& existing : _items) {
        const Annotation& present = *existing;
        // Compares exact dynamic types, so an annotation and one of a class derived from it can
        // sit side by side; Find for the base then returns whichever was added first.
        if (typeid(present) == typeid(added)) {
            throw DescriptionError("annotation " + detail::DemangledName(typeid(added)) +
                                   " is already attached to \"" + owner + "\"");
        }
    }
    _items.push_back(std::move(annotation));
}

void AnnotationList::Add(std::shared_ptr<const Annotation> annotation, const std::string& owner,
                         const AnnotationPlace& place) {
    // Null skips the question and is refused by the other Add.
    if (annotation) {
        const Annotation& added = *annotation;
        const std::string error = added.PlacementError(place);
        if (!error.empty()) {
            throw DescriptionError("annotation " + detail::DemangledName(typeid(added)) +
                                   " cannot be attached to \"" + owner + "\": " + error);
        }
    }
    Add(std::move(annotation), owner);
}

} // namespace Engine
