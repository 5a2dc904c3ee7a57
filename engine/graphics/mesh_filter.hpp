#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/graphics/mesh.hpp"
#include "engine/graphics/primitive_kind.hpp"

#include <memory>

namespace Engine {

/// Says which mesh an object is drawn with. Many objects share one mesh: a built-in primitive, a
/// mesh asset, or a mesh made in code.
///
/// Authored as `primitive` (a `PrimitiveKind` number) or `mesh` (the path of a mesh asset); a
/// mesh set from code wins over both, then the asset, then the primitive.
class MeshFilter : public Component {
public:
    /// The built-in shape drawn when no mesh asset or code mesh is set.
    PrimitiveKind primitive = PrimitiveKind::None;
    /// A mesh asset, drawn when set and alive.
    Ref<Mesh> mesh;

    /// The mesh the object is drawn with, or nullptr when there is none. Valid during the current
    /// call only; do not keep the pointer.
    const Mesh* SharedMesh() const;

    /// Sets a mesh made in code (nullptr removes it). The filter shares ownership.
    void SetSharedMesh(std::shared_ptr<const Mesh> codeMesh) { _codeMesh = std::move(codeMesh); }

private:
    std::shared_ptr<const Mesh> _codeMesh;
};

} // namespace Engine
