/*
 * Gives an object one uniform vertex colour without changing the mesh it shares with others.
 * OnEnable finds the filter and renderer, builds a private mesh from the drawn positions, sizes
 * the colour list to it and hands over to SetVertexColor, which fills the list, attaches the
 * private mesh to the renderer as its colour stream and uploads it.
 */
#include "stage/vertex_color_override.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/graphics/mesh.hpp"
#include "engine/graphics/mesh_view.hpp"

#include <algorithm>

BW_DESCRIBE(VertexColorOverride, Engine::Component) {
    // Only vertexColor is stored; the other fields are found or rebuilt at run time.
    d.Field("meshFilter", &VertexColorOverride::meshFilter)
        .NotStored()
        .Field("meshRenderer", &VertexColorOverride::meshRenderer)
        .NotStored()
        .Field("vertexColor", &VertexColorOverride::vertexColor)
        .Accessor<Engine::Ref<Engine::Mesh>>(
            "meshEdited",
            [](const VertexColorOverride& self) { return Engine::Ref<Engine::Mesh>(self.meshEdited.get()); },
            {})
        .NotStored()
        .Field("colorsEdited", &VertexColorOverride::colorsEdited)
        .NotStored()
        .Field("lastFrameCount", &VertexColorOverride::lastFrameCount)
        .NotStored()
        .Field("lastApplyColor", &VertexColorOverride::lastApplyColor)
        .NotStored();
}

VertexColorOverride::VertexColorOverride() = default;
VertexColorOverride::~VertexColorOverride() = default;

void VertexColorOverride::OnReset() {
    meshFilter = GetObject().Find<Engine::MeshFilter>();
    meshRenderer = GetObject().Find<Engine::MeshRenderer>();
}

void VertexColorOverride::OnEnable() {
    if (!meshFilter) {
        meshFilter = GetObject().Find<Engine::MeshFilter>();
    }
    if (!meshRenderer) {
        meshRenderer = GetObject().Find<Engine::MeshRenderer>();
    }
    meshEdited = std::make_shared<Engine::Mesh>(Name() + " (vertex colours)");
    const Engine::Mesh* shared = meshFilter ? meshFilter->DrawnMesh() : nullptr;
    if (shared != nullptr && shared->IsReadable()) {
        // Copying the positions gives the private mesh the same vertex count as the drawn one, so
        // the colours line up vertex for vertex.
        const auto positions = shared->Positions();
        meshEdited->SetPositions(std::vector<glm::vec3>(positions.begin(), positions.end()));
    }
    colorsEdited.assign(meshEdited->VertexCount(), Engine::Color());
    SetVertexColor(*this, vertexColor);
}

void VertexColorOverride::SetVertexColor(VertexColorOverride& vco, const Engine::Color& color) {
    const Engine::Scene* scene = vco.GetScene();
    if (scene == nullptr || vco.meshEdited == nullptr) {
        return;
    }
    const std::int64_t frame = scene->Clock().FrameCount();
    // Allows one applied colour per frame: after a change in frame 120, another call in frame 120
    // is dropped, not queued. _hasApplied keeps the starting value of lastFrameCount from blocking
    // the first one.
    if (vco._hasApplied && frame <= vco.lastFrameCount) {
        return;
    }
    if (vco.lastApplyColor == color) {
        return;
    }
    // Clamped before narrowing, so frame 2147483648 is kept as 2147483647 instead of wrapping to a
    // negative number.
    vco.lastFrameCount = static_cast<std::int32_t>(std::min<std::int64_t>(frame, INT32_MAX));
    std::fill(vco.colorsEdited.begin(), vco.colorsEdited.end(), color);
    // After the first upload the copy's data is gone: like any released mesh it can no longer change.
    if (vco.meshEdited->IsReadable() && vco.colorsEdited.size() == vco.meshEdited->VertexCount()) {
        vco.meshEdited->SetColors(vco.colorsEdited);
    }
    vco.lastApplyColor = color;
    vco._hasApplied = true;
    if (vco.meshRenderer) {
        vco.meshRenderer->SetColourStream(vco.meshEdited);
    }
    // Comes after SetColors so that the upload carries the new colours.
    vco.meshEdited->Upload();
}
