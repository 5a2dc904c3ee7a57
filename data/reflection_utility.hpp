#pragma once

#include "data/data_errors.hpp"
#include "data/member_info.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/type_description.hpp"

#include <any>
#include <type_traits>
#include <typeindex>
#include <vector>

/// Reading annotated members of described records, for the authoring tool's data editor:
///
///     const auto& type = Engine::TypeRegistry::Get<MonsterData>();
///     for (const MemberInfo& member : FilterWithAttribute<NodeTitleAttribute>(MemberInfo::AllOf(type))) {
///         std::string title = GetValue<std::string>(member, monster);
///     }
///
/// `forObject` is the record: a data asset or component (found by its dynamic type when that is
/// described) or a described record type. `T` is the requested value type: the member's own type,
/// `std::any` for any value, or for a member holding an `Engine::Ref`, a `Ref` to a base or derived
/// type (checked at run time).
///
/// *None*: the value of an empty or absent Ref, of a null shared pointer, and of any method (only
/// fields and properties have values). None fits every `T` and reads as `T{}`.
///
/// Cost: a read through the member's getter (a copy of the value), and for a Ref or a shared
/// record a second one to test for none. Main thread only.
namespace PellanCollections::DataEditor::ReflectionUtility {

/// The member-lookup selection of members declared by the type itself (2), instance members (4),
/// public (16) and non-public (32) ones. The operations here do not use it.
inline constexpr int defaultBindingFlags = 54;

/// What `TryGetValue` found.
struct GetValueResult {
    /// Whether the value read fits the requested type (none fits).
    bool hasValue = false;
    /// The value as the requested type; empty for none and when it does not fit.
    std::any value;
};

namespace detail {

struct ReadValue {
    std::any value;
    bool none = false;
    bool isRef = false;
    Engine::Ref<Engine::Object> ref;
};

/// Reads `member` of `self` (a pointer to the object as the declaring type).
ReadValue Read(const MemberInfo& member, const void* self);
/// `self` (a pointer to an object of type `type`) as the member's declaring type.
/// @throws std::invalid_argument when `type` is null or does not derive from the declaring type.
const void* Adjust(const MemberInfo& member, const Engine::TypeDescription* type, const void* self);

template <class R>
const void* SelfOf(const MemberInfo& member, const R& forObject) {
    if constexpr (std::is_polymorphic_v<R>) {
        if (const auto* dynamic = Engine::TypeRegistry::Find(std::type_index(typeid(forObject)))) {
            return Adjust(member, dynamic, dynamic_cast<const void*>(&forObject));
        }
    }
    return Adjust(member, Engine::TypeRegistry::Find<R>(), &forObject);
}

template <class T>
struct RefTarget {
    static constexpr bool isRef = false;
};
template <class U>
struct RefTarget<Engine::Ref<U>> {
    static constexpr bool isRef = true;
    using Type = U;
};

/// The value as a `T` when it fits, with the fit in `fits`.
template <class T>
T Convert(const ReadValue& read, bool& fits) {
    fits = true;
    if (read.none) {
        return T{};
    }
    if constexpr (std::is_same_v<T, std::any>) {
        return read.value;
    } else {
        if (const T* exact = std::any_cast<T>(&read.value)) {
            return *exact;
        }
        if constexpr (RefTarget<T>::isRef) {
            if (read.isRef) {
                T cast = Engine::RefCast<typename RefTarget<T>::Type>(read.ref);
                if (!cast.IsEmpty()) {
                    return cast;
                }
            }
        }
        fits = false;
        return T{};
    }
}

} // namespace detail

/// The member's value on `forObject` as a `T`; `T{}` for none.
/// @throws InvalidCastException when the value is of another type.
/// @throws std::invalid_argument when `forObject` is not of the member's declaring type.
template <class T, class R>
T GetValue(const MemberInfo& memberInfo, const R& forObject) {
    bool fits = false;
    T value = detail::Convert<T>(detail::Read(memberInfo, detail::SelfOf(memberInfo, forObject)), fits);
    if (!fits) {
        throw InvalidCastException("member \"" + memberInfo.Name() + "\" does not hold the type asked for");
    }
    return value;
}

/// The member's value on `forObject` if it fits a `T`: `hasValue` true with the value (empty for
/// none), else `hasValue` false with no value.
/// @throws std::invalid_argument when `forObject` is not of the member's declaring type.
template <class T, class R>
GetValueResult TryGetValue(const MemberInfo& memberInfo, const R& forObject) {
    const detail::ReadValue read = detail::Read(memberInfo, detail::SelfOf(memberInfo, forObject));
    bool fits = false;
    T value = detail::Convert<T>(read, fits);
    if (!fits) {
        return {false, {}};
    }
    return {true, read.none ? std::any() : std::any(std::move(value))};
}

/// `TryGetValue` with the value in `value` (`T{}` for none and when it does not fit).
/// @return `hasValue`.
template <class T, class R>
bool TryGetValue(const MemberInfo& memberInfo, const R& forObject, T& value) {
    const detail::ReadValue read = detail::Read(memberInfo, detail::SelfOf(memberInfo, forObject));
    bool fits = false;
    value = detail::Convert<T>(read, fits);
    return fits;
}

/// A new list of the members of `target`, in order, that carry an annotation that is an `A`, on
/// their own declaration or on a base declaration they hide. O(n).
template <class A, class Range>
std::vector<MemberInfo> FilterWithAttribute(const Range& target) {
    std::vector<MemberInfo> filtered;
    for (const MemberInfo& member : target) {
        if (member.template HasAnnotation<A>()) {
            filtered.push_back(member);
        }
    }
    return filtered;
}

/// The declared value type of a field or property.
/// @throws NotImplementedException for a method.
std::type_index GetMemberInfoType(const MemberInfo& memberInfo);

} // namespace PellanCollections::DataEditor::ReflectionUtility
