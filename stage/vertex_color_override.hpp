#pragma once

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class Mesh;
class MeshView;
} // namespace Engine

/// Gives one rendered object its own flat vertex colour without changing the mesh that other objects
/// share: it makes a copy of the shared mesh's positions carrying the colours and hands it to the
/// object's `MeshView` as its colour stream, then uploads it and frees its main-memory copy.
///
/// Needs a `MeshView` on its object. The authoring tool also runs it while a
/// scene is edited so the colours show there; headless runs have no edit mode, so only the play-time
/// behaviour exists here.
///
/// Main thread only.
class VertexColorOverride : public Engine::Component {
public:
    /// The object's `MeshView`, as the one that holds the mesh; cached on reset, and on enable when
    /// missing (not stored).
    Engine::Ref<Engine::MeshView> meshFilter;
    /// The object's `MeshView` again, as the one that draws it (one component does both); cached like
    /// `meshFilter` (not stored).
    Engine::Ref<Engine::MeshView> meshRenderer;
    /// The colour to apply to every vertex. Stored; white by default.
    Engine::Color vertexColor = Engine::Color::White();
    /// This object's own copy of the vertex positions, carrying the colours (not stored). Made anew on
    /// every enable; after its first application it lives on the graphics device only.
    std::shared_ptr<Engine::Mesh> meshEdited;
    /// One colour per vertex of `meshEdited` (not stored).
    std::vector<Engine::Color> colorsEdited;
    /// Engine frame number of the last application (not stored).
    std::int32_t lastFrameCount = 0;
    /// The colour last applied (not stored; kept across disable and enable).
    Engine::Color lastApplyColor = Engine::Color::White();

    VertexColorOverride();
    ~VertexColorOverride() override;

    /// Applies `color` to `vco`: at most once per engine frame, and only when it
    /// differs (exactly) from the colour last applied. Fills `colorsEdited`, gives them to `meshEdited`,
    /// makes that the view's colour stream, then uploads it and releases its CPU copy.
    /// Once released, a later application cannot change the stream's colours any more (the next enable
    /// makes a fresh copy). Does nothing before the component was first enabled.
    /// Cost: linear in the vertex count, plus one upload.
    static void SetVertexColor(VertexColorOverride& vco, const Engine::Color& color);

protected:
    /// Caches the `MeshView` in both references.
    void OnReset() override;
    /// Caches missing components, builds `meshEdited` and `colorsEdited`, and applies `vertexColor`.
    void OnEnable() override;

private:
    // Whether any colour was applied yet. The frame guard counts only after a first application:
    // without this, an object enabled in frame 0 (the first stage, entered before the first frame)
    // would never get its colour, since `lastFrameCount` starts at 0.
    bool _hasApplied = false;
};
