/*
 * Builds engine objects from authored JSON: templates, scenes, and data assets whose top-level
 * "type" names a described type. Object trees take two passes over the same JSON: the first
 * creates the objects and attaches their components, the second fills in the described members, so
 * a reference can name an object that stands later in the file. The reader also resolves the text
 * references those members hold, looking in its own tree, in the store's cache, or in another file
 * it has the store load. The lookup tables used for this are filled on first use and not
 * refreshed, so they depend on the first pass being finished.
 */
#include "engine/core/detail/asset_reader.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/detail/type_name.hpp"
#include "engine/core/file_io.hpp"
#include "engine/core/json_nesting.hpp"
#include "engine/core/plain_json.hpp"
#include "engine/core/value_traits.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace Engine {
namespace fs = std::filesystem;

namespace {

// Authored files are kilobytes; this keeps a stray huge file from being read whole.
constexpr std::size_t maxAssetFileBytes = 64 << 20;

// Finds a readable name for an error message by comparing the text of the C++ type name with each
// described type. A type without a description falls back to its demangled name, less the eight
// characters of "Engine::", so "Engine::Object" would read "Object".
std::string TargetName(const RefTargetType& target) {
    for (const TypeDescription* type : TypeRegistry::All()) {
        if (std::string_view(type->Type().name()) == target.name) {
            return type->Name();
        }
    }
    std::string name = detail::DemangledName(target.name);
    if (name.rfind("Engine::", 0) == 0) {
        name = name.substr(8);
    }
    return name;
}

// `typeid` on a reference to a polymorphic object gives its dynamic type, so the message names the
// concrete class and not `Object`.
std::string DescribeObject(const Object& object) {
    return detail::ReadableTypeName(typeid(object));
}

} // namespace

// `tree` is not owned and may be null. While it is null, references without a file part fail and
// references to other files may be deferred; the methods that read object trees set it themselves.
AssetStore::Reader::Reader(AssetStore& store, std::string file, Template* tree)
    : JsonReadContext(std::move(file)), _store(store), _tree(tree) {}

// Tries the quick reader first and goes on to the nesting check and the full parser only when that
// declines the text. Failures are thrown with `relative`, so messages show the short path and not
// the absolute one.
Json AssetStore::Reader::ParseFile(const fs::path& absolute, const std::string& relative) {
    std::string text;
    // An empty string means the read succeeded; otherwise it holds the reason.
    if (const std::string failure = ReadRegularFile(absolute, maxAssetFileBytes, text); !failure.empty()) {
        throw AssetError(relative, "", "cannot read the file: " + failure);
    }
    // Authored files are plain JSON, which the quick reader takes; anything else, and every
    // error, is the full parser's.
    if (std::optional<Json> plain = ParsePlainJson(text)) {
        return std::move(*plain);
    }
    // Runs on the raw text ahead of the full parser, so a file nested beyond `maxJsonNesting` is
    // refused before any tree is built from it.
    if (const auto tooDeep = FindTooDeepNesting(text)) {
        throw AssetError(relative, "", "not accepted: " + tooDeep->Describe(maxJsonNesting));
    }
    try {
        return Json::parse(text);
    } catch (const Json::exception& error) {
        // A number too large for a double is an out-of-range error, not a parse error.
        throw AssetError(relative, "", std::string("not valid JSON: ") + error.what());
    }
}

// Chooses the kind of file by its top-level keys: "roots" is refused as a scene, "type" makes a
// data asset, and anything else is read as the root object of a template.
void AssetStore::Reader::ReadAssetFile(const Json& json) {
    if (!json.is_object()) {
        throw AssetError(File(), "", "expected a JSON object at the top of the file");
    }
    if (json.contains("roots")) {
        // Has its own error type so that `ResolveReference` can catch it and explain the mistake
        // in terms of the reference that led here.
        throw SceneFileError(File(), "", "a scene file; load it into a scene (LoadScene)");
    }
    if (auto it = json.find("type"); it != json.end()) {
        ReadDataAsset(json, *it);
        return;
    }
    auto tree = std::make_unique<Template>();
    Template& raw = *tree;
    // Must be set before members are read: references without a file part are looked up in this
    // tree.
    _tree = &raw;
    const std::string name = ReadName(json);
    raw.SetName(name);
    SceneObject& root = raw.AddRoot(name);
    BuildObject(json, root);
    // Cached once all objects exist but before their members are read. If a member names another
    // file that refers back to this one, that file finds this tree in the cache instead of loading
    // it again. `raw` and `root` stay usable because only the owning pointer moves.
    _store.Cache(File(), std::move(tree));
    ReadObjectMembers(json, root);
}

