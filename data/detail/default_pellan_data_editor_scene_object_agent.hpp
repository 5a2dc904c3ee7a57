#pragma once

#include "data/i_pellan_data_editor_scene_object_agent.hpp"
#include "engine/core/ref.hpp"

/// The agent the data editor uses for a scene object without an agent component: no nodes, no panel.
class DefaultPellanDataEditorSceneObjectAgent : public IPellanDataEditorSceneObjectAgent {
public:
    static constexpr float iconSize = 24.0f;
    static constexpr float bigIconSize = 38.0f;

    /// The scene object shown; the game never reads it.
    Engine::Ref<Engine::SceneObject> go;

    /// One shared empty list, whatever `go` is.
    std::shared_ptr<const std::vector<TreeNode>>
    GetNodes(const Engine::Ref<Engine::SceneObject>& go) override;
    /// Does nothing.
    void OnInspectorGUI(TreeNode& rootNode) override;
};
