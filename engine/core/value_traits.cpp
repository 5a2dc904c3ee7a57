/*
 * Turns values into JSON and back without templates, so that the `ValueTraits` specialisations
 * only pick types and limits. `ReadMembers`, `WriteMembers` and `CopyMembers` walk a type's
 * description and hand each stored member to its accessor. The readers below them check kind and
 * range before they convert, and report bad input through the `JsonReadContext`, whose entered
 * scopes give the location. The writers choose forms that the matching reader accepts. Types and
 * enumerations are looked up in the registries on each call, so descriptions must be registered
 * before they are needed.
 */
#include "engine/core/value_traits.hpp"

#include "engine/core/asset_error.hpp"
#include "engine/core/description_error.hpp"
#include "engine/core/detail/type_name.hpp"
#include "engine/core/euler_angles.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <limits>

namespace Engine::detail {

// The loop runs over the JSON keys, not the members, so a member missing from the JSON keeps the
// value `self` already has. Members are set one by one: after a failure, `self` may be partly
// filled.
void ReadMembers(const TypeDescription& type, void* self, const Json& json, JsonReadContext& context,
                 std::initializer_list<std::string_view> reserved) {
    if (!json.is_object()) {
        FailWrongType(context, "an object", json);
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) {
            continue;
        }
        const auto entry = type.FindMember(key);
        // A member that is described but not stored is refused like an unknown one. `FailAt` has
        // to throw, since `entry` is dereferenced below.
        if (!entry || !entry.member->IsStored()) {
            context.FailAt(key, "unknown member \"" + key + "\" of type " + type.Name());
        }
        auto scope = context.Enter(key);
        try {
            // The accessor works on the type that declares the member, which may be a base of
            // `type`, hence the pointer adjustment.
            entry.member->Read(type.AdjustTo(*entry.declaringType, self), it.value(), context);
        } catch (const AssetError&) {
            // Passed on unchanged, so a failure reported deeper down is not reported again for the
            // outer member.
            throw;
        } catch (const std::exception& error) {
            // Other exceptions, such as one thrown by a setter, become a read failure here, while
            // `scope` still points at this member.
            context.Fail(error.what());
        }
    }
    // Checked last because a rule may compare several members, which have their final values only
    // now. The member scopes have closed, so a failure is reported for the whole object.
    if (std::string failure = type.CheckValue(self); !failure.empty()) {
        context.Fail(failure);
    }
}

// Uses the same `IsStored` test as `ReadMembers`, so no key is written that reading would refuse
// as unknown.
void WriteMembers(const TypeDescription& type, const void* self, JsonWriteContext& context, Json& out) {
    type.ForEachMember([&](const TypeDescription::MemberEntry& entry) {
        if (entry.member->IsStored()) {
            out[entry.member->Name()] =
                entry.member->Write(type.AdjustTo(*entry.declaringType, self), context);
        }
    });
}

// `type` must describe both objects, as both pointers are adjusted from it. Members that are not
// stored are left as `target` has them: a record held by value starts as a C++ copy, a shared one
// as a newly created record.
void CopyMembers(const TypeDescription& type, const void* source, void* target, const RefRemap& remap) {
    type.ForEachMember([&](const TypeDescription::MemberEntry& entry) {
        if (entry.member->IsStored()) {
            entry.member->Copy(type.AdjustTo(*entry.declaringType, source),
                               type.AdjustTo(*entry.declaringType, target), remap);
        }
    });
}

const TypeDescription& RecordDescription(std::type_index type, const char* cppName) {
    const TypeDescription* found = TypeRegistry::Find(type);
    if (found == nullptr) {
        throw DescriptionError("type " + DemangledName(cppName) + " has no description");
    }
    return *found;
}

namespace {

std::string Describe(const Json& json) {
    switch (json.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a number";
    default:
        return "something else";
    }
}

} // namespace

// Declared `[[noreturn]]`, which holds because `Fail` throws; readers such as `ReadNumber` end
// with this call and return nothing after it.
void FailWrongType(JsonReadContext& context, std::string_view expected, const Json& found) {
    context.Fail(fmt::format("expected {}, found {}", expected, Describe(found)));
}

