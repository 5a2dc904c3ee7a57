#pragma once

#include "engine/core/component.hpp"

namespace Render {

/// Marks an object's mesh as water: the scene renderer draws it as a translucent, moving surface
/// (after every opaque object, with waves and highlights) instead of a lit solid. The `MeshView`'s
/// colour gives the water its tint and its opacity (alpha).
///
/// Authored as "WaterSurface". An object named "Water" that carries no `WaterSurface` is drawn as
/// water too, with the defaults below, so a scene needs no renderer-specific component.
class WaterSurface : public Engine::Component {
public:
    /// Height of the waves' vertex displacement, world units, >= 0 (0: flat, only shaded ripples).
    float waveHeight = 0.04f;
    /// Opacity used when the mesh view's colour is fully opaque, 0..1.
    float opacity = 0.72f;
};

} // namespace Render
