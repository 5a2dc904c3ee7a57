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
    record.data = data;
    _uploads.push_back(std::move(record));
    return _uploads.back().handle;
}

void HeadlessGraphicsDevice::ReleaseMesh(DeviceMeshHandle handle) noexcept {
    // Handles are given out in order from 1, so the record of a handle is at handle - 1.
    if (handle == 0 || handle > _uploads.size() || _uploads[handle - 1].released) {
        return;
    }
    UploadRecord& record = _uploads[handle - 1];
    record.released = true;
    record.data = MeshData();
    try {
        _releases.push_back(handle);
    } catch (...) {
        // Only the release list misses an entry when memory runs out; the record says released.
    }
}

const HeadlessGraphicsDevice::UploadRecord* HeadlessGraphicsDevice::Find(DeviceMeshHandle handle) const {
    return handle == 0 || handle > _uploads.size() ? nullptr : &_uploads[handle - 1];
}

} // namespace Engine
