#include "engine/core/asset_store.hpp"

#include "engine/core/detail/asset_reader.hpp"
#include "engine/core/detail/asset_writer.hpp"
#include "engine/core/file_io.hpp"
#include "engine/core/plain_json.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/value_traits.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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

// The folder `folderPath` (parts already checked: none empty, "." or "..") below the canonical
// `root`, when every part is a folder and none a link: then it is the two joined, found with one
// look per part. Anything else (a link to follow, a part missing) is nullopt, for the full
// resolution.
std::optional<std::string> PlainFolderBelow(const std::string& root, std::string_view folderPath) {
    std::string at = root;
    for (std::size_t start = 0; start < folderPath.size();) {
        const std::size_t slash = std::min(folderPath.find('/', start), folderPath.size());
        if (at.empty() || at.back() != '/') {
            at += '/';
        }
        at.append(folderPath.substr(start, slash - start));
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return std::nullopt;
        }
        start = slash + 1;
    }
    return at;
}

// The lookups in one folder after which it is listed rather than looked at name by name.
constexpr int foldersListedAfter = 4;

// What `fs::symlink_status` says of `path`, without parsing it into a path object; `unknown`
// when it cannot be told (the caller then takes the whole check).
fs::file_type LinkStatusType(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? fs::file_type::not_found : fs::file_type::unknown;
    }
    if (S_ISLNK(info.st_mode)) {
        return fs::file_type::symlink;
    }
    if (S_ISREG(info.st_mode)) {
        return fs::file_type::regular;
    }
    if (S_ISDIR(info.st_mode)) {
        return fs::file_type::directory;
    }
    if (S_ISFIFO(info.st_mode)) {
        return fs::file_type::fifo;
    }
    if (S_ISSOCK(info.st_mode)) {
        return fs::file_type::socket;
    }
    if (S_ISCHR(info.st_mode)) {
        return fs::file_type::character;
    }
    if (S_ISBLK(info.st_mode)) {
        return fs::file_type::block;
    }
    return fs::file_type::unknown;
}

std::string Stem(const std::string& relative) {
    return fs::path(relative).stem().string();
}

} // namespace

/// One load, as the outermost caller sees it: the files it brings into the cache all stay, or, when
/// it fails anywhere (in a file it references too), none of them does. Loads nest, as references
/// load the files they name; only the outermost round rolls back.
class AssetStore::LoadRound {
public:
    explicit LoadRound(AssetStore& store) : _store(store), _outermost(store._loadDepth++ == 0) {}
    ~LoadRound() {
        --_store._loadDepth;
        if (!_outermost) {
            return;
        }
        if (!_done) {
            for (const auto& key : _store._loadedThisRound) {
                _store._cache.erase(key);
            }
        }
        _store._loadedThisRound.clear();
    }
    LoadRound(const LoadRound&) = delete;
    LoadRound& operator=(const LoadRound&) = delete;

    /// Keeps what the round loaded.
    void Done() { _done = true; }

private:
    AssetStore& _store;
    bool _outermost;
    bool _done = false;
};

/// A reference of a data asset to a file not loaded yet (`LazyRef`): followed, it is resolved as
/// it would have been while its file was read, at the place where it was written.
class AssetStore::Deferred final : public detail::DeferredReference {
public:
    Deferred(std::weak_ptr<AssetStore*> store, std::string file, std::vector<std::string> path,
             std::string reference, const RefTargetType& target)
        : _store(std::move(store)), _file(std::move(file)), _path(std::move(path)),
          _reference(std::move(reference)), _target(target) {}

    std::optional<Ref<Object>> Follow() override {
        const std::shared_ptr<AssetStore*> alive = _store.lock();
        if (!alive) {
            return std::nullopt;
        }
        if (_followed) {
            return _found;
        }
        AssetStore& store = **alive;
        Reader reader(store, _file, nullptr);
        reader.SetPathTokens(_path);
        LoadRound round(store);
        _found = reader.ResolveReference(_reference, _target);
        round.Done();
        _followed = true;
        return _found;
    }

