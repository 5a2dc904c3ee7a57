#pragma once

namespace Engine {

/// The built-in shapes, all centred on the origin with Y up. Values are stored in authored files,
/// so they keep their numbers.
enum class PrimitiveKind {
    None = 0,     ///< no built-in shape (a `MeshView` then names a mesh asset)
    Box = 1,      ///< 1 x 1 x 1 cube, flat faces, 24 vertices
    Sphere = 2,   ///< diameter 1
    Capsule = 3,  ///< diameter 1, height 2 along Y, caps included
    Cylinder = 4, ///< diameter 1, height 2 along Y, flat caps
    Cone = 5,     ///< base diameter 1 at y = -0.5, apex at y = +0.5
    Plane = 6,    ///< 10 x 10 in the XZ plane facing +Y, 10 x 10 quads
};

} // namespace Engine
