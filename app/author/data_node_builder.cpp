/*
 * Turns a described object into a DataNode tree by walking its annotated members. ObjectNode
 * handles engine objects and guards against cycles, RecordNode fills one node, and AddElements
 * turns a member's JSON value into child nodes, calling back into the other two. Member values
 * pass through JSON whether they come from a live object or from a record written inside another,
 * so both take the same route. The reference collector is the context for writing values and later
 * resolves the references in them.
 */
#include "app/author/data_node_builder.hpp"

#include "data/data_editor_annotations.hpp"
#include "data/member_info.hpp"
#include "data/reflection_utility.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/component.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/type_description.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace Author {

namespace DE = PellanCollections::DataEditor;
using DE::MemberInfo;

namespace {

// The record type a member's values are declared as: "vector<shared<StageSettingItem>>" holds
// StageSettingItem records. Nullptr when the member does not hold described records.
const Engine::TypeDescription* DeclaredRecordType(const Engine::MemberDescription& member) {
    // The view below points into this string, which is why it is kept in a local.
    const std::string typeName = member.TypeName();
    std::string_view name = typeName;
    // Repeats until a pass strips nothing, so nested wrappers come off from the outside in:
    // "vector<shared<X>>" becomes "shared<X>" and then "X".
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const std::string_view wrapper : {"vector<", "shared<", "Ref<"}) {
            if (name.substr(0, wrapper.size()) == wrapper && name.back() == '>') {
                name = name.substr(wrapper.size(), name.size() - wrapper.size() - 1);
                stripped = true;
            }
        }
    }
    return Engine::TypeRegistry::Find(name);
}

// The type of a record written inside another: the declared one, or the one its "type" names when
// the writer marked a derived type (and "type" is not a member of the record itself).
const Engine::TypeDescription* RecordTypeOf(const Engine::Json& json,
                                            const Engine::TypeDescription* declared) {
    const auto it = json.find("type");
    if (it != json.end() && it->is_string() && (declared == nullptr || !declared->FindMember("type"))) {
        // A name the registry does not know falls through to the declared type, which may itself
        // be nullptr.
        if (const auto* named = Engine::TypeRegistry::Find(it->get<std::string>())) {
            return named;
        }
    }
    return declared;
}

// The first member marked with an `A`: the one whose value the editor shows.
template <class A>
std::optional<MemberInfo> FirstWith(const std::vector<MemberInfo>& members) {
    std::vector<MemberInfo> filtered = DE::ReflectionUtility::FilterWithAttribute<A>(members);
    if (filtered.empty()) {
        return std::nullopt;
    }
    return filtered.front();
}

} // namespace

DataNode DataNodeBuilder::Build(const Engine::Object& record) {
    if (Engine::TypeRegistry::Of(record) == nullptr) {
        throw std::invalid_argument("the record's type has no description");
    }
    // A build that ended in an exception can leave entries behind, and these would show up as
    // false repeats.
    _path.clear();
    return ObjectNode(record);
}

DataNode DataNodeBuilder::ObjectNode(const Engine::Object& object) {
    const Engine::TypeDescription* type = Engine::TypeRegistry::Of(object);
    // Casting to void pointer yields the address of the complete object, which fits the dynamic
    // type that the registry was asked for. AdjustTo needs that pairing.
    const Source source{type, dynamic_cast<const void*>(&object), &object, nullptr};
    // The path holds just the objects between the root and this node. A record reached through two
    // siblings is therefore expanded twice; only one that contains itself becomes a repeat.
    if (std::find(_path.begin(), _path.end(), &object) != _path.end()) {
        // Shown with the same title, but nothing below it: that is where the walk came from.
        DataNode node = RecordNode(source, false);
        // Copies the heading alone, so description, icon and colour tag are not printed a second
        // time.
        DataNode repeat;
        repeat.kind = DataNode::Kind::Repeat;
        repeat.title = std::move(node.title);
        repeat.typeName = std::move(node.typeName);
        repeat.file = std::move(node.file);
        return repeat;
    }
    _path.push_back(&object);
    DataNode node = RecordNode(source, true);
    _path.pop_back();
    return node;
}

