#pragma once

#include "engine/core/asset.hpp"
#include "engine/graphics/graphics_device.hpp"
#include "engine/graphics/mesh_data.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {

/// Raised when a mesh's vertex data is read or written after `Mesh::Upload` released it.
class MeshDataReleasedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// Triangle geometry with optional normals and per-vertex colours.
///
/// A mesh starts with its data in main memory, where it can be read and changed. `Upload()` hands
/// the data to the current `GraphicsDevice` and frees the CPU copy: from then on the counts stay
/// known, but reading or writing vertex data throws `MeshDataReleasedError`. Meshes shared between
/// many objects keep their CPU copy and are put on the device with `EnsureOnDevice()`.
///
/// A mesh is an asset: a mesh file loads into one, and authored files refer to it by path. Meshes
/// made in code are shared through `std::shared_ptr`. Not copyable (a device handle has one owner).
/// Main thread only.
class Mesh : public Asset {
public:
    /// An empty mesh; its name appears in error messages and device records.
    explicit Mesh(std::string name = "mesh");
    ~Mesh() override;

    /// Number of vertices (positions); still known after the CPU copy was released.
    std::size_t VertexCount() const { return _vertexCount; }

    /// Number of indices (three per triangle); still known after the CPU copy was released.
    std::size_t IndexCount() const { return _indexCount; }

    /// Whether vertex data may be read and written (false once `Upload()` released it).
    bool IsReadable() const { return _data != nullptr; }

    /// Whether the mesh has colours, in main memory or on the device.
    bool HasColors() const { return _hasColors; }

    /// @throws MeshDataReleasedError after `Upload()`.
    std::span<const glm::vec3> Positions() const;
    std::span<const glm::vec3> Normals() const;
    std::span<const Color> Colors() const;
    std::span<const std::uint32_t> Indices() const;

    /// All CPU-side data at once. @throws MeshDataReleasedError after `Upload()`.
    const MeshData& Data() const;

    /// Replaces the positions. When the vertex count changes, normals, colours and indices no
    /// longer fit and are cleared. @throws MeshDataReleasedError after `Upload()`.
    void SetPositions(std::vector<glm::vec3> positions);

    /// @param normals one per vertex, or empty to remove them.
    /// @throws std::invalid_argument on any other length; MeshDataReleasedError after `Upload()`.
    void SetNormals(std::vector<glm::vec3> normals);

    /// @param colors one per vertex, or empty to remove them.
    /// @throws std::invalid_argument on any other length; MeshDataReleasedError after `Upload()`.
    void SetColors(std::vector<Color> colors);

    /// @param indices a triangle list: a multiple of 3 entries, each less than `VertexCount()`.
    /// @throws std::invalid_argument otherwise; MeshDataReleasedError after `Upload()`.
    void SetIndices(std::vector<std::uint32_t> indices);

    /// Sends the data to the current graphics device and frees the CPU copy. Calling it again
    /// does nothing: the device keeps what the first call sent.
    void Upload();

    /// Puts the current data on the current device, keeping the CPU copy, and returns its handle.
    /// Uploads again only when the data changed since the last time or the device was replaced.
    /// Cost: one full upload when it does upload, nothing otherwise.
    /// @throws MeshDataReleasedError when the data was released and the device it went to is no
    /// longer the current one.
    DeviceMeshHandle EnsureOnDevice() const;

    /// The handle of the last upload, or 0 when the mesh never went to a device.
    DeviceMeshHandle DeviceHandle() const { return _deviceHandle; }

    /// The device the mesh was last uploaded to, or null.
    const std::shared_ptr<GraphicsDevice>& Device() const { return _device; }

    /// Grows by one with every change of the data; lets a renderer notice stale device copies.
    std::uint64_t Revision() const { return _revision; }

private:
    MeshData& WritableData();
    void UploadToCurrentDevice() const;
    void ReleaseDeviceCopy() const noexcept;

    std::unique_ptr<MeshData> _data;
    std::size_t _vertexCount = 0;
    std::size_t _indexCount = 0;
    bool _hasColors = false;
    std::uint64_t _revision = 0;
    // The device copy is a cache of the data, so refreshing it does not change the mesh.
    mutable std::shared_ptr<GraphicsDevice> _device;
    mutable DeviceMeshHandle _deviceHandle = 0;
    mutable std::uint64_t _deviceRevision = 0;
};

} // namespace Engine
