/*
 * Draws small scenes through a SceneRenderer, reads the framebuffer back and judges the picture by
 * single pixels, often the middle one, and by the renderer's counters. The base fixture puts the
 * camera 6 units in front of the origin, so a box at the origin covers the middle pixel; the
 * derived fixtures add a sea, or a floor with shadow casters. Counters describe the latest Draw,
 * so they are read before the next one. Light changes the colours, so many checks use margins and
 * ratios instead of exact values.
 */
#include "display_fixture.hpp"
#include "engine/core/scene.hpp"
#include "engine/graphics/headless_graphics_device.hpp"
#include "engine/graphics/mesh_view.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/graphics/primitive_meshes.hpp"
#include "engine/graphics/water_surface.hpp"
#include "engine/util/camera.hpp"
#include "render/detail/frame_batches.hpp"
#include "render/scene_renderer.hpp"

#include <cmath>
#include <set>

namespace Render {
namespace {

using Testing::DisplayTest;

struct Rgb {
    int r, g, b;
};

// Drops the alpha byte. Row 0 is the top of the picture, and x and y must lie inside it, as
// nothing is checked here.
Rgb PixelAt(const Screenshot& shot, int x, int y) {
    const std::uint8_t* p = shot.At(x, y);
    return {p[0], p[1], p[2]};
}

class SceneRendererTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this test the code
        // below would go on to build a renderer with no display.
        if (IsSkipped()) {
            return;
        }
        auto cameraObject = scene.CreateObject("Camera");
        cameraObject->GetTransform().SetPosition({0, 0, -6});
        camera = &cameraObject->Add<Engine::Camera>();
        camera->LookAt({0, 0, 0});
        renderer = std::make_unique<SceneRenderer>(device);
    }
    void TearDown() override {
        // The renderer goes before the base tears down the display, while the device it was built
        // with is still there. After a skip it is null and the reset does nothing.
        renderer.reset();
        DisplayTest::TearDown();
    }

    // The box primitive is one unit wide, so a scale of 3 at the origin reaches from -1.5 to 1.5
    // on each axis. The returned view lets a test change the colour, stream or transform between
    // two draws.
    Engine::MeshView& AddBox(const std::string& name, glm::vec3 position, glm::vec3 scale,
                             Engine::Color colour) {
        auto object = scene.CreateObject(name);
        object->GetTransform().SetLocalValues(position, glm::quat(1, 0, 0, 0), scale);
        auto& view = object->Add<Engine::MeshView>();
        view.primitive = Engine::PrimitiveKind::Box;
        view.colour = colour;
        return view;
    }

    /// A copy of the box's positions carrying one colour per vertex, as vertex colouring makes it.
    static std::shared_ptr<Engine::Mesh> Stream(Engine::Color color) {
        const auto& box = Engine::PrimitiveMeshes::Get(Engine::PrimitiveKind::Box);
        // The mesh is returned without being uploaded, so that a caller can still change its
        // colours or choose which device is current when Upload runs.
        auto stream = std::make_shared<Engine::Mesh>("stream");
        stream->SetPositions({box->Positions().begin(), box->Positions().end()});
        stream->SetColors(std::vector<Engine::Color>(box->VertexCount(), color));
        return stream;
    }

    Screenshot DrawAndRead() {
        renderer->Draw(scene, window->DrawableSize());
        return Read();
    }

    Engine::Scene scene;
    // Belongs to its object in the scene. The test that destroys that object must not use this
    // pointer afterwards.
    Engine::Camera* camera = nullptr;
    std::unique_ptr<SceneRenderer> renderer;
};

TEST_F(SceneRendererTest, TheMiddleOfABigRedBoxIsRed) {
    AddBox("Box", {0, 0, 0}, {3, 3, 3}, {1, 0, 0, 1});
    const Screenshot shot = DrawAndRead();
    ASSERT_EQ(shot.width, size.x);
    ASSERT_EQ(shot.height, size.y);
    const Rgb middle = PixelAt(shot, size.x / 2, size.y / 2);
    EXPECT_GT(middle.r, 80);
    // Light scales the colour, so the hue is judged by proportion: with a red of 90, green and
    // blue must each stay below 30.
    EXPECT_LT(middle.g, middle.r / 3);
    EXPECT_LT(middle.b, middle.r / 3);
}

