#pragma once

#include "engine/core/color.hpp"
#include "engine/core/enum_description.hpp"
#include "engine/core/json_context.hpp"
#include "engine/core/lazy_ref.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/type_description.hpp"

#include <cmath>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Engine {

/// How values of one member type are read from JSON, written to JSON and copied (with Refs
/// remapped). Specialise it to add a member type (the curve type does):
///
///     template <> struct ValueTraits<Curve> {
///         static std::string TypeName();
///         static void Read(const Json& json, Curve& value, JsonReadContext& context);
///         static Json Write(const Curve& value, JsonWriteContext& context);
///         static Curve Copy(const Curve& value, const RefRemap& remap);
///     };
///
/// `Read` reports bad input with `context.Fail("what is wrong")`.
///
/// Provided: bool, int32, float, double, std::string, enumerations (by number or registered name),
/// glm::vec2/3/4, glm::quat (JSON [x, y, z, w], or [x, y, z] Euler degrees), Color ([r, g, b(, a)]
/// or "#RRGGBB(AA)"), Ref<T> and LazyRef<T> (reference strings), std::vector of any of these (JSON arrays),
/// std::shared_ptr<R> of described records (JSON object, with "type" naming the dynamic type when
/// it differs, or null), and, through this primary template, any described record held by value
/// (JSON object of its members).
template <class V, class Enable = void>
struct ValueTraits {
    static std::string TypeName();
    static void Read(const Json& json, V& value, JsonReadContext& context);
    static Json Write(const V& value, JsonWriteContext& context);
    static V Copy(const V& value, const RefRemap& remap);
};

namespace detail {

/// Reads the members of a described object or record from a JSON object; keys in `reserved`
/// are skipped (the caller handles them), any other unknown key fails.
void ReadMembers(const TypeDescription& type, void* self, const Json& json, JsonReadContext& context,
                 std::initializer_list<std::string_view> reserved = {});
/// Writes every stored member, in description order (base first), into `out`.
void WriteMembers(const TypeDescription& type, const void* self, JsonWriteContext& context, Json& out);
/// Copies every stored member from `source` to `target` (both of the described type).
void CopyMembers(const TypeDescription& type, const void* source, void* target, const RefRemap& remap);
/// The description of `type` for a value member. Throws `DescriptionError` naming `cppName` when
/// there is none.
const TypeDescription& RecordDescription(std::type_index type, const char* cppName);

[[noreturn]] void FailWrongType(JsonReadContext& context, std::string_view expected, const Json& found);

std::int64_t ReadInteger(const Json& json, JsonReadContext& context, std::int64_t min, std::int64_t max);
/// A number; "Infinity", "-Infinity" and "NaN" are read as those values.
double ReadNumber(const Json& json, JsonReadContext& context);
/// A number as a float: refused when it lies outside the float range, and unless `finiteOnly` is
/// false, when it is not finite.
float ReadFloat(const Json& json, JsonReadContext& context, bool finiteOnly = true);
/// A float written with the fewest digits that read back as the same float.
Json WriteFloat(float value);
/// `count` numbers as floats (`ReadFloat` each), from an array of exactly that many.
void ReadFloats(const Json& json, JsonReadContext& context, float* out, std::size_t count,
                const char* expected, bool finiteOnly = true);
Json WriteFloats(const float* values, std::size_t count);
void ReadQuat(const Json& json, JsonReadContext& context, glm::quat& out);
void ReadColor(const Json& json, JsonReadContext& context, Color& out);
std::int64_t ReadEnum(const Json& json, JsonReadContext& context, std::type_index type, std::int64_t min,
                      std::int64_t max);
Json WriteEnum(std::int64_t value, std::type_index type);
std::string EnumTypeName(std::type_index type);
/// The described name of `type`, else its C++ spelling without the engine's namespace.
std::string ReadableTypeName(std::type_index type);

template <class T>
const RefTargetType& RefTargetOf() {
    static const RefTargetType target{typeid(T).name(),
                                      [](const Object& object) {
                                          if constexpr (std::is_same_v<T, Object>) {
                                              (void)object;
                                              return true;
                                          } else {
                                              return dynamic_cast<const T*>(&object) != nullptr;
                                          }
                                      },
                                      [](SceneObject& object) -> Ref<Object> {
                                          if constexpr (std::is_base_of_v<SceneObject, T>) {
                                              return Ref<Object>(&object);
                                          } else if constexpr (std::is_base_of_v<Component, T>) {
                                              return Ref<Object>(object.Find<T>());
                                          } else if constexpr (std::is_same_v<T, Object>) {
                                              return Ref<Object>(&object);
                                          } else {
                                              return Ref<Object>();
                                          }
                                      }};
    return target;
}

template <class V>
struct PlainTraits {
    static V Copy(const V& value, const RefRemap&) { return value; }
};

} // namespace detail

