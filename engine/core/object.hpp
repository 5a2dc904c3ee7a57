#pragma once

#include "engine/core/detail/object_handle.hpp"

#include <cstdint>

namespace Engine {

/// Base of everything a `Ref` can point at: scene objects, components and assets.
///
/// Each object has an instance id, unique in the process and increasing in creation order, so
/// containers keyed by Refs hash and order the same way on every run. Objects are neither
/// copyable nor movable: Refs and the scene's lists know them by address.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique in the process, increasing in creation order, never 0.
    std::uint64_t InstanceId() const { return _handle->id; }

    /// True once the object has been destroyed (its Refs test absent); its memory may still be
    /// there until the end of the frame.
    bool IsDestroyed() const { return _handle->target == nullptr; }

    /// The handle Refs share. Internal: use `Ref<T>(object)`.
    detail::ObjectHandle* Handle() const { return _handle; }

protected:
    /// Makes every Ref to this object test absent from now on. Called by the scene when it
    /// destroys the object; the destructor calls it too.
    void MarkDestroyed() { _handle->target = nullptr; }

private:
    friend class Scene;
    detail::ObjectHandle* _handle;
};

} // namespace Engine
