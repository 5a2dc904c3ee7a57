#pragma once

#include "engine/core/data_asset.hpp"
#include "engine/core/ref.hpp"

/// A node of the data editor's tree. The editor itself belongs to the authoring tool; the game
/// carries only the constructors, which store nothing.
class TreeNode {
public:
    /// How a node is shown; a flag set.
    enum class NodeFlag : int {
        None = 0,
    };

    /// A node for the data asset `dataObj`.
    explicit TreeNode(const Engine::Ref<Engine::DataAsset>& dataObj);
    /// A node with flags for the data asset `dataObj`.
    TreeNode(NodeFlag nodeFlag, const Engine::Ref<Engine::DataAsset>& dataObj);
};

constexpr TreeNode::NodeFlag operator|(TreeNode::NodeFlag a, TreeNode::NodeFlag b) {
    return static_cast<TreeNode::NodeFlag>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr TreeNode::NodeFlag operator&(TreeNode::NodeFlag a, TreeNode::NodeFlag b) {
    return static_cast<TreeNode::NodeFlag>(static_cast<int>(a) & static_cast<int>(b));
}