// Leaves `_tree` alone, since a data asset has no objects of its own. The type is checked in full
// before anything is created, and those errors are reported under "type".
void AssetStore::Reader::ReadDataAsset(const Json& json, const Json& typeName) {
    const TypeDescription* type = nullptr;
    {
        auto scope = Enter("type");
        if (!typeName.is_string()) {
            detail::FailWrongType(*this, "a type name", typeName);
        }
        type = TypeRegistry::Find(typeName.get_ref<const std::string&>());
        if (type == nullptr) {
            Fail("unknown type \"" + typeName.get<std::string>() + "\"");
        }
        // `RegisterType` gives this kind only to classes derived from `DataAsset`, which is what
        // makes the cast of the created object below succeed.
        if (type->Kind() != TypeKind::DataAsset || type->IsAbstract()) {
            Fail("type \"" + type->Name() + "\" is not a data asset that can be created");
        }
    }
    std::unique_ptr<Object> created = type->CreateObject();
    // Ownership moves from an `Object` pointer to an `Asset` pointer: cast first, then release,
    // then wrap again. No call that could throw stands between the release and the new owner.
    auto* asset = dynamic_cast<DataAsset*>(created.get());
    created.release();
    std::unique_ptr<Asset> owned(asset);
    if (auto name = json.find("name"); name != json.end()) {
        auto scope = Enter("name");
        std::string text;
        ValueTraits<std::string>::Read(*name, text, *this);
        owned->SetName(text);
    }
    // Entered in the cache before the members are read, so data assets that refer to each other,
    // or to themselves, find the entry already there. `asset` remains as the plain pointer for
    // filling it in.
    _store.Cache(File(), std::move(owned));
    // `dynamic_cast<void*>` yields the address of the most derived object. The member accessors
    // cast that untyped pointer straight back to the described type, so the address of a base part
    // could be wrong. The listed keys were dealt with above.
    detail::ReadMembers(*type, dynamic_cast<void*>(asset), json, *this, {"type", "name"});
}

// Fills a tree the caller owns and does not put it in the cache. References that spell out this
// file's own path still work, because `ResolveReference` compares the path with `File()` before it
// looks in the cache.
void AssetStore::Reader::ReadTemplate(const Json& json, Template& tree) {
    _tree = &tree;
    const std::string name = ReadName(json);
    tree.SetName(name);
    SceneObject& root = tree.AddRoot(name);
    BuildObject(json, root);
    ReadObjectMembers(json, root);
}

// Takes the JSON by value because it frees the parts as it goes. `tree` must have no roots on
// entry: the second loop pairs entry i of the array with `RootAt(i)`.
void AssetStore::Reader::ReadScene(Json json, Template& tree) {
    _tree = &tree;
    if (!json.is_object() || !json.contains("roots")) {
        throw AssetError(File(), "", "expected a scene file: {\"roots\": [...]}");
    }
    // "roots" is the only key accepted, so a misspelled or misplaced member is an error and not
    // silently ignored.
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() != "roots") {
            FailAt(it.key(), "unknown member \"" + it.key() + "\" of a scene file");
        }
    }
    Json& roots = *json.find("roots");
    auto scope = Enter("roots");
    if (!roots.is_array()) {
        detail::FailWrongType(*this, "an array of objects", roots);
    }
    // Every root is built with its whole subtree before any member is read, so a component under
    // the first root can refer to an object under the last.
    for (std::size_t i = 0; i < roots.size(); ++i) {
        auto element = Enter(i);
        BuildObject(roots[i], tree.AddRoot(ReadName(roots[i])));
    }
    for (std::size_t i = 0; i < roots.size(); ++i) {
        auto element = Enter(i);
        ReadObjectMembers(roots[i], tree.RootAt(i));
        // Read: what the rest of the scene reads (files it names) takes the place this held.
        ReleaseJson(roots[i]);
    }
    ReleaseJson(json);
}

