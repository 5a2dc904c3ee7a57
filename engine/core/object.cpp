/*
 * Numbers objects from 1 and ties each to a handle that its Refs share.
 */
#include "engine/core/object.hpp"

namespace Engine {
namespace {
std::uint64_t nextInstanceId = 1;
} // namespace

void detail::ObjectHandle::Free(ObjectHandle* handle) {
    delete handle;
}

Object::Object() : _handle(detail::ObjectHandle::Create(this, nextInstanceId++)) {}

Object::~Object() {
    // Must precede Release, which may free the handle.
    _handle->target = nullptr;
    _handle->Release();
}

} // namespace Engine
