/*
 * Builds the error's message from its parts, leaving out the "at" section when the pointer is
 * empty.
 */
#include "engine/core/asset_error.hpp"

namespace Engine {
namespace {
std::string Compose(const std::string& file, const std::string& pointer, const std::string& reason) {
    return pointer.empty() ? file + ": " + reason : file + ": at " + pointer + ": " + reason;
}
} // namespace

// The base is initialised first, so Compose reads the strings before they are moved.
AssetError::AssetError(std::string file, std::string pointer, std::string reason)
    : std::runtime_error(Compose(file, pointer, reason)), _file(std::move(file)),
      _pointer(std::move(pointer)), _reason(std::move(reason)) {}

} // namespace Engine