// Also checks that `json` is an object, which `BuildObject` relies on; callers therefore get the
// name first. A missing name is reported at the object, one of the wrong type under "name". An
// empty string is accepted here.
std::string AssetStore::Reader::ReadName(const Json& json) {
    if (!json.is_object()) {
        detail::FailWrongType(*this, "an object", json);
    }
    auto it = json.find("name");
    if (it == json.end()) {
        Fail("an object needs a \"name\"");
    }
    if (!it->is_string()) {
        auto scope = Enter("name");
        detail::FailWrongType(*this, "a string", *it);
    }
    return it->get<std::string>();
}

// First pass for one object and, by recursion, its children. Optional keys that are absent leave
// the defaults in place. The contents of components are not read yet, apart from "type" and
// "enabled", because their references may name objects not built so far.
void AssetStore::Reader::BuildObject(const Json& json, SceneObject& object) {
    static const char* const keys[] = {"name",     "active", "layer",      "position",
                                       "rotation", "scale",  "components", "children"};
    // Checked before anything is applied. A new object-level key has to be added to `keys` as
    // well, or files that use it are refused.
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (std::find(std::begin(keys), std::end(keys), it.key()) == std::end(keys)) {
            FailAt(it.key(), "unknown member \"" + it.key() + "\" of an object");
        }
    }
    if (auto it = json.find("active"); it != json.end()) {
        auto scope = Enter("active");
        bool active = true;
        ValueTraits<bool>::Read(*it, active, *this);
        object.SetEnabled(active);
    }
    if (auto it = json.find("layer"); it != json.end()) {
        auto scope = Enter("layer");
        // The limits 0 and 31 are passed to the integer reader, so the cast to `int` loses
        // nothing.
        object.SetLayer(static_cast<int>(detail::ReadInteger(*it, *this, 0, 31)));
    }
    // Start values of an object that does not move, turn or scale: the quaternion is given with w
    // first, so 1, 0, 0, 0 is no rotation. A file with only "position" keeps the other two.
    glm::vec3 position(0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 scale(1.0f);
    if (auto it = json.find("position"); it != json.end()) {
        auto scope = Enter("position");
        ValueTraits<glm::vec3>::Read(*it, position, *this);
    }
    if (auto it = json.find("rotation"); it != json.end()) {
        auto scope = Enter("rotation");
        ValueTraits<glm::quat>::Read(*it, rotation, *this);
    }
    if (auto it = json.find("scale"); it != json.end()) {
        auto scope = Enter("scale");
        ValueTraits<glm::vec3>::Read(*it, scale, *this);
    }
    object.GetTransform().SetLocalValues(position, rotation, scale);

    if (auto it = json.find("components"); it != json.end()) {
        auto scope = Enter("components");
        if (!it->is_array()) {
            detail::FailWrongType(*this, "an array of components", *it);
        }
        // Attaching in file order matters: `ReadObjectMembers` later finds the component of entry
        // i at index i.
        for (std::size_t i = 0; i < it->size(); ++i) {
            auto element = Enter(i);
            BuildComponent((*it)[i], object);
        }
    }
    if (auto it = json.find("children"); it != json.end()) {
        auto scope = Enter("children");
        if (!it->is_array()) {
            detail::FailWrongType(*this, "an array of objects", *it);
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            auto element = Enter(i);
            const std::string name = ReadName((*it)[i]);
            BuildObject((*it)[i], *object.CreateChild(name));
        }
    }
}