    const std::string& Text() const override { return _reference; }

private:
    std::weak_ptr<AssetStore*> _store;
    std::string _file;
    std::vector<std::string> _path;
    std::string _reference;
    const RefTargetType& _target;
    // Copies of a record share the reference: the first to follow it resolves it for all.
    Ref<Object> _found;
    bool _followed = false;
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
                                                 std::string& relative, fs::file_type* seen) const {
    std::string text;
    std::optional<std::string> error = CheckPathText(path, text, relative, seen);
    if (!error) {
        absolute = fs::path(std::move(text));
    }
    return error;
}

std::optional<std::string> AssetStore::CheckPathText(std::string_view path, std::string& absolute,
                                                     std::string& relative, fs::file_type* seen) const {
    fs::file_type quickSeen = fs::file_type::none;
    if (seen != nullptr) {
        *seen = fs::file_type::none;
    }
    if (path.empty()) {
        return "an empty asset path";
    }
    if (QuickCheckPath(path, absolute, relative, quickSeen)) {
        if (seen != nullptr) {
            *seen = quickSeen;
        }
        return std::nullopt;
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
    absolute = resolved.native();
    // Both are canonical, so the lexical difference is the relative path.
    relative = resolved.lexically_relative(_root).generic_string();
    return std::nullopt;
}

bool AssetStore::QuickCheckPath(std::string_view path, std::string& absolute, std::string& relative,
                                fs::file_type& seen) const {
    // Most paths are plain names below plain folders ("icons/donut.png"): the folder is resolved
    // once per store, and only the file's own name is looked at each time. A file that is itself a
    // symbolic link, a folder outside, and anything else take the whole check.
    if (path.front() == '/') {
        return false;
    }
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = slash + 1;
    }
    const std::size_t slash = path.rfind('/');
    const std::string_view folderPath =
        slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto folder = _resolvedFolders.find(folderPath);
    if (folder == _resolvedFolders.end()) {
        ResolvedFolder resolved;
        if (std::optional<std::string> plain = PlainFolderBelow(_root.native(), folderPath)) {
            resolved.path = std::move(*plain);
            resolved.inside = true;
        } else {
            std::error_code error;
            resolved.path = fs::weakly_canonical(_root / fs::path(folderPath), error);
            resolved.inside = !error && IsInside(_root, resolved.path);
        }
        if (resolved.inside) {
            resolved.relative = resolved.path.lexically_relative(_root).generic_string();
            if (resolved.relative == ".") {
                resolved.relative.clear();
            }
        }
        folder = _resolvedFolders.emplace(std::string(folderPath), std::move(resolved)).first;
    }
    if (!folder->second.inside) {
        return false;
    }
    // Joined as text and looked at as text: a path object is made only where one is needed.
    // Both made at their final size: this runs for every path a file names.
    const std::string& folderText = folder->second.path.native();
    std::string joined;
    joined.reserve(folderText.size() + 1 + name.size());
    joined.append(folderText);
    if (joined.empty() || joined.back() != '/') {
        joined += '/';
    }
    joined.append(name);
    const std::string& folderRelative = folder->second.relative;
    std::string known;
    known.reserve(folderRelative.size() + 1 + name.size());
    if (!folderRelative.empty()) {
        known.append(folderRelative);
        known += '/';
    }
    known.append(name);
    // A file read already was looked at then, and what it gave is what it names from now on.
    if (_cache.find(known) != _cache.end()) {
        seen = fs::file_type::regular;
        absolute = std::move(joined);
        relative = std::move(known);
        return true;
    }
    fs::file_type type = fs::file_type::none;
    ResolvedFolder& resolved = folder->second;
    if (!resolved.listed && ++resolved.lookups == foldersListedAfter) {
        resolved.listed = true;
        ListFolder(resolved);
    }
    if (resolved.listed) {
        type = resolved.Listed(name);
    }
    if (type == fs::file_type::none) {
        type = LinkStatusType(joined);
    }
    if (type == fs::file_type::symlink || type == fs::file_type::unknown) {
        return false;
    }
    // Not a link: what it is, it is for a look that follows links too.
    seen = type;
    absolute = std::move(joined);
    relative = std::move(known);
    return true;
}

