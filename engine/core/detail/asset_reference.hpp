#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::detail {

/// One step of a reference: a name and which of its namesakes it means ("Box[2]": the third
/// sibling named "Box"; "BoxShape[1]": the second BoxShape of an object).
struct ReferenceSegment {
    std::string_view name;
    std::size_t index = 0;
};

/// A reference string taken apart (the grammar is documented in asset_store.hpp):
///     "stages/stage01.json#/Stage/Lid[1]:BoxShape[2]"
///      file                 objects        component
/// The views point into the string that was parsed.
struct ReferenceParts {
    /// The file part before '#'; empty for a reference into the file being read.
    std::string_view file;
    /// Whether a "#/..." part follows the file.
    bool hasFragment = false;
    /// The objects from the file's root down, when there is a fragment (at least one).
    std::vector<ReferenceSegment> objects;
    /// The component part after ':', when there is one.
    std::optional<ReferenceSegment> component;
};

/// Takes `reference` apart into `out`. Returns what is wrong with its form (an empty reference, a
/// fragment that is not "#/Root/...", an index too large), or nothing.
std::optional<std::string> ParseReference(std::string_view reference, ReferenceParts& out);

/// "Name" or "Name[2]". A bracket part that is not a plain number stays part of the name.
/// Returns nothing when the index does not fit a size.
std::optional<ReferenceSegment> ParseSegment(std::string_view text);

/// Whether an object's name can stand in a reference: not empty, and none of '/', ':', '[', ']',
/// '#' (which the grammar uses).
bool IsReferenceName(std::string_view name);

/// The text of one step: "Name", or "Name[2]" for a namesake after the first.
std::string FormatSegment(std::string_view name, std::size_t index);

} // namespace Engine::detail
