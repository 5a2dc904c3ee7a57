#pragma once

#include "engine/core/type_description.hpp"

#include <string>
#include <vector>

namespace PellanCollections::DataEditor {

/// A member descriptor as the reflection helpers take it: a member (field or property) or a method
/// of a described type, with the type that declares it. Cheap to copy (two pointers and a kind);
/// valid as long as the descriptions (for the whole process).
class MemberInfo {
public:
    enum class Kind {
        Member, ///< a field or property: has a value and a value type
        Method, ///< an action: neither
    };

    MemberInfo(const Engine::MemberDescription& member, const Engine::TypeDescription& declaringType)
        : _kind(Kind::Member), _member(&member), _declaringType(&declaringType) {}
    MemberInfo(const Engine::MethodDescription& method, const Engine::TypeDescription& declaringType)
        : _kind(Kind::Method), _method(&method), _declaringType(&declaringType) {}
    /// @pre `entry` is not empty (checked).
    explicit MemberInfo(const Engine::TypeDescription::MemberEntry& entry);
    explicit MemberInfo(const Engine::TypeDescription::MethodEntry& entry);

    /// Every member of `type` (bases' first, as `AllMembers`), then every method (as `AllMethods`).
    static std::vector<MemberInfo> AllOf(const Engine::TypeDescription& type);
    /// The member or, failing that, the method named `name` of `type` or a base.
    /// @throws std::invalid_argument when there is neither.
    static MemberInfo Find(const Engine::TypeDescription& type, std::string_view name);

    Kind GetKind() const { return _kind; }
    const std::string& Name() const;
    const Engine::TypeDescription& DeclaringType() const { return *_declaringType; }
    /// The member; nullptr for a method.
    const Engine::MemberDescription* Member() const { return _member; }
    /// The method; nullptr for a member.
    const Engine::MethodDescription* Method() const { return _method; }

    /// The annotations of this declaration only.
    const Engine::AnnotationList& OwnAnnotations() const;

    /// True when this declaration, or a declaration of the same name and kind in a base of the
    /// declaring type (one that this one hides), carries an annotation that is an `A`.
    /// O(depth of the type tree x members per type).
    template <class A>
    bool HasAnnotation() const {
        for (const auto* list : InheritedAnnotations()) {
            if (list->Has<A>()) {
                return true;
            }
        }
        return false;
    }
    /// The annotation that is an `A`, nearest declaration first, or nullptr.
    template <class A>
    const A* FindAnnotation() const {
        for (const auto* list : InheritedAnnotations()) {
            if (const A* found = list->Find<A>()) {
                return found;
            }
        }
        return nullptr;
    }

    /// Same declaration.
    bool operator==(const MemberInfo& other) const {
        return _member == other._member && _method == other._method;
    }

private:
    /// This declaration's annotations, then those of the same-named declarations of its bases.
    std::vector<const Engine::AnnotationList*> InheritedAnnotations() const;

    Kind _kind;
    const Engine::MemberDescription* _member = nullptr;
    const Engine::MethodDescription* _method = nullptr;
    const Engine::TypeDescription* _declaringType;
};

} // namespace PellanCollections::DataEditor