template <>
struct ValueTraits<bool> : detail::PlainTraits<bool> {
    static std::string TypeName() { return "bool"; }
    static void Read(const Json& json, bool& value, JsonReadContext& context) {
        if (!json.is_boolean()) {
            detail::FailWrongType(context, "a boolean", json);
        }
        value = json.get<bool>();
    }
    static Json Write(bool value, JsonWriteContext&) { return value; }
};

template <>
struct ValueTraits<std::int32_t> : detail::PlainTraits<std::int32_t> {
    static std::string TypeName() { return "int"; }
    static void Read(const Json& json, std::int32_t& value, JsonReadContext& context) {
        value = static_cast<std::int32_t>(detail::ReadInteger(json, context, INT32_MIN, INT32_MAX));
    }
    static Json Write(std::int32_t value, JsonWriteContext&) { return value; }
};

template <>
struct ValueTraits<float> : detail::PlainTraits<float> {
    static std::string TypeName() { return "float"; }
    static void Read(const Json& json, float& value, JsonReadContext& context) {
        value = detail::ReadFloat(json, context);
    }
    static Json Write(float value, JsonWriteContext&) { return detail::WriteFloat(value); }
};

template <>
struct ValueTraits<double> : detail::PlainTraits<double> {
    static std::string TypeName() { return "double"; }
    static void Read(const Json& json, double& value, JsonReadContext& context) {
        value = detail::ReadNumber(json, context);
        if (!std::isfinite(value)) {
            context.Fail("expected a finite number");
        }
    }
    static Json Write(double value, JsonWriteContext&) { return value; }
};

template <>
struct ValueTraits<std::string> : detail::PlainTraits<std::string> {
    static std::string TypeName() { return "string"; }
    static void Read(const Json& json, std::string& value, JsonReadContext& context) {
        if (!json.is_string()) {
            detail::FailWrongType(context, "a string", json);
        }
        value = json.get<std::string>();
    }
    static Json Write(const std::string& value, JsonWriteContext&) { return value; }
};

template <class E>
struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> : detail::PlainTraits<E> {
    static std::string TypeName() { return detail::EnumTypeName(typeid(E)); }
    static void Read(const Json& json, E& value, JsonReadContext& context) {
        using Underlying = std::underlying_type_t<E>;
        value = static_cast<E>(detail::ReadEnum(
            json, context, typeid(E), static_cast<std::int64_t>(std::numeric_limits<Underlying>::min()),
            static_cast<std::int64_t>(std::numeric_limits<Underlying>::max())));
    }
    static Json Write(E value, JsonWriteContext&) {
        return detail::WriteEnum(static_cast<std::int64_t>(value), typeid(E));
    }
};

template <glm::length_t N>
struct ValueTraits<glm::vec<N, float, glm::defaultp>>
    : detail::PlainTraits<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static std::string TypeName() { return "vec" + std::to_string(N); }
    static void Read(const Json& json, V& value, JsonReadContext& context) {
        static const std::string expected = "an array of " + std::to_string(N) + " numbers";
        detail::ReadFloats(json, context, &value[0], N, expected.c_str());
    }
    static Json Write(const V& value, JsonWriteContext&) { return detail::WriteFloats(&value[0], N); }
};

template <>
struct ValueTraits<glm::quat> : detail::PlainTraits<glm::quat> {
    static std::string TypeName() { return "quat"; }
    static void Read(const Json& json, glm::quat& value, JsonReadContext& context) {
        detail::ReadQuat(json, context, value);
    }
    static Json Write(const glm::quat& value, JsonWriteContext&) {
        const float xyzw[4] = {value.x, value.y, value.z, value.w};
        return detail::WriteFloats(xyzw, 4);
    }
};

