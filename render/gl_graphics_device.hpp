#pragma once

#include "engine/core/color.hpp"
#include "engine/graphics/graphics_device.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace Render {

/// A graphics device that puts meshes into OpenGL buffers: one buffer of positions and normals,
/// one of colours (when the mesh has them) and one of indices per mesh, plus vertex array objects
/// for the colour sources a renderer draws the mesh with.
///
/// Meshes without normals get smooth normals computed at upload (area-weighted per vertex). A mesh
/// whose colours are all the same is noted as such (`MeshBuffers::uniformColor`), so a renderer can
/// fold that colour into the per-object colour and batch the object with others.
///
/// *Context lifetime.* Made while an OpenGL context is current; every call that touches GL needs
/// that context current. Meshes hold the device and release their buffers when they die, which for
/// shared meshes is at process exit, after the window is gone: call `Shutdown()` while the context
/// still exists, and from then on releases only forget their handles and uploads only record.
/// Main thread only.
class GlGraphicsDevice final : public Engine::GraphicsDevice {
public:
    /// What a mesh became on the device.
    struct MeshBuffers {
        std::string name;
        unsigned int vertexBuffer = 0; ///< interleaved position (3 floats) and normal (3 floats)
        unsigned int colorBuffer = 0;  ///< RGBA floats, or 0 when the mesh has no colours
        unsigned int indexBuffer = 0;  ///< 32-bit indices
        std::size_t vertexCount = 0;
        std::size_t indexCount = 0;
        /// The colour of every vertex when they are all equal (and there is at least one).
        std::optional<Engine::Color> uniformColor;
    };

    /// Where a draw takes its vertex colours from.
    enum class ColorSource {
        Own,      ///< the mesh's own colour buffer (white when it has none)
        None,     ///< no vertex colours: white
        Borrowed, ///< the colour buffer of another mesh with the same vertex count (a stream)
    };

    /// Vertex attribute locations shared with the scene shaders.
    static constexpr unsigned int positionAttribute = 0;
    static constexpr unsigned int normalAttribute = 1;
    static constexpr unsigned int colorAttribute = 2;
    /// First of the per-instance attributes a renderer points at its instance buffer.
    static constexpr unsigned int firstInstanceAttribute = 3;

    /// @pre an OpenGL 3.3 context is current.
    GlGraphicsDevice();
    /// Frees nothing on the GPU (the context may be gone); see `Shutdown`.
    ~GlGraphicsDevice() override;

    Engine::DeviceMeshHandle UploadMesh(std::string_view name, const Engine::MeshData& data) override;
    void ReleaseMesh(Engine::DeviceMeshHandle handle) noexcept override;

    /// The buffers of `handle`, or nullptr for a handle this device does not hold (never given out,
    /// released, or recorded after `Shutdown`).
    const MeshBuffers* Find(Engine::DeviceMeshHandle handle) const;

    /// A vertex array that reads `mesh` with colours from `source` (`colorMesh` names the mesh whose
    /// colour buffer is borrowed). Made on first use and kept until either mesh is released.
    /// Returns 0 when `mesh` (or a borrowed `colorMesh`) is not on the device or the vertex counts
    /// differ. The instance attributes are enabled with divisor 1; the caller points them.
    unsigned int VertexArrayFor(Engine::DeviceMeshHandle mesh, ColorSource source,
                                Engine::DeviceMeshHandle colorMesh = 0);

    /// A vertex array that reads only the positions of `mesh` (and its indices), for depth-only
    /// passes; the four model-matrix columns at `firstInstanceAttribute` are enabled with divisor 1
    /// and the caller points them. Made on first use and kept until the mesh is released. Returns 0
    /// when `mesh` is not on the device.
    unsigned int DepthArrayFor(Engine::DeviceMeshHandle mesh);

    /// The buffer the caller's instance attributes read from while `VertexArrayFor` arrays are set
    /// up; the scene renderer fills it each frame.
    unsigned int InstanceBuffer() const { return _instanceBuffer; }

    /// Frees every GL object while the context is still current; afterwards the device only keeps
    /// books. Calling it again does nothing.
    void Shutdown() noexcept;
    /// Whether `Shutdown` ran.
    bool IsShutDown() const { return _shutDown; }

    /// Meshes on the device now.
    std::size_t LiveMeshCount() const { return _meshes.size(); }

private:
    struct ArrayKey {
        Engine::DeviceMeshHandle mesh;
        int source;
        Engine::DeviceMeshHandle colorMesh;
        auto operator<=>(const ArrayKey&) const = default;
    };
    void FreeArraysOf(Engine::DeviceMeshHandle handle) noexcept;

    std::unordered_map<Engine::DeviceMeshHandle, MeshBuffers> _meshes;
    std::map<ArrayKey, unsigned int> _arrays;
    unsigned int _instanceBuffer = 0;
    Engine::DeviceMeshHandle _nextHandle = 1;
    bool _shutDown = false;
};

} // namespace Render