std::int64_t ReadInteger(const Json& json, JsonReadContext& context, std::int64_t min, std::int64_t max) {
    std::int64_t value = 0;
    // Tested first because `is_number_integer` is also true for unsigned numbers.
    if (json.is_number_unsigned()) {
        const auto raw = json.get<std::uint64_t>();
        // Without this check the cast would wrap: 18446744073709551615 would become -1 and pass
        // the range test below.
        if (raw > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            context.Fail("integer out of range");
        }
        value = static_cast<std::int64_t>(raw);
    } else if (json.is_number_integer()) {
        value = json.get<std::int64_t>();
    } else if (json.is_number_float()) {
        const double raw = json.get<double>();
        // A whole number in float form is accepted: 3.0 gives 3, 2.5 fails. The limits lie just
        // inside the 64-bit range (about ±9.223e18), beyond which the cast is undefined.
        if (!(std::floor(raw) == raw) || raw < -9.2e18 || raw > 9.2e18) {
            context.Fail(fmt::format("expected a whole number, found {}", raw));
        }
        value = static_cast<std::int64_t>(raw);
    } else {
        FailWrongType(context, "an integer", json);
    }
    if (value < min || value > max) {
        context.Fail(fmt::format("integer {} out of range {}..{}", value, min, max));
    }
    return value;
}

// JSON has no literals for the non-finite values, so they come as strings in exactly this
// spelling. Callers decide whether to accept them.
double ReadNumber(const Json& json, JsonReadContext& context) {
    if (json.is_number()) {
        return json.get<double>();
    }
    if (json.is_string()) {
        const auto& text = json.get_ref<const std::string&>();
        if (text == "Infinity") {
            return std::numeric_limits<double>::infinity();
        }
        if (text == "-Infinity") {
            return -std::numeric_limits<double>::infinity();
        }
        if (text == "NaN") {
            return std::numeric_limits<double>::quiet_NaN();
        }
    }
    FailWrongType(context, "a number", json);
}

float ReadFloat(const Json& json, JsonReadContext& context, bool finiteOnly) {
    const double value = ReadNumber(json, context);
    if (std::isfinite(value)) {
        // Must precede the cast, which is undefined for a finite double beyond the float range,
        // such as 1e39.
        if (std::abs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
            context.Fail(fmt::format("the number {} is outside the range of a float (about ±3.4e38)", value));
        }
    } else if (finiteOnly) {
        context.Fail(fmt::format("expected a finite number, found {}", json.dump()));
    }
    return static_cast<float>(value);
}

Json WriteFloat(float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    // Whole numbers are written as integers, 3.0f as 3. The limit keeps the cast far inside the
    // 64-bit range.
    if (value == std::floor(value) && std::abs(value) < 1e15f) {
        return static_cast<std::int64_t>(value);
    }
    // The shortest text that reads back as this float, as a double: 0.1f is written 0.1.
    return std::strtod(fmt::format("{}", value).c_str(), nullptr);
}

// `out` needs room for `count` floats and is filled in place, so elements before a bad one are
// already overwritten when it fails.
void ReadFloats(const Json& json, JsonReadContext& context, float* out, std::size_t count,
                const char* expected, bool finiteOnly) {
    if (!json.is_array() || json.size() != count) {
        FailWrongType(context, expected, json);
    }
    for (std::size_t i = 0; i < count; ++i) {
        auto scope = context.Enter(i);
        out[i] = ReadFloat(json[i], context, finiteOnly);
    }
}

Json WriteFloats(const float* values, std::size_t count) {
    Json result = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        result.push_back(WriteFloat(values[i]));
    }
    return result;
}

