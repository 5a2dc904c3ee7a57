#pragma once

#include "engine/core/component.hpp"
#include "engine/util/ray.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Engine {

/// A perspective camera: the view from its object's transform.
///
/// *Axes.* The camera looks along its transform's local +Z (`Transform::Forward()`) with local +Y
/// up; the screen's right is its local -X, so the right-handed world is seen as it is, without a
/// mirror. `ViewMatrix()` maps the world to the usual eye space (x right, y up, looking along -z)
/// and `ProjectionMatrix()` to OpenGL clip space, so a renderer uses the two as they are. The
/// transform's scale is ignored.
///
/// *Screen.* Pixels with the origin at the TOP-LEFT corner, x to the right, y down, as in `Input`
/// and the UI. The aspect ratio is the screen's width over its height; the app or the headless
/// runner sets the screen size (`SetScreenSize`) on its cameras.
///
/// Authored as "Camera" with `fieldOfView`, `nearClip`, `farClip`; a value out of range is refused
/// when the file loads.
class Camera : public Component {
public:
    /// Screen size of a camera nobody set one for: the game's portrait default.
    static constexpr glm::vec2 defaultScreenSize{720.0f, 1280.0f};

    /// Vertical field of view in degrees, in (0, 180). Default 60.
    float FieldOfView() const { return _fieldOfView; }
    /// @throws std::invalid_argument outside (0, 180) or not finite.
    void SetFieldOfView(float degrees);

    /// Distance of the near plane in world units, > 0. Default 0.3. Rays start on it.
    float NearClip() const { return _nearClip; }
    /// @throws std::invalid_argument when not finite and > 0.
    void SetNearClip(float distance);

    /// Distance of the far plane in world units, > 0. Default 1000. Only the projection matrix
    /// uses it; where it is not beyond the near plane, the matrix takes it just beyond.
    float FarClip() const { return _farClip; }
    /// @throws std::invalid_argument when not finite and > 0.
    void SetFarClip(float distance);

    /// The screen in pixels (width, height). Default `defaultScreenSize`.
    glm::vec2 ScreenSize() const { return _screenSize; }
    /// @pre both finite and > 0 (checked).
    void SetScreenSize(glm::vec2 pixels);
    /// Width over height.
    float Aspect() const { return _screenSize.x / _screenSize.y; }

    /// Slides the picture across the screen without turning the camera, as a shifted lens does: the
    /// point straight ahead shows at `shift` in normalised screen units (-1..1 from the left or bottom
    /// edge to the right or top edge) instead of the centre. Used to frame a scene in part of the
    /// screen (below a HUD) while the camera keeps looking at its aim. Default (0, 0); not stored.
    /// Rays, screen points and the projection all follow it.
    glm::vec2 LensShift() const { return _lensShift; }
    /// @pre both finite (checked).
    void SetLensShift(glm::vec2 shift);

    /// World to eye space (see the class comment). Cost: a matrix inverse of a rigid motion.
    glm::mat4 ViewMatrix() const;
    /// Eye space to OpenGL clip space (depth -1..1 from near to far).
    glm::mat4 ProjectionMatrix() const;

    /// The ray from the camera through the screen point `pixel` (pixels, origin top-left): it
    /// starts on the near plane and has unit length. Points off the screen give rays outside the
    /// view, continuing the same projection.
    Ray RayThroughPixel(glm::vec2 pixel) const;

    /// Where `world` shows on the screen: x and y in pixels (origin top-left), z the distance in
    /// front of the camera along its forward axis, in world units. Only a point with z > 0 is in
    /// front of the camera; for z < 0 x and y are the mirrored projection, and for z = 0 the
    /// screen centre. `RayThroughPixel` of (x, y) passes through the point.
    glm::vec3 PixelOf(const glm::vec3& world) const;

    /// Turns the camera's transform so it looks at `worldPoint` with its up as close to `worldUp`
    /// as possible (see `Transform::LookAt`).
    void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});

private:
    float _fieldOfView = 60.0f;
    float _nearClip = 0.3f;
    float _farClip = 1000.0f;
    glm::vec2 _screenSize = defaultScreenSize;
    glm::vec2 _lensShift{0.0f};
};

} // namespace Engine
