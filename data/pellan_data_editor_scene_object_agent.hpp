#pragma once

#include "data/i_pellan_data_editor_scene_object_agent.hpp"
#include "engine/core/component.hpp"

/// Base of agent components: put a derived one on a scene object to give the data editor its nodes.
class PellanDataEditorSceneObjectAgent : public Engine::Component, public IPellanDataEditorSceneObjectAgent {
public:
    std::shared_ptr<const std::vector<TreeNode>>
    GetNodes(const Engine::Ref<Engine::SceneObject>& go) override = 0;
    void OnInspectorGUI(TreeNode& rootNode) override = 0;

protected:
    PellanDataEditorSceneObjectAgent() = default;
};