void ReadQuat(const Json& json, JsonReadContext& context, glm::quat& out) {
    static const char* expected = "Euler degrees [x, y, z] or a quaternion [x, y, z, w]";
    if (!json.is_array() || (json.size() != 3 && json.size() != 4)) {
        FailWrongType(context, expected, json);
    }
    float values[4] = {0, 0, 0, 1};
    ReadFloats(json, context, values, json.size(), expected);
    if (json.size() == 3) {
        // Three numbers are angles, so the fourth entry of `values` is not used.
        out = EulerDegreesToQuat({values[0], values[1], values[2]});
        return;
    }
    // The length in double: the squares of large float components overflow a float.
    const double length =
        std::sqrt(static_cast<double>(values[0]) * values[0] + static_cast<double>(values[1]) * values[1] +
                  static_cast<double>(values[2]) * values[2] + static_cast<double>(values[3]) * values[3]);
    // Rejects lengths too small to divide by sensibly. Others are normalised: [0, 0, 0, 2] has
    // length 2 and becomes w = 1.
    if (!(length > 1e-6)) {
        context.Fail("a quaternion must not be zero");
    }
    // The constructor takes w first, while the JSON order is x, y, z, w.
    out = glm::quat(static_cast<float>(values[3] / length), static_cast<float>(values[0] / length),
                    static_cast<float>(values[1] / length), static_cast<float>(values[2] / length));
}

void ReadColor(const Json& json, JsonReadContext& context, Color& out) {
    if (json.is_string()) {
        const auto& text = json.get_ref<const std::string&>();
        // The search starts at 1 to skip the leading '#'. Once this holds, `channel` sees only
        // pairs of hex digits.
        const bool shapeOk = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                             text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!shapeOk) {
            context.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + text + "\"");
        }
        auto channel = [&](std::size_t at) {
            return static_cast<float>(std::strtol(text.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
        };
        // "#FF8000" gives 1, 128/255 (about 0.502) and 0, with alpha 1 because the last pair is
        // absent.
        out = Color(channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1.0f);
        return;
    }
    static const char* expected = "a colour [r, g, b], [r, g, b, a] or \"#RRGGBB(AA)\"";
    if (!json.is_array() || (json.size() != 3 && json.size() != 4)) {
        FailWrongType(context, expected, json);
    }
    // With three numbers the last entry stays 1, an opaque alpha.
    float values[4] = {1, 1, 1, 1};
    ReadFloats(json, context, values, json.size(), expected);
    out = Color(values[0], values[1], values[2], values[3]);
}

// Names need a registered description; without one, only numbers can be read. A number has to fit
// `min`..`max` but need not be a named value, which is what the `NamedValue` rule adds.
std::int64_t ReadEnum(const Json& json, JsonReadContext& context, std::type_index type, std::int64_t min,
                      std::int64_t max) {
    const EnumDescription* description = EnumRegistry::Find(type);
    if (json.is_string()) {
        const auto& name = json.get_ref<const std::string&>();
        if (description != nullptr) {
            if (auto value = description->ValueOf(name)) {
                return *value;
            }
        }
        context.Fail("unknown value \"" + name + "\" of enumeration " + EnumTypeName(type));
    }
    if (json.is_number()) {
        return ReadInteger(json, context, min, max);
    }
    FailWrongType(context, "an enumeration name or number", json);
}

// A value without a name is written as its number, which `ReadEnum` also accepts.
Json WriteEnum(std::int64_t value, std::type_index type) {
    if (const EnumDescription* description = EnumRegistry::Find(type)) {
        if (auto name = description->NameOf(value)) {
            return *name;
        }
    }
    return value;
}

std::string EnumTypeName(std::type_index type) {
    const EnumDescription* description = EnumRegistry::Find(type);
    return description ? description->Name() : ReadableTypeName(type);
}

std::string ReadableTypeName(std::type_index type) {
    if (const TypeDescription* described = TypeRegistry::Find(type)) {
        return described->Name();
    }
    std::string name = DemangledName(type.name());
    // True only for a leading "Engine::", whose 8 characters are then removed; the same text
    // further inside the name stays.
    if (name.rfind("Engine::", 0) == 0) {
        name.erase(0, 8);
    }
    return name;
}

} // namespace Engine::detail
