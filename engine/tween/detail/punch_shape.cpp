/*
 * Computes a punch's swing by finding the leg that `u` falls in and blending between the turning
 * points at its ends.
 */
#include "engine/tween/detail/punch_shape.hpp"

#include <algorithm>
#include <cmath>

namespace Engine::detail {
namespace {

// The turning point `i` of a punch with `legs` legs (0 and the last are the rest position).
float TurningPoint(int i, int legs, int vibrato, float elasticity) {
    if (i <= 0 || i >= legs) {
        return 0.0f;
    }
    if (i == 1) {
        return 1.0f;
    }
    // With vibrato 2 and elasticity 0.5 there are 4 legs, and points 0 to 4 are 0, 1, -1/3, 1/3,
    // 0.
    const int swing = i - 1;
    const float amplitude = 1.0f - static_cast<float>(swing) / static_cast<float>(vibrato + 1);
    return (swing % 2 == 1 ? -elasticity : 1.0f) * amplitude;
}

} // namespace

float PunchShape(float u, int vibrato, float elasticity) {
    // The negated test also sends NaN to 0, before the cast to int below.
    if (!(u > 0.0f) || u >= 1.0f) {
        return 0.0f;
    }
    const int legs = vibrato + 2;
    const float position = u * static_cast<float>(legs);
    // Rounding can lift `position` to `legs` when `u` is just under 1; the last leg is kept then.
    const int leg = std::min(static_cast<int>(position), legs - 1);
    const float f = position - static_cast<float>(leg);
    const float smooth = f * f * (3.0f - 2.0f * f);
    const float from = TurningPoint(leg, legs, vibrato, elasticity);
    const float to = TurningPoint(leg + 1, legs, vibrato, elasticity);
    return from + (to - from) * smooth;
}

} // namespace Engine::detail
