/*
 * Turns the reader's current path into text, for error messages and for taking up a saved path
 * again. Path steps are only views of keys or plain indexes, so strings are built here on demand.
 * Both failure calls end in an AssetError carrying the file and pointer.
 */
#include "engine/core/json_context.hpp"

#include "engine/core/asset_error.hpp"

namespace Engine {

namespace {

std::string TokenText(const JsonReadContext::PathToken& token) {
    return token.key != nullptr ? std::string(token.key, token.sizeOrIndex)
                                : std::to_string(token.sizeOrIndex);
}

} // namespace

std::vector<std::string> JsonReadContext::PathTokens() const {
    std::vector<std::string> tokens;
    tokens.reserve(_path.size());
    for (const PathToken& token : _path) {
        tokens.push_back(TokenText(token));
    }
    return tokens;
}

void JsonReadContext::SetPathTokens(std::vector<std::string> tokens) {
    _givenPath = std::move(tokens);
    _path.clear();
    _path.reserve(_givenPath.size());
    // Views point into _givenPath, which must stay unchanged while they are in use. An index 3
    // returns as the key "3", which Pointer writes identically.
    for (const std::string& token : _givenPath) {
        _path.push_back({token.data(), token.size()});
    }
}

std::string JsonReadContext::Pointer() const {
    std::string pointer;
    for (const PathToken& path : _path) {
        const std::string token = TokenText(path);
        pointer += '/';
        for (char c : token) {
            // Escapes keep a key to one step: "a/b~c" becomes "/a~1b~0c".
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
    // The guard pops the key again as the exception unwinds, leaving the path as it was.
    auto& self = const_cast<JsonReadContext&>(*this);
    auto scope = self.Enter(key);
    Fail(reason);
}

} // namespace Engine