template <>
struct ValueTraits<Color> : detail::PlainTraits<Color> {
    static std::string TypeName() { return "color"; }
    static void Read(const Json& json, Color& value, JsonReadContext& context) {
        detail::ReadColor(json, context, value);
    }
    static Json Write(const Color& value, JsonWriteContext&) {
        const float rgba[4] = {value.r, value.g, value.b, value.a};
        return detail::WriteFloats(rgba, 4);
    }
};

template <class T>
struct ValueTraits<Ref<T>, void> {
    static std::string TypeName() { return "Ref<" + detail::ReadableTypeName(typeid(T)) + ">"; }
    static void Read(const Json& json, Ref<T>& value, JsonReadContext& context) {
        if (json.is_null()) {
            value = Ref<T>();
            return;
        }
        if (!json.is_string()) {
            detail::FailWrongType(context, "a reference string or null", json);
        }
        value = RefCast<T>(
            context.ResolveReference(json.get_ref<const std::string&>(), detail::RefTargetOf<T>()));
    }
    static Json Write(const Ref<T>& value, JsonWriteContext& context) {
        return context.ReferenceTo(Ref<Object>(value));
    }
    static Ref<T> Copy(const Ref<T>& value, const RefRemap& remap) {
        if (value.IsEmpty()) {
            return value;
        }
        Ref<Object> mapped = remap.Map(Ref<Object>(value));
        if (mapped == Ref<Object>(value)) {
            return value;
        }
        return RefCast<T>(mapped);
    }
};

template <class T>
struct ValueTraits<LazyRef<T>, void> {
    // Named like a Ref: for the data editor and the reflection helpers it is one.
    static std::string TypeName() { return ValueTraits<Ref<T>>::TypeName(); }
    static void Read(const Json& json, LazyRef<T>& value, JsonReadContext& context) {
        if (json.is_null()) {
            value = LazyRef<T>();
            return;
        }
        if (!json.is_string()) {
            detail::FailWrongType(context, "a reference string or null", json);
        }
        const std::string& text = json.get_ref<const std::string&>();
        if (auto deferred = context.DeferReference(text, detail::RefTargetOf<T>())) {
            value = LazyRef<T>(std::move(deferred));
            return;
        }
        value = RefCast<T>(context.ResolveReference(text, detail::RefTargetOf<T>()));
    }
    /// Writing follows the reference (loading its file), so that it is written as a loaded one is.
    static Json Write(const LazyRef<T>& value, JsonWriteContext& context) {
        if (value.IsEmpty()) {
            return nullptr;
        }
        return context.ReferenceTo(Ref<Object>(value.Followed()));
    }
    static LazyRef<T> Copy(const LazyRef<T>& value, const RefRemap& remap) {
        if (value.IsEmpty() || value.IsDeferred()) {
            // Not loaded, so nothing inside a copied tree: it stays as it is.
            return value;
        }
        return LazyRef<T>(ValueTraits<Ref<T>>::Copy(value.Followed(), remap));
    }
};

template <class V>
struct ValueTraits<std::vector<V>, void> {
    static std::string TypeName() { return "vector<" + ValueTraits<V>::TypeName() + ">"; }
    static void Read(const Json& json, std::vector<V>& value, JsonReadContext& context) {
        if (!json.is_array()) {
            detail::FailWrongType(context, "an array", json);
        }
        std::vector<V> result;
        result.reserve(json.size());
        for (std::size_t i = 0; i < json.size(); ++i) {
            auto scope = context.Enter(i);
            V element{};
            ValueTraits<V>::Read(json[i], element, context);
            result.push_back(std::move(element));
        }
        value = std::move(result);
    }
    static Json Write(const std::vector<V>& value, JsonWriteContext& context) {
        Json result = Json::array();
        for (const auto& element : value) {
            result.push_back(ValueTraits<V>::Write(element, context));
        }
        return result;
    }
    static std::vector<V> Copy(const std::vector<V>& value, const RefRemap& remap) {
        std::vector<V> result;
        result.reserve(value.size());
        for (const auto& element : value) {
            result.push_back(ValueTraits<V>::Copy(element, remap));
        }
        return result;
    }
};