TEST_F(SceneRendererTest, AMirroredObjectLooksLikeItsUnmirroredTwin) {
    auto& box = AddBox("Box", {0, 0, 0}, {3, 3, 3}, {1, 0, 0, 1});
    const Rgb plain = PixelAt(DrawAndRead(), size.x / 2, size.y / 2);
    // One negative scale factor reverses the winding of every triangle. If face culling did not
    // allow for that, the faces towards the camera would be dropped and the inner sides of the far
    // ones would show.
    box.GetTransform().SetLocalScale({-3, 3, 3});
    const Rgb mirrored = PixelAt(DrawAndRead(), size.x / 2, size.y / 2);
    EXPECT_NEAR(mirrored.r, plain.r, 3) << "the faces towards the camera are drawn, lit as before";
}

TEST_F(SceneRendererTest, APictureWithAnObjectIsNotOneColourAndTheBackgroundShowsAroundIt) {
    // With the sky off, the background is the flat clear colour, which the corner pixel can be
    // compared with.
    renderer->Lighting().sky = false;
    AddBox("Box", {0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
    const Screenshot shot = DrawAndRead();
    std::set<int> colours;
    for (int y = 0; y < shot.height; y += 8) {
        for (int x = 0; x < shot.width; x += 8) {
            // Packs the three channels into one number so that the set counts distinct colours:
            // (1, 2, 3) becomes 65536 + 512 + 3 = 66051. Taking every eighth pixel both ways is
            // enough to find more than one.
            const Rgb p = PixelAt(shot, x, y);
            colours.insert(p.r << 16 | p.g << 8 | p.b);
        }
    }
    EXPECT_GT(colours.size(), 1u);
    const Rgb corner = PixelAt(shot, 0, 0);
    const glm::vec3 clear = renderer->Lighting().clearColor * 255.0f;
    EXPECT_NEAR(corner.r, clear.r, 2);
    EXPECT_NEAR(corner.b, clear.b, 2);
}

TEST_F(SceneRendererTest, WithoutACameraOnlyTheBackgroundIsDrawn) {
    // The sky is not switched off here, and still the middle must be the plain clear colour:
    // without a camera neither sky nor box is drawn.
    scene.Destroy(camera->GetObject());
    AddBox("Box", {0, 0, 0}, {3, 3, 3}, {1, 0, 0, 1});
    const Screenshot shot = DrawAndRead();
    const Rgb middle = PixelAt(shot, size.x / 2, size.y / 2);
    EXPECT_NEAR(middle.r, renderer->Lighting().clearColor.r * 255.0f, 2);
    EXPECT_EQ(renderer->Stats().drawCalls, 0);
}

TEST_F(SceneRendererTest, TheAdditionalStreamsColoursReplaceTheMeshsOwn) {
    auto& box = AddBox("Box", {0, 0, 0}, {3, 3, 3}, {1, 1, 1, 1});
    // The view's own colour is white, which would give red and green alike, so a clearly green
    // middle can only come from the stream.
    auto stream = Stream({0, 1, 0, 1});
    stream->Upload();
    box.SetColourStream(stream);
    const Rgb middle = PixelAt(DrawAndRead(), size.x / 2, size.y / 2);
    EXPECT_GT(middle.g, 80);
    EXPECT_LT(middle.r, middle.g / 3);
}

TEST_F(SceneRendererTest, AStreamWithDifferingColoursIsDrawnFromItsOwnBuffer) {
    auto& box = AddBox("Box", {0, 0, 0}, {3, 3, 3}, {1, 1, 1, 1});
    auto stream = Stream({0, 0, 1, 1});
    std::vector<Engine::Color> colors(stream->VertexCount(), Engine::Color{0, 0, 1, 1});
    // A single white vertex keeps the stream from being one flat colour that could be handed over
    // as one value for the whole box. It is set before Upload so that the buffer contains it.
    // White may blend into the middle, which is why blue need only lead red by 40.
    colors[0] = {1, 1, 1, 1};
    stream->SetColors(colors);
    stream->Upload();
    box.SetColourStream(stream);
    const Rgb middle = PixelAt(DrawAndRead(), size.x / 2, size.y / 2);
    EXPECT_GT(middle.b, middle.r + 40);
}

TEST_F(SceneRendererTest, AStreamUploadedBeforeTheWindowExistedStillShows) {
    auto& box = AddBox("Box", {0, 0, 0}, {3, 3, 3}, {1, 1, 1, 1});
    auto headless = std::make_shared<Engine::HeadlessGraphicsDevice>();
    // Upload runs while the headless device is current, so no buffer for the window's device comes
    // of it. The real device is made current again before drawing, and the colours must still
    // reach the picture.
    Engine::GraphicsDevice::SetCurrent(headless);
    auto stream = Stream({0, 1, 0, 1});
    stream->Upload();
    Engine::GraphicsDevice::SetCurrent(device);
    box.SetColourStream(stream);
    const Rgb middle = PixelAt(DrawAndRead(), size.x / 2, size.y / 2);
    EXPECT_GT(middle.g, 80);
    EXPECT_LT(middle.r, middle.g / 3);
}

TEST_F(SceneRendererTest, ObjectsSharingAMeshAreOneInstancedDrawWhateverTheirFlatColours) {
    for (int i = 0; i < 100; ++i) {
        // Lays the boxes out ten to a row, 0.4 apart: i = 57 is column 7 of row 5 and stands at x
        // = 0.8, y = 0.
        auto& box = AddBox(
            "Box", {static_cast<float>(i % 10) * 0.4f - 2.0f, static_cast<float>(i / 10) * 0.4f - 2.0f, 0},
            {0.3f, 0.3f, 0.3f}, {1, 1, 1, 1});
        // Each box gets a stream object of its own with a red of its own, from 0 to 0.99. Batching
        // by stream would therefore give a hundred batches; one batch requires a flat colour to
        // travel with the instance.
        auto stream = Stream({static_cast<float>(i) / 100.0f, 0.5f, 0.5f, 1.0f});
        stream->Upload();
        box.SetColourStream(stream);
    }
    // Shadows and sky are off so that the draw calls counted are those of the boxes alone.
    renderer->Lighting().shadows = false;
    renderer->Lighting().sky = false;
    renderer->Draw(scene, window->DrawableSize());
    EXPECT_EQ(renderer->Stats().meshObjects, 100);
    EXPECT_EQ(renderer->Stats().batches, 1);
    EXPECT_EQ(renderer->Stats().drawCalls, 1);
}

TEST_F(SceneRendererTest, SolidObjectsOfTwoBatchesAreDrawnNearToFarABandAtATime) {
    // Two batches: plain boxes, and boxes sharing one stream whose colours differ per vertex.
    const auto& shared = Engine::PrimitiveMeshes::Get(Engine::PrimitiveKind::Box);
    auto varied = std::make_shared<Engine::Mesh>("varied");
    varied->SetPositions({shared->Positions().begin(), shared->Positions().end()});
    std::vector<Engine::Color> colours(shared->VertexCount(), {0, 0, 1, 1});
    // One vertex of a darker blue is enough to make the colours differ, so these boxes cannot join
    // the flat-coloured batch.
    colours.front() = {0, 0, 0.5f, 1};
    varied->SetColors(std::move(colours));
    varied->Upload();
    AddBox("Near", {0, 0, 0}, {2, 2, 2}, {0, 1, 0, 1});
    // With the near box this makes two full bands plus nine objects, hence three bands. Plain and
    // streamed boxes alternate in depth, so each band holds both kinds and needs two draws, which
    // gives the six batches expected below.
    const int behind = 2 * static_cast<int>(detail::FrameBatches::opaqueBand) + 8;
    for (int i = 0; i < behind; ++i) {
        auto& box = AddBox("Behind", {0, 0, 2.0f + 0.25f * static_cast<float>(i)}, {1, 1, 1}, {1, 0, 0, 1});
        if (i % 2 == 1) {
            box.SetColourStream(varied);
        }
    }
    renderer->Lighting().shadows = false;
    const Rgb middle = PixelAt(DrawAndRead(), size.x / 2, size.y / 2);
    EXPECT_EQ(renderer->Stats().meshObjects, behind + 1);
    // Three bands of distance, each one draw per batch.
    EXPECT_EQ(renderer->Stats().batches, 3 * 2);
    // The near box is green and reaches to z = 1, while the first box behind it begins at z = 1.5,
    // so any red or blue here would mean that a farther box was drawn over it.
    EXPECT_GT(middle.g, 80);
    EXPECT_LT(middle.r, middle.g / 3);
    EXPECT_LT(middle.b, middle.g / 3);
}

TEST_F(SceneRendererTest, InactiveAndDisabledRenderersAreNotDrawn) {
    // The two ways of hiding differ: this one disables the whole object, the next only its view
    // component. Neither may be counted.
    AddBox("Hidden", {0, 0, 0}, {3, 3, 3}, {1, 0, 0, 1}).GetObject().SetEnabled(false);
    AddBox("Disabled", {0, 0, 0}, {3, 3, 3}, {1, 0, 0, 1}).SetEnabled(false);
    renderer->Draw(scene, window->DrawableSize());
    EXPECT_EQ(renderer->Stats().meshObjects, 0);
}

TEST_F(SceneRendererTest, WaterIsTranslucentSoWhatLiesBelowItShowsThrough) {
    // The small step in z keeps the line of sight off the exact vertical, where a y-up camera has
    // no sideways direction to derive.
    camera->GetTransform().SetPosition({0, 6, -0.01f});
    camera->LookAt({0, 0, 0});
    auto water = scene.CreateObject("Water");
    auto& waterView = water->Add<Engine::MeshView>();
    waterView.primitive = Engine::PrimitiveKind::Plane;
    waterView.colour = {0.1f, 0.3f, 0.8f, 1.0f};
    water->Add<Engine::WaterSurface>();
    // The top of this box lies at y = -1, below the water plane at 0. Only its colour changes
    // between the two pictures, so a rise in red must have come through the water.
    auto& below = AddBox("Box", {0, -1.5f, 0}, {3, 1, 3}, {0, 0, 0, 1});
    const Rgb overBlack = PixelAt(DrawAndRead(), size.x / 2, size.y / 2);
    below.colour = {1, 0, 0, 1};
    const Rgb overRed = PixelAt(DrawAndRead(), size.x / 2, size.y / 2);
    EXPECT_GT(overRed.r, overBlack.r + 15) << "the red box shows through the water";
    EXPECT_GT(overRed.b, 20) << "the water tints it";
}

TEST_F(SceneRendererTest, AWaterSurfaceComponentMarksWaterWhateverTheName) {
    auto& sea = AddBox("Sea", {0, 0, 0}, {3, 3, 0.1f}, {0.1f, 0.3f, 0.8f, 1.0f});
    sea.GetObject().Add<Engine::WaterSurface>().opacity = 0.4f;
    const Rgb middle = PixelAt(DrawAndRead(), size.x / 2, size.y / 2);
    const glm::vec3 clear = renderer->Lighting().clearColor * 255.0f;
    // At opacity 0.4 a plain blend would leave about 0.6 of the background. The bound asks for
    // half of that, which leaves room for the water's shading.
    EXPECT_GT(middle.r, 0.3f * clear.r) << "the background shows through";
}

TEST_F(SceneRendererTest, APlayingFlashBrightensTheMiddleAndStopsWhenTheEffectEnds) {
    // A dark box behind the flash keeps the middle dim, which leaves room for the brightening of
    // more than 60 asked for below.
    AddBox("Box", {0, 0, 2}, {6, 6, 1}, {0.1f, 0.1f, 0.1f, 1});
    auto& flash = scene.CreateObject("Flash")->Add<Engine::ParticleEffect>();
    flash.kind = Engine::ParticleEffect::Kind::Flash;
    flash.size = 2.0f;
    flash.color = {1, 1, 0.6f, 1};
    const Rgb before = PixelAt(DrawAndRead(), size.x / 2, size.y / 2);
    flash.Play();
    const Rgb during = PixelAt(DrawAndRead(), size.x / 2, size.y / 2);
    EXPECT_GT(during.r, before.r + 60);
    EXPECT_EQ(renderer->Stats().particles, 1);
    // Advancing by the whole duration in one step ends the effect, so the next draw must find no
    // particle left.
    flash.Advance(flash.duration);
    renderer->Draw(scene, window->DrawableSize());
    EXPECT_EQ(renderer->Stats().particles, 0);
}

TEST_F(SceneRendererTest, TheCamerasAspectFollowsTheViewport) {
    // The size passed in is not the window's, so an aspect of 120 / 60 = 2 can only have come from
    // this argument.
    renderer->Draw(scene, {120, 60});
    EXPECT_FLOAT_EQ(camera->Aspect(), 2.0f);
}

TEST_F(SceneRendererTest, AnObjectShadowsWhatLiesBelowIt) {
    renderer->Lighting().lightDirection = {0, -1, 0};
    camera->GetTransform().SetPosition({0, 3, -6});
    camera->LookAt({0, 0, 0});
    AddBox("Floor", {0, -1, 0}, {8, 0.2f, 8}, {1, 1, 1, 1});
    AddBox("Lid", {0, 1, 0}, {1, 0.1f, 1}, {1, 1, 1, 1});
    const Screenshot shot = DrawAndRead();
    // The light falls straight down: the floor under the lid is in its shadow, the floor beside it
    // is not, and the camera sees both past the lid.
    const glm::vec3 under = camera->PixelOf({0, -0.9f, 0});
    // The floor's top is at -1 + 0.1 = -0.9. The lid spans x from -0.5 to 0.5, so with light
    // falling straight down, x = 0 is shaded and x = -1.8 is clear of the shadow.
    const glm::vec3 beside = camera->PixelOf({-1.8f, -0.9f, 0});
    const Rgb inShadow = PixelAt(shot, static_cast<int>(under.x), static_cast<int>(under.y));
    const Rgb inLight = PixelAt(shot, static_cast<int>(beside.x), static_cast<int>(beside.y));
    EXPECT_LT(inShadow.r + 40, inLight.r);

    // The same pixel without shadows must match the lit one. That shows the darkness came from the
    // lid and not from the angle or the place on the floor.
    renderer->Lighting().shadows = false;
    const Rgb unshadowed = PixelAt(DrawAndRead(), static_cast<int>(under.x), static_cast<int>(under.y));
    EXPECT_NEAR(unshadowed.r, inLight.r, 6);
}

TEST_F(SceneRendererTest, AnObjectOutsideTheViewIsNotDrawnButStillCastsItsShadowIntoIt) {
    renderer->Lighting().lightDirection = {0, -1, 0};
    camera->GetTransform().SetPosition({0, 3, -6});
    camera->LookAt({0, 0, 0});
    AddBox("Floor", {0, -1, 0}, {8, 0.2f, 8}, {1, 1, 1, 1});
    // High above the floor, far above the top of the view.
    AddBox("Lid", {0, 12, 0}, {1, 0.1f, 1}, {1, 1, 1, 1});
    const Screenshot shot = DrawAndRead();
    // The one object left out is the lid; the floor stays in view. The shadow below proves that
    // the choice of casters does not follow the camera's choice of visible objects.
    EXPECT_EQ(renderer->Stats().outOfView, 1);
    const glm::vec3 under = camera->PixelOf({0, -0.9f, 0});
    const glm::vec3 beside = camera->PixelOf({-1.8f, -0.9f, 0});
    const Rgb inShadow = PixelAt(shot, static_cast<int>(under.x), static_cast<int>(under.y));
    const Rgb inLight = PixelAt(shot, static_cast<int>(beside.x), static_cast<int>(beside.y));
    EXPECT_LT(inShadow.r + 40, inLight.r);
}

TEST_F(SceneRendererTest, AMeshWhoseVerticesWereNeverReadIsDrawnWhereverItsOriginLies) {
    // A square far from the mesh's origin, uploaded (its data released) before the first frame:
    // its size is unknown, so the view must not leave it out by where its origin lies.
    auto mesh = std::make_shared<Engine::Mesh>("far square");
    // The vertices are centred on x = 10.5 and the object is moved to -10.5, so the square appears
    // from -1 to 1 in the middle of the view while its origin lies far to the left.
    mesh->SetPositions({{9.5f, -1, 0}, {11.5f, -1, 0}, {11.5f, 1, 0}, {9.5f, 1, 0}});
    mesh->SetColors(std::vector<Engine::Color>(4, {1, 0, 0, 1}));
    // Each triangle is listed in both windings, so the square shows whichever side faces the
    // camera.
    mesh->SetIndices({0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2});
    mesh->Upload();
    auto object = scene.CreateObject("Far");
    object->GetTransform().SetPosition({-10.5f, 0, 0});
    object->Add<Engine::MeshView>().mesh = Engine::Ref<Engine::Mesh>(mesh.get());
    const Rgb middle = PixelAt(DrawAndRead(), size.x / 2, size.y / 2);
    EXPECT_EQ(renderer->Stats().outOfView, 0);
    EXPECT_GT(middle.r, 80);
    EXPECT_LT(middle.g, middle.r / 3);
}

TEST_F(SceneRendererTest, AnObjectIsLeftOutOnlyWhenNoneOfItCanShow) {
    renderer->Draw(scene, window->DrawableSize()); // gives the camera its aspect
    // Half the view's width where the boxes' near faces stand (the camera is 6 in front, they are 1.2 deep).
    const float half = std::tan(glm::radians(camera->FieldOfView()) * 0.5f) * camera->Aspect() * 5.4f;
    struct Case {
        const char* name;
        float side;    // which edge
        float overlap; // how far the box reaches into the view (negative: stays outside)
        int outOfView;
    };
    for (const Case& c :
         {Case{"just inside the left", -1.0f, 0.15f, 0}, Case{"just inside the right", 1.0f, 0.15f, 0},
          Case{"well beside the left", -1.0f, -3.0f, 1}, Case{"well beside the right", 1.0f, -3.0f, 1}}) {
        SCOPED_TRACE(c.name);
        // Puts the box's inner side at half - overlap. If half were 1.56, an overlap of 0.15 would
        // put that side at 1.41, just inside the view, and an overlap of -3 would put it at 4.56,
        // well outside.
        const float x = c.side * (half + 0.6f - c.overlap);
        auto& box = AddBox("Edge", {x, 0, 0}, {1.2f, 1.2f, 1.2f}, {1, 0, 0, 1});
        const Screenshot shot = DrawAndRead();
        EXPECT_EQ(renderer->Stats().outOfView, c.outOfView);
        if (c.outOfView == 0) {
            // The strip of its near face that reaches into the view shows.
            const glm::vec3 inner = camera->PixelOf({c.side * (half - 0.5f * c.overlap), 0, -0.6f});
            // The point lies in the middle of the visible strip, 0.075 from the edge. Its column
            // is checked before the pixel is read, because PixelAt does not check.
            ASSERT_GE(inner.x, 0.0f);
            ASSERT_LT(inner.x, static_cast<float>(size.x));
            const Rgb seen = PixelAt(shot, static_cast<int>(inner.x), static_cast<int>(inner.y));
            EXPECT_GT(seen.r, 80);
            EXPECT_LT(seen.g, seen.r / 3);
        }
        // The box stays in the scene, so it is disabled to keep it out of the next case's count.
        box.GetObject().SetEnabled(false);
    }
}

} // namespace
} // namespace Render

