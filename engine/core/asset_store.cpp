#include "engine/core/asset_store.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/detail/type_name.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/value_traits.hpp"

#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Engine {
namespace fs = std::filesystem;

namespace {

std::unordered_map<std::string, AssetStore::Loader>& DefaultKinds() {
    static std::unordered_map<std::string, AssetStore::Loader> kinds;
    return kinds;
}

bool IsInside(const fs::path& root, const fs::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (p == path.end() || *r != *p) {
            return false;
        }
    }
    return true;
}

Json ParseFile(const fs::path& absolute, const std::string& relative) {
    std::ifstream in(absolute, std::ios::binary);
    if (!in) {
        throw AssetError(relative, "", "cannot read the file");
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& error) {
        throw AssetError(relative, "", std::string("not valid JSON: ") + error.what());
    }
}

std::string Stem(const std::string& relative) {
    return fs::path(relative).stem().string();
}

struct Segment {
    std::string_view name;
    std::size_t index = 0;
};

/// "Name" or "Name[2]".
Segment ParseSegment(std::string_view text) {
    Segment segment{text, 0};
    if (text.size() >= 3 && text.back() == ']') {
        const std::size_t open = text.rfind('[');
        if (open != std::string_view::npos && open + 2 <= text.size() - 1) {
            const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
            if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
                segment.name = text.substr(0, open);
                segment.index = static_cast<std::size_t>(std::stoul(std::string(digits)));
            }
        }
    }
    return segment;
}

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

std::string DescribeObject(const Object& object) {
    if (const TypeDescription* type = TypeRegistry::Of(object)) {
        return type->Name();
    }
    return detail::DemangledName(typeid(object));
}

} // namespace

class AssetStore::Reader final : public JsonReadContext {
public:
    Reader(AssetStore& store, std::string file, Template* tree)
        : JsonReadContext(std::move(file)), _store(store), _tree(tree) {}

