/*
 * Checks how a camera is aimed at a target point and placed so that a stage fills the free part of
 * the screen. The first fixture sets no framed roots, so only the turning is tested, together with
 * the change flags that decide when it is renewed. The second adds an island and a stage, and
 * checks the projected box against the bands kept for the HUD and the bottom strip. Changes to the
 * scene or the screen take effect when frames run, so the tests change something, run frames and
 * then look.
 */
#include "engine/graphics/mesh_view.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/util/camera.hpp"
#include "stage/camera_target_point.hpp"
#include "stage/stage_controller.hpp"
#include "stage_test_scene.hpp"

#include <array>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>

namespace {

class CameraTargetPointTest : public StageTestScene {
protected:
    CameraTargetPointTest() {
        cameraObject = MakeObject("Camera", {0.0f, 10.0f, -10.0f});
        camera = cameraObject->Add<Engine::Camera>();
        target = MakeObject("Target", {0.0f, 0.0f, 0.0f});
        aim = MakeObject("Aim", {0.0f, 0.0f, 0.0f})->Add<CameraTargetPoint>();
        aim->targetCamera = camera;
        aim->targetPoint = target;
    }

    /// How far (cosine) the camera's forward axis is from pointing at the target.
    float Alignment() const {
        // The camera and the target must not be in the same place, or there is no direction to
        // normalize.
        const glm::vec3 toTarget =
            glm::normalize(target->GetTransform().Position() - cameraObject->GetTransform().Position());
        return glm::dot(cameraObject->GetTransform().Forward(), toTarget);
    }

    Engine::Ref<Engine::SceneObject> cameraObject;
    Engine::Ref<Engine::Camera> camera;
    Engine::Ref<Engine::SceneObject> target;
    Engine::Ref<CameraTargetPoint> aim;
};

TEST_F(CameraTargetPointTest, TheCameraFollowsAMovingTargetEveryFrame) {
    for (int frame = 0; frame < 30; ++frame) {
        // The target moves on all three axes at once, reaching (8.7, 2.9, -3.8) in the last frame,
        // so both the turn and the tilt have to follow.
        target->GetTransform().SetPosition({0.3f * frame, 0.1f * frame, 2.0f - 0.2f * frame});
        Frames(1);
        // A cosine within 1e-5 of 1 means the aim is off by at most about a quarter of a degree.
        EXPECT_NEAR(Alignment(), 1.0f, 1e-5f) << "frame " << frame;
        EXPECT_FALSE(target->GetTransform().HasChanged()) << "the target's flag is cleared";
    }
}

TEST_F(CameraTargetPointTest, TheCamerasOwnFlagIsLeftSetSoTheAimIsRenewed) {
    Frames(1);
    EXPECT_TRUE(cameraObject->GetTransform().HasChanged());

    // Only the camera moves here. The target's flag was cleared by the frame before, so the
    // camera's own flag has to bring the new aim.
    cameraObject->GetTransform().SetPosition({5.0f, 3.0f, -2.0f});
    Frames(1);

    EXPECT_NEAR(Alignment(), 1.0f, 1e-5f);
}

TEST_F(CameraTargetPointTest, NothingMovesWhenNeitherFlagIsSet) {
    Frames(1);
    // Aiming leaves this flag set, so it has to be cleared by hand; otherwise the next frame would
    // aim again whatever the target did.
    cameraObject->GetTransform().ClearChanged();
    const glm::quat rotation = cameraObject->GetTransform().Rotation();
    target->GetTransform().SetPosition({4.0f, 0.0f, 0.0f});
    // Clearing the flag hides the move. The target really is elsewhere, so a camera that aimed
    // regardless would end with another rotation.
    target->GetTransform().ClearChanged();

    Frames(1);

    // Exact equality is right here, because the rotation must not be computed again at all.
    EXPECT_EQ(cameraObject->GetTransform().Rotation(), rotation);
}

TEST_F(CameraTargetPointTest, AMissingReferenceMakesItInert) {
    Frames(1);
    const glm::quat rotation = cameraObject->GetTransform().Rotation();
    // The component still holds its reference to the target, which now leads to a destroyed object
    // and must count as missing. The camera's flag is still set, so nothing else holds the aim
    // back.
    scene.Destroy(*target);
    Frames(2);
    EXPECT_EQ(cameraObject->GetTransform().Rotation(), rotation);

    aim->targetCamera.Reset();
    Frames(1);
    EXPECT_EQ(cameraObject->GetTransform().Rotation(), rotation);
}

// A stage to frame as the game scene has one: an 8 x 1 x 8 island with its top at y = 1, a stage
// root holding a stage with a tall tower on one corner, the aim point above the island's centre
// and the camera authored 30 degrees above it, looking at it.
class FramingTest : public StageTestScene {
protected:
    FramingTest() {
        // Seen from the aim point the camera is 10 up and 17.32 back, a distance of 20. The
        // framing may change that distance but not the direction.
        cameraObject = MakeObject("Camera", {0.0f, 11.0f, -17.32f});
        camera = cameraObject->Add<Engine::Camera>();
        target = MakeObject("Target", {0.0f, 1.0f, 0.0f});
        auto island = MakeObject("Island", {0.0f, 0.5f, 0.0f});
        island->GetTransform().SetLocalScale({8.0f, 1.0f, 8.0f});
        island->Add<Engine::MeshView>().primitive = Engine::PrimitiveKind::Box;
        stageRoot = MakeObject("StageRoot", {0.0f, 0.0f, 0.0f});
        MakeStage("Stage", {3.0f, 3.0f, 3.0f}, 4.0f);
        aim = MakeObject("Aim", {0.0f, 0.0f, 0.0f})->Add<CameraTargetPoint>();
        aim->targetCamera = camera;
        aim->targetPoint = target;
        aim->framedRoots = {island, stageRoot};
        // Both bands are set here so that the tests know them. The bottom one is a fraction of the
        // screen's height: 0.12 of 1280 pixels leaves the strip's upper edge at 1126.4.
        aim->hudBand = 0.42f;
        aim->bottomBand = 0.12f;
    }

