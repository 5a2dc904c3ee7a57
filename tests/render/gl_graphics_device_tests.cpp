/*
 * Sends small meshes to the real GL device and checks what it keeps for them. The tests build
 * meshes in memory, call EnsureOnDevice for a handle, and look that handle up with Find or
 * VertexArrayFor. The device and the window come from the display fixture, and one test takes them
 * down early to check the order of destruction.
 */
#include "display_fixture.hpp"
#include "engine/graphics/mesh.hpp"
#include "render/gl_graphics_device.hpp"

#include <epoxy/gl.h>

namespace Render {
namespace {

class GlGraphicsDeviceTest : public Testing::DisplayTest {
protected:
    // An empty colour list leaves the mesh without a colour buffer; otherwise give three colours,
    // one per vertex. The corners run counter-clockwise seen from +Z, which the normals test
    // depends on.
    static std::unique_ptr<Engine::Mesh> Triangle(std::vector<Engine::Color> colors = {}) {
        auto mesh = std::make_unique<Engine::Mesh>("triangle");
        mesh->SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        mesh->SetIndices({0, 1, 2});
        mesh->SetColors(std::move(colors));
        return mesh;
    }
};

TEST_F(GlGraphicsDeviceTest, AnUploadedMeshHasBuffersAndAReleaseFreesThem) {
    auto mesh = Triangle();
    const auto handle = mesh->EnsureOnDevice();
    const auto* buffers = device->Find(handle);
    ASSERT_NE(buffers, nullptr);
    EXPECT_NE(buffers->vertexBuffer, 0u);
    EXPECT_NE(buffers->indexBuffer, 0u);
    EXPECT_EQ(buffers->colorBuffer, 0u);
    EXPECT_EQ(buffers->indexCount, 3u);
    // Destroying the mesh is what frees its buffers. The handle is a plain value that outlives it,
    // so a lookup must then give null.
    mesh.reset();
    EXPECT_EQ(device->Find(handle), nullptr);
    EXPECT_EQ(device->LiveMeshCount(), 0u);
}

TEST_F(GlGraphicsDeviceTest, EqualColoursAreNotedAsOneColourAndDifferingOnesAreNot) {
    const Engine::Color red{1, 0, 0, 1};
    auto flat = Triangle({red, red, red});
    // One vertex that differs is enough to rule out a single colour, so this mesh has to keep its
    // colour buffer.
    auto mixed = Triangle({red, red, {0, 0, 1, 1}});
    const auto* flatBuffers = device->Find(flat->EnsureOnDevice());
    const auto* mixedBuffers = device->Find(mixed->EnsureOnDevice());
    ASSERT_TRUE(flatBuffers->uniformColor.has_value());
    EXPECT_EQ(*flatBuffers->uniformColor, red);
    EXPECT_FALSE(mixedBuffers->uniformColor.has_value());
    EXPECT_NE(mixedBuffers->colorBuffer, 0u);
}

TEST_F(GlGraphicsDeviceTest, AColourBufferIsBorrowedOnlyFromAMeshWithTheSameVertexCount) {
    auto shape = Triangle();
    auto colors = Triangle({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}});
    auto other = std::make_unique<Engine::Mesh>("other");
    // Four vertices against the triangle's three: these colours can't be matched one to one with
    // the shape, so asking to borrow them gives 0.
    other->SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    other->SetColors(std::vector<Engine::Color>(4));
    const auto shapeHandle = shape->EnsureOnDevice();
    using Source = GlGraphicsDevice::ColorSource;
    EXPECT_NE(device->VertexArrayFor(shapeHandle, Source::Borrowed, colors->EnsureOnDevice()), 0u);
    EXPECT_EQ(device->VertexArrayFor(shapeHandle, Source::Borrowed, other->EnsureOnDevice()), 0u);
    EXPECT_EQ(device->VertexArrayFor(shapeHandle, Source::Own),
              device->VertexArrayFor(shapeHandle, Source::Own))
        << "arrays are made once";
}

TEST_F(GlGraphicsDeviceTest, MeshesReleasedAfterShutdownAndAfterTheWindowIsGoneDoNothingHarmful) {
    auto mesh = Triangle();
    mesh->EnsureOnDevice();
    // The order matters: the device shuts down while the window still exists, and the mesh goes
    // last, when its release has no window left to work with.
    device->Shutdown();
    EXPECT_TRUE(device->IsShutDown());
    window.reset();
    mesh.reset();
    EXPECT_EQ(device->LiveMeshCount(), 0u);
    auto late = Triangle();
    EXPECT_NE(late->EnsureOnDevice(), 0u) << "uploads after shutdown still hand out handles";
    EXPECT_EQ(device->Find(late->DeviceHandle()), nullptr);
}

TEST_F(GlGraphicsDeviceTest, AMeshWithoutNormalsGetsThemAtUpload) {
    auto mesh = Triangle();
    const auto* buffers = device->Find(mesh->EnsureOnDevice());
    ASSERT_NE(buffers, nullptr);
    // Six floats hold one vertex, the position in 0 to 2 and the normal in 3 to 5. For this
    // triangle (1,0,0) x (0,1,0) gives (0,0,1).
    float vertex[6] = {};
    glBindBuffer(GL_ARRAY_BUFFER, buffers->vertexBuffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertex), vertex);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(glm::vec3(vertex[3], vertex[4], vertex[5]), glm::vec3(0, 0, 1))
        << "the counter-clockwise triangle in the XY plane faces +Z";
}

} // namespace
} // namespace Render
