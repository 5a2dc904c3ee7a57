#pragma once

#include "engine/core/assert.hpp"
#include "engine/core/ref.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace Engine {

namespace detail {

/// A reference read from a data asset whose target lies in a file not loaded yet; the store made
/// it and loads the file when it is first followed.
class DeferredReference {
public:
    virtual ~DeferredReference() = default;
    /// The target, loading its file the first time. Nothing when the store that made the
    /// reference is gone. @throws AssetError naming the file that cannot be loaded, or naming the
    /// referring file and member when the reference itself does not hold.
    virtual std::optional<Ref<Object>> Follow() = 0;
    /// The reference as it was written ("stages/stage01.json").
    virtual const std::string& Text() const = 0;
};

} // namespace detail

/// A `Ref` to an asset of another file that may load that file only when it is first followed. A
/// data asset that lists many files (the stage list, the object-type table) then costs at start
/// only what is used: a stage is parsed when it is played, not when the list is read.
///
/// Read from JSON like a `Ref` (`ValueTraits` has it). While reading, the store checks what it
/// can without parsing the target (the reference's form, the path staying inside the assets
/// folder, the file existing); everything else (the file's own content, a fragment naming an
/// object inside it) is checked on first use, with the same `AssetError` a load at start gives.
/// A store set to load eagerly (`AssetStore::SetDeferringFileReferences(false)`) resolves every
/// such reference while reading, as a `Ref` member would.
///
/// - `Get()`, `->`, `*` and `if (ref)` follow the reference, loading the file the first time.
///   @throws AssetError when the file cannot be loaded; nothing is cached then, so the next use
///   tries again and fails the same way.
/// - `IsEmpty()`: never given a target (null in the file), without loading anything.
/// - Converts from a `Ref<T>` (an already loaded target) and to one (following it); compares
///   with either by identity.
///
/// @warning Main thread only, like `Ref` (following it loads through the store).
template <class T>
class LazyRef {
public:
    LazyRef() = default;
    LazyRef(std::nullptr_t) {}
    LazyRef(T* object) : _ref(object) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> LazyRef(const Ref<U>& ref) : _ref(ref) {}
    /// A reference its store loads on first use.
    explicit LazyRef(std::shared_ptr<detail::DeferredReference> deferred) : _deferred(std::move(deferred)) {}

    /// The target (loading its file the first time), or nullptr when it is absent.
    /// @throws AssetError when the file it names cannot be loaded.
    T* Get() const { return Followed().Get(); }
    /// The target as a `Ref` (loading its file the first time). @throws AssetError as `Get`.
    const Ref<T>& Followed() const {
        if (_deferred) {
            if (std::optional<Ref<Object>> found = _deferred->Follow()) {
                _ref = RefCast<T>(std::move(*found));
                _deferred.reset();
            }
        }
        return _ref;
    }

    /// The target as a `Ref`, for code that keeps one (loading the file the first time).
    /// @throws AssetError as `Get`.
    operator Ref<T>() const { return Followed(); }

    explicit operator bool() const { return Get() != nullptr; }
    /// The target. @pre it is present (checked). @throws AssetError as `Get`.
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }

    /// Identity, as for `Ref`; comparing follows the reference.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return Followed() == other;
    }
    bool operator==(const LazyRef& other) const { return Followed() == other.Followed(); }

    /// True when no target was ever given (as opposed to one not loaded yet or destroyed).
    bool IsEmpty() const { return !_deferred && _ref.IsEmpty(); }
    /// True while the target's file has not been loaded for this reference.
    bool IsDeferred() const { return _deferred != nullptr; }
    /// The reference as written while it is deferred; empty otherwise.
    std::string DeferredText() const { return _deferred ? _deferred->Text() : std::string(); }

private:
    T* Checked() const {
        T* target = Get();
        BW_ASSERT(target != nullptr, IsEmpty() ? "LazyRef is absent: it is empty"
                                               : "LazyRef is absent: its target was destroyed");
        return target;
    }

    mutable Ref<T> _ref;
    mutable std::shared_ptr<detail::DeferredReference> _deferred;
};

} // namespace Engine
