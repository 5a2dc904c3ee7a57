#pragma once

#include <string>
#include <string_view>

namespace Engine {

/// `text` without the whitespace that only lays it out: spaces, tabs and line breaks between
/// tokens go, text inside strings stays as it is, and where dropping a run would join two tokens
/// (`1 2`, `true false`) one space is kept. JSON text and its result parse to the same value, and
/// text that does not parse gives text that does not parse either, so the parser may read the
/// short form and go back to the original only to word its error (which counts lines). Authored
/// files are mostly indentation, which the parser reads a character at a time.
/// Cost: one pass; the result is at most as long as `text`.
std::string WithoutLayout(std::string_view text);

} // namespace Engine
