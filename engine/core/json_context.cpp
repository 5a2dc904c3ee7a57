#include "engine/core/json_context.hpp"

#include "engine/core/asset_error.hpp"

namespace Engine {

std::string JsonReadContext::Pointer() const {
    std::string pointer;
    for (const auto& token : _path) {
        pointer += '/';
        for (char c : token) {
            if (c == '~') {
                pointer += "~0";
            } else if (c == '/') {
                pointer += "~1";
            } else {
                pointer += c;
            }
        }
    }
    return pointer;
}

void JsonReadContext::Fail(std::string_view reason) const {
    throw AssetError(_file, Pointer(), std::string(reason));
}

void JsonReadContext::FailAt(std::string_view key, std::string_view reason) const {
    auto& self = const_cast<JsonReadContext&>(*this);
    auto scope = self.Enter(key);
    Fail(reason);
}

} // namespace Engine