    std::string ReadName(const Json& json) {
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

    /// Pass 1: the object's own values, its components (created, not yet filled) and children.
    void BuildObject(const Json& json, SceneObject& object) {
        static const char* const keys[] = {"name",     "active", "layer",      "position",
                                           "rotation", "scale",  "components", "children"};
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
            object.SetLayer(static_cast<int>(detail::ReadInteger(*it, *this, 0, 31)));
        }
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

    void BuildComponent(const Json& json, SceneObject& object) {
        if (!json.is_object()) {
            detail::FailWrongType(*this, "a component object", json);
        }
        auto typeIt = json.find("type");
        if (typeIt == json.end()) {
            Fail("a component needs a \"type\"");
        }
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
        std::unique_ptr<Object> created = type->CreateObject();
        auto* component = dynamic_cast<Component*>(created.get());
        created.release();
        object.AttachComponent(std::unique_ptr<Component>(component));
        if (auto it = json.find("enabled"); it != json.end()) {
            auto enabledScope = Scope(*this, "enabled");
            (void)scope;
            bool enabled = true;
            ValueTraits<bool>::Read(*it, enabled, *this);
            component->SetEnabled(enabled);
        }
    }

    /// Pass 2: the components' members, once every object of the file exists.
    void ReadObjectMembers(const Json& json, SceneObject& object) {
        if (auto it = json.find("components"); it != json.end()) {
            auto scope = Enter("components");
            for (std::size_t i = 0; i < it->size(); ++i) {
                auto element = Enter(i);
                Component& component = *object._components[i];
                const TypeDescription& type = *TypeRegistry::Of(component);
                detail::ReadMembers(type, dynamic_cast<void*>(&component), (*it)[i], *this,
                                    {"type", "enabled"});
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

    Ref<Object> ResolveReference(std::string_view reference, const RefTargetType& target) override {
        const std::size_t hash = reference.find('#');
        const std::string_view filePart = reference.substr(0, hash);
        const std::string_view fragment =
            hash == std::string_view::npos ? std::string_view() : reference.substr(hash);
        if (filePart.empty()) {
            if (fragment.empty()) {
                Fail("empty reference");
            }
            if (_tree == nullptr) {
                Fail("reference \"" + std::string(reference) +
                     "\" points into this file, which holds no objects");
            }
            return ResolveInTree(*_tree, fragment, target, reference);
        }
        fs::path absolute;
        std::string relative;
        if (auto error = _store.CheckPath(filePart, absolute, relative)) {
            Fail("reference \"" + std::string(reference) + "\": " + *error);
        }
        if (!fs::exists(absolute)) {
            Fail("dangling reference \"" + std::string(reference) + "\": there is no file " + relative);
        }
        if (_tree != nullptr && relative == File()) {
            if (fragment.empty()) {
                Fail("reference \"" + std::string(reference) + "\" names the file it is in");
            }
            return ResolveInTree(*_tree, fragment, target, reference);
        }
        Ref<Asset> asset = _store.LoadChecked(relative, absolute);
        auto* tree = dynamic_cast<Template*>(asset.Get());
        if (fragment.empty()) {
            if (target.accepts(*asset)) {
                return asset;
            }
            if (tree != nullptr && tree->RootCount() > 0) {
                if (Ref<Object> found = target.fromObject(tree->Root())) {
                    return found;
                }
                Fail("reference \"" + std::string(reference) + "\": the root object of " + relative +
                     " has no " + TargetName(target));
            }
            Fail("reference \"" + std::string(reference) + "\" names a " + DescribeObject(*asset) +
                 ", expected " + TargetName(target));
        }
        if (tree == nullptr) {
            Fail("reference \"" + std::string(reference) + "\": " + relative + " holds no objects");
        }
        return ResolveInTree(*tree, fragment, target, reference);
    }

private:
    Ref<Object> ResolveInTree(const Template& tree, std::string_view fragment, const RefTargetType& target,
                              std::string_view whole) {
        const std::string quoted = fmt::format("\"{}\"", whole);
        if (fragment.size() < 3 || fragment[1] != '/') {
            Fail("reference " + quoted + ": expected \"#/Root/Child\" after the file");
        }
        std::string_view path = fragment.substr(2);
        std::string_view componentPart;
        if (const std::size_t colon = path.find(':'); colon != std::string_view::npos) {
            componentPart = path.substr(colon + 1);
            path = path.substr(0, colon);
        }
        SceneObject* node = nullptr;
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const Segment segment = ParseSegment(path.substr(start, end - start));
            SceneObject* next = nullptr;
            std::size_t seen = 0;
            const std::size_t count = node ? node->ChildCount() : tree.RootCount();
            for (std::size_t i = 0; i < count && next == nullptr; ++i) {
                SceneObject& candidate = node ? node->Child(i) : tree.RootAt(i);
                if (candidate.Name() == segment.name && seen++ == segment.index) {
                    next = &candidate;
                }
            }
            if (next == nullptr) {
                Fail("dangling reference " + quoted + ": no object \"" + std::string(segment.name) + "\"" +
                     (node ? " under \"" + node->Name() + "\"" : std::string(" at the top of the file")));
            }
            node = next;
            start = end + 1;
        }
        Ref<Object> result;
        if (!componentPart.empty()) {
            const Segment segment = ParseSegment(componentPart);
            const TypeDescription* type = TypeRegistry::Find(segment.name);
            if (type == nullptr || type->Kind() != TypeKind::Component) {
                Fail("reference " + quoted + ": unknown component type \"" + std::string(segment.name) +
                     "\"");
            }
            std::size_t seen = 0;
            for (const auto& component : node->_components) {
                const TypeDescription* actual = TypeRegistry::Of(*component);
                if (actual != nullptr && actual->IsA(*type) && seen++ == segment.index) {
                    result = Ref<Object>(component.get());
                    break;
                }
            }
            if (!result) {
                Fail("dangling reference " + quoted + ": object \"" + node->Name() + "\" has no " +
                     std::string(componentPart));
            }
        } else {
            result = target.fromObject(*node);
            if (!result) {
                Fail("reference " + quoted + ": object \"" + node->Name() + "\" has no " +
                     TargetName(target));
            }
        }
        if (!target.accepts(*result)) {
            Fail("reference " + quoted + " names a " + DescribeObject(*result) + ", expected " +
                 TargetName(target));
        }
        return result;
    }

    AssetStore& _store;
    Template* _tree;
};

class AssetStore::Writer final : public JsonWriteContext {
public:
    Writer(const std::string& file, const Template* tree) : _file(file), _tree(tree) {}

    Json ObjectJson(const SceneObject& object) {
        Json json = Json::object();
        json["name"] = object.Name();
        if (!object.IsEnabledSelf()) {
            json["active"] = false;
        }
        if (object.Layer() != 0) {
            json["layer"] = object.Layer();
        }
        const Transform& transform = object.GetTransform();
        if (transform.LocalPosition() != glm::vec3(0.0f)) {
            json["position"] = ValueTraits<glm::vec3>::Write(transform.LocalPosition(), *this);
        }
        if (transform.LocalRotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
            json["rotation"] = ValueTraits<glm::quat>::Write(transform.LocalRotation(), *this);
        }
        if (transform.LocalScale() != glm::vec3(1.0f)) {
            json["scale"] = ValueTraits<glm::vec3>::Write(transform.LocalScale(), *this);
        }
        const auto components = object.Components();
        if (!components.empty()) {
            Json list = Json::array();
            for (const auto& component : components) {
                const TypeDescription* type = TypeRegistry::Of(*component);
                if (type == nullptr) {
                    throw AssetError(_file, "",
                                     "a component of type " + detail::DemangledName(typeid(*component)) +
                                         " on \"" + object.Name() + "\" has no description");
                }
                Json entry = Json::object();
                entry["type"] = type->Name();
                if (!component->Enabled()) {
                    entry["enabled"] = false;
                }
                detail::WriteMembers(*type, dynamic_cast<const void*>(component.Get()), *this, entry);
                list.push_back(std::move(entry));
            }
            json["components"] = std::move(list);
        }
        if (object.ChildCount() > 0) {
            Json children = Json::array();
            for (std::size_t i = 0; i < object.ChildCount(); ++i) {
                children.push_back(ObjectJson(object.Child(i)));
            }
            json["children"] = std::move(children);
        }
        return json;
    }

    Json ReferenceTo(const Ref<Object>& ref) override {
        if (ref.IsEmpty()) {
            return nullptr;
        }
        Object* target = ref.Get();
        if (target == nullptr) {
            throw AssetError(_file, "", "a reference to a destroyed object cannot be written");
        }
        if (auto* asset = dynamic_cast<Asset*>(target)) {
            if (asset->AssetPath().empty()) {
                throw AssetError(_file, "",
                                 "a reference to an asset made in code (it has no file) cannot be written");
            }
            return asset->AssetPath();
        }
        auto* component = dynamic_cast<Component*>(target);
        const SceneObject* object =
            component ? &component->GetObject() : dynamic_cast<const SceneObject*>(target);
        if (object == nullptr) {
            throw AssetError(_file, "", "a reference to " + DescribeObject(*target) + " cannot be written");
        }
        const Template* owner = object->GetTemplate();
        if (owner == nullptr) {
            throw AssetError(_file, "",
                             "a reference to \"" + object->Name() +
                                 "\", an object in no file (a live scene), cannot be written");
        }
        std::string text;
        if (owner != _tree) {
            if (owner->AssetPath().empty()) {
                throw AssetError(_file, "", "a reference into a template made in code cannot be written");
            }
            text = owner->AssetPath();
        }
        text += "#" + PathOf(*object, *owner);
        if (component != nullptr) {
            const TypeDescription* type = TypeRegistry::Of(*component);
            if (type == nullptr) {
                throw AssetError(_file, "",
                                 "a reference to a component without a description cannot be written");
            }
            std::size_t index = 0;
            for (const auto& other : object->_components) {
                if (other.get() == component) {
                    break;
                }
                const TypeDescription* otherType = TypeRegistry::Of(*other);
                if (otherType != nullptr && otherType->IsA(*type)) {
                    ++index;
                }
            }
            text += ":" + type->Name() + (index > 0 ? "[" + std::to_string(index) + "]" : "");
        }
        return text;
    }

private:
    std::string PathOf(const SceneObject& object, const Template& owner) const {
        const auto& name = object.Name();
        if (name.empty() || name.find_first_of("/:[]#") != std::string::npos) {
            throw AssetError(_file, "", "the object name \"" + name + "\" cannot be written in a reference");
        }
        std::size_t index = 0;
        const SceneObject* parent = object.Parent();
        const std::size_t count = parent ? parent->ChildCount() : owner.RootCount();
        for (std::size_t i = 0; i < count; ++i) {
            const SceneObject& sibling = parent ? parent->Child(i) : owner.RootAt(i);
            if (&sibling == &object) {
                break;
            }
            if (sibling.Name() == name) {
                ++index;
            }
        }
        const std::string prefix = parent ? PathOf(*parent, owner) : std::string();
        return index > 0 ? fmt::format("{}/{}[{}]", prefix, name, index) : fmt::format("{}/{}", prefix, name);
    }

    std::string _file;
    const Template* _tree;
};

AssetStore::AssetStore(fs::path root) {
    std::error_code error;
    _root = fs::canonical(root, error);
    if (error || !fs::is_directory(_root)) {
        throw AssetError(root.string(), "", "the assets folder does not exist or is not a folder");
    }
}

AssetStore::~AssetStore() = default;

std::optional<std::string> AssetStore::CheckPath(std::string_view path, fs::path& absolute,
                                                 std::string& relative) const {
    if (path.empty()) {
        return "an empty asset path";
    }
    const fs::path given(path);
    if (given.is_absolute() || given.has_root_name() || given.has_root_directory()) {
        return "the path \"" + std::string(path) +
               "\" is absolute; asset paths are relative to the assets folder";
    }
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(_root / given, error);
    if (error) {
        return "the path \"" + std::string(path) + "\" cannot be resolved: " + error.message();
    }
    if (!IsInside(_root, resolved)) {
        return "the path \"" + std::string(path) + "\" leaves the assets folder";
    }
    absolute = resolved;
    relative = fs::relative(resolved, _root).generic_string();
    return std::nullopt;
}

fs::path AssetStore::ResolvePath(std::string_view path) const {
    fs::path absolute;
    std::string relative;
    if (auto error = CheckPath(path, absolute, relative)) {
        throw AssetError(std::string(path), "", *error);
    }
    return absolute;
}

Ref<Asset> AssetStore::Load(std::string_view path) {
    if (path.find('#') != std::string_view::npos) {
        throw AssetError(std::string(path), "", "a reference into a file; use Resolve");
    }
    fs::path absolute;
    std::string relative;
    if (auto error = CheckPath(path, absolute, relative)) {
        throw AssetError(std::string(path), "", *error);
    }
    return LoadChecked(relative, absolute);
}

Ref<Object> AssetStore::Resolve(std::string_view reference) {
    Reader reader(*this, std::string(reference), nullptr);
    if (reference.empty() || reference.front() == '#') {
        throw AssetError(std::string(reference), "", "a reference needs a file part");
    }
    return reader.ResolveReference(reference, detail::RefTargetOf<Object>());
}

Ref<Asset> AssetStore::LoadChecked(const std::string& relative, const fs::path& absolute) {
    if (auto it = _cache.find(relative); it != _cache.end()) {
        return Ref<Asset>(it->second.get());
    }
    const bool outermost = _loadDepth == 0;
    ++_loadDepth;
    try {
        LoadFile(relative, absolute);
    } catch (...) {
        --_loadDepth;
        if (outermost) {
            for (const auto& key : _loadedThisRound) {
                _cache.erase(key);
            }
            _loadedThisRound.clear();
        }
        throw;
    }
    --_loadDepth;
    if (outermost) {
        _loadedThisRound.clear();
    }
    return Ref<Asset>(_cache.at(relative).get());
}

Asset& AssetStore::Cache(const std::string& relative, std::unique_ptr<Asset> asset) {
    asset->SetAssetPath(relative);
    if (asset->Name().empty()) {
        asset->SetName(Stem(relative));
    }
    Asset& cached = *asset;
    _cache[relative] = std::move(asset);
    _loadedThisRound.push_back(relative);
    return cached;
}

const AssetStore::Loader* AssetStore::FindLoader(const std::string& extension) const {
    if (auto it = _kinds.find(extension); it != _kinds.end()) {
        return &it->second;
    }
    const auto& defaults = DefaultKinds();
    if (auto it = defaults.find(extension); it != defaults.end()) {
        return &it->second;
    }
    return nullptr;
}

void AssetStore::LoadFile(const std::string& relative, const fs::path& absolute) {
    const std::string extension = absolute.extension().string();
    if (extension != ".json") {
        const Loader* loader = FindLoader(extension);
        if (loader == nullptr) {
            throw AssetError(relative, "", "no loader for files ending in \"" + extension + "\"");
        }
        if (!fs::is_regular_file(absolute)) {
            throw AssetError(relative, "", "the file does not exist");
        }
        std::unique_ptr<Asset> asset;
        try {
            asset = (*loader)(absolute, relative, *this);
        } catch (const AssetError&) {
            throw;
        } catch (const std::exception& error) {
            throw AssetError(relative, "", error.what());
        }
        if (!asset) {
            throw AssetError(relative, "", "the loader made nothing");
        }
        Cache(relative, std::move(asset));
        return;
    }

    const Json json = ParseFile(absolute, relative);
    if (!json.is_object()) {
        throw AssetError(relative, "", "expected a JSON object at the top of the file");
    }
    try {
        if (json.contains("roots")) {
            throw AssetError(relative, "", "a scene file; load it into a scene (LoadScene)");
        }
        if (auto it = json.find("type"); it != json.end()) {
            Reader reader(*this, relative, nullptr);
            auto scope = reader.Enter("type");
            if (!it->is_string()) {
                detail::FailWrongType(reader, "a type name", *it);
            }
            const TypeDescription* type = TypeRegistry::Find(it->get_ref<const std::string&>());
            if (type == nullptr) {
                reader.Fail("unknown type \"" + it->get<std::string>() + "\"");
            }
            if (type->Kind() != TypeKind::DataAsset || type->IsAbstract()) {
                reader.Fail("type \"" + type->Name() + "\" is not a data asset that can be created");
            }
            std::unique_ptr<Object> created = type->CreateObject();
            auto* asset = dynamic_cast<DataAsset*>(created.get());
            created.release();
            std::unique_ptr<Asset> owned(asset);
            if (auto name = json.find("name"); name != json.end()) {
                auto nameScope = Reader::Scope(reader, "name");
                std::string text;
                ValueTraits<std::string>::Read(*name, text, reader);
                owned->SetName(text);
            }
            Cache(relative, std::move(owned));
            Reader members(*this, relative, nullptr);
            detail::ReadMembers(*type, dynamic_cast<void*>(asset), json, members, {"type", "name"});
            return;
        }
        auto tree = std::make_unique<Template>();
        Template& raw = *tree;
        Reader reader(*this, relative, &raw);
        const std::string name = reader.ReadName(json);
        raw.SetName(name);
        SceneObject& root = raw.AddRoot(name);
        reader.BuildObject(json, root);
        Cache(relative, std::move(tree));
        reader.ReadObjectMembers(json, root);
    } catch (const AssetError&) {
        throw;
    } catch (const std::exception& error) {
        throw AssetError(relative, "", error.what());
    }
}

void AssetStore::LoadScene(std::string_view path, Scene& scene) {
    fs::path absolute;
    std::string relative;
    if (auto error = CheckPath(path, absolute, relative)) {
        throw AssetError(std::string(path), "", *error);
    }
    const Json json = ParseFile(absolute, relative);
    Template tree;
    tree.SetAssetPath(relative);
    Reader reader(*this, relative, &tree);
    if (!json.is_object() || !json.contains("roots")) {
        throw AssetError(relative, "", "expected a scene file: {\"roots\": [...]}");
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() != "roots") {
            reader.FailAt(it.key(), "unknown member \"" + it.key() + "\" of a scene file");
        }
    }
    const Json& roots = json["roots"];
    const bool outermost = _loadDepth == 0;
    ++_loadDepth;
    try {
        auto scope = reader.Enter("roots");
        if (!roots.is_array()) {
            detail::FailWrongType(reader, "an array of objects", roots);
        }
        for (std::size_t i = 0; i < roots.size(); ++i) {
            auto element = reader.Enter(i);
            reader.BuildObject(roots[i], tree.AddRoot(reader.ReadName(roots[i])));
        }
        for (std::size_t i = 0; i < roots.size(); ++i) {
            auto element = reader.Enter(i);
            reader.ReadObjectMembers(roots[i], tree.RootAt(i));
        }
    } catch (const AssetError&) {
        --_loadDepth;
        if (outermost) {
            for (const auto& key : _loadedThisRound) {
                _cache.erase(key);
            }
            _loadedThisRound.clear();
        }
        throw;
    } catch (const std::exception& error) {
        --_loadDepth;
        throw AssetError(relative, "", error.what());
    }
    --_loadDepth;
    if (outermost) {
        _loadedThisRound.clear();
    }
    scene.Adopt(tree);
}

void AssetStore::RegisterKind(std::string extension, Loader loader) {
    _kinds[std::move(extension)] = std::move(loader);
}

void AssetStore::RegisterDefaultKind(std::string extension, Loader loader) {
    DefaultKinds()[std::move(extension)] = std::move(loader);
}

Json AssetStore::TemplateToJson(const Template& tree) const {
    Writer writer(tree.AssetPath().empty() ? tree.Name() : tree.AssetPath(), &tree);
    if (tree.RootCount() == 1) {
        return writer.ObjectJson(tree.Root());
    }
    Json roots = Json::array();
    for (std::size_t i = 0; i < tree.RootCount(); ++i) {
        roots.push_back(writer.ObjectJson(tree.RootAt(i)));
    }
    Json json = Json::object();
    json["roots"] = std::move(roots);
    return json;
}

Json AssetStore::DataAssetToJson(const DataAsset& asset) const {
    const TypeDescription* type = TypeRegistry::Of(asset);
    const std::string file = asset.AssetPath().empty() ? asset.Name() : asset.AssetPath();
    if (type == nullptr) {
        throw AssetError(file, "", "the data asset's type has no description");
    }
    Writer writer(file, nullptr);
    Json json = Json::object();
    json["type"] = type->Name();
    json["name"] = asset.Name();
    detail::WriteMembers(*type, dynamic_cast<const void*>(&asset), writer, json);
    return json;
}

void AssetStore::SaveTemplate(const Template& tree, std::string_view path) const {
    const fs::path target = ResolvePath(path);
    const std::string text = TemplateToJson(tree).dump(2) + "\n";
    fs::path temporary = target;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            throw AssetError(std::string(path), "", "cannot write the file");
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        throw AssetError(std::string(path), "", "cannot replace the file");
    }
}

std::unique_ptr<Template> AssetStore::ParseTemplate(const Json& json, const std::string& fileName) {
    auto tree = std::make_unique<Template>();
    tree->SetAssetPath(fileName);
    Reader reader(*this, fileName, tree.get());
    try {
        const std::string name = reader.ReadName(json);
        tree->SetName(name);
        SceneObject& root = tree->AddRoot(name);
        reader.BuildObject(json, root);
        reader.ReadObjectMembers(json, root);
    } catch (const AssetError&) {
        throw;
    } catch (const std::exception& error) {
        throw AssetError(fileName, "", error.what());
    }
    return tree;
}

void AssetStore::ThrowWrongKind(std::string_view path) const {
    throw AssetError(std::string(path), "", "the asset is not of the kind asked for");
}

} // namespace Engine
