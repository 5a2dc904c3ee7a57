#pragma once

#include "engine/core/value_traits.hpp"

#include <initializer_list>
#include <string>
#include <vector>

namespace Engine {

/// One key of a `Curve`: the curve passes through `value` at `time`, leaving the key
/// to the left with slope `inTangent` and to the right with slope `outTangent` (value units per
/// time unit).
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    bool operator==(const Keyframe&) const = default;
};

/// A function of one float, float to float, given by keys and cubic Hermite interpolation between
/// neighbouring keys (using the left key's `outTangent` and the right key's `inTangent`).
/// Outside the keys it is clamped: the first key's value before the first key, the last key's
/// value after the last. A curve without keys is 0 everywhere; with one key, that key's value.
/// An infinite tangent on either side of a segment makes it a step: the left key's value holds
/// until the right key.
///
/// Keys are kept sorted by time (keys with equal times keep their order: a jump). Evaluate costs
/// a binary search over the keys.
///
/// As a described member type it loads from
/// `{"keys": [[time, value, inTangent, outTangent], ...]}` or with keys as objects
/// `{"time": 0, "value": 1, "inTangent": 0, "outTangent": 0}` (tangents default to 0).
class Curve {
public:
    Curve() = default;
    /// @pre every time and value finite, no tangent NaN (checked).
    Curve(std::initializer_list<Keyframe> keys);
    explicit Curve(std::vector<Keyframe> keys);

    /// A straight line from (time0, value0) to (time1, value1), clamped outside.
    /// @pre time0 != time1 (checked).
    static Curve Linear(float time0, float value0, float time1, float value1);

    /// The curve's value at `time`. NaN gives the first key's value.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& Keys() const { return _keys; }
    /// Replaces every key. @pre as for the constructor (checked).
    void SetKeys(std::vector<Keyframe> keys);
    /// Adds a key in time order (after any keys with the same time). @pre as for the constructor (checked).
    void AddKey(const Keyframe& key);

    bool operator==(const Curve&) const = default;

private:
    std::vector<Keyframe> _keys;
};

/// Makes `Curve` a member type of the type descriptions (see the class comment).
template <>
struct ValueTraits<Curve> : detail::PlainTraits<Curve> {
    static std::string TypeName() { return "Curve"; }
    static void Read(const Json& json, Curve& value, JsonReadContext& context);
    static Json Write(const Curve& value, JsonWriteContext& context);
};

} // namespace Engine
