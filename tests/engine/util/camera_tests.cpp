/*
 * Checks the camera's mapping between screen pixels and the world in both directions, and how its
 * settings are validated. RayThroughPixel goes from a pixel to a world ray, PixelOf from a world
 * point to a pixel plus a depth, and the view and projection matrices must lead to the same pixel.
 * The fixture's tests start from a simple lens and move or turn the camera's object, whose
 * transform supplies the pose. The last test loads a camera through an asset template instead.
 */
#include "engine/core/asset_error.hpp"
#include "engine/core/asset_store.hpp"
#include "engine/core/scene.hpp"
#include "engine/util/camera.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace Engine {
namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A 90-degree camera on a 200x100 screen at the origin, looking along +Z: tan(45) = 1, so the
// screen's edges are at x = -+2 and y = +-1 on the plane one unit ahead.
class CameraTest : public ::testing::Test {
protected:
    CameraTest() : object(scene.CreateObject("Camera")), camera(object->Add<Camera>()) {
        camera.SetFieldOfView(90.0f);
        camera.SetScreenSize({200.0f, 100.0f});
    }

    // Members are built in this order: the object needs the scene, and the reference needs the
    // component on the object.
    Scene scene;
    Ref<SceneObject> object;
    Camera& camera;
};

TEST_F(CameraTest, TheAspectIsTheScreensWidthOverItsHeight) {
    EXPECT_FLOAT_EQ(camera.Aspect(), 2.0f);
    Camera& other = scene.CreateObject("Other")->Add<Camera>();
    EXPECT_EQ(other.ScreenSize(), Camera::defaultScreenSize);
    EXPECT_FLOAT_EQ(other.Aspect(), 720.0f / 1280.0f);
}

TEST_F(CameraTest, RaysThroughTheCentreAndCornersGoWhereTheScreenShows) {
    struct Case {
        glm::vec2 pixel;
        glm::vec3 throughPlane; // the point one unit ahead the ray passes
    };
    // Origin top-left, y down; the screen's right is the camera's local -X.
    for (const Case c :
         {Case{{100, 50}, {0, 0, 1}}, Case{{0, 0}, {2, 1, 1}}, Case{{200, 0}, {-2, 1, 1}},
          Case{{0, 100}, {2, -1, 1}}, Case{{200, 100}, {-2, -1, 1}}, Case{{150, 50}, {-1, 0, 1}}}) {
        // Pixel (0, 0) is the top left: one half-width left is x = +2, one half-height up is y =
        // +1. Pixel x = 150 is halfway from the centre to the right edge, so x = -1.
        const Ray ray = camera.RayThroughPixel(c.pixel);
        ExpectNear(ray.direction, glm::normalize(c.throughPlane));
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-6f);
        // The ray starts on the near plane.
        EXPECT_NEAR(ray.origin.z, camera.NearClip(), 1e-6f);
        // Points on the near plane share a depth, not a distance: the corner ray starts at (2, 1,
        // 1) times the near clip, farther from the camera than the centre ray.
        ExpectNear(ray.origin, c.throughPlane * camera.NearClip());
    }
}

TEST_F(CameraTest, RaysFollowTheCamerasPositionAndRotation) {
    object->GetTransform().SetPosition({1, 2, 3});
    object->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    const Ray ray = camera.RayThroughPixel({100, 50});
    // A quarter turn about +Y takes the forward axis +Z to +X, and the ray's start moves out by
    // the near clip along the turned axis.
    ExpectNear(ray.direction, {1, 0, 0});
    ExpectNear(ray.origin, glm::vec3(1, 2, 3) + glm::vec3(camera.NearClip(), 0, 0));
}

TEST_F(CameraTest, WorldToScreenAndBackIsARoundTrip) {
    object->GetTransform().SetPosition({0, 10, -15});
    camera.LookAt({0, 0, 0});
    camera.SetScreenSize({720, 1280});
    camera.SetFieldOfView(60);
    for (const glm::vec2 pixel :
         {glm::vec2(0, 0), glm::vec2(360, 640), glm::vec2(700, 20), glm::vec2(13, 1200)}) {
        const Ray ray = camera.RayThroughPixel(pixel);
        for (const float distance : {1.0f, 17.0f, 250.0f}) {
            const glm::vec3 screen = camera.PixelOf(ray.GetPoint(distance));
            // The allowed error grows with distance: 0.004 px at 1 unit, 0.036 px at 17 and about
            // 0.5 px at 250.
            EXPECT_NEAR(screen.x, pixel.x, 2e-3f * (1.0f + distance));
            EXPECT_NEAR(screen.y, pixel.y, 2e-3f * (1.0f + distance));
            EXPECT_GT(screen.z, 0.0f);
        }
    }
    const glm::vec3 target = camera.PixelOf({0, 0, 0});
    EXPECT_NEAR(target.x, 360.0f, 1e-3f);
    EXPECT_NEAR(target.y, 640.0f, 1e-3f);
    // The third component is depth along the view axis. The target lies on that axis, so it equals
    // the distance: sqrt(10 * 10 + 15 * 15), about 18.03.
    EXPECT_NEAR(target.z, std::sqrt(100.0f + 225.0f), 1e-4f);
}

TEST_F(CameraTest, WorldToScreenReportsPointsBehindTheCameraByTheirDepth) {
    EXPECT_LT(camera.PixelOf({0, 0, -5}).z, 0.0f);
    // A point level with the camera has depth 0, where a plain perspective divide would give
    // infinity or NaN; the pixel must stay finite.
    const glm::vec3 level = camera.PixelOf({3, 0, 0});
    EXPECT_EQ(level.z, 0.0f);
    EXPECT_TRUE(std::isfinite(level.x) && std::isfinite(level.y));
}

