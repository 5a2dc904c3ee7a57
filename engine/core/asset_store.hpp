#pragma once

#include "engine/core/asset.hpp"
#include "engine/core/asset_error.hpp"
#include "engine/core/data_asset.hpp"
#include "engine/core/json_context.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/template.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace Engine {

class Scene;

/// Loads authored content from an assets folder, once per file, through the type descriptions.
///
/// # File kinds
/// - **Template** (an object tree): the file is one object (below).
/// - **Data asset**: `{"type": "StageSetting", "name": "Stages", <members>...}`; "type" names a
///   described type derived from `DataAsset`; "name" is optional (default: the file name without
///   its extension).
/// - **Scene**: `{"roots": [<object>, ...]}`, loaded into a live scene with `LoadScene`.
/// - **Other kinds** by extension (".png" sprites, ...), registered with `RegisterKind`.
///
/// # Objects
///     {
///       "name": "Box1",                      required, a string
///       "active": true,                      default true
///       "layer": 10,                         0..31, default 0
///       "position": [0, 1.5, 0],             local, default [0, 0, 0]
///       "rotation": [0, 90, 0],              local: Euler degrees [x, y, z] (see euler_angles.hpp)
///                                            or a quaternion [x, y, z, w]; default identity
///       "scale": [1, 1, 1],                  local, default [1, 1, 1]
///       "components": [
///         {"type": "BoxShape", "enabled": true, "size": [1, 1, 1]}
///       ],
///       "children": [ <object>, ... ]
///     }
/// A component is "type" (a described component type), "enabled" (default true) and its stored
/// members by name; members left out keep the values the constructor gives. Member values:
/// booleans, numbers (integers must be whole and in range), strings, enumerations (number or
/// name, flag sets also "A|B"), vectors as arrays of numbers, colours [r, g, b(, a)] or
/// "#RRGGBB(AA)", arrays, records as objects, references as strings (below) or null.
///
/// # References
/// - `"#/Stage/Tower/Box1"`: an object in the same file, by names from the file's root (a scene
///   file: from one of its roots). `Name[2]` picks the third sibling of that name.
/// - `"#/Stage/Tower/Box1:RigidBody"`: a component of it, by type name (`:BoxShape[1]` for the
///   second). Without the `:` part a reference to a component type means the object's first
///   component of that type.
/// - `"stages/stage01.json"`: another file, relative to the assets folder (a template means its
///   root object, or the root's component for a component reference); `"stages/stage01.json#/Stage/Lid"`
///   an object inside it. Paths stay inside the assets folder: "..", absolute paths and symbolic
///   links that lead outside are refused.
/// - `null`: no target.
/// Names that references pass through must not contain '/', ':', '[', ']' or '#' (saving refuses
/// to write such a reference). A reference from a component to an object or a component of another
/// file (a template) is refused unless its member is marked `TemplateReference` (a prefab to copy):
/// a scene's components work on the scene's own objects. A scene file is never a reference's target.
///
/// # Values
/// Every value is checked as it is read, before any setter sees it: floats are finite and within
/// the float range, integers whole and in range, and the rules on the members' descriptions hold
/// (value_rules.hpp: a positive mass, a box with no flat side, a damping in 0..1, ...). Arrays and
/// objects nested deeper than `maxJsonNesting` (256) levels are refused before the file is parsed.
///
/// # Errors
/// Every problem (unreadable or unparsable file, a file that is no regular file, unknown type or
/// member, wrong value type, a value outside its rules, dangling reference, path leaving the
/// assets folder, loader failure) throws `AssetError` with the file, the JSON pointer and the
/// reason; nothing half-loaded stays in the cache. Cost: linear in the file (references are
/// resolved through lookups built once per object).
///
/// Main thread only. Assets live as long as the store; Refs to them test absent afterwards.
class AssetStore {
public:
    /// Loads a file of a registered extension. `file` is the checked absolute path, `assetPath`
    /// the assets-relative one. Throw `AssetError` (or any exception; it is wrapped with the file).
    using Loader = std::function<std::unique_ptr<Asset>(const std::filesystem::path& file,
                                                        const std::string& assetPath, AssetStore& store)>;

    /// @param root the assets folder. @throws AssetError when it is not a readable folder.
    explicit AssetStore(std::filesystem::path root);
    ~AssetStore();
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;

    /// The canonical assets folder.
    const std::filesystem::path& Root() const { return _root; }

    /// The asset in file `path` (loading it the first time). `path` may carry a "#/..." part, in
    /// which case use `Resolve`.
    Ref<Asset> Load(std::string_view path);
    /// `Load` with a type check. @throws AssetError when the asset is not a `T`.
    template <class T>
    Ref<T> Load(std::string_view path) {
        return Checked<T>(Load(path), path);
    }
    Ref<Template> LoadTemplate(std::string_view path) { return Load<Template>(path); }

    /// Resolves a reference string as files write them ("stages/stage01.json#/Stage:StageController").
    Ref<Object> Resolve(std::string_view reference);

    /// Whether `LazyRef` members of data assets leave files not loaded yet to their first use
    /// (the default: the game reads only the stage it plays). When false every reference is
    /// resolved while its file is read, so loading a file checks every file it names, as the
    /// authoring checks want. Applies to files read after the call.
    void SetDeferringFileReferences(bool defer) { _deferFileReferences = defer; }
    bool DefersFileReferences() const { return _deferFileReferences; }

