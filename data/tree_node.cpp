/*
 * Defines both constructors as empty, ignoring their arguments, and registers the flag enum's one
 * name during static initialization.
 */
#include "data/tree_node.hpp"

#include "engine/core/enum_description.hpp"

TreeNode::TreeNode(const Engine::Ref<Engine::DataAsset>&) {}

TreeNode::TreeNode(NodeFlag, const Engine::Ref<Engine::DataAsset>&) {}

static const Engine::EnumRegistration<TreeNode::NodeFlag>
    nodeFlagNames("TreeNode.NodeFlag", {{"None", TreeNode::NodeFlag::None}}, true);
