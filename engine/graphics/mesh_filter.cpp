/*
 * Registers the shape names and the two authored fields of a mesh filter, and picks the mesh to
 * draw. The mesh set from code takes part in that choice but is not among the described fields.
 */
#include "engine/graphics/mesh_filter.hpp"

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

BW_DESCRIBE(MeshFilter, Component) {
    d.Field("primitive", &MeshFilter::primitive).Field("mesh", &MeshFilter::mesh);
}

const Mesh* MeshFilter::SharedMesh() const {
    if (_codeMesh) {
        return _codeMesh.get();
    }
    // An empty result from the reference is no error: the choice falls through to the primitive.
    if (const Mesh* asset = mesh.Get()) {
        return asset;
    }
    // `PrimitiveMeshes::Get` throws `std::invalid_argument` for `None`, so this case has to be
    // answered before the call.
    if (primitive == PrimitiveKind::None) {
        return nullptr;
    }
    return PrimitiveMeshes::Get(primitive).get();
}

} // namespace Engine