TEST_F(CameraTest, LookAtTurnsTheForwardAxisToThePointWithWorldUp) {
    object->GetTransform().SetPosition({5, 5, 5});
    camera.LookAt({0, 0, 0}, {0, 1, 0});
    const Transform& transform = object->GetTransform();
    ExpectNear(transform.Forward(), glm::normalize(glm::vec3(-1, -1, -1)));
    // Up stays in the vertical plane through the view direction, on the upper side.
    EXPECT_NEAR(glm::dot(transform.Up(), glm::cross(transform.Forward(), glm::vec3(0, 1, 0))), 0.0f, 1e-5f);
    // The check above also holds for an upside-down camera; the sign rules that out.
    EXPECT_GT(transform.Up().y, 0.0f);
    // The point looked at is at the centre of the screen.
    const glm::vec3 centre = camera.PixelOf({0, 0, 0});
    EXPECT_NEAR(centre.x, 100.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 50.0f, 1e-3f);
}

TEST_F(CameraTest, TheMatricesAgreeWithTheScreenMapping) {
    object->GetTransform().SetPosition({2, 3, -4});
    camera.LookAt({0, 1, 0});
    const glm::vec3 world(0.5f, 1.2f, 0.3f);
    const glm::vec4 clip = camera.ProjectionMatrix() * camera.ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    // Clip space has y up and pixels have y down, so only y is flipped.
    const glm::vec2 pixel((ndc.x + 1.0f) * 0.5f * 200.0f, (1.0f - ndc.y) * 0.5f * 100.0f);
    const glm::vec3 screen = camera.PixelOf(world);
    EXPECT_NEAR(screen.x, pixel.x, 1e-3f);
    EXPECT_NEAR(screen.y, pixel.y, 1e-3f);
    // The view is a rotation, not a mirror: the renderer's triangle winding holds.
    EXPECT_GT(glm::determinant(glm::mat3(camera.ViewMatrix())), 0.0f);
}

TEST_F(CameraTest, ALensShiftSlidesThePictureAndRaysPixelsAndMatricesAllFollowIt) {
    object->GetTransform().SetPosition({0, 4, -9});
    camera.LookAt({0, 1, 0});
    camera.SetLensShift({0.25f, -0.5f});
    // The point ahead shows a quarter of the half-width to the right and half the half-height down.
    const glm::vec3 ahead = camera.PixelOf({0, 1, 0});
    // The shift counts half-screens with y up, so this is pixel (125, 75), which the list below
    // includes as the ray straight ahead.
    EXPECT_NEAR(ahead.x, 100.0f + 0.25f * 100.0f, 1e-3f);
    EXPECT_NEAR(ahead.y, 50.0f + 0.5f * 50.0f, 1e-3f);
    for (const glm::vec2 pixel : {glm::vec2(0, 0), glm::vec2(125, 75), glm::vec2(190, 10)}) {
        const Ray ray = camera.RayThroughPixel(pixel);
        const glm::vec3 point = ray.GetPoint(12.0f);
        const glm::vec3 screen = camera.PixelOf(point);
        EXPECT_NEAR(screen.x, pixel.x, 1e-2f);
        EXPECT_NEAR(screen.y, pixel.y, 1e-2f);
        const glm::vec4 clip = camera.ProjectionMatrix() * camera.ViewMatrix() * glm::vec4(point, 1.0f);
        EXPECT_NEAR((clip.x / clip.w + 1.0f) * 0.5f * 200.0f, pixel.x, 1e-2f);
        EXPECT_NEAR((1.0f - clip.y / clip.w) * 0.5f * 100.0f, pixel.y, 1e-2f);
    }
}

TEST_F(CameraTest, OutOfRangeSettingsAreRefused) {
    // Both ends are excluded: the tangent of half the angle is 0 at 0 degrees and unbounded at
    // 180.
    EXPECT_THROW(camera.SetFieldOfView(0.0f), std::invalid_argument);
    EXPECT_THROW(camera.SetFieldOfView(180.0f), std::invalid_argument);
    EXPECT_THROW(camera.SetNearClip(0.0f), std::invalid_argument);
    EXPECT_THROW(camera.SetFarClip(-1.0f), std::invalid_argument);
    // NaN fails every ordered comparison, so a check written as "refuse if <= 0" would let it
    // pass.
    EXPECT_THROW(camera.SetNearClip(std::nanf("")), std::invalid_argument);
    EXPECT_EQ(camera.FieldOfView(), 90.0f);
}

TEST(CameraLoadingTest, LoadsFromJsonAndRefusesBadValuesWithTheirLocation) {
    AssetStore store(std::filesystem::temp_directory_path());
    const auto good = store.ParseTemplate(
        Json::parse(R"({"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 40, "nearClip": 0.5,
                        "farClip": 200}]})"),
        "camera.json");
    Scene scene;
    const Camera& camera = *scene.Instantiate(*good)->Find<Camera>();
    EXPECT_EQ(camera.FieldOfView(), 40.0f);
    EXPECT_EQ(camera.NearClip(), 0.5f);
    EXPECT_EQ(camera.FarClip(), 200.0f);

    try {
        // The bad angle must be refused at parsing, before anything is instantiated, and the error
        // must point at the member inside the document.
        store.ParseTemplate(
            Json::parse(R"({"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 200}]})"),
            "camera.json");
        ADD_FAILURE() << "a field of view of 200 degrees was accepted";
    } catch (const AssetError& error) {
        EXPECT_EQ(error.Pointer(), "/components/0/fieldOfView");
    }
}

} // namespace
} // namespace Engine
