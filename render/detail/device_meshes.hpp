#pragma once

#include "engine/graphics/graphics_device.hpp"
#include "engine/graphics/primitive_kind.hpp"

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace Engine {
class Mesh;
}

namespace Render {
class GlGraphicsDevice;
}

namespace Render::detail {

/// The renderer's way to the device copies of the meshes it draws: the mesh's own upload, or, for
/// a mesh whose data went to the headless device before the renderer's device was current (and
/// whose streams were released right after), a copy made here from the data that device keeps.
/// Also remembers how far each mesh reaches from its origin.
///
/// Needs the OpenGL context current whenever it may upload or release, destruction included.
class DeviceMeshes {
public:
    explicit DeviceMeshes(std::shared_ptr<GlGraphicsDevice> device);
    ~DeviceMeshes();
    DeviceMeshes(const DeviceMeshes&) = delete;
    DeviceMeshes& operator=(const DeviceMeshes&) = delete;

    GlGraphicsDevice& Device() const { return *_device; }

    /// The handle of `mesh` on this device, uploading a copy of a headless one on first use; 0 when
    /// it cannot be drawn here.
    Engine::DeviceMeshHandle HandleOf(const Engine::Mesh& mesh);
    /// Frees the copies whose headless originals are gone.
    void SweepAdopted();
    /// Bounding radius of `mesh` (uploaded as `handle`) about its origin, in its own units: that of
    /// the built-in shape `kind`, else measured once from its positions (1 when they cannot be read).
    float RadiusOf(Engine::PrimitiveKind kind, const Engine::Mesh& mesh, Engine::DeviceMeshHandle handle);
    /// The same, but nothing when it was never measured and the positions cannot be read now.
    std::optional<float> KnownRadiusOf(Engine::PrimitiveKind kind, const Engine::Mesh& mesh,
                                       Engine::DeviceMeshHandle handle);

private:
    std::shared_ptr<GlGraphicsDevice> _device;
    // Copies on this device, by the headless device and its handle.
    std::map<std::pair<const Engine::GraphicsDevice*, Engine::DeviceMeshHandle>, Engine::DeviceMeshHandle>
        _adopted;
    std::unordered_map<Engine::DeviceMeshHandle, float> _radii;
};

} // namespace Render::detail