// Creates one component from its "type" and attaches it with its members still at their
// constructor values. `ReadObjectMembers` fills them in once the whole tree stands.
void AssetStore::Reader::BuildComponent(const Json& json, SceneObject& object) {
    if (!json.is_object()) {
        detail::FailWrongType(*this, "a component object", json);
    }
    auto typeIt = json.find("type");
    if (typeIt == json.end()) {
        Fail("a component needs a \"type\"");
    }
    Component* component = nullptr;
    {
        auto scope = Enter("type");
        if (!typeIt->is_string()) {
            detail::FailWrongType(*this, "a type name", *typeIt);
        }
        const std::string& typeName = typeIt->get_ref<const std::string&>();
        const TypeDescription* type = TypeRegistry::Find(typeName);
        if (type == nullptr) {
            Fail("unknown type \"" + typeName + "\"");
        }
        if (type->Kind() != TypeKind::Component) {
            Fail("type \"" + typeName + "\" is not a component");
        }
        if (type->IsAbstract()) {
            Fail("type \"" + typeName + "\" cannot be created (abstract)");
        }
        // The plain pointer is taken before ownership moves to the object, because "enabled" is
        // still to be applied below.
        std::unique_ptr<Component> created = type->CreateComponent();
        component = created.get();
        object.AttachComponent(std::move(created));
    }
    if (auto it = json.find("enabled"); it != json.end()) {
        auto scope = Enter("enabled");
        bool enabled = true;
        ValueTraits<bool>::Read(*it, enabled, *this);
        component->SetEnabled(enabled);
    }
}

// Second pass, walking the same JSON in the same order as `BuildObject`. It does not check again
// that "components" and "children" are arrays, so it may only run on JSON that `BuildObject` has
// accepted, with the object built from it.
void AssetStore::Reader::ReadObjectMembers(const Json& json, SceneObject& object) {
    if (auto it = json.find("components"); it != json.end()) {
        auto scope = Enter("components");
        for (std::size_t i = 0; i < it->size(); ++i) {
            auto element = Enter(i);
            // Relies on the object having had no components before the first pass, which attached
            // one for each entry.
            Component& component = *object._components[i];
            // The description is dereferenced without a check, since `BuildComponent` created the
            // component through a described type.
            const TypeDescription& type = *TypeRegistry::Of(component);
            detail::ReadMembers(type, dynamic_cast<void*>(&component), (*it)[i], *this, {"type", "enabled"});
        }
    }
    if (auto it = json.find("children"); it != json.end()) {
        auto scope = Enter("children");
        for (std::size_t i = 0; i < it->size(); ++i) {
            auto element = Enter(i);
            ReadObjectMembers((*it)[i], object.Child(i));
        }
    }
}

// Turns reference text into an object that fits `target`, or fails with a message that quotes the
// text. Without a file part, or with this file's own path while a tree is being read, it searches
// that tree. Otherwise it obtains the other asset and takes the asset itself, something from its
// root object, or the object the fragment names.
Ref<Object> AssetStore::Reader::ResolveReference(std::string_view reference, const RefTargetType& target) {
    // Made only for a message: most references resolve.
    const auto quoted = [reference] {
        return fmt::format("\"{}\"", reference);
    };
    detail::ReferenceParts parts;
    if (auto error = detail::ParseReference(reference, parts)) {
        Fail(parts.file.empty() && !parts.hasFragment ? *error : "reference " + quoted() + ": " + *error);
    }
    if (parts.file.empty()) {
        if (_tree == nullptr) {
            Fail("reference " + quoted() + " points into this file, which holds no objects");
        }
        return ResolveInTree(*_tree, parts, target, reference);
    }
    std::string absolute;
    std::string relative;
    fs::file_type seen = fs::file_type::none;
    if (auto error = _store.CheckPathText(parts.file, absolute, relative, &seen)) {
        Fail("reference " + quoted() + ": " + *error);
    }
    // `none` means the path check did not look at the disk, so the file is looked up here. With
    // any other value that result is reused: `regular` passes without a second query, `not_found`
    // fails.
    if (seen == fs::file_type::none ? !fs::exists(fs::path(absolute)) : seen == fs::file_type::not_found) {
        Fail("dangling reference " + quoted() + ": there is no file " + relative);
    }
    // Needed because trees filled by `ReadTemplate` and `ReadScene` are not cached by this reader,
    // so going on would load the file a second time. A data asset has no tree and goes on to the
    // cache, where its own entry already is.
    if (_tree != nullptr && relative == File()) {
        if (!parts.hasFragment) {
            Fail("reference " + quoted() + " names the file it is in");
        }
        return ResolveInTree(*_tree, parts, target, reference);
    }
    Ref<Asset> asset;
    try {
        // A file read already needs no path object.
        const auto cached = _store._cache.find(relative);
        asset = cached != _store._cache.end() ? Ref<Asset>(cached->second.get())
                                              : _store.LoadChecked(relative, fs::path(std::move(absolute)), seen);
    } catch (const SceneFileError& error) {
        // Only an error about the very file this reference names is reworded. One about a file
        // further down the chain passes on unchanged.
        if (error.File() != relative) {
            throw;
        }
        Fail("reference " + quoted() + " names the scene file " + relative +
             ", which is played, not referenced: a reference names an asset or an object of a template");
    }
    auto* tree = dynamic_cast<Template*>(asset.Get());
    // With no fragment, the asset itself is preferred if the member accepts it. Failing that, the
    // first root object is asked for what the member wants, so naming just a template's file can
    // yield a component on its root.
    if (!parts.hasFragment) {
        if (target.accepts(*asset)) {
            return asset;
        }
        if (tree != nullptr && tree->RootCount() > 0) {
            if (Ref<Object> found = target.fromObject(tree->Root())) {
                return InOwnFileUnlessAllowed(found, reference, relative);
            }
            Fail("reference " + quoted() + ": the root object of " + relative + " has no " +
                 TargetName(target));
        }
        Fail("reference " + quoted() + " names a " + DescribeObject(*asset) + ", expected " +
             TargetName(target));
    }
    if (tree == nullptr) {
        Fail("reference " + quoted() + ": " + relative + " holds no objects");
    }
    return InOwnFileUnlessAllowed(ResolveInTree(*tree, parts, target, reference), reference, relative);
}

