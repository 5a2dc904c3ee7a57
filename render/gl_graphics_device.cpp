/*
 * Turns mesh data into OpenGL buffers and builds, on demand, the vertex arrays that read them.
 * `UploadMesh` fills the buffers and hands out a handle; `VertexArrayFor` and `DepthArrayFor` look
 * that handle up through `Find`, build an array on the first request and answer later ones from
 * `_arrays`. `ReleaseMesh` drops a mesh together with the arrays that read from it. `Shutdown`
 * frees the GL objects and sets `_shutDown`, after which an upload still gets a handle but no
 * buffers.
 */
#include "render/gl_graphics_device.hpp"

#include "render/detail/instance_layout.hpp"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <vector>

namespace Render {
namespace {

// Adds each triangle's face vector to its three corners, then scales the sums to length 1. Legs of
// 2 and 2 at a right angle give a vector of length 4, against 1 for legs of 1 and 1, so the larger
// face pulls four times as hard. One or two indices left over at the end are ignored.
std::vector<glm::vec3> SmoothNormals(const Engine::MeshData& data) {
    std::vector<glm::vec3> normals(data.positions.size(), glm::vec3(0.0f));
    for (std::size_t i = 0; i + 2 < data.indices.size(); i += 3) {
        const std::uint32_t a = data.indices[i], b = data.indices[i + 1], c = data.indices[i + 2];
        // The cross product's length is twice the triangle's area: larger faces weigh more.
        const glm::vec3 face =
            glm::cross(data.positions[b] - data.positions[a], data.positions[c] - data.positions[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (glm::vec3& n : normals) {
        const float length = glm::length(n);
        // Vertices that no triangle uses, or whose faces cancel out or have no area, sum to zero;
        // they get straight up instead of a division by zero.
        n = length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    return normals;
}

// Compares every colour with the first, so one differing vertex is enough for no result. A single
// colour counts as uniform; an empty list does not.
std::optional<Engine::Color> UniformColor(const std::vector<Engine::Color>& colors) {
    if (colors.empty()) {
        return std::nullopt;
    }
    for (const Engine::Color& c : colors) {
        if (!(c == colors.front())) {
            return std::nullopt;
        }
    }
    return colors.front();
}

} // namespace

GlGraphicsDevice::GlGraphicsDevice() {
    glGenBuffers(1, &_instanceBuffer);
}

GlGraphicsDevice::~GlGraphicsDevice() = default;

Engine::DeviceMeshHandle GlGraphicsDevice::UploadMesh(std::string_view name, const Engine::MeshData& data) {
    // The handle is taken before the shutdown check, so handles stay unique even then. Counting
    // starts at 1, which leaves 0 free to mean "no colour mesh" in the array keys.
    const Engine::DeviceMeshHandle handle = _nextHandle++;
    if (_shutDown) {
        return handle;
    }
    MeshBuffers buffers;
    buffers.name = std::string(name);
    buffers.vertexCount = data.positions.size();
    buffers.indexCount = data.indices.size();
    buffers.uniformColor = UniformColor(data.colors);

    // A named local, because `normals` below may refer to it until the vertices are packed.
    const std::vector<glm::vec3> computed =
        data.normals.empty() ? SmoothNormals(data) : std::vector<glm::vec3>{};
    const std::vector<glm::vec3>& normals = data.normals.empty() ? computed : data.normals;
    std::vector<float> interleaved;
    interleaved.reserve(data.positions.size() * 6);
    for (std::size_t i = 0; i < data.positions.size(); ++i) {
        // Six floats per vertex, the layout the array builders' stride and offset rely on: 24
        // vertices make 144 floats. Normals that come with the mesh are read by position index, so
        // there must be one per position.
        interleaved.insert(interleaved.end(), {data.positions[i].x, data.positions[i].y, data.positions[i].z,
                                               normals[i].x, normals[i].y, normals[i].z});
    }
    glGenBuffers(1, &buffers.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    if (!data.colors.empty()) {
        glGenBuffers(1, &buffers.colorBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffers.colorBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.colors.size() * sizeof(Engine::Color)),
                     data.colors.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenBuffers(1, &buffers.indexBuffer);
    // Index buffers bind to a vertex array; unbind any so this upload changes none of them.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _meshes.emplace(handle, std::move(buffers));
    return handle;
}

void GlGraphicsDevice::ReleaseMesh(Engine::DeviceMeshHandle handle) noexcept {
    const auto found = _meshes.find(handle);
    if (found == _meshes.end()) {
        return;
    }
    if (!_shutDown) {
        // The arrays go first, while the handle still identifies them. A `colorBuffer` of 0 may be
        // passed on below, since GL skips the name 0 when deleting.
        FreeArraysOf(handle);
        const GLuint buffers[] = {found->second.vertexBuffer, found->second.colorBuffer,
                                  found->second.indexBuffer};
        glDeleteBuffers(3, buffers);
    }
    _meshes.erase(found);
}

const GlGraphicsDevice::MeshBuffers* GlGraphicsDevice::Find(Engine::DeviceMeshHandle handle) const {
    const auto found = _meshes.find(handle);
    return found == _meshes.end() ? nullptr : &found->second;
}

unsigned int GlGraphicsDevice::VertexArrayFor(Engine::DeviceMeshHandle mesh, ColorSource source,
                                              Engine::DeviceMeshHandle colorMesh) {
    if (_shutDown) {
        return 0;
    }
    // Clears a colour mesh that plays no part, so equal requests share one key: mesh 5 with `Own`
    // gives {5, 0, 0} whether the caller passed 7 or nothing.
    if (source != ColorSource::Borrowed) {
        colorMesh = 0;
    }
    const ArrayKey key{mesh, static_cast<int>(source), colorMesh};
    if (const auto found = _arrays.find(key); found != _arrays.end()) {
        return found->second;
    }
    // Failed lookups return before anything is stored in `_arrays`, so a later call with the same
    // arguments tries again.
    const MeshBuffers* buffers = Find(mesh);
    if (buffers == nullptr) {
        return 0;
    }
    GLuint colorBuffer = 0;
    if (source == ColorSource::Own) {
        colorBuffer = buffers->colorBuffer;
    } else if (source == ColorSource::Borrowed) {
        const MeshBuffers* colors = Find(colorMesh);
        // Colours are fetched with the same vertex index as positions, so a lender with another
        // vertex count would not line up.
        if (colors == nullptr || colors->vertexCount != buffers->vertexCount || colors->colorBuffer == 0) {
            return 0;
        }
        colorBuffer = colors->colorBuffer;
    }

    GLuint array = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    // `glVertexAttribPointer` records the buffer bound at the time of the call, so each buffer
    // must be bound before its own pointers are set. A vertex takes 24 bytes, with the normal 12
    // bytes in.
    glBindBuffer(GL_ARRAY_BUFFER, buffers->vertexBuffer);
    glEnableVertexAttribArray(positionAttribute);
    glVertexAttribPointer(positionAttribute, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(normalAttribute);
    glVertexAttribPointer(normalAttribute, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    if (colorBuffer != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
        glEnableVertexAttribArray(colorAttribute);
        glVertexAttribPointer(colorAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Engine::Color), nullptr);
    } else {
        // A disabled array reads the attribute's current value, which the renderer keeps white.
        glDisableVertexAttribArray(colorAttribute);
    }
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    for (unsigned int i = 0; i < detail::AttributeCount(detail::InstanceLayout::Mesh); ++i) {
        glEnableVertexAttribArray(firstInstanceAttribute + i);
        glVertexAttribDivisor(firstInstanceAttribute + i, 1);
    }
    // The index buffer binding belongs to the vertex array, so it is set while the array is bound.
    // The array must then be unbound before the index buffer is, or it would lose its indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers->indexBuffer);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _arrays.emplace(key, array);
    return array;
}

// Reads the same interleaved buffer as the colour arrays, stepping over the normals by the 24-byte
// stride. The key carries the mesh handle, so `FreeArraysOf` finds these arrays too.
unsigned int GlGraphicsDevice::DepthArrayFor(Engine::DeviceMeshHandle mesh) {
    if (_shutDown) {
        return 0;
    }
    // Keyed apart from the colour arrays by a source no `ColorSource` has.
    const ArrayKey key{mesh, -1, 0};
    if (const auto found = _arrays.find(key); found != _arrays.end()) {
        return found->second;
    }
    const MeshBuffers* buffers = Find(mesh);
    if (buffers == nullptr) {
        return 0;
    }
    GLuint array = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glBindBuffer(GL_ARRAY_BUFFER, buffers->vertexBuffer);
    glEnableVertexAttribArray(positionAttribute);
    glVertexAttribPointer(positionAttribute, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    for (unsigned int i = 0; i < detail::AttributeCount(detail::InstanceLayout::ModelOnly); ++i) {
        glEnableVertexAttribArray(firstInstanceAttribute + i);
        glVertexAttribDivisor(firstInstanceAttribute + i, 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers->indexBuffer);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _arrays.emplace(key, array);
    return array;
}

// Matches the lender of colours as well as the mesh itself: releasing 7 also drops an array of
// mesh 5 that borrows from 7. Arrays without a lender hold 0 there, which no handle equals.
void GlGraphicsDevice::FreeArraysOf(Engine::DeviceMeshHandle handle) noexcept {
    for (auto it = _arrays.begin(); it != _arrays.end();) {
        if (it->first.mesh == handle || it->first.colorMesh == handle) {
            glDeleteVertexArrays(1, &it->second);
            it = _arrays.erase(it);
        } else {
            ++it;
        }
    }
}

void GlGraphicsDevice::Shutdown() noexcept {
    if (_shutDown) {
        return;
    }
    // Arrays go before the buffers they refer to, because GL keeps a deleted buffer's storage
    // while an array still uses it.
    for (const auto& [key, array] : _arrays) {
        glDeleteVertexArrays(1, &array);
    }
    _arrays.clear();
    for (const auto& [handle, buffers] : _meshes) {
        const GLuint names[] = {buffers.vertexBuffer, buffers.colorBuffer, buffers.indexBuffer};
        glDeleteBuffers(3, names);
    }
    // Meshes that die later release handles the device no longer knows, which does nothing.
    _meshes.clear();
    glDeleteBuffers(1, &_instanceBuffer);
    _instanceBuffer = 0;
    _shutDown = true;
}

} // namespace Render
