/*
 * Translates enumeration values to names and back, and keeps one description per type in a table
 * shared by the whole process. Flag enumerations also accept and produce names joined by '|'.
 */
#include "engine/core/enum_description.hpp"

#include "engine/core/description_error.hpp"

#include <unordered_map>

namespace Engine {
namespace {

// Being local to the function, the table is built on first use, so registration works even during
// static initialization.
std::unordered_map<std::type_index, EnumDescription>& Enums() {
    static std::unordered_map<std::type_index, EnumDescription> enums;
    return enums;
}

} // namespace

std::optional<std::int64_t> EnumDescription::ValueOf(std::string_view name) const {
    auto exact = [this](std::string_view part) -> std::optional<std::int64_t> {
        for (const auto& entry : _entries) {
            if (entry.name == part) {
                return entry.value;
            }
        }
        return std::nullopt;
    };
    if (auto value = exact(name)) {
        return value;
    }
    if (!_flags || name.find('|') == std::string_view::npos) {
        return std::nullopt;
    }
    // With A = 1 and C = 4, "A | C" gives 1, then 5. One unknown or empty part refuses the whole
    // text, unless an entry has that name.
    std::int64_t combined = 0;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('|', start), name.size());
        std::string_view part = name.substr(start, end - start);
        while (!part.empty() && part.front() == ' ') {
            part.remove_prefix(1);
        }
        while (!part.empty() && part.back() == ' ') {
            part.remove_suffix(1);
        }
        auto value = exact(part);
        if (!value) {
            return std::nullopt;
        }
        combined |= *value;
        start = end + 1;
    }
    return combined;
}

std::optional<std::string> EnumDescription::NameOf(std::int64_t value) const {
    for (const auto& entry : _entries) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    // Without this, an unnamed zero would pass the coverage check below as an empty name.
    if (!_flags || value == 0) {
        return std::nullopt;
    }
    std::string combined;
    std::int64_t covered = 0;
    for (const auto& entry : _entries) {
        // Takes entries whose bits all lie in the value and add something new. With A = 1, B = 2,
        // AB = 3 and C = 4, 7 becomes "A|B|C": AB adds nothing after A and B.
        if (entry.value != 0 && (value & entry.value) == entry.value &&
            (covered & entry.value) != entry.value) {
            combined += combined.empty() ? entry.name : "|" + entry.name;
            covered |= entry.value;
        }
    }
    // Bits that no entry covers would be lost, so there is no partial name.
    if (covered != value) {
        return std::nullopt;
    }
    return combined;
}

const EnumDescription& EnumRegistry::Register(std::type_index type, EnumDescription description) {
    // A second description leaves the first in place. Map nodes do not move on rehash, so the
    // returned reference stays valid as more types are added.
    auto [it, added] = Enums().emplace(type, std::move(description));
    if (!added) {
        throw DescriptionError("enumeration \"" + it->second.Name() + "\" is described twice");
    }
    return it->second;
}

const EnumDescription* EnumRegistry::Find(std::type_index type) {
    auto it = Enums().find(type);
    return it == Enums().end() ? nullptr : &it->second;
}

} // namespace Engine