namespace Render {
namespace {

// These tests leave the lighting settings as they are and so pin down the default look.
class LookTest : public SceneRendererTest {
protected:
    Rgb MiddleOf(const Screenshot& shot) const { return PixelAt(shot, size.x / 2, size.y / 2); }
};

TEST_F(LookTest, ALitTopKeepsItsAuthoredColourAtMostATenthBrighterAndASideTurnedAwayIsAboutTwoFifthsDarker) {
    const Engine::Color sand{0.85f, 0.78f, 0.6f, 1.0f};
    AddBox("Slab", {0, -0.5f, 0}, {6, 1, 6}, sand);
    camera->GetTransform().SetPosition({0, 6, -0.01f});
    camera->LookAt({0, 0, 0});
    const Rgb top = MiddleOf(DrawAndRead());
    const float authored[] = {sand.r * 255.0f, sand.g * 255.0f, sand.b * 255.0f};
    const int lit[] = {top.r, top.g, top.b};
    for (int c = 0; c < 3; ++c) {
        // For the red channel, authored at 216.75, the bounds are about 212.4 and 242.8.
        EXPECT_GE(lit[c], authored[c] * 0.98f) << "channel " << c;
        EXPECT_LE(lit[c], authored[c] * 1.12f) << "channel " << c;
    }
    // The sun comes from +x (and above): the face towards -x has only the sky's and the sea's light.
    camera->GetTransform().SetPosition({-6, -0.5f, 0});
    // The camera stands level with the middle of the slab and looks along +x, so the middle pixel
    // shows the face at x = -3.
    camera->LookAt({0, -0.5f, 0});
    const Rgb side = MiddleOf(DrawAndRead());
    const int shaded[] = {side.r, side.g, side.b};
    for (int c = 0; c < 3; ++c) {
        // For red the bounds are about 104 and 143: clearly darker than the top, but far from
        // black.
        EXPECT_GE(shaded[c], authored[c] * 0.48f) << "channel " << c;
        EXPECT_LE(shaded[c], authored[c] * 0.66f) << "channel " << c;
    }
}

TEST_F(LookTest, AWhiteTopIsBrightButNeverClipsToWhite) {
    AddBox("Slab", {0, -0.5f, 0}, {6, 1, 6}, {1, 1, 1, 1});
    camera->GetTransform().SetPosition({0, 6, -0.01f});
    camera->LookAt({0, 0, 0});
    const Rgb top = MiddleOf(DrawAndRead());
    for (const int channel : {top.r, top.g, top.b}) {
        EXPECT_GT(channel, 215);
        // A channel at 255 would have lost its shading; staying below 250 leaves room above the
        // brightest lit white.
        EXPECT_LT(channel, 250);
    }
}

TEST_F(LookTest, TheSkyIsPaleAtTheHorizonAndDeeperBlueAbove) {
    // With nothing in the scene and a level line of sight, the horizon falls on the middle row and
    // the top row shows the sky highest up.
    camera->GetTransform().SetPosition({0, 0, 0});
    camera->LookAt({0, 0, 10});
    const Screenshot shot = DrawAndRead();
    const Rgb horizon = PixelAt(shot, size.x / 2, size.y / 2);
    const Rgb high = PixelAt(shot, size.x / 2, 0);
    EXPECT_GT(horizon.r, high.r + 20) << "paler low";
    EXPECT_GT(high.b, high.r + 40) << "blue high";
}

// A sea to the horizon seen from above, with a red box under its surface at `depth`.
class SeaTest : public SceneRendererTest {
protected:
    void SetUp() override {
        SceneRendererTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        camera->GetTransform().SetPosition({0, 8, -4});
        camera->LookAt({0, 0, 0});
        auto sea = scene.CreateObject("Sea");
        auto& view = sea->Add<Engine::MeshView>();
        view.primitive = Engine::PrimitiveKind::Plane;
        view.colour = {0.2f, 0.56f, 0.64f, 1.0f};
        auto& surface = sea->Add<Engine::WaterSurface>();
        surface.reachesHorizon = true;
        surface.opacity = 0.5f;
        surface.clarity = 0.7f;
        // Without waves the surface stays at y = 0, so the depths the tests pass in are exact.
        surface.waveHeight = 0.0f;
    }
    Rgb AtBoxUnder(float depth) {
        // The box is 1 high, so this centre puts its top at -depth: 0.1 gives a centre of -0.6 and
        // a top of -0.1. It is destroyed after the picture so that the next call starts from open
        // water.
        auto& box = AddBox("Body", {0, -depth - 0.5f, 0}, {2, 1, 2}, {0.9f, 0.1f, 0.1f, 1});
        const Rgb seen = PixelAt(DrawAndRead(), size.x / 2, size.y / 2);
        scene.Destroy(box.GetObject());
        return seen;
    }
};

TEST_F(SeaTest, ABodyJustUnderTheSurfaceShowsThroughAndOneSunkDeepIsGone) {
    const Rgb open = PixelAt(DrawAndRead(), size.x / 2, size.y / 2);
    EXPECT_GT(open.b, open.r + 30) << "open water is blue-green";
    const Rgb shallow = AtBoxUnder(0.1f);
    EXPECT_GT(shallow.r, open.r + 40) << "the red body shows through";
    const Rgb deep = AtBoxUnder(4.0f);
    // A fixed blend at opacity 0.5 would show the body equally at any depth. Matching open water
    // within 4 steps means that the water hides more the deeper it gets.
    EXPECT_NEAR(deep.r, open.r, 4);
    EXPECT_NEAR(deep.g, open.g, 4);
    EXPECT_NEAR(deep.b, open.b, 4);
}

TEST_F(SeaTest, TheSeaFillsTheViewBelowTheHorizonWithSkyAboveIt) {
    // The camera looks down by 2 in 30, about 4 degrees, so the horizon lies a little above the
    // middle and both sea and sky are in view.
    camera->GetTransform().SetPosition({0, 10, -30});
    camera->LookAt({0, 8, 0});
    const Screenshot shot = DrawAndRead();
    const Rgb low = PixelAt(shot, size.x / 2, size.y - 2);
    const Rgb high = PixelAt(shot, size.x / 2, 1);
    EXPECT_GT(low.b, low.r + 30) << "sea at the bottom";
    EXPECT_GT(high.r, low.r + 40) << "sky at the top, paler than the sea";
}

// A floor with casters on it, lit from above at a slant.
class ShadowRedrawTest : public SceneRendererTest {
protected:
    void SetUp() override {
        SceneRendererTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        camera->GetTransform().SetPosition({0, 7, -6});
        camera->LookAt({0, 0, 0});
        AddBox("Floor", {0, -0.1f, 0}, {12, 0.2f, 12}, {0.9f, 0.9f, 0.85f, 1});
        for (int i = 0; i < 9; ++i) {
            // A grid of three by three, 2 apart: i = 4 stands at x = 0, z = 0 and i = 5 at x = 2,
            // z = 0. At a centre height of 0.5 the casters rest on the floor's top at y = 0.
            const glm::vec3 at(static_cast<float>(i % 3) * 2.0f - 2.0f, 0.5f,
                               static_cast<float>(i / 3) * 2.0f - 2.0f);
            AddBox("Caster" + std::to_string(i), at, {0.8f, 1.0f, 0.8f}, {0.3f, 0.5f, 0.9f, 1});
        }
        // A region set by hand does not depend on where the casters are. It spans the whole floor,
        // from its underside at -0.2 up to 3, so the moved caster below stays inside it.
        renderer->Lighting().shadowRegion = SceneLighting::Region{{-6, -0.2f, -6}, {6, 3, 6}};
    }
};

TEST_F(ShadowRedrawTest, OnlyTheTexelsAroundAMovedCasterAreDrawnAgainAndThePictureIsThatOfAFullRedraw) {
    // This first picture is not kept; the draw fills the shadow map that the later frames reuse.
    DrawAndRead();
    EXPECT_EQ(renderer->Stats().shadowRedrawn, 1.0f) << "the first frame draws the whole map";
    const Screenshot still = DrawAndRead();
    EXPECT_EQ(renderer->Stats().shadowRedrawn, 0.0f) << "nothing moved, nothing drawn";
    EXPECT_EQ(renderer->Stats().shadowDrawCalls, 0);

    // The middle caster moves sideways and up. Both the place its shadow leaves and the place it
    // reaches have to be redrawn, yet together they must stay under a fifth of the map.
    scene.FindObject("Caster4")->GetTransform().SetPosition({0.4f, 1.2f, 0.3f});
    const Screenshot moved = DrawAndRead();
    EXPECT_GT(renderer->Stats().shadowRedrawn, 0.0f);
    EXPECT_LT(renderer->Stats().shadowRedrawn, 0.2f);
    EXPECT_NE(still.pixels, moved.pixels) << "the shadow moved with its caster";

    // A new renderer has no map to reuse, so with the same lighting and scene it draws everything.
    // Its picture replaces the one in the framebuffer, which is why the partly redrawn one was
    // read before.
    SceneRenderer fresh(device, renderer->Lighting());
    fresh.Draw(scene, window->DrawableSize());
    EXPECT_EQ(fresh.Stats().shadowRedrawn, 1.0f);
    const Screenshot full = Read();
    // The loop indexes both pictures by one counter, so unequal sizes must stop the test here.
    ASSERT_EQ(full.pixels.size(), moved.pixels.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < full.pixels.size(); ++i) {
        differing += full.pixels[i] != moved.pixels[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "a partly redrawn map gives the picture a full redraw gives";
}

TEST_F(ShadowRedrawTest, AnObjectThatGoesAwayTakesItsShadowWithIt) {
    DrawAndRead();
    // Nothing is left to draw where this caster stood, but its old texels must still be cleared,
    // or its shadow would remain on the floor.
    scene.Destroy(*scene.FindObject("Caster0"));
    const Screenshot partial = DrawAndRead();
    EXPECT_LT(renderer->Stats().shadowRedrawn, 0.2f);
    SceneRenderer fresh(device, renderer->Lighting());
    fresh.Draw(scene, window->DrawableSize());
    EXPECT_EQ(Read().pixels, partial.pixels);
}

} // namespace
} // namespace Render
