#pragma once

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace Engine {

class SceneObject;

/// Marks an object's mesh as water: a renderer draws it as a translucent, moving surface (after
/// every opaque object, with waves and highlights) instead of a lit solid. The `MeshView`'s
/// colour gives the water its tint near by and its opacity (alpha).
///
/// *Below the surface* everything is tinted towards `deepColour` with its depth under the surface,
/// so a body that sinks fades out within a few `clarity` lengths, and the sea's depths show that
/// colour.
///
/// Authored as "WaterSurface". This component alone makes water of a mesh: an object's name does not.
class WaterSurface : public Component {
public:
    /// Height of the waves' vertex displacement, world units, >= 0 (0: flat, only shaded ripples).
    float waveHeight = 0.04f;
    /// Opacity used when the mesh view's colour is fully opaque, 0..1.
    float opacity = 0.72f;
    /// The colour of deep water, and of what lies deep below the surface.
    Color deepColour{0.05f, 0.22f, 0.34f, 1.0f};
    /// Depth below the surface, world units (> 0), at which what lies there is two thirds deep
    /// colour; smaller is murkier.
    float clarity = 2.0f;
    /// Draws the surface out to the horizon at the object's height instead of the object's own mesh.
    bool reachesHorizon = false;
    /// What holds the ground (the object itself and everything below it that no `RigidBody`
    /// moves) along whose waterline the water shows a thin line of foam and, out to
    /// `shallowWidth`, the shallows: each drawn shape that pokes through the surface, or lies on it
    /// (its underside at most half a unit above), gives its footprint. None for open water.
    Ref<SceneObject> shore;
    /// What shows through the water in the shallows by the shore (sand, seen through a little water).
    Color shallowColour{0.62f, 0.78f, 0.7f, 1.0f};
    /// How far from the shore the shallows reach, world units, >= 0.
    float shallowWidth = 3.0f;
};

} // namespace Engine
