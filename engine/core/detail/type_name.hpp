#pragma once

#include <string>
#include <typeinfo>

namespace Engine::detail {

/// The readable spelling of a compiler type name ("Engine::RigidBody"), for messages.
std::string DemangledName(const char* mangled);
inline std::string DemangledName(const std::type_info& type) {
    return DemangledName(type.name());
}

} // namespace Engine::detail
