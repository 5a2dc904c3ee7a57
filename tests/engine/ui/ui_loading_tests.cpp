/*
 * Checks that UI components load from JSON with their values and sprites, and that the type
 * registry describes their members. For the loading tests the fixture writes a real one-pixel PNG
 * into a temporary assets folder and opens an AssetStore on it; templates are parsed through that
 * store and then instantiated into a scene. Unreadable and missing images must raise an AssetError
 * that names the file. The registry test needs neither folder nor store.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "engine/core/asset_store.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/type_description.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_rect.hpp"

#include <stb/stb_image_write.h>

namespace Engine {
namespace {

// One folder per process and test, so concurrent runs of the suite do not share files.
std::string UniqueName(const std::string& prefix) {
    // current_test_info() is null when no test is running, so this may be called from SetUp or a
    // test body, but not from a static initialiser.
    return prefix + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// An assets folder with one icon, removed after the test.
class UiLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / UniqueName("bw_ui_loading_");
        std::filesystem::create_directories(root / "icons");
        const unsigned char pixel[] = {255, 128, 0, 255};
        // stbi_write_png returns 0 on failure. The assertion then leaves SetUp early and the test
        // body is skipped, while TearDown still runs with an empty store.
        ASSERT_NE(stbi_write_png((root / "icons/donut.png").string().c_str(), 1, 1, 4, pixel, 4), 0);
        store = std::make_unique<AssetStore>(root);
    }
    void TearDown() override {
        // The store goes first, while the folder it was opened on still exists.
        store.reset();
        std::filesystem::remove_all(root);
    }

    std::filesystem::path root;
    std::unique_ptr<AssetStore> store;
};

const char* hudJson = R"({
  "name": "HUD",
  "components": [{"type": "UiRect"}],
  "children": [
    {"name": "Restart", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "offsetMin": [-100, -140],
       "offsetMax": [100, -60], "pivot": [0.5, 0]},
      {"type": "Button", "interactable": false}]},
    {"name": "TimeSlider", "components": [
      {"type": "UiRect"},
      {"type": "Slider", "value": 14, "minValue": 2, "maxValue": 15}]},
    {"name": "TimeText", "components": [
      {"type": "UiRect"},
      {"type": "Label", "text": "15", "color": "#FF8000", "fontScale": 1.5, "alignment": "Left"}]},
    {"name": "Icon", "components": [
      {"type": "UiRect"},
      {"type": "Image", "sprite": "icons/donut.png", "color": [1, 1, 1, 0.5], "hitTestable": false}]}
  ]
})";

TEST_F(UiLoadingTest, WidgetsLoadFromJsonAndCopyWithTheirTemplate) {
    // The name "hud.json" is just passed along with the parsed text; no such file is written. The
    // checks below read the instantiated copy, so they cover both the parsing and the copying of
    // each value.
    const auto hud = store->ParseTemplate(Json::parse(hudJson), "hud.json");
    Scene scene;
    const Ref<SceneObject> copy = scene.Instantiate(*hud);

    const Ref<SceneObject> restart = copy->FindChild("Restart");
    const UiRect& rect = *restart->Find<UiRect>();
    EXPECT_EQ(rect.anchorMin, glm::vec2(0.5f, 1));
    EXPECT_EQ(rect.offsetMax, glm::vec2(100, -60));
    EXPECT_EQ(rect.pivot, glm::vec2(0.5f, 0));
    EXPECT_FALSE(restart->Find<Button>()->interactable);

    const Slider& slider = *copy->FindChild("TimeSlider")->Find<Slider>();
    EXPECT_EQ(slider.MinValue(), 2.0f);
    EXPECT_EQ(slider.MaxValue(), 15.0f);
    // The JSON lists the value before its bounds. Put through the setters in that order, 14 would
    // be cut to the default maximum 1 and then raised to 2 by the new minimum; it must arrive as
    // 14.
    EXPECT_EQ(slider.Value(), 14.0f);

    const Label& label = *copy->FindChild("TimeText")->Find<Label>();
    EXPECT_EQ(label.text, "15");
    // FF is 255 and gives 1, 80 is 128 and gives 128/255, 00 gives 0. With no alpha digits in the
    // text, alpha is 1.
    EXPECT_EQ(label.color, Color(1, 128.0f / 255.0f, 0, 1));
    EXPECT_EQ(label.fontScale, 1.5f);
    EXPECT_EQ(label.alignment, Label::Alignment::Left);

    const Image& image = *copy->FindChild("Icon")->Find<Image>();
    ASSERT_TRUE(image.sprite);
    EXPECT_EQ(image.sprite->Width(), 1);
    // Index 1 is green, the 128 in the pixel that SetUp wrote.
    EXPECT_EQ(image.sprite->PixelAt(0, 0)[1], 128);
    EXPECT_EQ(image.sprite->AssetPath(), "icons/donut.png");
    EXPECT_EQ(image.color.a, 0.5f);
    EXPECT_FALSE(image.hitTestable);
}

TEST_F(UiLoadingTest, ASpriteIsLoadedOnceAndShared) {
    const Ref<Sprite> first = store->Load<Sprite>("icons/donut.png");
    const Ref<Sprite> second = store->Load<Sprite>("icons/donut.png");
    ASSERT_TRUE(first);
    // Comparing the pointers proves there is one shared sprite, where comparing pixels would also
    // pass for two equal copies.
    EXPECT_EQ(first.Get(), second.Get());
}

TEST_F(UiLoadingTest, AnUnreadableImageIsRefusedNamingTheFile) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the template is parsed.
    std::ofstream(root / "icons/broken.png") << "not a picture";
    const auto json =
        Json::parse(R"({"name": "Icon", "components": [{"type": "Image", "sprite": "icons/broken.png"}]})");
    try {
        (void)store->ParseTemplate(json, "icon.json");
        // Reached only if parsing did not throw: the bad sprite must be refused here, not when the
        // template is instantiated.
        FAIL() << "no error";
    } catch (const AssetError& error) {
        EXPECT_NE(std::string(error.what()).find("icons/broken.png"), std::string::npos) << error.what();
    }
}

TEST_F(UiLoadingTest, AMissingImageIsRefusedNamingTheFile) {
    try {
        (void)store->Load<Sprite>("icons/missing.png");
        // A missing file must throw; returning an empty Ref would end up here and fail.
        FAIL() << "no error";
    } catch (const AssetError& error) {
        EXPECT_NE(std::string(error.what()).find("icons/missing.png"), std::string::npos) << error.what();
    }
}

TEST(UiDescriptions, NameTheirMembersAndTheTypesTheyReferTo) {
    struct Case {
        const char* type;
        const char* member;
        const char* typeName;
    };
    // Type names are compared as exact text: a reference is written as Ref<...> around its target,
    // while colours and vectors use the short names "color" and "vec2". The mesh and particle rows
    // show that the registry also holds types from outside the UI.
    const Case cases[] = {
        {"Image", "sprite", "Ref<Sprite>"},  {"Image", "hitTestable", "bool"},
        {"Label", "color", "color"},         {"Slider", "maxValue", "float"},
        {"UiRect", "anchorMin", "vec2"},     {"Button", "interactable", "bool"},
        {"MeshFilter", "mesh", "Ref<Mesh>"}, {"ParticleEffect", "duration", "float"},
        {"MeshRenderer", "color", "color"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.member);
        const TypeDescription* type = TypeRegistry::Find(c.type);
        // Asserted, not expected, because the next line dereferences the pointer.
        ASSERT_NE(type, nullptr);
        const auto member = type->FindMember(c.member);
        ASSERT_TRUE(member);
        EXPECT_EQ(member.member->TypeName(), c.typeName);
    }
}

} // namespace
} // namespace Engine
