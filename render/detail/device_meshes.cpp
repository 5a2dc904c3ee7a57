/*
 * Finds the handle under which a mesh can be drawn on one GL device, and how far the mesh reaches
 * from its origin. HandleOf takes the handle from the mesh itself where it can, and otherwise
 * copies the data a headless device holds. Such copies belong to this class: SweepAdopted releases
 * those whose source is gone, the destructor the rest.
 */
#include "render/detail/device_meshes.hpp"

#include "engine/graphics/headless_graphics_device.hpp"
#include "engine/graphics/mesh.hpp"
#include "render/detail/low_detail_primitives.hpp"
#include "render/gl_graphics_device.hpp"

#include <algorithm>
#include <glm/geometric.hpp>

namespace Render::detail {

DeviceMeshes::DeviceMeshes(std::shared_ptr<GlGraphicsDevice> device) : _device(std::move(device)) {}

DeviceMeshes::~DeviceMeshes() {
    for (const auto& [source, handle] : _adopted) {
        _device->ReleaseMesh(handle);
    }
}

Engine::DeviceMeshHandle DeviceMeshes::HandleOf(const Engine::Mesh& mesh) {
    if (mesh.IsReadable()) {
        return mesh.EnsureOnDevice();
    }
    const Engine::GraphicsDevice* owner = mesh.Device().get();
    if (owner == _device.get()) {
        return mesh.DeviceHandle();
    }
    // A mesh uploaded (and freed) while the headless device was current: that device keeps the
    // data, so it can still be put on this one.
    const auto* headless = dynamic_cast<const Engine::HeadlessGraphicsDevice*>(owner);
    // A mesh without a device ends here too, since dynamic_cast turns a null pointer into null.
    if (headless == nullptr) {
        return 0;
    }
    // The device is part of the key, so equal handles from two headless devices stay apart.
    const auto key = std::make_pair(owner, mesh.DeviceHandle());
    if (const auto found = _adopted.find(key); found != _adopted.end()) {
        return found->second;
    }
    const auto* record = headless->Find(mesh.DeviceHandle());
    if (record == nullptr || record->released) {
        return 0;
    }
    const Engine::DeviceMeshHandle handle = _device->UploadMesh(record->name, record->data);
    _adopted.emplace(key, handle);
    return handle;
}

void DeviceMeshes::SweepAdopted() {
    for (auto it = _adopted.begin(); it != _adopted.end();) {
        const auto* headless = dynamic_cast<const Engine::HeadlessGraphicsDevice*>(it->first.first);
        const auto* record = headless ? headless->Find(it->first.second) : nullptr;
        if (record == nullptr || record->released) {
            _device->ReleaseMesh(it->second);
            // Erasing invalidates `it`, so the loop goes on from the iterator that erase returns.
            it = _adopted.erase(it);
        } else {
            ++it;
        }
    }
}

float DeviceMeshes::RadiusOf(Engine::PrimitiveKind kind, const Engine::Mesh& mesh,
                             Engine::DeviceMeshHandle handle) {
    return KnownRadiusOf(kind, mesh, handle).value_or(1.0f);
}

std::optional<float> DeviceMeshes::KnownRadiusOf(Engine::PrimitiveKind kind, const Engine::Mesh& mesh,
                                                 Engine::DeviceMeshHandle handle) {
    if (kind != Engine::PrimitiveKind::None) {
        return LowDetailPrimitives::BoundingRadius(kind);
    }
    if (const auto found = _radii.find(handle); found != _radii.end()) {
        return found->second;
    }
    if (!mesh.IsReadable()) {
        // Nothing is cached here, so a later call can still measure the mesh if its positions are
        // readable then.
        return std::nullopt;
    }
    // Measured from the origin, not the middle of the mesh: vertices (1, 0, 0) and (3, 0, 4) give
    // 5. Without vertices the radius is 0, and that is cached too.
    float radius = 0.0f;
    for (const glm::vec3& p : mesh.Positions()) {
        radius = std::max(radius, glm::length(p));
    }
    _radii.emplace(handle, radius);
    return radius;
}

} // namespace Render::detail