    /// A stage under the stage root: a box of height `height` standing on the island at `at`.
    Engine::Ref<Engine::SceneObject> MakeStage(const std::string& name, glm::vec3 at, float height) {
        auto stage = MakeObject(name, {0.0f, 0.0f, 0.0f}, stageRoot.Get());
        // This component is what marks the object as a stage; the tests find stages by it as well.
        stage->Add<StageController>();
        // The tower's foot stands at y = 1, on the island. A height of 4 puts its centre at 3 and
        // its top at 5, and a height of 9 puts the top at 10.
        auto tower = MakeObject("Tower", {at.x, 1.0f + height * 0.5f, at.z}, stage.Get());
        tower->GetTransform().SetLocalScale({1.0f, height, 1.0f});
        tower->Add<Engine::MeshView>().primitive = Engine::PrimitiveKind::Box;
        return stage;
    }

    /// The framed box (the stage's, with margin and headroom) as pixels: min and max over its corners.
    std::pair<glm::vec2, glm::vec2> FramedPixels() const {
        // StageBox must hold a value when this is called, since it is dereferenced without a
        // check.
        CameraTargetPoint::Box box = *aim->StageBox();
        box.min -= glm::vec3(aim->margin);
        // The headroom is added at the top only, the margin on every side. This has to match the
        // box that the component fits, or the tests below would measure another one.
        box.max += glm::vec3(aim->margin, aim->margin + aim->headroom, aim->margin);
        // The bounds start inside out, so the first corner replaces both.
        glm::vec2 low(1e9f), high(-1e9f);
        for (int i = 0; i < 8; ++i) {
            // The three bits of i choose between min and max on x, y and z. For i = 5, binary 101,
            // the corner is max x, min y, max z.
            const glm::vec3 corner(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                                   i & 4 ? box.max.z : box.min.z);
            const glm::vec3 pixel = camera->PixelOf(corner);
            EXPECT_GT(pixel.z, 0.0f) << "every corner in front of the camera";
            low = glm::min(low, glm::vec2(pixel));
            high = glm::max(high, glm::vec2(pixel));
        }
        return {low, high};
    }

