#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

/// The deepest nesting of arrays and objects a file we read may have. Parsing is iterative, but
/// copying, writing and building objects from the values recurse once per level; a few hundred
/// levels is far beyond any real file (a stage's objects nest a handful of levels deep).
inline constexpr std::size_t maxJsonNesting = 256;

/// Where JSON text first nests arrays and objects deeper than `maxDepth`, for the message.
struct JsonNestingError {
    std::size_t line = 1;
    std::size_t column = 1;
    /// "nested deeper than 256 levels (at line 3, column 1200)".
    std::string Describe(std::size_t maxDepth) const;
};

/// Scans `text` (without parsing it) for arrays and objects nested deeper than `maxDepth`; text
/// inside strings does not count. Meant to run before the parser, on text of any shape: it never
/// fails on text that is no JSON, it leaves that to the parser. Cost: one pass, no allocation.
std::optional<JsonNestingError> FindTooDeepNesting(std::string_view text,
                                                   std::size_t maxDepth = maxJsonNesting);

} // namespace Engine
