#pragma once

#include "engine/graphics/mesh_data.hpp"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Engine {

/// Names a mesh's buffers on a graphics device; 0 is never a valid handle.
using DeviceMeshHandle = std::uint64_t;

/// Where meshes go when they are uploaded. The renderer plugs in an implementation that fills GPU
/// buffers; headless runs use `HeadlessGraphicsDevice`, which only records what it was given.
///
/// All calls come from the main thread.
class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;

    /// Copies `data` to the device and returns a handle for drawing it (never 0). `name` is for
    /// diagnostics only. `data` is only valid during the call.
    virtual DeviceMeshHandle UploadMesh(std::string_view name, const MeshData& data) = 0;

    /// Frees what `UploadMesh` made for `handle`. Called once per handle, when its mesh is destroyed.
    virtual void ReleaseMesh(DeviceMeshHandle handle) noexcept = 0;

    /// The device that meshes upload to. Starts as a process-wide `HeadlessGraphicsDevice`.
    static std::shared_ptr<GraphicsDevice> Current();

    /// Replaces the device that later uploads go to; `nullptr` restores the headless default.
    /// Meshes already uploaded keep (and release to) the device they were uploaded to.
    static void SetCurrent(std::shared_ptr<GraphicsDevice> device);
};

} // namespace Engine
