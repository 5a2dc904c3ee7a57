/*
 * Walks the text once with a depth counter and an in-string flag, stopping at the first bracket
 * past the limit. Bracket kinds are not matched against each other, so `[}` counts as closed here.
 */
#include "engine/core/json_nesting.hpp"

#include <fmt/format.h>

namespace Engine {

std::string JsonNestingError::Describe(std::size_t maxDepth) const {
    return fmt::format("arrays and objects nested deeper than {} levels (at line {}, column {})", maxDepth,
                       line, column);
}

std::optional<JsonNestingError> FindTooDeepNesting(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    std::size_t line = 1;
    std::size_t lineStart = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that an escaped quote does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            } else if (c == '\n') {
                // No string spans lines in JSON; counting keeps the position right for broken text.
                ++line;
                lineStart = i + 1;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth) {
                return JsonNestingError{line, i - lineStart + 1};
            }
            break;
        case ']':
        case '}':
            // A stray closing mark would otherwise wrap the unsigned depth to a huge value.
            if (depth > 0) {
                --depth;
            }
            break;
        case '\n':
            ++line;
            lineStart = i + 1;
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

} // namespace Engine
