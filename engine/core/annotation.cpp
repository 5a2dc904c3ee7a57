#include "engine/core/annotation.hpp"

#include "engine/core/description_error.hpp"
#include "engine/core/detail/type_name.hpp"

namespace Engine {

void AnnotationList::Add(std::shared_ptr<const Annotation> annotation, const std::string& owner) {
    if (!annotation) {
        throw DescriptionError("a null annotation cannot be attached to \"" + owner + "\"");
    }
    const Annotation& added = *annotation;
    for (const auto& existing : _items) {
        if (typeid(*existing) == typeid(added)) {
            throw DescriptionError("annotation " + detail::DemangledName(typeid(added)) +
                                   " is already attached to \"" + owner + "\"");
        }
    }
    _items.push_back(std::move(annotation));
}

} // namespace Engine
