#pragma once

#include "engine/core/assert.hpp"
#include "engine/core/object.hpp"

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace Engine {

template <class T>
class Ref;
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref);
template <class T, class U>
Ref<T> RefCast(Ref<U>&& ref);

/// A reference to a scene object, a component or an asset that tests absent once its target is
/// destroyed: from the moment `Scene::Destroy` is called (the memory goes at the end of the
/// frame) or when the target's owner (template, asset store) goes away. This is the only way the
/// engine and the game keep hold of objects; lists, maps and coroutines hold Refs.
///
/// - `if (ref)` / `IsAlive()`: the target exists. `Get()` is the target or nullptr.
/// - `->` and `*` on an absent Ref fail a `BW_ASSERT` ("Ref is absent ..."), never undefined behaviour.
/// - `==` and `std::hash` go by identity: two Refs are equal when they were made from the same
///   object, even after it was destroyed; an empty Ref equals only another empty Ref. The hash is
///   the instance id, so unordered containers of Refs behave the same on every run.
/// - `Ref<Derived>` converts to `Ref<Base>`; the other way is `RefCast<Derived>(ref)`.
///
/// @warning Main thread only: copying a Ref changes a non-atomic count.
/// `T` may be incomplete where a Ref member is declared (a type may hold Refs to itself).
template <class T>
class Ref {
public:
    using element_type = T;

    /// An empty Ref: absent, refers to nothing.
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// A Ref to `object` (nullptr gives an empty Ref).
    Ref(T* object) : _handle(object ? object->Handle() : nullptr) { Acquire(); }
    Ref(T& object) : _handle(object.Handle()) { Acquire(); }

    Ref(const Ref& other) : _handle(other._handle) { Acquire(); }
    Ref(Ref&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : _handle(other.Handle()) { Acquire(); }
    ~Ref() { Release(); }

    Ref& operator=(Ref other) noexcept {
        std::swap(_handle, other._handle);
        return *this;
    }

    /// The target, or nullptr when it is absent. Do not keep the pointer past the current call.
    T* Get() const {
        static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs T derived from Engine::Object");
        return _handle && _handle->target ? static_cast<T*>(_handle->target) : nullptr;
    }

    /// True while the target exists.
    bool IsAlive() const { return Get() != nullptr; }
    explicit operator bool() const { return IsAlive(); }

    /// True when this Ref was never given a target (as opposed to a destroyed one).
    bool IsEmpty() const { return _handle == nullptr; }

    /// The target. @pre the Ref is alive (checked).
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }

    /// Instance id of the target it was made from (kept after destruction); 0 for an empty Ref.
    std::uint64_t Id() const { return _handle ? _handle->id : 0; }

    /// Internal: the shared handle.
    detail::ObjectHandle* Handle() const { return _handle; }

    /// Forgets the target.
    void Reset() { Ref().swap(*this); }
    void swap(Ref& other) noexcept { std::swap(_handle, other._handle); }

    template <class U>
    bool operator==(const Ref<U>& other) const {
        return _handle == other.Handle();
    }

private:
    template <class T2, class U2>
    friend Ref<T2> RefCast(const Ref<U2>& ref);
    template <class T2, class U2>
    friend Ref<T2> RefCast(Ref<U2>&& ref);

    T* Checked() const {
        T* target = Get();
        BW_ASSERT(target != nullptr,
                  _handle ? "Ref is absent: its target was destroyed" : "Ref is absent: it is empty");
        return target;
    }
    void Acquire() {
        if (_handle) {
            _handle->Acquire();
        }
    }
    void Release() {
        if (_handle) {
            _handle->Release();
        }
    }

    detail::ObjectHandle* _handle = nullptr;
};

/// The same target as a Ref to `T`, or an empty Ref when the target is absent or is not a `T`.
/// Cost: one `dynamic_cast`. The result shares `ref`'s handle, so it equals `ref`.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
    Ref<T> result;
    if (dynamic_cast<T*>(ref.Get()) != nullptr) {
        result._handle = ref._handle;
        result.Acquire();
    }
    return result;
}

/// `RefCast` of a temporary (or moved) Ref: when the cast succeeds the result takes over its
/// handle and `ref` is left empty, so no count changes; otherwise `ref` is left as it was.
template <class T, class U>
Ref<T> RefCast(Ref<U>&& ref) {
    Ref<T> result;
    if (dynamic_cast<T*>(ref.Get()) != nullptr) {
        result._handle = std::exchange(ref._handle, nullptr);
    }
    return result;
}

} // namespace Engine

template <class T>
struct std::hash<Engine::Ref<T>> {
    std::size_t operator()(const Engine::Ref<T>& ref) const noexcept {
        return std::hash<std::uint64_t>()(ref.Id());
    }
};
