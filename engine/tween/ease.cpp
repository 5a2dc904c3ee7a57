/*
 * Maps clamped progress to an eased share, with one closed formula per curve and no state.
 */
#include "engine/tween/ease.hpp"

#include <algorithm>

namespace Engine {

float ApplyEase(Ease ease, float t) {
    // Written so that NaN ends at 0 rather than spreading.
    t = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1.0f - (1.0f - t) * (1.0f - t);
    // Both halves give 0.5 at t = 0.5, so the curve has no jump.
    case Ease::InOutQuad:
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::OutCubic: {
        const float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::OutBack: {
        constexpr float overshoot = 1.70158f;
        const float u = t - 1.0f;
        return 1.0f + (overshoot + 1.0f) * u * u * u + overshoot * u * u;
    }
    }
    // Reached only by a value outside the enumerators, which is treated as linear.
    return t;
}

} // namespace Engine