namespace {

// Only what a listing can tell without another look; the rest is looked at by name.
fs::file_type ListedType(unsigned char type) {
    switch (type) {
    case DT_REG:
        return fs::file_type::regular;
    case DT_DIR:
        return fs::file_type::directory;
    case DT_LNK:
        return fs::file_type::symlink;
    default:
        return fs::file_type::none;
    }
}

// Calls `each(name, type)` for the folder's entries. Where the system allows, through a small
// buffer of our own: the usual listing allocates 32 KB for a folder of a hundred names.
template <class Each>
void ForEachEntry(const char* folder, Each each) {
#if defined(__GLIBC__)
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    alignas(dirent64) char buffer[4096];
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            // The records are read field by field, not through a pointer to the kernel's layout.
            unsigned short length = 0;
            unsigned char type = DT_UNKNOWN;
            std::memcpy(&length, buffer + at + offsetof(dirent64, d_reclen), sizeof length);
            std::memcpy(&type, buffer + at + offsetof(dirent64, d_type), sizeof type);
            if (length == 0 || at + length > got) {
                break;
            }
            const char* name = buffer + at + offsetof(dirent64, d_name);
            each(std::string_view(name, ::strnlen(name, length - offsetof(dirent64, d_name))), type);
            at += length;
        }
    }
    ::close(fd);
#else
    DIR* listing = ::opendir(folder);
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        each(std::string_view(entry->d_name), entry->d_type);
    }
    ::closedir(listing);
#endif
}

} // namespace

void AssetStore::ListFolder(ResolvedFolder& folder) {
    ForEachEntry(folder.path.c_str(), [&folder](std::string_view name, unsigned char kind) {
        const fs::file_type type = ListedType(kind);
        if (type == fs::file_type::none ||
            folder.names.size() + name.size() > std::numeric_limits<std::uint32_t>::max()) {
            return;
        }
        folder.entries.push_back({static_cast<std::uint32_t>(folder.names.size()),
                                  static_cast<std::uint32_t>(name.size()), type});
        folder.names.append(name);
    });
    const auto nameOf = [&folder](const ResolvedFolder::Entry& entry) {
        return std::string_view(folder.names).substr(entry.offset, entry.size);
    };
    std::sort(folder.entries.begin(), folder.entries.end(),
              [&](const auto& a, const auto& b) { return nameOf(a) < nameOf(b); });
}

fs::file_type AssetStore::ResolvedFolder::Listed(std::string_view name) const {
    const auto nameOf = [this](const Entry& entry) {
        return std::string_view(names).substr(entry.offset, entry.size);
    };
    const auto found = std::lower_bound(entries.begin(), entries.end(), name,
                                        [&](const Entry& entry, std::string_view key) { return nameOf(entry) < key; });
    return found != entries.end() && nameOf(*found) == name ? found->type : fs::file_type::none;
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
    if (reference.empty() || reference.front() == '#') {
        throw AssetError(std::string(reference), "", "a reference needs a file part");
    }
    Reader reader(*this, std::string(reference), nullptr);
    LoadRound round(*this);
    Ref<Object> found = reader.ResolveReference(reference, detail::RefTargetOf<Object>());
    round.Done();
    return found;
}

Ref<Asset> AssetStore::LoadChecked(const std::string& relative, const fs::path& absolute, fs::file_type seen) {
    if (auto it = _cache.find(relative); it != _cache.end()) {
        return Ref<Asset>(it->second.get());
    }
    LoadRound round(*this);
    WithFileNamed(relative, [&] { LoadFile(relative, absolute, seen); });
    round.Done();
    return Ref<Asset>(_cache.at(relative).get());
}