    /// Loads a scene file (`{"roots": [...]}`) into `scene`: its roots become roots of the scene
    /// and their lifecycle runs. Scene files are not cached. References within the file resolve to
    /// the live objects.
    void LoadScene(std::string_view path, Scene& scene);

    /// Registers a loader for files ending in `extension` (".png"), for this store.
    void RegisterKind(std::string extension, Loader loader);
    /// Registers a loader for every store (a store's own `RegisterKind` wins). Call from a static
    /// initialiser or at start-up.
    static void RegisterDefaultKind(std::string extension, Loader loader);

    /// The object tree of `tree` as JSON (references inside it as "#/..."; to other assets by
    /// their paths). Members are written in description order.
    /// @throws AssetError when a reference cannot be written (to an object in no file).
    Json TemplateToJson(const Template& tree) const;
    /// A data asset as JSON.
    Json DataAssetToJson(const DataAsset& asset) const;
    /// Writes `TemplateToJson` (indented by 2) to `path` inside the assets folder, replacing the
    /// file atomically. The cached asset is unchanged.
    void SaveTemplate(const Template& tree, std::string_view path) const;

    /// The absolute path of an assets-relative path, checked to stay inside the folder.
    /// @throws AssetError naming `path` otherwise.
    std::filesystem::path ResolvePath(std::string_view path) const;

    /// Parses a template from JSON text (not cached; `fileName` is used in messages and for
    /// "#/" references). For tools and tests.
    std::unique_ptr<Template> ParseTemplate(const Json& json, const std::string& fileName);

private:
    class Reader; // detail/asset_reader.hpp
    class Writer; // detail/asset_writer.hpp
    class LoadRound;
    class Deferred;
    template <class T>
    Ref<T> Checked(const Ref<Asset>& asset, std::string_view path) {
        Ref<T> typed = RefCast<T>(asset);
        if (!typed) {
            ThrowWrongKind(path);
        }
        return typed;
    }
    [[noreturn]] void ThrowWrongKind(std::string_view path) const;
    /// Checks `path`; on success fills the absolute path and the cache key, else returns why not.
    /// `seen`, when given, is set to the kind of file found at the absolute path where the check
    /// looked at it already (so callers need not ask the file system again), else to `none`.
    std::optional<std::string> CheckPath(std::string_view path, std::filesystem::path& absolute,
                                         std::string& relative,
                                         std::filesystem::file_type* seen = nullptr) const;
    /// `CheckPath` with the absolute path as text, for callers that may not need a path object.
    std::optional<std::string> CheckPathText(std::string_view path, std::string& absolute,
                                             std::string& relative,
                                             std::filesystem::file_type* seen = nullptr) const;
    /// `CheckPathText` for a plain path ("icons/donut.png": names only, no "." or ".."), through
    /// the folders already resolved; false when the path needs the whole check.
    bool QuickCheckPath(std::string_view path, std::string& absolute, std::string& relative,
                        std::filesystem::file_type& seen) const;
    /// `seen` is what the path check found there, when it looked (`none`: look again).
    Ref<Asset> LoadChecked(const std::string& relative, const std::filesystem::path& absolute,
                           std::filesystem::file_type seen = std::filesystem::file_type::none);
    /// Runs `load`, turning any failure that is not an `AssetError` into one naming `relative`.
    static void WithFileNamed(const std::string& relative, const std::function<void()>& load);
    void LoadFile(const std::string& relative, const std::filesystem::path& absolute,
                  std::filesystem::file_type seen);
    Asset& Cache(const std::string& relative, std::unique_ptr<Asset> asset);
    /// A reference written at `path` of `file`, to be resolved against `target` when followed.
    std::shared_ptr<detail::DeferredReference> Defer(std::string file, std::vector<std::string> path,
                                                     std::string reference, const RefTargetType& target);
    const Loader* FindLoader(const std::string& extension) const;

    std::filesystem::path _root;
    std::unordered_map<std::string, std::unique_ptr<Asset>> _cache;
    std::unordered_map<std::string, Loader> _kinds;
    struct FolderHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view folder) const {
            return std::hash<std::string_view>{}(folder);
        }
    };
    // Folders below the root as paths name them, resolved: a folder is looked up once per store.
    // One that many paths name (a table's icons) is listed once, and what it holds is read off the
    // list; a name the list lacks is looked at again, so a file added since is still found.
    struct ResolvedFolder {
        std::filesystem::path path;
        bool inside = false;
        std::string relative;
        int lookups = 0;
        bool listed = false;
        // The listing in two blocks: every name end to end, and the entries sorted by name.
        struct Entry {
            std::uint32_t offset = 0;
            std::uint32_t size = 0;
            std::filesystem::file_type type = std::filesystem::file_type::none;
        };
        std::string names;
        std::vector<Entry> entries;
        /// What the listing says `name` is, or `none` when it does not hold it.
        std::filesystem::file_type Listed(std::string_view name) const;
    };
    /// Lists `folder` once many paths have named it (an unreadable folder lists nothing).
    static void ListFolder(ResolvedFolder& folder);
    mutable std::unordered_map<std::string, ResolvedFolder, FolderHash, std::equal_to<>> _resolvedFolders;
    std::vector<std::string> _loadedThisRound;
    int _loadDepth = 0;
    bool _deferFileReferences = true;
    // Deferred references hold it weakly: one followed after the store is gone finds nothing.
    std::shared_ptr<AssetStore*> _self = std::make_shared<AssetStore*>(this);
};

} // namespace Engine
