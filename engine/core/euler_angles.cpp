/*
 * Converts between degree triples and quaternions; both directions rest on the product Ry * Rx *
 * Rz, so its order must change in both together.
 */
#include "engine/core/euler_angles.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Engine {

glm::quat EulerDegreesToQuat(const glm::vec3& degrees) {
    const glm::vec3 radians = glm::radians(degrees);
    return glm::angleAxis(radians.y, glm::vec3(0, 1, 0)) * glm::angleAxis(radians.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(radians.z, glm::vec3(0, 0, 1));
}

glm::vec3 QuatToEulerDegrees(const glm::quat& rotation) {
    // m[column][row] of R = Ry * Rx * Rz: row 1, column 2 is -sin(x).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // Rounding can push the element just past 1, where asin gives NaN.
    const float sinX = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near x = +-90, cos(x) nears 0 and atan2 above loses its inputs. With z = 0, column 0 is
        // (cos y, 0, -sin y).
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return glm::degrees(glm::vec3(x, y, z));
}

} // namespace Engine
