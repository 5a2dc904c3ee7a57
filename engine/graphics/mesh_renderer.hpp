#pragma once

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/graphics/mesh.hpp"

#include <memory>

namespace Engine {

/// Draws the mesh of the object's `MeshFilter` with a material colour and simple lighting.
///
/// *Additional vertex stream.* An object can give the shared mesh its own per-vertex colours
/// without changing the mesh that others share: a second mesh with the same vertex count whose
/// colours replace the shared mesh's while this object is drawn. The stream is often uploaded and
/// released (see `Mesh::Upload`); the renderer then draws from its device copy.
class MeshRenderer : public Component {
public:
    /// Material colour, multiplied with the vertex colours.
    Color color = Color::White();
    /// Whether the object darkens what lies below it.
    bool castShadows = true;
    /// Whether shadows of other objects darken this one.
    bool receiveShadows = true;

    /// Sets the additional vertex stream (nullptr removes it). Not stored with the scene: code sets
    /// it at run time. The renderer shares ownership.
    void SetAdditionalVertexStream(std::shared_ptr<const Mesh> stream) {
        _additionalStream = std::move(stream);
    }
    /// The additional vertex stream, or null.
    const std::shared_ptr<const Mesh>& AdditionalVertexStream() const { return _additionalStream; }

    /// Whether the stream's colours replace those of `sharedMesh` when drawing: a stream is set, it
    /// has colours, and its vertex count matches. A stream that does not fit is ignored.
    bool UsesStreamColorsFor(const Mesh& sharedMesh) const;

private:
    std::shared_ptr<const Mesh> _additionalStream;
};

} // namespace Engine
