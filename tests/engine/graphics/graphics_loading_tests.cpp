/*
 * Checks that mesh files and component JSON turn into working graphics objects, and that broken
 * mesh files are refused with a useful error. The fixture makes a temporary asset folder with a
 * store on top of it; tests write files there and then load them through the store. One test
 * parses a template, instantiates it in a scene and reads the components back. The other feeds in
 * malformed meshes and checks which file and JSON location the error names.
 */
#include "engine/core/asset_store.hpp"
#include "engine/core/scene.hpp"
#include "engine/graphics/mesh_view.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/graphics/primitive_meshes.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace Engine {
namespace {

// One folder per process and test, so concurrent runs of the suite do not share files.
std::string UniqueName(const std::string& prefix) {
    // current_test_info() is null when no test is running, so this may only be called from within
    // a test or its fixture.
    return prefix + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

class GraphicsLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / UniqueName("bw_graphics_loading_");
        // Creating the nested path also creates the root, and an ofstream cannot create folders
        // itself.
        std::filesystem::create_directories(root / "meshes");
        store = std::make_unique<AssetStore>(root);
    }
    void TearDown() override {
        // The store is built on this folder, so it goes away before the folder is deleted.
        store.reset();
        std::filesystem::remove_all(root);
    }

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // caller goes on to load it.
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }

    std::filesystem::path root;
    std::unique_ptr<AssetStore> store;
};

TEST_F(GraphicsLoadingTest, MeshComponentsAndParticlesLoadFromJsonAndCopyWithTheirTemplate) {
    Write("meshes/tri.mesh", R"({"positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
                                 "colors": [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1]], "indices": [0, 1, 2]})");
    const auto tree = store->ParseTemplate(Json::parse(R"({
      "name": "Crate",
      "components": [
        {"type": "MeshFilter", "primitive": "Box"},
        {"type": "MeshRenderer", "color": [0.5, 0.25, 1], "castsShadow": false},
        {"type": "ParticleEffect", "kind": "Flash", "color": "#FFFF00", "size": 2, "count": 1, "duration": 0.5}
      ],
      "children": [{"name": "Lid", "components": [{"type": "MeshFilter", "mesh": "meshes/tri.mesh"}]}]
    })"),
                                           "crate.json");
    Scene scene;
    const Ref<SceneObject> crate = scene.Instantiate(*tree);

    EXPECT_EQ(crate->Find<MeshFilter>()->DrawnMesh(), PrimitiveMeshes::Get(PrimitiveKind::Box).get());
    const MeshRenderer& renderer = *crate->Find<MeshRenderer>();
    // The JSON lists three numbers, so alpha is left to its default, as in the three-argument
    // Color.
    EXPECT_EQ(renderer.color, Color(0.5f, 0.25f, 1));
    EXPECT_FALSE(renderer.castsShadow);
    // The JSON leaves takesShadow out, so this pins its default.
    EXPECT_TRUE(renderer.takesShadow);
    const ParticleEffect& effect = *crate->Find<ParticleEffect>();
    EXPECT_EQ(effect.kind, ParticleEffect::Kind::Flash);
    // Each hex pair maps from 0-255 to 0-1: FF becomes 1 and 00 becomes 0.
    EXPECT_EQ(effect.color, Color(1, 1, 0));
    EXPECT_EQ(effect.size, 2.0f);
    EXPECT_EQ(effect.count, 1);
    EXPECT_EQ(effect.duration, 0.5f);
    // Being loaded and instantiated does not start an effect.
    EXPECT_FALSE(effect.IsPlaying());

    const Mesh* lid = crate->FindChild("Lid")->Find<MeshFilter>()->DrawnMesh();
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(lid->VertexCount(), 3u);
    EXPECT_EQ(lid->Colors()[2], Color(0, 0, 1));
    // The name comes from the file name without folder or extension: "meshes/tri.mesh" gives
    // "tri".
    EXPECT_EQ(lid->Name(), "tri");
}

TEST_F(GraphicsLoadingTest, ABadMeshFileIsRefusedWithTheFileAndTheLocation) {
    struct Case {
        const char* text;
        const char* pointer;
    };
    // Pointers count from zero, so "/positions/0/2" is the third number of the first position. A
    // bad single value is located exactly, as with the index -1, while a mismatch with the vertex
    // count points at the whole array: index 1 is out of range for one vertex and gives
    // "/indices". An unknown key is named itself.
    const Case cases[] = {
        {R"({"normals": []})", "/positions"},
        {R"({"positions": [[0, 0]]})", "/positions/0"},
        {R"({"positions": [[0, 0, "x"]]})", "/positions/0/2"},
        {R"({"positions": [[0, 0, 0]], "colors": [[1, 1, 1, 1], [1, 1, 1, 1]]})", "/colors"},
        {R"({"positions": [[0, 0, 0]], "indices": [0, 0, 1]})", "/indices"},
        {R"({"positions": [[0, 0, 0]], "indices": [-1, 0, 0]})", "/indices/0"},
        {R"({"positions": [], "uvs": []})", "/uvs"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh file name per case keeps an earlier load from affecting the next one.
        const std::string path = "meshes/bad" + std::to_string(n++) + ".mesh";
        Write(path, c.text);
        try {
            (void)store->Load<Mesh>(path);
            // Reached only if the load did not throw; the failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "no error";
        } catch (const AssetError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
            EXPECT_EQ(error.Pointer(), c.pointer) << error.what();
        }
    }
}

} // namespace
} // namespace Engine