void AssetStore::WithFileNamed(const std::string& relative, const std::function<void()>& load) {
    try {
        load();
    } catch (const AssetError&) {
        throw;
    } catch (const std::exception& error) {
        throw AssetError(relative, "", error.what());
    }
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

std::shared_ptr<detail::DeferredReference> AssetStore::Defer(std::string file, std::vector<std::string> path,
                                                             std::string reference,
                                                             const RefTargetType& target) {
    return std::make_shared<Deferred>(_self, std::move(file), std::move(path), std::move(reference), target);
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

void AssetStore::LoadFile(const std::string& relative, const fs::path& absolute, fs::file_type seen) {
    const std::string extension = absolute.extension().string();
    if (extension == ".json") {
        Json parsed = Reader::ParseFile(absolute, relative);
        Reader(*this, relative, nullptr).ReadAssetFile(parsed);
        ReleaseJson(parsed);
        return;
    }
    const Loader* loader = FindLoader(extension);
    if (loader == nullptr) {
        throw AssetError(relative, "", "no loader for files ending in \"" + extension + "\"");
    }
    // The path check has looked already when it says so; the loader's own read still refuses a file
    // that changed since.
    if (seen != fs::file_type::regular && !fs::is_regular_file(absolute)) {
        throw AssetError(relative, "", "the file does not exist");
    }
    std::unique_ptr<Asset> asset = (*loader)(absolute, relative, *this);
    if (!asset) {
        throw AssetError(relative, "", "the loader made nothing");
    }
    Cache(relative, std::move(asset));
}

void AssetStore::LoadScene(std::string_view path, Scene& scene) {
    fs::path absolute;
    std::string relative;
    if (auto error = CheckPath(path, absolute, relative)) {
        throw AssetError(std::string(path), "", *error);
    }
    Template tree;
    tree.SetAssetPath(relative);
    LoadRound round(*this);
    WithFileNamed(relative, [&] {
        Reader(*this, relative, &tree).ReadScene(Reader::ParseFile(absolute, relative), tree);
    });
    round.Done();
    scene.Adopt(tree);
}

void AssetStore::RegisterKind(std::string extension, Loader loader) {
    _kinds[std::move(extension)] = std::move(loader);
}

void AssetStore::RegisterDefaultKind(std::string extension, Loader loader) {
    DefaultKinds()[std::move(extension)] = std::move(loader);
}

Json AssetStore::TemplateToJson(const Template& tree) const {
    return Writer(tree.AssetPath().empty() ? tree.Name() : tree.AssetPath(), &tree).TemplateJson(tree);
}

Json AssetStore::DataAssetToJson(const DataAsset& asset) const {
    return Writer(asset.AssetPath().empty() ? asset.Name() : asset.AssetPath(), nullptr).DataAssetJson(asset);
}

void AssetStore::SaveTemplate(const Template& tree, std::string_view path) const {
    const fs::path target = ResolvePath(path);
    const std::string text = TemplateToJson(tree).dump(2) + "\n";
    if (const std::string failure = WriteFileAtomically(target, text); !failure.empty()) {
        throw AssetError(std::string(path), "", "cannot write the file: " + failure);
    }
}

std::unique_ptr<Template> AssetStore::ParseTemplate(const Json& json, const std::string& fileName) {
    auto tree = std::make_unique<Template>();
    tree->SetAssetPath(fileName);
    LoadRound round(*this);
    WithFileNamed(fileName, [&] { Reader(*this, fileName, tree.get()).ReadTemplate(json, *tree); });
    round.Done();
    return tree;
}

void AssetStore::ThrowWrongKind(std::string_view path) const {
    throw AssetError(std::string(path), "", "the asset is not of the kind asked for");
}

} // namespace Engine