// Returns null when the reference must be resolved at once, and otherwise a record from the store
// for later resolution.
std::shared_ptr<detail::DeferredReference> AssetStore::Reader::DeferReference(std::string_view reference,
                                                                              const RefTargetType& target) {
    // Only a data asset's references wait: a template's must find their objects while it is read.
    if (_tree != nullptr || !_store.DefersFileReferences()) {
        return nullptr;
    }
    // What can be checked without reading the target is checked now, by resolving now whatever
    // does not hold: the error is the one an eager read gives, where it gives it.
    detail::ReferenceParts parts;
    if (detail::ParseReference(reference, parts) || parts.file.empty()) {
        return nullptr;
    }
    std::string absolute;
    std::string relative;
    std::error_code error;
    fs::file_type seen = fs::file_type::none;
    // The path check comes first because it fills in `relative` and `seen` for the tests after it.
    // A reference to this file, to something other than a regular file, or to a file already
    // cached is not deferred; the last needs no reading anyway. The query with an error code
    // reports failure as false and does not throw.
    if (_store.CheckPathText(parts.file, absolute, relative, &seen) || relative == File() ||
        !(seen == fs::file_type::none ? fs::is_regular_file(fs::path(absolute), error)
                                      : seen == fs::file_type::regular) ||
        _store._cache.count(relative) != 0) {
        return nullptr;
    }
    // The text is copied into a string of its own because `reference` is only a view. The path
    // tokens go along so that the place in the file is still known later.
    return _store.Defer(File(), PathTokens(), std::string(reference), target);
}

// Lets the object through if a data asset is being read, if the member carries a
// `TemplateReference` mark (which `TypedMember::Read` passes on through `AllowOtherFiles`), or if
// the target is itself an asset. Anything else would tie this tree to objects inside another
// file's template.
Ref<Object> AssetStore::Reader::InOwnFileUnlessAllowed(Ref<Object> found, std::string_view reference,
                                                       const std::string& relative) {
    if (_tree == nullptr || OtherFilesAllowed() || dynamic_cast<Asset*>(found.Get()) != nullptr) {
        return found;
    }
    Fail(fmt::format("reference \"{}\"", reference) + " names an object of " + relative +
         ", another file (a template); this member needs an object of this file");
}

