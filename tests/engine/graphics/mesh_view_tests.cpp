/*
 * Checks MeshView, a single component that both chooses the mesh to draw and decides whether a
 * separate colour stream applies. Sources are added from weakest to strongest, or destroyed, and
 * the drawn mesh is compared by address. Colour streams are then tried against the box mesh.
 */
#include "engine/core/scene.hpp"
#include "engine/graphics/mesh_view.hpp"
#include "engine/graphics/primitive_meshes.hpp"

#include <gtest/gtest.h>

namespace Engine {
namespace {

// Builds a stream whose count and colours are the only things the tests look at. SetColors needs
// the positions in place, as its list must match their number.
std::shared_ptr<Mesh> MeshWith(std::size_t vertices, bool colors) {
    auto mesh = std::make_shared<Mesh>("stream");
    mesh->SetPositions(std::vector<glm::vec3>(vertices));
    if (colors) {
        mesh->SetColors(std::vector<Color>(vertices, Color(1, 0, 0)));
    }
    return mesh;
}

TEST(MeshView, ACodeMeshWinsOverAnAssetWhichWinsOverAPrimitive) {
    Scene scene;
    MeshView& view = scene.CreateObject("Box")->Add<MeshView>();
    EXPECT_EQ(view.DrawnMesh(), nullptr);

    view.primitive = PrimitiveKind::Box;
    EXPECT_EQ(view.DrawnMesh(), PrimitiveMeshes::Get(PrimitiveKind::Box).get());

    Mesh asset("asset");
    // The Ref points at this local mesh, hence the comparison with its own address.
    view.mesh = Ref<Mesh>(asset);
    EXPECT_EQ(view.DrawnMesh(), &asset);

    auto code = std::make_shared<Mesh>("code");
    // Asset and primitive are still set, so the code mesh has to win over both.
    view.SetCodeMesh(code);
    EXPECT_EQ(view.DrawnMesh(), code.get());
}

TEST(MeshView, AMeshAssetThatIsGoneFallsBackToThePrimitive) {
    Scene scene;
    MeshView& view = scene.CreateObject("Box")->Add<MeshView>();
    view.primitive = PrimitiveKind::Sphere;
    {
        Mesh asset("asset");
        view.mesh = Ref<Mesh>(asset);
    }
    // The asset was destroyed with the block above; the view must notice this and not return a
    // dangling pointer.
    EXPECT_EQ(view.DrawnMesh(), PrimitiveMeshes::Get(PrimitiveKind::Sphere).get());
}

TEST(MeshView, UsesTheStreamsColoursOnlyWhenTheStreamFitsTheMesh) {
    Scene scene;
    MeshView& view = scene.CreateObject("Box")->Add<MeshView>();
    const Mesh& box = *PrimitiveMeshes::Get(PrimitiveKind::Box);
    // Without a stream there is nothing to use.
    EXPECT_FALSE(view.UsesColourStreamFor(box));

    struct Case {
        const char* what;
        std::size_t vertices;
        bool colors;
        bool uploaded;
        bool expected;
    };
    // A stream fits when it has colours and as many vertices as the box, which is 24. An uploaded
    // stream has lost its CPU data but still fits, so the decision must not read the colours
    // themselves.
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
        view.SetColourStream(stream);
        EXPECT_EQ(view.UsesColourStreamFor(box), c.expected);
    }
    // Null clears the stream set by the last case.
    view.SetColourStream(nullptr);
    EXPECT_FALSE(view.UsesColourStreamFor(box));
}

} // namespace
} // namespace Engine
