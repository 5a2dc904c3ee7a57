/*
 * Stores a keyframe curve, evaluates it by cubic Hermite interpolation and converts it to and from
 * JSON. Constructors, `Linear` and the JSON reader all go through `SetKeys`, which checks and
 * sorts the keys, and `AddKey` inserts in place; `Evaluate` relies on that order for its binary
 * search.
 */
#include "engine/util/curve.hpp"

#include "engine/core/assert.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// Infinite tangents are allowed: they make the segment they bound a step.
bool IsValid(const Keyframe& key) {
    return std::isfinite(key.time) && std::isfinite(key.value) && !std::isnan(key.inTangent) &&
           !std::isnan(key.outTangent);
}

void CheckKeys(const std::vector<Keyframe>& keys) {
    for (const Keyframe& key : keys) {
        BW_ASSERT(IsValid(key), "a Curve key needs a finite time and value and tangents that are not NaN");
    }
}

// Compares times alone, so keys at the same time count as equal and their order is left to the
// caller's algorithm.
bool EarlierKey(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

} // namespace

Curve::Curve(std::initializer_list<Keyframe> keys) : Curve(std::vector<Keyframe>(keys)) {}

Curve::Curve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

Curve Curve::Linear(float time0, float value0, float time1, float value1) {
    BW_ASSERT(time0 != time1, "Curve::Linear needs two different times");
    // With both tangents equal to the slope between the points, the cubic reduces to a straight
    // line. The points may come in either time order: (2, 10) and (0, 0) give -10 / -2 = 5, and
    // `SetKeys` sorts them.
    const float slope = (value1 - value0) / (time1 - time0);
    return Curve{{time0, value0, slope, slope}, {time1, value1, slope, slope}};
}

void Curve::SetKeys(std::vector<Keyframe> keys) {
    CheckKeys(keys);
    // The sort has to be stable, because the order of keys that share a time decides the direction
    // of a jump. With keys at times 0, 1, 1, 2, the segment before 1 ends at the first of the
    // pair, and time 1 itself takes the value of the second.
    std::stable_sort(keys.begin(), keys.end(), EarlierKey);
    _keys = std::move(keys);
}

void Curve::AddKey(const Keyframe& key) {
    BW_ASSERT(IsValid(key), "a Curve key needs a finite time and value and tangents that are not NaN");
    // `upper_bound` finds the place after any keys of equal time, so the list stays sorted without
    // another sort.
    _keys.insert(std::upper_bound(_keys.begin(), _keys.end(), key, EarlierKey), key);
}

float Curve::Evaluate(float time) const {
    if (_keys.empty()) {
        return 0.0f;
    }
    // Written so that NaN fails the first test and takes the first key's value.
    if (!(time > _keys.front().time)) {
        return _keys.front().value;
    }
    // Past this test `time` lies strictly between the first and last key, so the search below
    // finds a key that is neither the end nor the first, and both `next` and `next - 1` are valid.
    if (time >= _keys.back().time) {
        return _keys.back().value;
    }
    // The first key later than `time`; its predecessor is at or before `time`, so the segment has
    // a positive length even where keys share a time.
    const auto next = std::upper_bound(_keys.begin(), _keys.end(), time,
                                       [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    // This must come before the blend, where an infinite tangent would make the sum infinite or
    // NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) {
        return k0.value;
    }
    const float span = k1.time - k0.time;
    // `s` runs from 0 to 1 over the segment, so the tangents, which are slopes per time unit, are
    // multiplied by `span` below. Halfway, the value weights are 0.5 each and the tangent weights
    // 0.125 and -0.125: keys (0, 0) and (2, 4) with tangents 2 give 0.5 + 2 - 0.5 = 2.
    const float s = (time - k0.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

namespace {

Keyframe ReadKey(const Json& json, JsonReadContext& context) {
    Keyframe key;
    if (json.is_array()) {
        if (json.size() != 4) {
            context.Fail("a key needs four numbers [time, value, inTangent, outTangent]");
        }
        float numbers[4];
        detail::ReadFloats(json, context, numbers, 4, "an array of 4 numbers", false);
        key = {numbers[0], numbers[1], numbers[2], numbers[3]};
    } else if (json.is_object()) {
        // Time and value default to 0, so these flags are what tells a missing member from a
        // written 0. Tangents have none and may be left out.
        bool hasTime = false;
        bool hasValue = false;
        for (auto it = json.begin(); it != json.end(); ++it) {
            auto scope = context.Enter(it.key());
            const float number = detail::ReadFloat(it.value(), context, false);
            if (it.key() == "time") {
                key.time = number;
                hasTime = true;
            } else if (it.key() == "value") {
                key.value = number;
                hasValue = true;
            } else if (it.key() == "inTangent") {
                key.inTangent = number;
            } else if (it.key() == "outTangent") {
                key.outTangent = number;
            } else {
                context.Fail("unknown member \"" + it.key() + "\" of a curve key");
            }
        }
        if (!hasTime || !hasValue) {
            context.Fail(hasTime ? "a curve key needs \"value\"" : "a curve key needs \"time\"");
        }
    } else {
        detail::FailWrongType(context, "a key: [time, value, inTangent, outTangent] or an object", json);
    }
    // Applies to both forms, so a bad key is reported through the context before `SetKeys` asserts
    // the same condition.
    if (!IsValid(key)) {
        context.Fail("a curve key needs a finite time and value and tangents that are not NaN");
    }
    return key;
}

} // namespace

void ValueTraits<Curve>::Read(const Json& json, Curve& value, JsonReadContext& context) {
    if (!json.is_object()) {
        detail::FailWrongType(context, "a curve object {\"keys\": [...]}", json);
    }
    // Stays empty when the object has no "keys" member, which gives the curve that is 0
    // everywhere. Keys may be listed in any time order, as `SetKeys` sorts them.
    std::vector<Keyframe> keys;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() != "keys") {
            context.FailAt(it.key(), "unknown member \"" + it.key() + "\" of Curve");
        }
        auto scope = context.Enter("keys");
        if (!it->is_array()) {
            detail::FailWrongType(context, "an array of keys", *it);
        }
        keys.reserve(it->size());
        for (std::size_t i = 0; i < it->size(); ++i) {
            auto keyScope = context.Enter(i);
            keys.push_back(ReadKey((*it)[i], context));
        }
    }
    value.SetKeys(std::move(keys));
}

Json ValueTraits<Curve>::Write(const Curve& value, JsonWriteContext&) {
    Json keys = Json::array();
    for (const Keyframe& key : value.Keys()) {
        // Writes the array form in the order `ReadKey` takes it, even for keys that were loaded as
        // objects.
        const float numbers[4] = {key.time, key.value, key.inTangent, key.outTangent};
        keys.push_back(detail::WriteFloats(numbers, 4));
    }
    Json result = Json::object();
    result["keys"] = std::move(keys);
    return result;
}

} // namespace Engine
