#pragma once

#include <optional>

namespace Engine {
class Annotation;
class TypeDescription;
} // namespace Engine

namespace PellanCollections::DataEditor {

/// Where an annotation of the data editor may be attached.
enum class AnnotationTarget {
    Class,  ///< a type description (`AnnotateType`)
    Member, ///< a field or property (`Field`, `Property`, `Accessor`, `ReadOnly`, `Annotate`)
    Method, ///< a described method (`Method`)
};

/// Where `annotation` may go, or nothing when it is not one of the data editor's (others may go
/// anywhere).
std::optional<AnnotationTarget> ValidTarget(const Engine::Annotation& annotation);

/// Checks that every data-editor annotation on `type`'s own description, members and methods sits
/// where it may (a title on a member, an action on a method, `OpenWithPellanDataEditor` on the
/// type). Cost: O(annotations).
/// @throws Engine::DescriptionError naming the type and the member or method otherwise.
void CheckAnnotationPlacement(const Engine::TypeDescription& type);

} // namespace PellanCollections::DataEditor
