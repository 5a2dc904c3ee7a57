/*
 * Answers the data editor with an empty node list that is built once, at the first call, and
 * shared by all later ones.
 */
#include "data/detail/default_pellan_data_editor_scene_object_agent.hpp"

#include "engine/core/scene_object.hpp"

std::shared_ptr<const std::vector<TreeNode>>
DefaultPellanDataEditorSceneObjectAgent::GetNodes(const Engine::Ref<Engine::SceneObject>&) {
    static const auto empty = std::make_shared<const std::vector<TreeNode>>();
    return empty;
}

void DefaultPellanDataEditorSceneObjectAgent::OnInspectorGUI(TreeNode&) {}