template <class R>
struct ValueTraits<std::shared_ptr<R>, void> {
    static std::string TypeName() { return "shared<" + ValueTraits<R>::TypeName() + ">"; }

    static void Read(const Json& json, std::shared_ptr<R>& value, JsonReadContext& context) {
        if (json.is_null()) {
            value.reset();
            return;
        }
        if (!json.is_object()) {
            detail::FailWrongType(context, "an object or null", json);
        }
        const TypeDescription& declared = detail::RecordDescription(typeid(R), typeid(R).name());
        const TypeDescription* actual = &declared;
        if (auto it = json.find("type"); it != json.end()) {
            auto scope = context.Enter("type");
            if (!it->is_string()) {
                detail::FailWrongType(context, "a type name", *it);
            }
            actual = TypeRegistry::Find(it->template get_ref<const std::string&>());
            if (actual == nullptr) {
                context.Fail("unknown type \"" + it->template get<std::string>() + "\"");
            }
            if (!actual->IsA(declared)) {
                context.Fail("type \"" + actual->Name() + "\" is not a " + declared.Name());
            }
        }
        if (actual->IsAbstract()) {
            context.Fail("type \"" + actual->Name() + "\" cannot be created (abstract)");
        }
        std::shared_ptr<void> created = actual->CreateRecord();
        detail::ReadMembers(*actual, created.get(), json, context, {"type"});
        value = std::shared_ptr<R>(created, static_cast<R*>(actual->AdjustTo(declared, created.get())));
    }

    static Json Write(const std::shared_ptr<R>& value, JsonWriteContext& context) {
        if (!value) {
            return nullptr;
        }
        const TypeDescription& declared = detail::RecordDescription(typeid(R), typeid(R).name());
        const auto [actual, self] = Dynamic(*value, declared);
        Json result = Json::object();
        if (actual != &declared) {
            result["type"] = actual->Name();
        }
        detail::WriteMembers(*actual, self, context, result);
        return result;
    }

    static std::shared_ptr<R> Copy(const std::shared_ptr<R>& value, const RefRemap& remap) {
        if (!value) {
            return nullptr;
        }
        const TypeDescription& declared = detail::RecordDescription(typeid(R), typeid(R).name());
        const auto [actual, self] = Dynamic(*value, declared);
        std::shared_ptr<void> created = actual->CreateRecord();
        detail::CopyMembers(*actual, self, created.get(), remap);
        return std::shared_ptr<R>(created, static_cast<R*>(actual->AdjustTo(declared, created.get())));
    }

private:
    static std::pair<const TypeDescription*, const void*> Dynamic(const R& value,
                                                                  const TypeDescription& declared) {
        if constexpr (std::is_polymorphic_v<R>) {
            const TypeDescription* actual = TypeRegistry::Find(std::type_index(typeid(value)));
            if (actual != nullptr && actual->IsA(declared)) {
                return {actual, dynamic_cast<const void*>(&value)};
            }
        }
        return {&declared, &value};
    }
};

template <class V, class Enable>
std::string ValueTraits<V, Enable>::TypeName() {
    return detail::ReadableTypeName(typeid(V));
}

template <class V, class Enable>
void ValueTraits<V, Enable>::Read(const Json& json, V& value, JsonReadContext& context) {
    const TypeDescription& type = detail::RecordDescription(typeid(V), typeid(V).name());
    if (!json.is_object()) {
        detail::FailWrongType(context, "an object", json);
    }
    detail::ReadMembers(type, &value, json, context);
}

template <class V, class Enable>
Json ValueTraits<V, Enable>::Write(const V& value, JsonWriteContext& context) {
    const TypeDescription& type = detail::RecordDescription(typeid(V), typeid(V).name());
    Json result = Json::object();
    detail::WriteMembers(type, &value, context, result);
    return result;
}

template <class V, class Enable>
V ValueTraits<V, Enable>::Copy(const V& value, const RefRemap& remap) {
    const TypeDescription& type = detail::RecordDescription(typeid(V), typeid(V).name());
    V result = value;
    detail::CopyMembers(type, &value, &result, remap);
    return result;
}

} // namespace Engine