// Walks the object segments from the top of the tree, then picks a component or asks `target` what
// it wants from the last object. `parts.objects` must hold at least one segment, since `node` is
// dereferenced after the loop.
Ref<Object> AssetStore::Reader::ResolveInTree(const Template& tree, const detail::ReferenceParts& parts,
                                              const RefTargetType& target, std::string_view whole) {
    const auto quoted = [whole] {
        return fmt::format("\"{}\"", whole);
    };
    SceneObject* node = nullptr;
    for (const detail::ReferenceSegment& segment : parts.objects) {
        const std::vector<SceneObject*>& namesakes = Namesakes(tree, node, segment.name);
        // The index counts only siblings of the same name, from zero. With two children called
        // "Box", index 1 gives the second and index 2 is reported as dangling.
        SceneObject* next = segment.index < namesakes.size() ? namesakes[segment.index] : nullptr;
        if (next == nullptr) {
            Fail("dangling reference " + quoted() + ": no object \"" + std::string(segment.name) + "\"" +
                 (node ? " under \"" + node->Name() + "\"" : std::string(" at the top of the file")));
        }
        node = next;
    }
    Ref<Object> result;
    if (parts.component) {
        const detail::ReferenceSegment& segment = *parts.component;
        const TypeDescription* type = TypeRegistry::Find(segment.name);
        if (type == nullptr || type->Kind() != TypeKind::Component) {
            Fail("reference " + quoted() + ": unknown component type \"" + std::string(segment.name) + "\"");
        }
        // The index counts components of the named type and of types derived from it, in the order
        // they were attached.
        const std::vector<Component*>& components = ComponentsOf(*node, *type);
        if (segment.index < components.size()) {
            result = Ref<Object>(components[segment.index]);
        }
        if (!result) {
            Fail("dangling reference " + quoted() + ": object \"" + node->Name() + "\" has no " +
                 detail::FormatSegment(segment.name, segment.index));
        }
    } else {
        result = target.fromObject(*node);
        if (!result) {
            Fail("reference " + quoted() + ": object \"" + node->Name() + "\" has no " + TargetName(target));
        }
    }
    // A component named explicitly can exist and still be the wrong type for the member, so the
    // result is checked whichever way it was found.
    if (!target.accepts(*result)) {
        Fail("reference " + quoted() + " names a " + DescribeObject(*result) + ", expected " +
             TargetName(target));
    }
    return result;
}

// Returns the children of `parent` with this name, or the tree's roots when `parent` is null, in
// their order in the tree. The first call for a parent indexes all its children by name, which
// saves a scan for each later reference. Children added or renamed after that would be missed.
const std::vector<SceneObject*>&
AssetStore::Reader::Namesakes(const Template& tree, const SceneObject* parent, std::string_view name) {
    // Roots have no parent object, so the tree's own address stands in as the key. This also keeps
    // the roots of different files apart.
    const void* key = parent != nullptr ? static_cast<const void*>(parent) : static_cast<const void*>(&tree);
    auto [entry, added] = _namesakes.try_emplace(key);
    auto& byName = entry->second;
    if (added) {
        const std::size_t count = parent ? parent->ChildCount() : tree.RootCount();
        for (std::size_t i = 0; i < count; ++i) {
            SceneObject& child = parent ? parent->Child(i) : tree.RootAt(i);
            byName[child.Name()].push_back(&child);
        }
    }
    // Static because the function returns a reference, which has to outlive the call even when
    // nothing matches.
    static const std::vector<SceneObject*> none;
    const auto found = byName.find(name);
    return found != byName.end() ? found->second : none;
}

// Lists the object's components that are of `type` or derived from it, remembered for each pair of
// object and type. The list is built on the first request, so all components must be attached by
// then. Components whose class has no description are left out.
const std::vector<Component*>& AssetStore::Reader::ComponentsOf(const SceneObject& object,
                                                                const TypeDescription& type) {
    auto [entry, added] = _componentsByType.try_emplace({&object, &type});
    if (added) {
        for (const auto& component : object._components) {
            const TypeDescription* actual = TypeRegistry::Of(*component);
            if (actual != nullptr && actual->IsA(type)) {
                entry->second.push_back(component.get());
            }
        }
    }
    return entry->second;
}

} // namespace Engine
