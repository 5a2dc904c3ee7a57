/*
 * Checks that each data-editor annotation sits on the kind of declaration it is meant for, and
 * throws at the first that does not. CheckAnnotationPlacement goes through a type's own
 * annotations, then its members, then its methods, and Check compares each place with the one
 * ValidTarget returns. An annotation that ValidTarget does not list gives nullopt and passes
 * anywhere, so a new annotation class goes unchecked until it is added there.
 */
#include "data/annotation_placement.hpp"

#include "data/data_editor_annotations.hpp"
#include "engine/core/description_error.hpp"
#include "engine/core/type_description.hpp"

#include <string>

namespace PellanCollections::DataEditor {

namespace {

template <class... A>
bool IsOneOf(const Engine::Annotation& annotation) {
    // The fold stops at the first match, and dynamic_cast also accepts classes derived from a
    // listed one.
    return (... || (dynamic_cast<const A*>(&annotation) != nullptr));
}

const char* TargetName(AnnotationTarget target) {
    switch (target) {
    case AnnotationTarget::Class:
        return "a type";
    case AnnotationTarget::Member:
        return "a member";
    case AnnotationTarget::Method:
        return "a method";
    }
    return "?";
}

void Check(const Engine::AnnotationList& annotations, AnnotationTarget where, const std::string& owner) {
    for (const auto& annotation : annotations.All()) {
        const auto valid = ValidTarget(*annotation);
        if (valid && *valid != where) {
            // A NodeTitleAttribute on Action01 would give "ActionData.Action01() carries an
            // annotation that belongs on a member, not on a method".
            throw Engine::DescriptionError(owner + " carries an annotation that belongs on " +
                                           TargetName(*valid) + ", not on " + TargetName(where));
        }
    }
}

} // namespace

std::optional<AnnotationTarget> ValidTarget(const Engine::Annotation& annotation) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // Naming the deprecated FieldDescriptionAttribute would raise a warning, so that warning is
    // off around this test alone.
    if (IsOneOf<NodeTitleAttribute, NodeDescriptionAttribute, NodeIconAttribute, NodeColorTagAttribute,
                NodeElementAttribute, NodeGroupedElementAttribute, FieldDescriptionAttribute,
                Editor::NodeCustomElementAttribute>(annotation)) {
        return AnnotationTarget::Member;
    }
#pragma GCC diagnostic pop
    if (IsOneOf<NodeActionAttribute, Editor::NodeOnDoubleClickAttribute, Editor::NodeOnSelectedAttribute>(
            annotation)) {
        return AnnotationTarget::Method;
    }
    if (IsOneOf<OpenWithPellanDataEditor>(annotation)) {
        return AnnotationTarget::Class;
    }
    return std::nullopt;
}

void CheckAnnotationPlacement(const Engine::TypeDescription& type) {
    Check(type.Annotations(), AnnotationTarget::Class, "type " + type.Name());
    // Bases are not visited, so a misplaced annotation on an inherited member is found only when
    // the base type itself is checked.
    for (const auto& member : type.OwnMembers()) {
        Check(member->Annotations(), AnnotationTarget::Member, type.Name() + "." + member->Name());
    }
    for (const auto& method : type.OwnMethods()) {
        Check(method->Annotations(), AnnotationTarget::Method, type.Name() + "." + method->Name() + "()");
    }
}

} // namespace PellanCollections::DataEditor
