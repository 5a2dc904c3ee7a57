#pragma once

namespace Engine {

/// Easing curves: how a tween's progress (elapsed over duration, 0..1) maps to the share of the
/// change applied. Every curve maps 0 to 0 and 1 to 1; `OutBack` overshoots above 1 before it
/// settles.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    OutCubic,
    /// Overshoots the end by about 10% and comes back (the "pop" of a scale-in).
    OutBack,
};

/// The curve a tween gets when none is chosen: `OutQuad`, fast at first and slowing to a stop.
inline constexpr Ease defaultEase = Ease::OutQuad;

/// `ease` at progress `t`; `t` is clamped to [0, 1] first. Cost: a few multiplications.
float ApplyEase(Ease ease, float t);

} // namespace Engine
