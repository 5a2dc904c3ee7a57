#include "engine/graphics/headless_graphics_device.hpp"

namespace Engine {

DeviceMeshHandle HeadlessGraphicsDevice::UploadMesh(std::string_view name, const MeshData& data) {
    UploadRecord record;
    record.handle = _nextHandle++;
    record.name = std::string(name);
    record.vertexCount = data.positions.size();
    record.indexCount = data.indices.size();
    record.hasNormals = !data.normals.empty();
    record.hasColors = !data.colors.empty();
    _uploads.push_back(std::move(record));
    return _uploads.back().handle;
}

void HeadlessGraphicsDevice::ReleaseMesh(DeviceMeshHandle handle) noexcept {
    try {
        _releases.push_back(handle);
    } catch (...) {
        // Only the record is lost when memory runs out; there is nothing on a device to leak.
    }
}

} // namespace Engine
