/*
 * Describes the authored drawing settings and decides whether the additional stream's colours fit
 * a given mesh.
 */
#include "engine/graphics/mesh_renderer.hpp"

#include "engine/core/describe.hpp"
namespace Engine {

BW_DESCRIBE(MeshRenderer, Component) {
    d.Field("color", &MeshRenderer::color)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows);
}

bool MeshRenderer::UsesStreamColorsFor(const Mesh& sharedMesh) const {
    // Asks only for facts that outlive `Mesh::Upload`; `Colors()` would throw for a released
    // stream.
    return _additionalStream && _additionalStream->HasColors() &&
           _additionalStream->VertexCount() == sharedMesh.VertexCount();
}

} // namespace Engine
