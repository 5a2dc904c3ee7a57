/*
 * Takes reference strings apart and spells out their single steps. ParseReference cuts at the
 * first '#', then at the first ':' behind it, then at each '/', and ParseSegment splits the
 * bracketed index off each piece. The results are views into the caller's string, which must
 * outlive them.
 */
#include "engine/core/detail/asset_reference.hpp"

#include <charconv>
#include <fmt/format.h>

namespace Engine::detail {

std::optional<ReferenceSegment> ParseSegment(std::string_view text) {
    ReferenceSegment segment{text, 0};
    if (text.size() < 3 || text.back() != ']') {
        return segment;
    }
    const std::size_t open = text.rfind('[');
    // In "Box[]" the bracket is at 3 and 5 > 4, so empty brackets stay in the name; "Box[2]"
    // passes with 5 > 5 false.
    if (open == std::string_view::npos || open + 2 > text.size() - 1) {
        return segment;
    }
    const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return segment;
    }
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // Only digits get here, so a failure means the number overflows a size.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    segment.name = text.substr(0, open);
    segment.index = index;
    return segment;
}

std::optional<std::string> ParseReference(std::string_view reference, ReferenceParts& out) {
    out = ReferenceParts{};
    const std::size_t hash = reference.find('#');
    out.file = reference.substr(0, hash);
    if (hash == std::string_view::npos) {
        if (out.file.empty()) {
            return "empty reference";
        }
        return std::nullopt;
    }
    out.hasFragment = true;
    const std::string_view fragment = reference.substr(hash);
    // The fragment still holds its '#', so "#/" alone is too short.
    if (fragment.size() < 3 || fragment[1] != '/') {
        return "expected \"#/Root/Child\" after the file";
    }
    std::string_view path = fragment.substr(2);
    if (const std::size_t colon = path.find(':'); colon != std::string_view::npos) {
        const auto component = ParseSegment(path.substr(colon + 1));
        if (!component) {
            return "the component's index is too large";
        }
        out.component = *component;
        path = path.substr(0, colon);
    }
    std::size_t start = 0;
    // The <= keeps an empty last step: "A/" gives "A" and "", so the list is never empty.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const auto segment = ParseSegment(path.substr(start, end - start));
        if (!segment) {
            return "an object's index is too large";
        }
        out.objects.push_back(*segment);
        start = end + 1;
    }
    return std::nullopt;
}

bool IsReferenceName(std::string_view name) {
    return !name.empty() && name.find_first_of("/:[]#") == std::string_view::npos;
}

std::string FormatSegment(std::string_view name, std::size_t index) {
    return index > 0 ? fmt::format("{}[{}]", name, index) : std::string(name);
}

} // namespace Engine::detail
