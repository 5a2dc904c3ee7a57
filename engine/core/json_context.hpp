#pragma once

#include "engine/core/lazy_ref.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class SceneObject;

/// The JSON value type of assets. Ordered, so files are written with members in description order.
using Json = nlohmann::ordered_json;

/// What a `Ref<T>` member accepts, for resolving and checking references while loading.
struct RefTargetType {
    /// The target type's name, for messages.
    const char* name;
    /// True when `object` is a `T`.
    bool (*accepts)(const Object& object);
    /// The `T` that a reference naming the object `object` means: the object itself when T is
    /// `SceneObject`, else its first component that is a `T` (empty when there is none).
    Ref<Object> (*fromObject)(SceneObject& object);
};

/// Maps Refs while values are copied (template copies remap Refs into the copied tree).
class RefRemap {
public:
    virtual ~RefRemap() = default;
    /// The Ref the copy should hold instead of `ref`. The default keeps it.
    virtual Ref<Object> Map(const Ref<Object>& ref) const { return ref; }
};

/// State while reading one file: where in the JSON we are (for messages), and how references
/// are resolved. Made by the asset store; member types receive it in `ValueTraits::Read`.
class JsonReadContext {
public:
    explicit JsonReadContext(std::string file) : _file(std::move(file)) {}
    virtual ~JsonReadContext() = default;
    JsonReadContext(const JsonReadContext&) = delete;
    JsonReadContext& operator=(const JsonReadContext&) = delete;

    /// The assets-relative path of the file being read.
    const std::string& File() const { return _file; }
    /// JSON pointer of the value being read.
    std::string Pointer() const;

    /// Throws `AssetError(File(), Pointer(), reason)`.
    [[noreturn]] void Fail(std::string_view reason) const;
    /// Throws with the pointer extended by `key` (for a member that is missing or unknown).
    [[noreturn]] void FailAt(std::string_view key, std::string_view reason) const;

    /// One step of the member path: a key, or an array index when `key` is null. Written out as
    /// text only when a pointer is asked for (a failure, a deferred reference), not on every step.
    struct PathToken {
        const char* key = nullptr;
        std::size_t sizeOrIndex = 0;
    };

    /// Enters an object member or array element for the lifetime of the returned guard.
    class Scope {
    public:
        Scope(JsonReadContext& context, PathToken token) : _context(context) {
            _context._path.push_back(token);
        }
        ~Scope() { _context._path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        JsonReadContext& _context;
    };
    /// `key` is viewed, not copied: it must outlive the guard (keys of the JSON being read and
    /// literals do).
    [[nodiscard]] Scope Enter(std::string_view key) { return Scope(*this, {key.data(), key.size()}); }
    [[nodiscard]] Scope Enter(const char* key) { return Enter(std::string_view(key)); }
    /// A key made for the call would be gone before the guard.
    Scope Enter(std::string&& key) = delete;
    [[nodiscard]] Scope Enter(std::size_t index) { return Scope(*this, {nullptr, index}); }
    /// The member path being read, token by token (what `Pointer` writes out).
    std::vector<std::string> PathTokens() const;

    /// Resolves a reference string (see the format in asset_store.hpp) to an object accepted by
    /// `target`; fails (throws) with the current pointer when it cannot.
    virtual Ref<Object> ResolveReference(std::string_view reference, const RefTargetType& target) = 0;
    /// A reference to a file not loaded yet, to be loaded when first followed (`LazyRef`); null
    /// when it is to be resolved now with `ResolveReference` (the default: contexts that do not
    /// load files, a reference into this file or into one already loaded, a reference that does
    /// not hold, so that it fails where it stands).
    virtual std::shared_ptr<detail::DeferredReference> DeferReference(std::string_view reference,
                                                                      const RefTargetType& target) {
        (void)reference;
        (void)target;
        return nullptr;
    }

    /// Whether the value being read may name objects of other files (a member marked
    /// `TemplateReference`); otherwise a reference to an object must stay in its file.
    bool OtherFilesAllowed() const { return _otherFiles; }
    /// Sets `OtherFilesAllowed` for the lifetime of the returned guard (each member sets its own).
    class OtherFilesScope {
    public:
        OtherFilesScope(JsonReadContext& context, bool allowed)
            : _context(context), _previous(std::exchange(context._otherFiles, allowed)) {}
        ~OtherFilesScope() { _context._otherFiles = _previous; }
        OtherFilesScope(const OtherFilesScope&) = delete;
        OtherFilesScope& operator=(const OtherFilesScope&) = delete;

    private:
        JsonReadContext& _context;
        bool _previous;
    };
    [[nodiscard]] OtherFilesScope AllowOtherFiles(bool allowed) { return OtherFilesScope(*this, allowed); }

protected:
    /// Goes on reading at `tokens`: a reference read earlier and followed later fails where it
    /// was written.
    void SetPathTokens(std::vector<std::string> tokens);

private:
    std::string _file;
    std::vector<PathToken> _path;
    // The tokens `SetPathTokens` was given, which the first entries of `_path` view.
    std::vector<std::string> _givenPath;
    bool _otherFiles = false;
};

/// State while writing one file: how a Ref is written as a reference string.
class JsonWriteContext {
public:
    virtual ~JsonWriteContext() = default;
    /// The reference string for `target` (null for an empty Ref).
    /// @throws AssetError when it cannot be written (an absent target, an object outside any file).
    virtual Json ReferenceTo(const Ref<Object>& target) = 0;
};

} // namespace Engine