    Engine::Ref<Engine::SceneObject> cameraObject;
    Engine::Ref<Engine::Camera> camera;
    Engine::Ref<Engine::SceneObject> target;
    Engine::Ref<Engine::SceneObject> stageRoot;
    Engine::Ref<CameraTargetPoint> aim;
};

// Pixel y grows downwards, so the HUD's band ends at top and the box must lie between top and the
// larger bottom. Half a pixel is allowed for rounding at each edge.
TEST_F(FramingTest, TheWholeStageFitsBetweenTheHudAndTheBottomStripAtEveryScreenShape) {
    // From 9:21 portrait to 16:9 landscape, and the phone sizes in between.
    const std::array<glm::vec2, 7> screens = {
        glm::vec2(540, 960),   glm::vec2(720, 1280), glm::vec2(1080, 2340), glm::vec2(1280, 720),
        glm::vec2(1920, 1080), glm::vec2(900, 2100), glm::vec2(1600, 900)};
    for (const glm::vec2 screen : screens) {
        camera->SetScreenSize(screen);
        Frames(1);
        // Stops the test before FramedPixels would dereference an empty box.
        ASSERT_TRUE(aim->StageBox().has_value());
        const auto [low, high] = FramedPixels();
        const float top = aim->HudBandPixels(screen);
        const float bottom = screen.y * (1.0f - aim->bottomBand);
        const std::string at = std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
        EXPECT_GE(low.x, -0.5f) << at;
        EXPECT_LE(high.x, screen.x + 0.5f) << at;
        EXPECT_GE(low.y, top - 0.5f) << at << ": below the HUD";
        EXPECT_LE(high.y, bottom + 0.5f) << at << ": above the bottom strip";
        // As near as it fits: the box spans the free width or the free height.
        EXPECT_TRUE(high.x - low.x > 0.99f * screen.x || high.y - low.y > 0.99f * (bottom - top)) << at;
        // Centred in the free area.
        EXPECT_NEAR(low.x + high.x, screen.x, 1.0f) << at;
        // Equal space above and below means low.y - top = bottom - high.y, which is the same as
        // the two sums being equal.
        EXPECT_NEAR(low.y + high.y, top + bottom, 1.0f) << at;
    }
}

TEST_F(FramingTest, TheCameraKeepsItsAuthoredDirectionAndLooksAtTheAimPoint) {
    // This is the camera's starting place less the aim point: (0, 11, -17.32) - (0, 1, 0).
    const glm::vec3 authored = glm::normalize(glm::vec3(0.0f, 10.0f, -17.32f));
    for (const glm::vec2 screen : {glm::vec2(720, 1280), glm::vec2(1920, 1080)}) {
        camera->SetScreenSize(screen);
        Frames(1);
        const glm::vec3 fromAim = cameraObject->GetTransform().Position() - target->GetTransform().Position();
        EXPECT_NEAR(glm::dot(glm::normalize(fromAim), authored), 1.0f, 1e-5f);
        // The camera looks straight back along the line from the aim point. Centring the box in
        // the free area therefore cannot come from turning the camera or from moving it off that
        // line.
        EXPECT_NEAR(glm::dot(cameraObject->GetTransform().Forward(), -glm::normalize(fromAim)), 1.0f, 1e-5f);
    }
    // A wider screen (with the same free height) shows more across, so the camera comes nearer.
    aim->hudBand = 0.0f;
    camera->SetScreenSize({720, 1280});
    Frames(1);
    const float portrait =
        glm::length(cameraObject->GetTransform().Position() - target->GetTransform().Position());
    camera->SetScreenSize({1280, 1280});
    Frames(1);
    EXPECT_LT(glm::length(cameraObject->GetTransform().Position() - target->GetTransform().Position()),
              portrait);
}

TEST_F(FramingTest, AStageIsMeasuredWhenItAppearsSoWhatIsThrownLaterDoesNotMoveTheCamera) {
    Frames(1);
    const glm::vec3 framed = cameraObject->GetTransform().Position();
    const auto stage = scene.FindObject("Stage");
    // The tower's centre goes to y = 14 and its top to 16, far above the measured box. Were the
    // stage measured again each frame, the camera would have to back away.
    stage->FindChild("Tower")->GetTransform().SetPosition({3.0f, 14.0f, 3.0f});
    Frames(3);
    EXPECT_EQ(cameraObject->GetTransform().Position(), framed);

    scene.Destroy(*stage);
    MakeStage("Taller", {-3.0f, 3.0f, 3.0f}, 9.0f);
    Frames(1);
    // The new tower's top is at 1 + 9 = 10, while the old one's was at 5, so only the new stage
    // can pass this bound.
    EXPECT_GT(aim->StageBox()->max.y, 9.9f);
    EXPECT_NE(cameraObject->GetTransform().Position(), framed) << "a new stage is framed anew";
}

// A stage need not be made where it is framed: it may be switched on later, or moved in.
TEST_F(FramingTest, AStageThatArrivesBySwitchingOnOrByMovingUnderTheRootIsFramedAnew) {
    struct Case {
        const char* name;
        // Plain function pointers are enough, since none of the lambdas captures anything.
        void (*hide)(Engine::SceneObject& stage);
        void (*bringIn)(Engine::SceneObject& stage, Engine::SceneObject& stageRoot);
    };
    const Case cases[] = {
        {"switched on", [](Engine::SceneObject& stage) { stage.SetEnabled(false); },
         [](Engine::SceneObject& stage, Engine::SceneObject&) {
             stage.SetEnabled(true);
         }},
        {"moved in", [](Engine::SceneObject& stage) { stage.SetParent(nullptr, true); },
         [](Engine::SceneObject& stage, Engine::SceneObject& root) {
             stage.SetParent(&root, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frames(1);
        // The old stages go first, so that a box reaching above 9.9 can only come from the taller
        // one.
        for (const auto& stage : stageRoot->FindAllBelow<StageController>(true)) {
            scene.Destroy(stage->GetObject());
        }
        const auto taller = MakeStage("Taller", {-3.0f, 3.0f, 3.0f}, 9.0f);
        // The stage is put away before any frame runs, so it cannot have been measured while it
        // was in place.
        c.hide(*taller);
        Frames(2);
        // A box still exists at this point, because the island is a framed root of its own.
        const float before = aim->StageBox()->max.y;
        c.bringIn(*taller, *stageRoot);
        Frames(1);
        EXPECT_LT(before, 9.9f) << "not framed while away";
        EXPECT_GT(aim->StageBox()->max.y, 9.9f) << "framed once it arrived";
        // Puts back the stage the fixture began with, so the next case starts from the same scene.
        scene.Destroy(*taller);
        MakeStage("Stage", {3.0f, 3.0f, 3.0f}, 4.0f);
    }
}

TEST_F(FramingTest, TheBandTheHudReservesIsKeptClearWhenThereIsOne) {
    // A HUD whose top band holds one image 30 layout units tall (a unit: a hundredth of the shorter side).
    auto hud = MakeObject("HUD", {0.0f, 0.0f, 0.0f});
    hud->Add<Engine::UiRect>();
    auto& canvas = hud->Add<Engine::UiCanvas>();
    auto band = MakeObject("Top", {0.0f, 0.0f, 0.0f}, hud.Get());
    auto& bandRect = band->Add<Engine::UiRect>();
    bandRect.anchorMax = {1.0f, 0.0f};
    // The lower edge is anchored to the top of the screen and then moved 30 units down, which
    // makes the band 30 units tall on any screen.
    bandRect.offsetMax = {0.0f, 30.0f};
    band->Add<Engine::Image>();
    canvas.reservedTop = Engine::Ref<Engine::UiRect>(bandRect);
    // The margin is added below the band, so 30 + 2 = 32 units have to stay clear.
    canvas.reservedMargin = 2.0f;
    for (const glm::vec2 screen : {glm::vec2(720, 1280), glm::vec2(1280, 720)}) {
        camera->SetScreenSize(screen);
        Frames(1);
        const float unit = std::min(screen.x, screen.y) / 100.0f;
        // Both screens have a shorter side of 720 pixels, so a unit is 7.2 pixels and the band
        // 230.4 on each, whichever way the screen is turned.
        EXPECT_NEAR(aim->HudBandPixels(screen), 32.0f * unit, 1e-3f) << "the band, not hudBand";
        EXPECT_GE(FramedPixels().first.y, 32.0f * unit - 0.5f);
    }
}

TEST_F(FramingTest, WithoutFramedRootsTheCameraStaysWhereItWasPut) {
    // The target and the camera are still set, so the aiming goes on; only the placing and the
    // lens shift must stop.
    aim->framedRoots.clear();
    Frames(2);
    EXPECT_EQ(cameraObject->GetTransform().Position(), glm::vec3(0.0f, 11.0f, -17.32f));
    EXPECT_EQ(camera->LensShift(), glm::vec2(0.0f));
    EXPECT_FALSE(aim->StageBox().has_value());
}

} // namespace
