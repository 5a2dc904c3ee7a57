/*
 * Keeps a mesh's vertex data consistent and manages its copy on a graphics device. Every setter
 * goes through WritableData, which raises a revision number; Upload and EnsureOnDevice compare it
 * with the revision last uploaded, and with the current device, to decide whether to send the data
 * again. Upload then drops the CPU data for good, after which reads and writes throw, while
 * EnsureOnDevice keeps it. The counts and the colour flag are stored apart from the data, so
 * dropping it leaves them intact.
 */
#include "engine/graphics/mesh.hpp"

#include "engine/core/describe.hpp"

#include <algorithm>

namespace Engine {
namespace {

[[noreturn]] void ThrowReleased(const std::string& name) {
    throw MeshDataReleasedError("mesh '" + name +
                                "': its vertex data was released by Upload() and can no longer be read or "
                                "written");
}

} // namespace

// Reflection names the type of mesh references; vertex data is not made of members.
BW_DESCRIBE(Mesh, Asset) {}

Mesh::Mesh(std::string name) : Asset(std::move(name)), _data(std::make_unique<MeshData>()) {}

Mesh::~Mesh() {
    ReleaseDeviceCopy();
}

const MeshData& Mesh::Data() const {
    if (!_data) {
        ThrowReleased(Name());
    }
    return *_data;
}

MeshData& Mesh::WritableData() {
    if (!_data) {
        ThrowReleased(Name());
    }
    // Marks any device copy as stale, even if the caller ends up writing the same values.
    ++_revision;
    return *_data;
}

std::span<const glm::vec3> Mesh::Positions() const {
    return Data().positions;
}
std::span<const glm::vec3> Mesh::Normals() const {
    return Data().normals;
}
std::span<const Color> Mesh::Colors() const {
    return Data().colors;
}
std::span<const std::uint32_t> Mesh::Indices() const {
    return Data().indices;
}

void Mesh::SetPositions(std::vector<glm::vec3> positions) {
    MeshData& data = WritableData();
    // With an unchanged count the other attributes still fit and are kept. Going from 4 vertices
    // to 3 drops them, since an index of 3 would then point past the end.
    if (positions.size() != data.positions.size()) {
        data.normals.clear();
        data.colors.clear();
        data.indices.clear();
        _hasColors = false;
        _indexCount = 0;
    }
    data.positions = std::move(positions);
    _vertexCount = data.positions.size();
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
    // Checked before WritableData is called, so a refused call changes neither the data nor the
    // revision. An empty vector is accepted and removes the normals.
    if (!normals.empty() && normals.size() != _vertexCount) {
        throw std::invalid_argument("mesh '" + Name() + "': " + std::to_string(normals.size()) +
                                    " normals for " + std::to_string(_vertexCount) + " vertices");
    }
    WritableData().normals = std::move(normals);
}

void Mesh::SetColors(std::vector<Color> colors) {
    if (!colors.empty() && colors.size() != _vertexCount) {
        throw std::invalid_argument("mesh '" + Name() + "': " + std::to_string(colors.size()) +
                                    " colours for " + std::to_string(_vertexCount) + " vertices");
    }
    MeshData& data = WritableData();
    data.colors = std::move(colors);
    _hasColors = !data.colors.empty();
}

void Mesh::SetIndices(std::vector<std::uint32_t> indices) {
    if (indices.size() % 3 != 0) {
        throw std::invalid_argument("mesh '" + Name() + "': " + std::to_string(indices.size()) +
                                    " indices do not make whole triangles");
    }
    // Valid indices run from 0 to _vertexCount - 1, so a mesh without positions accepts only an
    // empty list.
    const auto outOfRange =
        std::find_if(indices.begin(), indices.end(), [&](std::uint32_t i) { return i >= _vertexCount; });
    if (outOfRange != indices.end()) {
        throw std::invalid_argument("mesh '" + Name() + "': index " + std::to_string(*outOfRange) +
                                    " is out of range for " + std::to_string(_vertexCount) + " vertices");
    }
    MeshData& data = WritableData();
    data.indices = std::move(indices);
    _indexCount = data.indices.size();
}

void Mesh::Upload() {
    if (!_data) {
        return;
    }
    if (_device != GraphicsDevice::Current() || _deviceHandle == 0 || _deviceRevision != _revision) {
        UploadToCurrentDevice();
    }
    // Reached only once the device has the current revision; if the upload throws, the data is
    // still here.
    _data.reset();
}

DeviceMeshHandle Mesh::EnsureOnDevice() const {
    const bool sameDevice = _device == GraphicsDevice::Current();
    if (!_data) {
        if (!sameDevice) {
            throw MeshDataReleasedError("mesh '" + Name() +
                                        "': its vertex data was released by Upload() to another graphics "
                                        "device and cannot be uploaded again");
        }
        // The copy cannot be stale: without CPU data the setters throw, so nothing has changed
        // since the upload.
        return _deviceHandle;
    }
    if (!sameDevice || _deviceHandle == 0 || _deviceRevision != _revision) {
        UploadToCurrentDevice();
    }
    return _deviceHandle;
}

void Mesh::UploadToCurrentDevice() const {
    std::shared_ptr<GraphicsDevice> device = GraphicsDevice::Current();
    // The new copy is made before the old one is released, so a throwing upload leaves the old
    // handle and device in place.
    const DeviceMeshHandle handle = device->UploadMesh(Name(), *_data);
    ReleaseDeviceCopy();
    _device = std::move(device);
    _deviceHandle = handle;
    _deviceRevision = _revision;
}

// Releases to the device that issued the handle, which may no longer be the current one; the
// shared pointer has kept it alive. Clearing both fields makes a second call do nothing.
void Mesh::ReleaseDeviceCopy() const noexcept {
    if (_device && _deviceHandle != 0) {
        _device->ReleaseMesh(_deviceHandle);
    }
    _device.reset();
    _deviceHandle = 0;
}

} // namespace Engine
