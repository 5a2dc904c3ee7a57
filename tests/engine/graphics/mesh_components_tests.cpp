/*
 * Checks how MeshFilter picks the mesh to draw and when MeshRenderer accepts a separate colour
 * stream. The filter tests add one source after another, or let one disappear, and compare the
 * address of the drawn mesh. The renderer test offers the box streams that differ in vertex count,
 * colours and upload state.
 */
#include "engine/core/scene.hpp"
#include "engine/graphics/mesh_view.hpp"
#include "engine/graphics/primitive_meshes.hpp"

#include <gtest/gtest.h>

namespace Engine {
namespace {

// Only the vertex count and the presence of colours matter here, not the position values.
// Positions go first because SetColors refuses a list that does not match the vertex count.
std::shared_ptr<Mesh> MeshWith(std::size_t vertices, bool colors) {
    auto mesh = std::make_shared<Mesh>("stream");
    mesh->SetPositions(std::vector<glm::vec3>(vertices));
    if (colors) {
        mesh->SetColors(std::vector<Color>(vertices, Color(1, 0, 0)));
    }
    return mesh;
}

TEST(MeshFilter, ACodeMeshWinsOverAnAssetWhichWinsOverAPrimitive) {
    Scene scene;
    MeshFilter& filter = scene.CreateObject("Box")->Add<MeshFilter>();
    // With no source set there is nothing to draw, and the result is null.
    EXPECT_EQ(filter.DrawnMesh(), nullptr);

    filter.primitive = PrimitiveKind::Box;
    EXPECT_EQ(filter.DrawnMesh(), PrimitiveMeshes::Get(PrimitiveKind::Box).get());

    Mesh asset("asset");
    filter.mesh = Ref<Mesh>(asset);
    EXPECT_EQ(filter.DrawnMesh(), &asset);

    auto code = std::make_shared<Mesh>("code");
    // The primitive and the asset stay set, so this proves precedence and not mere replacement.
    filter.SetCodeMesh(code);
    EXPECT_EQ(filter.DrawnMesh(), code.get());
}

TEST(MeshFilter, AMeshAssetThatIsGoneFallsBackToThePrimitive) {
    Scene scene;
    MeshFilter& filter = scene.CreateObject("Box")->Add<MeshFilter>();
    filter.primitive = PrimitiveKind::Sphere;
    {
        // The asset dies at the end of this block while the filter still holds its Ref, which must
        // then count as unset.
        Mesh asset("asset");
        filter.mesh = Ref<Mesh>(asset);
    }
    EXPECT_EQ(filter.DrawnMesh(), PrimitiveMeshes::Get(PrimitiveKind::Sphere).get());
}

TEST(MeshRenderer, UsesTheStreamsColoursOnlyWhenTheStreamFitsTheMesh) {
    Scene scene;
    MeshRenderer& renderer = scene.CreateObject("Box")->Add<MeshRenderer>();
    const Mesh& box = *PrimitiveMeshes::Get(PrimitiveKind::Box);
    EXPECT_FALSE(renderer.UsesColourStreamFor(box));

    struct Case {
        const char* what;
        std::size_t vertices;
        bool colors;
        bool uploaded;
        bool expected;
    };
    // The box has 24 vertices, so 24 fits and 8 does not. Upload drops the stream's CPU data, yet
    // the second case must still fit, so the check has to rely on what a mesh still knows after
    // upload.
    const Case cases[] = {
        {"fits", 24, true, false, true},
        {"fits after upload released it", 24, true, true, true},
        {"wrong vertex count", 8, true, false, false},
        {"no colours", 24, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stream = MeshWith(c.vertices, c.colors);
        if (c.uploaded) {
            stream->Upload();
        }
        renderer.SetColourStream(stream);
        EXPECT_EQ(renderer.UsesColourStreamFor(box), c.expected);
    }
    // Passing null removes the last stream.
    renderer.SetColourStream(nullptr);
    EXPECT_FALSE(renderer.UsesColourStreamFor(box));
}

} // namespace
} // namespace Engine
