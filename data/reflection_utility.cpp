/*
 * Does the type-erased half of reading a described member. The templates in the header first pass
 * the object through `Adjust`, then hand the resulting pointer to `Read`, and convert what comes
 * back to the requested type.
 */
#include "data/reflection_utility.hpp"

#include <stdexcept>

namespace PellanCollections::DataEditor::ReflectionUtility {

namespace detail {

ReadValue Read(const MemberInfo& member, const void* self) {
    ReadValue read;
    if (member.GetKind() != MemberInfo::Kind::Member) {
        read.none = true;
        return read;
    }
    const Engine::MemberDescription& description = *member.Member();
    read.value = description.Get(self);
    // Asked separately because an empty Ref still gives a filled `value`; `Convert` tests this
    // flag before it looks at the value.
    read.none = description.IsNone(self);
    if (description.HoldsRef()) {
        read.isRef = true;
        read.ref = description.GetRef(self);
    }
    return read;
}

const void* Adjust(const MemberInfo& member, const Engine::TypeDescription* type, const void* self) {
    if (type == nullptr || !type->IsA(member.DeclaringType())) {
        throw std::invalid_argument("the object is not a " + member.DeclaringType().Name() +
                                    ", which declares \"" + member.Name() + "\"");
    }
    // A base part may lie at another address within the object, so the getters need this adjusted
    // pointer.
    return type->AdjustTo(member.DeclaringType(), self);
}

} // namespace detail

std::type_index GetMemberInfoType(const MemberInfo& memberInfo) {
    if (memberInfo.GetKind() != MemberInfo::Kind::Member) {
        throw NotImplementedException("\"" + memberInfo.Name() +
                                      "\" is a method: only fields and properties have a type");
    }
    return memberInfo.Member()->ValueType();
}

} // namespace PellanCollections::DataEditor::ReflectionUtility
