#include "engine/core/json_layout.hpp"

namespace Engine {

namespace {

bool IsLayout(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A character that a neighbouring token's characters could run into: anything but punctuation and
// quotes, which end the token before them and start the one after.
bool JoinsTokens(char c) {
    switch (c) {
    case '{':
    case '}':
    case '[':
    case ']':
    case ':':
    case ',':
    case '"':
        return false;
    default:
        return !IsLayout(c);
    }
}

} // namespace

std::string WithoutLayout(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            // The string as it stands, escapes included; an unterminated one runs to the end.
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != '"') {
                end += text[end] == '\\' ? 2 : 1;
            }
            end = end < text.size() ? end + 1 : text.size();
            out.append(text.substr(i, end - i));
            i = end;
        } else if (IsLayout(c)) {
            std::size_t end = i + 1;
            while (end < text.size() && IsLayout(text[end])) {
                ++end;
            }
            if (!out.empty() && end < text.size() && JoinsTokens(out.back()) && JoinsTokens(text[end])) {
                out += ' ';
            }
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace Engine
