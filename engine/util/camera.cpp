/*
 * Converts between world space, clip space and screen pixels for a perspective camera posed by its
 * object's transform. `RayThroughPixel` and `PixelOf` undo each other and work directly in the
 * camera's local axes, while the two matrices give a renderer the same mapping. They share the
 * field of view, aspect and lens shift, so a change of sign or order in one has to be matched in
 * the others.
 */
#include "engine/util/camera.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/transform.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>
#include <string>

namespace Engine {
namespace {

// Camera axes expressed in eye space: local -X is right, +Y up, +Z forward (eye -z).
const glm::mat4 localToEye =
    glm::mat4(glm::vec4(-1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, -1, 0), glm::vec4(0, 0, 0, 1));

void RequirePositive(float value, const char* what) {
    // Infinity would pass the comparison with 0, so the finite test is what refuses it.
    if (!(std::isfinite(value) && value > 0.0f)) {
        throw std::invalid_argument(std::string(what) + " must be a finite number above 0, not " +
                                    std::to_string(value));
    }
}

} // namespace

void Camera::SetFieldOfView(float degrees) {
    // At 0 the half-angle tangent is 0 and `PixelOf` would divide by it; towards 180 it grows
    // without bound.
    if (!(std::isfinite(degrees) && degrees > 0.0f && degrees < 180.0f)) {
        throw std::invalid_argument("fieldOfView must be between 0 and 180 degrees (both excluded), not " +
                                    std::to_string(degrees));
    }
    _fieldOfView = degrees;
}

void Camera::SetNearClip(float distance) {
    RequirePositive(distance, "nearClip");
    _nearClip = distance;
}

void Camera::SetFarClip(float distance) {
    RequirePositive(distance, "farClip");
    _farClip = distance;
}

void Camera::SetScreenSize(glm::vec2 pixels) {
    BW_ASSERT(std::isfinite(pixels.x) && std::isfinite(pixels.y) && pixels.x > 0.0f && pixels.y > 0.0f,
              "a camera's screen size must be positive in both directions");
    _screenSize = pixels;
}

void Camera::SetLensShift(glm::vec2 shift) {
    BW_ASSERT(std::isfinite(shift.x) && std::isfinite(shift.y), "a camera's lens shift must be finite");
    _lensShift = shift;
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& transform = GetTransform();
    const glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.0f), transform.Position()) * glm::mat4_cast(transform.Rotation());
    // The inverse is built from position and rotation alone, so scale never enters. The axis
    // change comes last: a point one unit ahead, local (0, 0, 1), becomes eye (0, 0, -1).
    return localToEye * glm::inverse(cameraToWorld);
}

glm::mat4 Camera::ProjectionMatrix() const {
    // The setters check each distance alone, so the far plane may lie at or before the near one,
    // and the projection divides by their difference. With near 10 and far 5, far becomes 10.001.
    const float farClip = std::max(_farClip, _nearClip * 1.0001f);
    // A translation in clip space moves every point by the shift times its w: the same shift in
    // normalised device units at every depth.
    return glm::translate(glm::mat4(1.0f), glm::vec3(_lensShift, 0.0f)) *
           glm::perspective(glm::radians(_fieldOfView), Aspect(), _nearClip, farClip);
}

Ray Camera::RayThroughPixel(glm::vec2 pixel) const {
    const float tanHalf = std::tan(glm::radians(_fieldOfView) * 0.5f);
    // Undoes the lens shift that the projection adds. Without a shift, pixel 540 of a 720 wide
    // screen gives 2 * 540 / 720 - 1 = 0.5.
    const float ndcX = 2.0f * pixel.x / _screenSize.x - 1.0f - _lensShift.x;
    const float ndcY = 1.0f - 2.0f * pixel.y / _screenSize.y - _lensShift.y;
    // The point on the plane one unit in front, in the camera's local axes (right is local -X).
    const glm::vec3 local(-ndcX * tanHalf * Aspect(), ndcY * tanHalf, 1.0f);
    const Transform& transform = GetTransform();
    const glm::quat rotation = transform.Rotation();
    const glm::vec3 throughPlane = rotation * local;
    // `throughPlane` has depth 1 along the forward axis, so scaling it before normalising puts the
    // start on the near plane for slanted rays too.
    return Ray{transform.Position() + throughPlane * _nearClip, glm::normalize(throughPlane)};
}

glm::vec3 Camera::PixelOf(const glm::vec3& world) const {
    const Transform& transform = GetTransform();
    const glm::vec3 local = glm::inverse(transform.Rotation()) * (world - transform.Position());
    const float depth = local.z;
    const float tanHalf = std::tan(glm::radians(_fieldOfView) * 0.5f);
    float ndcX = 0.0f;
    float ndcY = 0.0f;
    // A point level with the camera has no projection; skipping the division leaves the centre,
    // moved by the lens shift below.
    if (depth != 0.0f) {
        ndcX = -local.x / (depth * tanHalf * Aspect());
        ndcY = local.y / (depth * tanHalf);
    }
    ndcX += _lensShift.x;
    ndcY += _lensShift.y;
    return {(ndcX + 1.0f) * 0.5f * _screenSize.x, (1.0f - ndcY) * 0.5f * _screenSize.y, depth};
}

void Camera::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
    GetTransform().LookAt(worldPoint, worldUp);
}

BW_DESCRIBE(Camera, Component) {
    d.Property("fieldOfView", &Camera::FieldOfView, &Camera::SetFieldOfView)
        .Property("nearClip", &Camera::NearClip, &Camera::SetNearClip)
        .Property("farClip", &Camera::FarClip, &Camera::SetFarClip);
}

} // namespace Engine
