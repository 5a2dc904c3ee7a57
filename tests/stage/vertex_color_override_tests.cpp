/*
 * Checks when a colour override reaches the renderer, with a box mesh and a device that records
 * uploads instead of drawing. The fixture makes that device current before it builds the box, so
 * the uploads a test causes can be counted and compared. The tests read the override's own record
 * of its last application together with the renderer's extra colour stream and the recorded
 * uploads. Frame 0 is a case of its own, because it equals the initial `lastFrameCount`.
 */
#include "engine/graphics/graphics_device.hpp"
#include "engine/graphics/mesh.hpp"
#include "engine/graphics/mesh_view.hpp"
#include "engine/graphics/primitive_meshes.hpp"
#include "stage/vertex_color_override.hpp"
#include "stage_test_scene.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

/// Keeps the colours of every upload, so a test can see what reached the device after the CPU copy
/// was released.
class RecordingDevice final : public Engine::GraphicsDevice {
public:
    Engine::DeviceMeshHandle UploadMesh(std::string_view name, const Engine::MeshData& data) override {
        (void)name;
        uploadedColors.push_back(data.colors);
        uploadedVertexCounts.push_back(data.positions.size());
        // The first handle is 1, so a mesh is not given the initial value 0.
        return ++_next;
    }
    void ReleaseMesh(Engine::DeviceMeshHandle handle) noexcept override { (void)handle; }

    std::vector<std::vector<Engine::Color>> uploadedColors;
    std::vector<std::size_t> uploadedVertexCounts;

private:
    Engine::DeviceMeshHandle _next = 0;
};

class VertexColorOverrideTest : public StageTestScene {
protected:
    VertexColorOverrideTest() : device(std::make_shared<RecordingDevice>()) {
        Engine::GraphicsDevice::SetCurrent(device);
        boxObject = MakeObject("Crate", {0.0f, 0.0f, 0.0f});
        boxObject->Add<Engine::MeshFilter>().primitive = Engine::PrimitiveKind::Box;
        renderer = boxObject->Add<Engine::MeshRenderer>();
    }
    // The current device outlives the fixture's members, so it is cleared here for whichever test
    // runs next.
    ~VertexColorOverrideTest() override { Engine::GraphicsDevice::SetCurrent(nullptr); }

    /// Adds the override in the current frame, with `color` set before it is enabled.
    VertexColorOverride& AddOverride(const Engine::Color& color) {
        // While the object is off, adding the component does not enable it. Its first application
        // comes with the re-enabling below and so sees `color`; added to an enabled object, it
        // would start with the default white.
        boxObject->SetEnabled(false);
        auto& vco = boxObject->Add<VertexColorOverride>();
        vco.vertexColor = color;
        boxObject->SetEnabled(true);
        return vco;
    }

