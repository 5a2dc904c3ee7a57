/*
 * Checks the life of a Mesh from editable CPU data to a device copy, using a headless device that
 * records uploads and releases. Upload sends the data and gives up the CPU copy, after which
 * counts remain but data access throws. EnsureOnDevice sends the data but keeps it editable, and
 * uploads again after a change. The last tests cover which attribute lists are accepted and what a
 * new vertex count does to the old ones.
 */
#include "engine/graphics/headless_graphics_device.hpp"
#include "engine/graphics/mesh.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace Engine {
namespace {

class MeshTest : public ::testing::Test {
protected:
    // The current device is global state, so it is set before each test and cleared afterwards to
    // keep it from leaking into other tests.
    void SetUp() override { GraphicsDevice::SetCurrent(device); }
    void TearDown() override { GraphicsDevice::SetCurrent(nullptr); }

    // Positions come first, since colours and indices are checked against the vertex count they
    // set.
    static std::unique_ptr<Mesh> Triangle() {
        auto mesh = std::make_unique<Mesh>("triangle");
        mesh->SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        mesh->SetColors({Color::White(), Color::White(), Color::White()});
        mesh->SetIndices({0, 1, 2});
        return mesh;
    }

    // GoogleTest builds a new fixture for each test, so the upload and release records start
    // empty.
    std::shared_ptr<HeadlessGraphicsDevice> device = std::make_shared<HeadlessGraphicsDevice>();
};

TEST_F(MeshTest, UploadHandsTheDataToTheDeviceAndReleasesTheCpuCopy) {
    auto mesh = Triangle();
    mesh->Upload();

    ASSERT_EQ(device->Uploads().size(), 1u);
    EXPECT_EQ(device->Uploads()[0].name, "triangle");
    EXPECT_EQ(device->Uploads()[0].vertexCount, 3u);
    EXPECT_EQ(device->Uploads()[0].indexCount, 3u);
    EXPECT_TRUE(device->Uploads()[0].hasColors);
    // The CPU copy is gone from here on; only the device holds the vertex data.
    EXPECT_FALSE(mesh->IsReadable());
    EXPECT_EQ(mesh->DeviceHandle(), device->Uploads()[0].handle);
}

TEST_F(MeshTest, TheDeviceHoldsTheUploadedDataUntilItIsReleased) {
    auto mesh = Triangle();
    mesh->SetColors({Color(1, 0, 0), Color(1, 0, 0), Color(1, 0, 0)});
    mesh->Upload();
    const DeviceMeshHandle handle = mesh->DeviceHandle();

    const auto* record = device->Find(handle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->data.colors, std::vector<Color>(3, Color(1, 0, 0)));
    EXPECT_EQ(record->data.positions.size(), 3u);

    mesh.reset();
    // The record was looked up before the mesh died and is read again here, so the device must
    // keep the entry, marked as released and emptied, and not erase it.
    EXPECT_TRUE(record->released);
    EXPECT_TRUE(record->data.positions.empty());
    // There was only one upload, so the next handle was never given out and finds nothing.
    EXPECT_EQ(device->Find(handle + 1), nullptr);
}

TEST_F(MeshTest, CountsStayKnownAfterUpload) {
    auto mesh = Triangle();
    mesh->Upload();
    EXPECT_EQ(mesh->VertexCount(), 3u);
    EXPECT_EQ(mesh->IndexCount(), 3u);
    EXPECT_TRUE(mesh->HasColors());
}

TEST_F(MeshTest, EveryReadAndWriteAfterUploadThrowsAnErrorNamingTheMesh) {
    auto mesh = Triangle();
    mesh->Upload();
    // Covers reads and writes alike. SetColors gets an empty list for a mesh of three vertices,
    // yet the release error is expected and not a complaint about length.
    const std::vector<std::function<void(Mesh&)>> accesses = {
        [](Mesh& m) { (void)m.Positions(); }, [](Mesh& m) { (void)m.Normals(); },
        [](Mesh& m) { (void)m.Colors(); },    [](Mesh& m) { (void)m.Indices(); },
        [](Mesh& m) { (void)m.Data(); },      [](Mesh& m) { m.SetPositions({{0, 0, 0}}); },
        [](Mesh& m) { m.SetColors({}); },     [](Mesh& m) { m.SetNormals({}); },
        [](Mesh& m) { m.SetIndices({}); },
    };
    for (std::size_t i = 0; i < accesses.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            accesses[i](*mesh);
            ADD_FAILURE() << "no error";
        } catch (const MeshDataReleasedError& error) {
            EXPECT_NE(std::string(error.what()).find("'triangle'"), std::string::npos) << error.what();
        }
    }
}

