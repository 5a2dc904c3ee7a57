#pragma once

#include "engine/core/annotation.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// How records ask the authoring tool's data editor to show them: as a tree of nodes whose titles,
// descriptions, icons and colour tags come from annotated members, whose children come from
// members holding records, and whose actions are annotated methods. The game never reads these.
//
// Attach them through the type descriptions (describe.hpp):
//
//     BW_DESCRIBE(MonsterData, QueryableData) {
//         d.Field("monsterName", &MonsterData::monsterName, NodeTitleAttribute{})
//          .Method("Roar", &MonsterData::Roar, NodeActionAttribute("Roar!"));
//     }
//     BW_DESCRIBE(StageSetting, Engine::DataAsset) {
//         d.AnnotateType(OpenWithPellanDataEditor(true)) ...
//     }
//
// The engine refuses a second annotation of one type on the same member (`DescriptionError`).
// Where each may go (classes, members, methods) is checked by `CheckAnnotationPlacement`
// (annotation_placement.hpp). Members are fields and properties alike: the descriptions read both
// through getters and do not tell them apart.
namespace PellanCollections::DataEditor {

/// On a class: assets of the class open in the data editor when `openWithDataEditor` is true.
class OpenWithPellanDataEditor : public Engine::Annotation {
public:
    explicit OpenWithPellanDataEditor(bool openWithDataEditor) : openWithDataEditor(openWithDataEditor) {}
    /// Set only by the constructor.
    const bool openWithDataEditor;
};

/// On a member: its value is the node's title.
class NodeTitleAttribute : public Engine::Annotation {};

/// On a member: its value is the node's description.
class NodeDescriptionAttribute : public Engine::Annotation {};

/// On a member: its value is the node's icon.
class NodeIconAttribute : public Engine::Annotation {};

/// On a member: its value is the node's colour tag.
class NodeColorTagAttribute : public Engine::Annotation {};

/// On a member: the records it holds are child nodes.
class NodeElementAttribute : public Engine::Annotation {};

/// On a member: the records it holds are child nodes gathered under a grouping node.
class NodeGroupedElementAttribute : public Engine::Annotation {
public:
    NodeGroupedElementAttribute(std::string displayName, bool findTree, bool hideIfEmpty)
        : findTree(findTree), hideIfEmpty(hideIfEmpty), displayName(std::move(displayName)) {}

    bool findTree;
    bool hideIfEmpty;
    /// The grouping node's name.
    std::string displayName;
};

/// On a method without arguments: it is offered as an action on the node.
class NodeActionAttribute : public Engine::Annotation {
public:
    NodeActionAttribute() = default;
    explicit NodeActionAttribute(std::string actionName) : actionName(std::move(actionName)) {}

    /// The action's label; none by default (the editor then uses the method's name).
    std::optional<std::string> actionName;
    std::vector<std::string> userTags;
};

/// On a field: a description of it. Deprecated: put the text in the record's description member.
class [[deprecated(
    "describe the record through a member marked NodeDescriptionAttribute")]] FieldDescriptionAttribute
    : public Engine::Annotation {
public:
    explicit FieldDescriptionAttribute(std::string description) : description(std::move(description)) {}
    /// Set only by the constructor.
    const std::string description;
};

} // namespace PellanCollections::DataEditor

namespace PellanCollections::DataEditor::Editor {

/// On a property: it is a custom element of the node.
class NodeCustomElementAttribute : public Engine::Annotation {};

/// On a method without arguments: it runs when the node is double-clicked.
class NodeOnDoubleClickAttribute : public Engine::Annotation {
public:
    std::vector<std::string> userTags;
};

/// On a method without arguments: it runs when the node is selected.
class NodeOnSelectedAttribute : public Engine::Annotation {
public:
    std::vector<std::string> userTags;
};

} // namespace PellanCollections::DataEditor::Editor
