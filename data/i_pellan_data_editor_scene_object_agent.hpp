#pragma once

#include "data/tree_node.hpp"
#include "engine/core/ref.hpp"

#include <memory>
#include <vector>

namespace Engine {
class SceneObject;
} // namespace Engine

/// Gives the data editor the nodes of a scene object, and draws the agent's own panel.
class IPellanDataEditorSceneObjectAgent {
public:
    virtual ~IPellanDataEditorSceneObjectAgent() = default;

    /// The nodes the editor shows for the scene object `go`. Never null.
    virtual std::shared_ptr<const std::vector<TreeNode>>
    GetNodes(const Engine::Ref<Engine::SceneObject>& go) = 0;

    /// Draws the agent's panel for `rootNode`; the editor calls it.
    virtual void OnInspectorGUI(TreeNode& rootNode) = 0;

protected:
    IPellanDataEditorSceneObjectAgent() = default;
    IPellanDataEditorSceneObjectAgent(const IPellanDataEditorSceneObjectAgent&) = default;
    IPellanDataEditorSceneObjectAgent& operator=(const IPellanDataEditorSceneObjectAgent&) = default;
};
