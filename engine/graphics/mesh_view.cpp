/*
 * Registers the shape names and the authored fields of a mesh view, and answers what it draws.
 * `DrawnMesh` and `DrawnPrimitive` apply the same precedence, so a change to one must be made in
 * the other; the colour stream is matched separately, against whichever mesh the caller passes.
 */
#include "engine/graphics/mesh_view.hpp"

#include "engine/core/describe.hpp"
#include "engine/graphics/primitive_meshes.hpp"

namespace Engine {

static const EnumRegistration<PrimitiveKind> primitiveKindNames("PrimitiveKind",
                                                                {{"None", PrimitiveKind::None},
                                                                 {"Box", PrimitiveKind::Box},
                                                                 {"Sphere", PrimitiveKind::Sphere},
                                                                 {"Capsule", PrimitiveKind::Capsule},
                                                                 {"Cylinder", PrimitiveKind::Cylinder},
                                                                 {"Cone", PrimitiveKind::Cone},
                                                                 {"Plane", PrimitiveKind::Plane}});

BW_DESCRIBE(MeshView, Component) {
    d.Field("primitive", &MeshView::primitive, NamedValue{})
        .Field("mesh", &MeshView::mesh)
        .Field("colour", &MeshView::colour)
        .Field("castsShadow", &MeshView::castsShadow)
        .Field("takesShadow", &MeshView::takesShadow);
}

const Mesh* MeshView::DrawnMesh() const {
    if (_codeMesh) {
        return _codeMesh.get();
    }
    if (const Mesh* asset = mesh.Get()) {
        return asset;
    }
    // Without this exit `PrimitiveMeshes::Get` would throw for `None`.
    if (primitive == PrimitiveKind::None) {
        return nullptr;
    }
    return PrimitiveMeshes::Get(primitive).get();
}

PrimitiveKind MeshView::DrawnPrimitive() const {
    // With `primitive` set to `Box`, a live asset makes this `None`; once `mesh.Get()` gives null
    // it is `Box` again.
    return _codeMesh || mesh.Get() != nullptr ? PrimitiveKind::None : primitive;
}

bool MeshView::UsesColourStreamFor(const Mesh& drawnMesh) const {
    // A stream of 24 coloured vertices fits the 24-vertex box; one of 23 is refused.
    return _colourStream && _colourStream->HasColors() &&
           _colourStream->VertexCount() == drawnMesh.VertexCount();
}

} // namespace Engine
