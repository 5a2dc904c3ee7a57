#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Engine {

/// Euler angles in degrees, as authored files and tools write rotations.
///
/// Convention: the rotation turns about Z first, then about X, then about Y (all about the
/// parent's axes): q = Ry(y) * Rx(x) * Rz(z). So [0, 90, 0] is a quarter turn about the vertical
/// axis, positive by the right-hand rule (+Z turns towards +X).
glm::quat EulerDegreesToQuat(const glm::vec3& degrees);

/// The inverse of `EulerDegreesToQuat`: x in -90..90, y and z in -180..180. At x = +-90 the split
/// between y and z is not unique; z is then 0.
glm::vec3 QuatToEulerDegrees(const glm::quat& rotation);

} // namespace Engine