// Fills a node from either kind of source. When source.json is set, members are looked up in it by
// name; otherwise they are written from the live object at source.self. Inline records have no
// object, so they also have no file and cannot borrow a name for their title.
DataNode DataNodeBuilder::RecordNode(const Source& source, bool withChildren) {
    DataNode node;
    node.typeName = source.type->Name();
    const auto* asset = dynamic_cast<const Engine::Asset*>(source.object);
    if (asset != nullptr) {
        node.file = asset->AssetPath();
    }

    auto valueOf = [&](const MemberInfo& member) -> Engine::Json {
        if (source.json != nullptr) {
            const auto it = source.json->find(member.Name());
            // A key left out of an inline record reads as null, which gives an empty slot when the
            // member holds child nodes.
            return it != source.json->end() ? *it : Engine::Json(nullptr);
        }
        // The getter expects the part of the object that declares the member, so the address is
        // moved from the dynamic type to that base first.
        return member.Member()->Write(source.type->AdjustTo(member.DeclaringType(), source.self),
                                      _references);
    };
    auto textOf = [&](const std::optional<MemberInfo>& member) -> std::string {
        if (!member || member->GetKind() != MemberInfo::Kind::Member) {
            return {};
        }
        if (source.object != nullptr) {
            std::string text;
            // A string is read directly when possible; other values go through JSON and the
            // collector's text form.
            if (DE::ReflectionUtility::TryGetValue<std::string>(*member, *source.object, text)) {
                return text;
            }
        }
        return _references.Text(valueOf(*member));
    };

    const std::vector<MemberInfo> members = MemberInfo::AllOf(*source.type);
    node.title = textOf(FirstWith<DE::NodeTitleAttribute>(members));
    node.description = textOf(FirstWith<DE::NodeDescriptionAttribute>(members));
    node.icon = textOf(FirstWith<DE::NodeIconAttribute>(members));
    node.colorTag = textOf(FirstWith<DE::NodeColorTagAttribute>(members));
    // An empty title value is treated like a missing one: an asset gives its own name, a component
    // that of its scene object.
    if (node.title.empty()) {
        if (asset != nullptr) {
            node.title = asset->Name();
        } else if (const auto* component = dynamic_cast<const Engine::Component*>(source.object)) {
            node.title = component->GetObject().Name();
        } else {
            node.title = "(untitled)";
        }
    }

    for (const MemberInfo& member : members) {
        if (!withChildren) {
            break;
        }
        if (member.GetKind() == MemberInfo::Kind::Method) {
            if (const auto* action = member.FindAnnotation<DE::NodeActionAttribute>()) {
                // Without a name in the annotation the method's own name is used, the same choice
                // that NodeActions makes.
                node.actions.push_back(action->actionName.value_or(member.Name()));
            }
            continue;
        }
        const Engine::TypeDescription* declared = DeclaredRecordType(*member.Member());
        // A member carrying both annotations counts as a plain element, because the grouped one is
        // tested second.
        if (member.HasAnnotation<DE::NodeElementAttribute>()) {
            AddElements(valueOf(member), declared, node.children);
        } else if (const auto* grouped = member.FindAnnotation<DE::NodeGroupedElementAttribute>()) {
            DataNode group;
            group.kind = DataNode::Kind::Group;
            group.title = grouped->displayName;
            AddElements(valueOf(member), declared, group.children);
            // A null member yields an empty-slot child, so its group is not empty and hideIfEmpty
            // does not hide it. An empty array adds no child and does.
            if (!group.children.empty() || !grouped->hideIfEmpty) {
                node.children.push_back(std::move(group));
            }
        }
    }
    return node;
}

void DataNodeBuilder::AddElements(const Engine::Json& value, const Engine::TypeDescription* declared,
                                  std::vector<DataNode>& out) {
    // Nested arrays are flattened into the same list, in order.
    if (value.is_array()) {
        for (const Engine::Json& element : value) {
            AddElements(element, declared, out);
        }
        return;
    }
    DataNode leaf;
    if (value.is_null()) {
        leaf.kind = DataNode::Kind::Empty;
        out.push_back(std::move(leaf));
        return;
    }
    // References are tried before inline records, so an object value that the collector resolves
    // is followed to its target and not read as a record.
    if (const auto target = _references.TargetOf(value); !target.IsEmpty()) {
        if (const Engine::Object* object = target.Get();
            object != nullptr && Engine::TypeRegistry::Of(*object) != nullptr) {
            out.push_back(ObjectNode(*object));
            return;
        }
        leaf.kind = DataNode::Kind::Value;
        leaf.title = ReferenceCollector::Describe(target);
        out.push_back(std::move(leaf));
        return;
    }
    if (value.is_object()) {
        if (const Engine::TypeDescription* type = RecordTypeOf(value, declared)) {
            // The source keeps a pointer to this value, which is enough because the node is
            // finished before the caller's JSON goes away.
            out.push_back(RecordNode({type, nullptr, nullptr, &value}, true));
            return;
        }
    }
    leaf.kind = DataNode::Kind::Value;
    leaf.title = _references.Text(value);
    out.push_back(std::move(leaf));
}

} // namespace Author
