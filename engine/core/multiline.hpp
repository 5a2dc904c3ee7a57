#pragma once

#include "engine/core/annotation.hpp"

#include <string>

namespace Engine {

/// On a string member: tools edit it as multi-line text (a text area, not a one-line field),
/// for free text such as an authoring note. Nothing at run time reads it.
///
///     d.Field("description", &DataGroup::description, Engine::Multiline{});
///
/// It belongs on a field or property holding `std::string` only; attached anywhere else, the
/// description refuses it (`DescriptionError`).
class Multiline : public Annotation {
public:
    std::string PlacementError(const AnnotationPlace& place) const override;
};

} // namespace Engine
