#include "data/reflection_utility.hpp"

#include "engine/core/json_context.hpp"

#include <stdexcept>
#include <string_view>

namespace PellanCollections::DataEditor::ReflectionUtility {

namespace {

/// Takes the Ref a member writes instead of turning it into a reference string, and writes every
/// Ref as null: the JSON form then tells none from a value without touching any file.
class RefCatcher final : public Engine::JsonWriteContext {
public:
    Engine::Json ReferenceTo(const Engine::Ref<Engine::Object>& target) override {
        caught = target;
        return nullptr;
    }
    Engine::Ref<Engine::Object> caught;
};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

namespace detail {

ReadValue Read(const MemberInfo& member, const void* self) {
    ReadValue read;
    if (member.GetKind() != MemberInfo::Kind::Member) {
        read.none = true;
        return read;
    }
    const Engine::MemberDescription& description = *member.Member();
    read.value = description.Get(self);
    const std::string typeName = description.TypeName();
    if (StartsWith(typeName, "Ref<")) {
        RefCatcher catcher;
        description.Write(self, catcher);
        read.isRef = true;
        read.ref = catcher.caught;
        read.none = !read.ref.IsAlive();
    } else if (StartsWith(typeName, "shared<")) {
        RefCatcher catcher;
        read.none = description.Write(self, catcher).is_null();
    }
    return read;
}

const void* Adjust(const MemberInfo& member, const Engine::TypeDescription* type, const void* self) {
    if (type == nullptr || !type->IsA(member.DeclaringType())) {
        throw std::invalid_argument("the object is not a " + member.DeclaringType().Name() +
                                    ", which declares \"" + member.Name() + "\"");
    }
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
