/*
 * Demangles type names through the C++ ABI, returning the input unchanged on failure; the
 * demangler allocates with malloc, so free releases its buffer.
 */
#include "engine/core/detail/type_name.hpp"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Engine::detail {

std::string DemangledName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

} // namespace Engine::detail