    static constexpr Engine::Color red{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr Engine::Color blue{0.0f, 0.0f, 1.0f, 1.0f};

    std::shared_ptr<RecordingDevice> device;
    Engine::Ref<Engine::SceneObject> boxObject;
    Engine::Ref<Engine::MeshRenderer> renderer;
};

TEST_F(VertexColorOverrideTest, ANewOverrideIsWhite) {
    const VertexColorOverride vco;
    EXPECT_EQ(vco.vertexColor, Engine::Color::White());
    EXPECT_EQ(vco.lastApplyColor, Engine::Color::White());
    EXPECT_EQ(vco.lastFrameCount, 0);
    EXPECT_EQ(vco.meshEdited, nullptr);
}

TEST_F(VertexColorOverrideTest, WhiteAppliesNothingAndTheRendererKeepsTheMeshColours) {
    Frames(1);
    auto& vco = AddOverride(Engine::Color::White());

    EXPECT_EQ(renderer->ColourStream(), nullptr);
    EXPECT_TRUE(device->uploadedColors.empty());
    // Frame 1 is running, so an application would have stored 1 here; 0 shows that none took
    // place.
    EXPECT_EQ(vco.lastFrameCount, 0);
    ASSERT_NE(vco.meshEdited, nullptr);
    EXPECT_EQ(vco.meshEdited->VertexCount(), 24u) << "the copy is built all the same";
}

TEST_F(VertexColorOverrideTest, RedOnABoxGivesTwentyFourRedColoursAsTheExtraStream) {
    Frames(1);
    auto& vco = AddOverride(red);

    ASSERT_NE(vco.meshEdited, nullptr);
    EXPECT_EQ(renderer->ColourStream(), vco.meshEdited);
    // The box's 6 faces have 4 vertices each, not shared between faces: 6 x 4 = 24.
    EXPECT_EQ(vco.meshEdited->VertexCount(), 24u);
    EXPECT_FALSE(vco.meshEdited->IsReadable()) << "uploaded and released";
    EXPECT_TRUE(renderer->UsesColourStreamFor(*boxObject->Find<Engine::MeshFilter>()->DrawnMesh()));
    EXPECT_EQ(vco.colorsEdited, std::vector<Engine::Color>(24, red));
    ASSERT_EQ(device->uploadedColors.size(), 1u);
    EXPECT_EQ(device->uploadedColors[0], std::vector<Engine::Color>(24, red));
    EXPECT_EQ(vco.lastApplyColor, red);
    EXPECT_EQ(vco.lastFrameCount, 1);
    EXPECT_TRUE(Engine::PrimitiveMeshes::Get(Engine::PrimitiveKind::Box)->IsReadable())
        << "the shared mesh is left alone";
}

TEST_F(VertexColorOverrideTest, OnlyTheFirstOfTwoCallsInOneFrameTakesEffect) {
    Frames(1);
    auto& vco = AddOverride(Engine::Color::White());

    // Enabling with white applied nothing and so did not use up this frame's one application. Red
    // is therefore the first to count, and blue is the one refused.
    VertexColorOverride::SetVertexColor(vco, red);
    VertexColorOverride::SetVertexColor(vco, blue);

    EXPECT_EQ(vco.lastApplyColor, red);
    EXPECT_EQ(vco.colorsEdited, std::vector<Engine::Color>(24, red));
    ASSERT_EQ(device->uploadedColors.size(), 1u);
    EXPECT_EQ(device->uploadedColors[0], std::vector<Engine::Color>(24, red));
}

TEST_F(VertexColorOverrideTest, AnOverrideEnabledInFrameZeroIsAppliedOnceThatFrame) {
    // No frame has run, so the frame count is 0, the same as the initial `lastFrameCount`.
    // Comparing those two alone would refuse red as a repeat; the test holds that red still goes
    // through once and only blue is refused.
    auto& vco = AddOverride(red);
    VertexColorOverride::SetVertexColor(vco, blue);

    EXPECT_EQ(renderer->ColourStream(), vco.meshEdited);
    EXPECT_EQ(vco.lastApplyColor, red) << "the second call in frame 0 is refused";
    EXPECT_EQ(vco.lastFrameCount, 0);
    ASSERT_EQ(device->uploadedColors.size(), 1u);
    EXPECT_EQ(device->uploadedColors[0], std::vector<Engine::Color>(24, red));
}

TEST_F(VertexColorOverrideTest, ReenablingWithTheSameColourBuildsAFreshCopyButAppliesNothingNew) {
    Frames(1);
    auto& vco = AddOverride(red);
    // Holding the first mesh keeps it alive, so the fresh copy cannot reuse its address and the
    // comparison below means something.
    const std::shared_ptr<Engine::Mesh> first = vco.meshEdited;
    // A new frame rules out the once-per-frame limit as the reason nothing is applied; what
    // remains is the unchanged colour.
    Frames(1);

    vco.SetEnabled(false);
    vco.SetEnabled(true);

    EXPECT_NE(vco.meshEdited, first);
    EXPECT_TRUE(vco.meshEdited->IsReadable());
    EXPECT_EQ(renderer->ColourStream(), first) << "the renderer keeps the stream it had";
    EXPECT_EQ(device->uploadedColors.size(), 1u);
}

TEST_F(VertexColorOverrideTest, AnOverrideWithoutAMeshIsHarmless) {
    Frames(1);
    auto bare = MakeObject("Bare", {0.0f, 0.0f, 0.0f});
    bare->SetEnabled(false);
    auto& vco = bare->Add<VertexColorOverride>();
    vco.vertexColor = red;
    bare->SetEnabled(true);

    // Without a source mesh the copy is empty rather than null, and the colour is still recorded
    // as applied, to 0 vertices.
    ASSERT_NE(vco.meshEdited, nullptr);
    EXPECT_EQ(vco.meshEdited->VertexCount(), 0u);
    EXPECT_TRUE(vco.colorsEdited.empty());
    EXPECT_EQ(vco.lastApplyColor, red);
}

} // namespace
