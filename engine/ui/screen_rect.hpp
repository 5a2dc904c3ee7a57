#pragma once

#include <glm/vec2.hpp>

namespace Engine {

/// An axis-aligned rectangle on the screen in pixels, origin at the top-left corner, x to the right
/// and y down (the convention of `Input` and of `Camera`'s screen points).
struct ScreenRect {
    glm::vec2 min{0.0f}; ///< top-left corner
    glm::vec2 max{0.0f}; ///< bottom-right corner

    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }

    /// Whether `point` lies inside or on the edge. An inverted rectangle (min above or right of
    /// max) contains nothing.
    bool Contains(glm::vec2 point) const {
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }

    /// The point at `normalized` (0..1 on each axis, (0, 0) top-left) within the rectangle.
    glm::vec2 PointAt(glm::vec2 normalized) const { return min + Size() * normalized; }

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

} // namespace Engine