TEST_F(MeshTest, UploadingTwiceSendsTheDataOnce) {
    auto mesh = Triangle();
    mesh->Upload();
    // A second Upload has no CPU data left to send and must do nothing, not throw.
    mesh->Upload();
    EXPECT_EQ(device->Uploads().size(), 1u);
}

TEST_F(MeshTest, DestroyingAnUploadedMeshReleasesItsDeviceCopy) {
    auto mesh = Triangle();
    mesh->Upload();
    const DeviceMeshHandle handle = mesh->DeviceHandle();
    mesh.reset();
    // Exactly one release: a missing one would leak the device copy, a second would free the
    // handle twice.
    ASSERT_EQ(device->Releases().size(), 1u);
    EXPECT_EQ(device->Releases()[0], handle);
    EXPECT_EQ(device->LiveMeshCount(), 0u);
}

TEST_F(MeshTest, EnsureOnDeviceKeepsTheCpuCopyAndUploadsAgainOnlyAfterAChange) {
    auto mesh = Triangle();
    const DeviceMeshHandle first = mesh->EnsureOnDevice();
    // Nothing changed in between, so the same handle comes back without a new upload.
    EXPECT_EQ(mesh->EnsureOnDevice(), first);
    EXPECT_TRUE(mesh->IsReadable());
    ASSERT_EQ(device->Uploads().size(), 1u);

    // Still allowed because the CPU copy was kept; the change makes the device copy stale.
    mesh->SetColors({Color::Black(), Color::Black(), Color::Black()});
    const DeviceMeshHandle second = mesh->EnsureOnDevice();

    EXPECT_NE(second, first);
    EXPECT_EQ(device->Uploads().size(), 2u);
    // The replaced copy is released once, and the new one stays alive.
    EXPECT_EQ(device->Releases(), std::vector<DeviceMeshHandle>{first});
}

TEST_F(MeshTest, AReleasedMeshCannotMoveToAnotherDevice) {
    auto mesh = Triangle();
    mesh->Upload();
    // The new device has no copy of this mesh, and Upload has dropped the data needed to make one.
    // The fixture still holds the first device, so it outlives the mesh.
    GraphicsDevice::SetCurrent(std::make_shared<HeadlessGraphicsDevice>());
    EXPECT_THROW(mesh->EnsureOnDevice(), MeshDataReleasedError);
}

TEST_F(MeshTest, AttributesOfTheWrongLengthAreRefused) {
    auto mesh = Triangle();
    EXPECT_THROW(mesh->SetColors({Color::White()}), std::invalid_argument);
    EXPECT_THROW(mesh->SetNormals({{0, 0, 1}, {0, 0, 1}}), std::invalid_argument);
    // Two indices do not make a triangle; in the next line the count is right, but index 3 is past
    // the last vertex, 2.
    EXPECT_THROW(mesh->SetIndices({0, 1}), std::invalid_argument);
    EXPECT_THROW(mesh->SetIndices({0, 1, 3}), std::invalid_argument);
    // A refused call must leave the earlier data untouched.
    EXPECT_EQ(mesh->Colors().size(), 3u);
    EXPECT_EQ(mesh->Indices().size(), 3u);
}

TEST_F(MeshTest, ChangingTheVertexCountClearsWhatNoLongerFits) {
    auto mesh = Triangle();
    // Going from three vertices to four leaves three colours that no longer match. The indices 0
    // to 2 would still be in range but are dropped as well, so callers must set both again.
    mesh->SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    EXPECT_EQ(mesh->VertexCount(), 4u);
    EXPECT_TRUE(mesh->Colors().empty());
    EXPECT_TRUE(mesh->Indices().empty());
    EXPECT_FALSE(mesh->HasColors());
}

TEST_F(MeshTest, SettingPositionsOfTheSameCountKeepsTheOtherAttributes) {
    auto mesh = Triangle();
    // Three positions replace three, so colours and indices still fit and survive.
    mesh->SetPositions({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
    EXPECT_EQ(mesh->Colors().size(), 3u);
    EXPECT_EQ(mesh->Indices().size(), 3u);
}

} // namespace
} // namespace Engine
