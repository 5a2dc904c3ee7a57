/*
 * Recomputes the derived members of the stage objects in a template file and patches just the
 * changed ones into the file's JSON. The template is loaded and its stage objects are collected
 * with copies of their stored values; then AutoInit runs on them, and the new values are compared
 * with the copies. For each difference the value is taken from the saver's JSON of the whole tree
 * and put at the same place in the document parsed from the file's text. Collecting has to come
 * before AutoInit, or the old values would be lost.
 */
#include "app/author/auto_init_file.hpp"

#include "app/author/text_file.hpp"
#include "engine/core/asset_error.hpp"
#include "engine/core/asset_store.hpp"
#include "engine/core/template.hpp"
#include "engine/core/type_description.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "stage/stage_object.hpp"
#include "stage/stage_object_split_group.hpp"

#include <algorithm>

namespace Author {

namespace {

// One stage object of the tree, where the file holds it, and its stored values before AutoInit.
struct StageObjectEntry {
    std::vector<std::size_t> childPath; ///< child indices from the root
    std::size_t componentIndex = 0;
    StageObject* object = nullptr;
    std::string where; ///< "#/Stage01/Box:StageObject", for the report
    Engine::Ref<Engine::RigidBody> rigid;
    std::vector<Engine::Ref<Engine::Collider>> colls;
    std::vector<Engine::Ref<StageObject>> elements;
};

// Children before their parents, so an inner group comes before the group that holds it.
void Collect(Engine::SceneObject& node, std::vector<std::size_t>& childPath, const std::string& namePath,
             std::vector<StageObjectEntry>& out) {
    // One childPath vector serves the whole recursion: the index is pushed before the descent and
    // popped after it, so on return it again describes this node.
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        childPath.push_back(i);
        Collect(node.Child(i), childPath, namePath + "/" + node.Child(i).Name(), out);
        childPath.pop_back();
    }
    const auto components = node.Components();
    for (std::size_t j = 0; j < components.size(); ++j) {
        // The cast also picks up types derived from StageObject. The index j counts all
        // components, as the JSON array does, and not just the stage objects.
        auto* object = dynamic_cast<StageObject*>(components[j].Get());
        if (object == nullptr) {
            continue;
        }
        StageObjectEntry entry;
        entry.childPath = childPath;
        entry.componentIndex = j;
        entry.object = object;
        const Engine::TypeDescription* type = Engine::TypeRegistry::Of(*object);
        entry.where = "#" + namePath + ":" + (type != nullptr ? type->Name() : std::string("StageObject"));
        // These copies are the baseline that AutoInitFile compares with after AutoInit.
        entry.rigid = object->rigid;
        entry.colls = object->colls;
        if (const auto* group = dynamic_cast<const StageObjectSplitGroup*>(object)) {
            entry.elements = group->elements;
        }
        out.push_back(std::move(entry));
    }
}

// Follows the child indices down from the root of a JSON tree. It serves both the file's document
// and the saver's output, so the two must list children and components in the same order as the
// loaded tree. A missing key or index makes at() throw instead of adding an entry.
Engine::Json& ComponentAt(Engine::Json& tree, const StageObjectEntry& entry) {
    Engine::Json* node = &tree;
    for (const std::size_t index : entry.childPath) {
        node = &node->at("children").at(index);
    }
    return node->at("components").at(entry.componentIndex);
}

// Sets `key` of `component` to `value`; a key the component lacks goes where the saver's order
// (`saved`) puts it among the keys that are there.
void SetMember(Engine::Json& component, const std::string& key, const Engine::Json& value,
               const Engine::Json& saved) {
    if (component.contains(key)) {
        component[key] = value;
        return;
    }
    std::vector<std::string> after;
    // Gathers the keys that the saver writes after the wanted one.
    bool seen = false;
    for (auto it = saved.begin(); it != saved.end(); ++it) {
        if (seen) {
            after.push_back(it.key());
        }
        seen = seen || it.key() == key;
    }
    Engine::Json rebuilt = Engine::Json::object();
    bool inserted = false;
    for (auto it = component.begin(); it != component.end(); ++it) {
        // The new key goes in front of the first present key that belongs after it. With saved
        // keys a, b, c and a component holding a, c, adding b makes the list {c} and the result a,
        // b, c.
        if (!inserted && std::find(after.begin(), after.end(), it.key()) != after.end()) {
            rebuilt[key] = value;
            inserted = true;
        }
        rebuilt[it.key()] = it.value();
    }
    // None of the later keys is present, so the new one goes last.
    if (!inserted) {
        rebuilt[key] = value;
    }
    component = std::move(rebuilt);
}

// How the file is indented: the leading whitespace of its second line; -1 for a one-line file.
std::pair<int, char> IndentOf(const std::string& text) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string::npos || newline + 1 >= text.size()) {
        // An indent of -1 makes dump write everything on one line.
        return {-1, ' '};
    }
    const char c = text[newline + 1] == '\t' ? '\t' : ' ';
    const std::size_t width = text.find_first_not_of(c, newline + 1) - (newline + 1);
    // A second line starting with four spaces gives {4, ' '}; one with no leading whitespace falls
    // back to two spaces.
    return {width > 0 ? static_cast<int>(width) : 2, c};
}

} // namespace

AutoInitReport AutoInitFile(const std::filesystem::path& root, const std::string& file) {
    Engine::AssetStore store(root);
    // The entries hold plain pointers into this tree, so it has to stay alive until the end of the
    // function.
    const Engine::Ref<Engine::Template> tree = store.LoadTemplate(file);

    std::vector<StageObjectEntry> entries;
    std::vector<std::size_t> childPath;
    Collect(tree->Root(), childPath, "/" + tree->Root().Name(), entries);

    AutoInitReport report;
    std::vector<std::pair<const StageObjectEntry*, std::string>> changed;
    for (const StageObjectEntry& entry : entries) {
        // AutoInit finishes on every entry before any comparison, so the report and the saved JSON
        // both reflect the final state of the tree.
        entry.object->AutoInit();
    }
    for (const StageObjectEntry& entry : entries) {
        auto note = [&](const char* member) {
            // This stores the address of an element of entries, which must therefore not grow or
            // be reordered from here on.
            changed.emplace_back(&entry, member);
            report.changes.push_back(entry.where + " " + member);
        };
        if (!(entry.object->rigid == entry.rigid)) {
            note("rigid");
        }
        if (entry.object->colls != entry.colls) {
            note("colls");
        }
        if (const auto* group = dynamic_cast<const StageObjectSplitGroup*>(entry.object);
            group != nullptr && group->elements != entry.elements) {
            note("elements");
        }
    }
    if (changed.empty()) {
        return report;
    }

    const std::filesystem::path path = store.ResolvePath(file);
    const std::string text = TextFile::Read(path);
    // Patching the document as parsed, and not writing out the saver's version, is what keeps
    // untouched members as the file has them.
    Engine::Json document = Engine::Json::parse(text);
    Engine::Json saved = store.TemplateToJson(*tree);
    for (const auto& [entry, member] : changed) {
        const Engine::Json& savedComponent = ComponentAt(saved, *entry);
        SetMember(ComponentAt(document, *entry), member, savedComponent.at(member), savedComponent);
    }
    const auto [indent, indentChar] = IndentOf(text);
    std::string output = document.dump(indent, indentChar);
    // dump adds no final newline, so the file's own is put back when it had one.
    if (!text.empty() && text.back() == '\n') {
        output += '\n';
    }
    TextFile::Replace(path, output);
    report.written = true;
    return report;
}

} // namespace Author
