/*
 * Wraps a member or a method of a described type in one descriptor, so that callers can list, find
 * and read both alike. Each constructor sets one of the two pointers and leaves the other null,
 * and the name and annotation getters choose by which is set. The annotation queries in the header
 * search the lists that InheritedAnnotations gathers.
 */
#include "data/member_info.hpp"

#include "engine/core/assert.hpp"

#include <stdexcept>

namespace PellanCollections::DataEditor {

MemberInfo::MemberInfo(const Engine::TypeDescription::MemberEntry& entry)
    : _kind(Kind::Member), _member(entry.member), _declaringType(entry.declaringType) {
    BW_ASSERT(entry.member != nullptr && entry.declaringType != nullptr, "MemberInfo needs a member entry");
}

MemberInfo::MemberInfo(const Engine::TypeDescription::MethodEntry& entry)
    : _kind(Kind::Method), _method(entry.method), _declaringType(entry.declaringType) {
    BW_ASSERT(entry.method != nullptr && entry.declaringType != nullptr, "MemberInfo needs a method entry");
}

std::vector<MemberInfo> MemberInfo::AllOf(const Engine::TypeDescription& type) {
    std::vector<MemberInfo> all;
    for (const auto& entry : type.AllMembers()) {
        all.emplace_back(entry);
    }
    for (const auto& entry : type.AllMethods()) {
        all.emplace_back(entry);
    }
    return all;
}

MemberInfo MemberInfo::Find(const Engine::TypeDescription& type, std::string_view name) {
    // Members are tried first, so a member found in a base wins over a method of the same name in
    // the type itself.
    if (const auto member = type.FindMember(name)) {
        return MemberInfo(member);
    }
    if (const auto method = type.FindMethod(name)) {
        return MemberInfo(method);
    }
    throw std::invalid_argument("type " + type.Name() + " has no member or method \"" + std::string(name) +
                                "\"");
}

const std::string& MemberInfo::Name() const {
    return _member != nullptr ? _member->Name() : _method->Name();
}

const Engine::AnnotationList& MemberInfo::OwnAnnotations() const {
    return _member != nullptr ? _member->Annotations() : _method->Annotations();
}

std::vector<const Engine::AnnotationList*> MemberInfo::InheritedAnnotations() const {
    // The declaration's own list comes first and the bases follow from nearest to farthest;
    // FindAnnotation relies on this order to return the nearest match.
    std::vector<const Engine::AnnotationList*> lists{&OwnAnnotations()};
    for (const Engine::TypeDescription* base = _declaringType->Base(); base != nullptr; base = base->Base()) {
        // Only declarations of the same kind count: a base method that shares a field's name adds
        // nothing. The loop already climbs the bases, so each step reads just the base's own
        // declarations; reading inherited ones too would add lists twice.
        if (_kind == Kind::Member) {
            for (const auto& member : base->OwnMembers()) {
                if (member->Name() == Name()) {
                    lists.push_back(&member->Annotations());
                }
            }
        } else {
            for (const auto& method : base->OwnMethods()) {
                if (method->Name() == Name()) {
                    lists.push_back(&method->Annotations());
                }
            }
        }
    }
    return lists;
}

} // namespace PellanCollections::DataEditor
