#pragma once

#include "engine/core/enum_description.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fmt/format.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

/// Rules an authored value must keep, checked as a file is read and before the value is set, so an
/// authored value never reaches a setter's assertion: a file that breaks one is refused with its
/// name, the JSON location and the rule. Pass them after a member's accessors, as annotations:
///
///     d.Property("mass", &RigidBody::Mass, &RigidBody::SetMass, Engine::Positive{})
///      .Property("linearDamping", &RigidBody::LinearDamping, &RigidBody::SetLinearDamping,
///                Engine::InRange{0, 1});
///
/// Every float read from a file is finite and within the float range whatever the rules; these add
/// to that. A rule applies to numbers, to each component of a vector and to each element of a list.
/// A rule is a type derived from `ValueRule` whose `operator()(const V&)` returns what is wrong with
/// a value ("must be positive, found 0"), or an empty string. Checks that involve several members
/// belong to the type (`TypeBuilder::Check`).
struct ValueRule {};

namespace detail {

template <class V>
struct IsGlmVector : std::false_type {};
template <glm::length_t N, class F, glm::qualifier Q>
struct IsGlmVector<glm::vec<N, F, Q>> : std::true_type {};

template <class V>
std::string NumberText(const V& value) {
    if constexpr (IsGlmVector<V>::value) {
        std::string text = "[";
        for (glm::length_t i = 0; i < V::length(); ++i) {
            text += fmt::format("{}{}", i > 0 ? ", " : "", value[i]);
        }
        return text + "]";
    } else {
        return fmt::format("{}", value);
    }
}

/// Applies `test` (double -> bool) to a number, each component of a vector, each element of a
/// list; the message names the first value that fails.
template <class V, class Test>
std::string CheckEach(const V& value, Test test, const char* rule) {
    if constexpr (std::is_arithmetic_v<V>) {
        return test(static_cast<double>(value)) ? std::string()
                                                : fmt::format("must be {}, found {}", rule, value);
    } else if constexpr (IsGlmVector<V>::value) {
        for (glm::length_t i = 0; i < V::length(); ++i) {
            if (!test(static_cast<double>(value[i]))) {
                return fmt::format("every component must be {}, found {}", rule, NumberText(value));
            }
        }
        return {};
    } else {
        static_assert(std::is_same_v<V, std::vector<typename V::value_type>>,
                      "a value rule applies to numbers, vectors and lists of them");
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (std::string failure = CheckEach(value[i], test, rule); !failure.empty()) {
                return fmt::format("element {}: {}", i, failure);
            }
        }
        return {};
    }
}

} // namespace detail

/// Greater than 0.
struct Positive : ValueRule {
    template <class V>
    std::string operator()(const V& value) const {
        return detail::CheckEach(
            value, [](double x) { return x > 0.0; }, "positive");
    }
};

/// 0 or more.
struct NotNegative : ValueRule {
    template <class V>
    std::string operator()(const V& value) const {
        return detail::CheckEach(
            value, [](double x) { return x >= 0.0; }, "0 or more");
    }
};

/// Between `min` and `max`, both included.
struct InRange : ValueRule {
    InRange(double min, double max) : min(min), max(max) {}
    double min;
    double max;
    template <class V>
    std::string operator()(const V& value) const {
        const std::string rule = fmt::format("in {}..{}", min, max);
        return detail::CheckEach(
            value, [this](double x) { return x >= min && x <= max; }, rule.c_str());
    }
};

/// One of the enumeration's named values (for a flag set: a combination of named flags). For the
/// enumerations whose code has no meaning for other numbers (an axis, a built-in mesh).
struct NamedValue : ValueRule {
    template <class E>
    std::string operator()(const E& value) const {
        static_assert(std::is_enum_v<E>, "NamedValue applies to enumerations");
        const EnumDescription* description = EnumRegistry::Find<E>();
        if (description == nullptr || description->NameOf(static_cast<std::int64_t>(value))) {
            return {};
        }
        return fmt::format("{} is no value of enumeration {}", static_cast<std::int64_t>(value),
                           description->Name());
    }
};

/// Marks a reference member that may name an object of another file, a template to copy (a
/// prefab). Without it a reference from a component to an object or component must stay inside
/// its own file: a scene's components work on live objects of the scene, a template's on its own
/// objects, and a template object in their place would be used as if it were live.
struct TemplateReference : ValueRule {};

} // namespace Engine
