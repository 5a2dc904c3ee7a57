#pragma once

namespace Engine::detail {

/// The swing of a punch as a share of the punch vector at progress `u` (0..1): out to +1, then
/// `vibrato` swings back and forth with amplitudes falling linearly to 0, each swing to the other
/// side reaching `elasticity` times the amplitude, and back to exactly 0 at u = 1. Each leg is
/// eased in and out, so the value rests for an instant at every turning point.
/// @pre vibrato >= 0, elasticity in [0, 1] (the caller clamps).
float PunchShape(float u, int vibrato, float elasticity);

} // namespace Engine::detail
