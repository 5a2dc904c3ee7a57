#pragma once

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/graphics/mesh.hpp"
#include "engine/graphics/primitive_kind.hpp"

#include <memory>

namespace Engine {

/// Draws its object with a mesh, a material colour and simple lighting.
///
/// *Which mesh.* Many objects share one mesh: a built-in primitive, a mesh asset, or a mesh made in
/// code. Authored as `primitive` (a `PrimitiveKind` number or name) or `mesh` (the path of a mesh
/// asset); a mesh set from code wins over both, then the asset, then the primitive.
///
/// *Colour stream.* An object can give the shared mesh its own per-vertex colours without changing
/// the mesh that others share: a second mesh with the same vertex count whose colours replace the
/// shared mesh's while this object is drawn. The stream is often uploaded and released (see
/// `Mesh::Upload`); the renderer then draws from its device copy.
class MeshView : public Component {
public:
    /// The built-in shape drawn when no mesh asset or code mesh is set.
    PrimitiveKind primitive = PrimitiveKind::None;
    /// A mesh asset, drawn when set and alive.
    Ref<Mesh> mesh;
    /// Material colour, multiplied with the vertex colours.
    Color colour = Color::White();
    /// Whether the object darkens what lies below it.
    bool castsShadow = true;
    /// Whether shadows of other objects darken this one.
    bool takesShadow = true;

    /// The mesh the object is drawn with, or nullptr when there is none. Valid during the current
    /// call only; do not keep the pointer.
    const Mesh* DrawnMesh() const;
    /// The built-in shape `DrawnMesh` would give, or `None` when it gives a code mesh, a mesh asset
    /// or nothing. Asking builds no mesh.
    PrimitiveKind DrawnPrimitive() const;
    /// Sets a mesh made in code (nullptr removes it). The view shares ownership.
    void SetCodeMesh(std::shared_ptr<const Mesh> codeMesh) { _codeMesh = std::move(codeMesh); }

    /// Sets the colour stream (nullptr removes it). Not stored with the scene: code sets it at run
    /// time. The view shares ownership.
    void SetColourStream(std::shared_ptr<const Mesh> stream) { _colourStream = std::move(stream); }
    /// The colour stream, or null.
    const std::shared_ptr<const Mesh>& ColourStream() const { return _colourStream; }
    /// Whether the stream's colours replace those of `drawnMesh` when drawing: a stream is set, it
    /// has colours, and its vertex count matches. A stream that does not fit is ignored.
    bool UsesColourStreamFor(const Mesh& drawnMesh) const;

private:
    std::shared_ptr<const Mesh> _codeMesh;
    std::shared_ptr<const Mesh> _colourStream;
};

} // namespace Engine
