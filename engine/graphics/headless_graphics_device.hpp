#pragma once

#include "engine/graphics/graphics_device.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace Engine {

/// A graphics device without a GPU: it keeps a record of every upload and release, so that
/// headless runs and tests can see what a renderer would have received. The data of a mesh is kept
/// while it is on the device (as a GPU would) and dropped when it is released.
class HeadlessGraphicsDevice final : public GraphicsDevice {
public:
    /// What one upload carried.
    struct UploadRecord {
        DeviceMeshHandle handle = 0;
        std::string name;
        std::size_t vertexCount = 0;
        std::size_t indexCount = 0;
        bool hasNormals = false;
        bool hasColors = false;
        bool released = false;
        /// The uploaded data until the handle is released, then empty.
        MeshData data;
    };

    DeviceMeshHandle UploadMesh(std::string_view name, const MeshData& data) override;
    void ReleaseMesh(DeviceMeshHandle handle) noexcept override;

    /// Every upload so far, oldest first.
    const std::vector<UploadRecord>& Uploads() const { return _uploads; }

    /// The handles released so far, in release order.
    const std::vector<DeviceMeshHandle>& Releases() const { return _releases; }

    /// Uploads not yet released.
    std::size_t LiveMeshCount() const { return _uploads.size() - _releases.size(); }

    /// The record of `handle`, or nullptr for a handle this device never gave out.
    const UploadRecord* Find(DeviceMeshHandle handle) const;

private:
    std::vector<UploadRecord> _uploads;
    std::vector<DeviceMeshHandle> _releases;
    DeviceMeshHandle _nextHandle = 1;
};

} // namespace Engine
