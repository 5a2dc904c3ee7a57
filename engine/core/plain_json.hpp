#pragma once

#include "engine/core/json_context.hpp"

#include <optional>
#include <string_view>

namespace Engine {

/// Parses JSON text of the plain kind authored files are (strings of printable ASCII and simple
/// escapes, numbers within range, nesting at most `maxJsonNesting` deep) into the value the full
/// parser gives for it, type for type: integers as signed or unsigned integers exactly where the
/// full parser makes them so, other numbers as the nearest double, a repeated key keeping its
/// first place and its last value. For anything else, valid or not, it gives nothing, and the
/// caller goes to the full parser, which also words the error. It reads each character once and
/// keeps no copy of the text, where the full parser steps through an input adapter and copies
/// every character it reads.
std::optional<Json> ParsePlainJson(std::string_view text);

/// Makes `json` null, freeing its tree from the leaves up. The value's own teardown first moves
/// every node of a container into a list of its own, one more allocation for each array and
/// object; a parsed file is let go of faster this way. Deeper than `maxJsonNesting`, the rest is
/// left to that teardown, which needs no stack.
void ReleaseJson(Json& json);

} // namespace Engine
