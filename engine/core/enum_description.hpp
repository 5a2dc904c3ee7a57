#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace Engine {

/// The names of an enumeration's values, so files can write them by name as well as by number.
/// Flag sets also read and write combinations as "A|B".
class EnumDescription {
public:
    struct Entry {
        std::string name;
        std::int64_t value;
    };
    EnumDescription(std::string name, std::vector<Entry> entries, bool flags)
        : _name(std::move(name)), _entries(std::move(entries)), _flags(flags) {}

    const std::string& Name() const { return _name; }
    const std::vector<Entry>& Entries() const { return _entries; }
    bool IsFlags() const { return _flags; }

    /// The value named `name` (for flag sets also "A|B"), or nothing.
    std::optional<std::int64_t> ValueOf(std::string_view name) const;
    /// The name of `value` (for flag sets a "A|B" combination), or nothing when it has none.
    std::optional<std::string> NameOf(std::int64_t value) const;

private:
    std::string _name;
    std::vector<Entry> _entries;
    bool _flags;
};

/// Enumeration descriptions by C++ type.
class EnumRegistry {
public:
    /// @throws DescriptionError when the type is already registered.
    static const EnumDescription& Register(std::type_index type, EnumDescription description);
    static const EnumDescription* Find(std::type_index type);
    template <class E>
    static const EnumDescription* Find() {
        return Find(std::type_index(typeid(E)));
    }
};

/// Registers the names of `E` from a static initialiser:
///
///     static const Engine::EnumRegistration<Purpose> purposeNames("Purpose",
///         {{"Discard", Purpose::Discard}, {"Stay", Purpose::Stay}});
template <class E>
struct EnumRegistration {
    EnumRegistration(std::string name, std::vector<std::pair<std::string, E>> values, bool flags = false) {
        std::vector<EnumDescription::Entry> entries;
        entries.reserve(values.size());
        for (auto& [valueName, value] : values) {
            entries.push_back({std::move(valueName), static_cast<std::int64_t>(value)});
        }
        EnumRegistry::Register(std::type_index(typeid(E)),
                               EnumDescription(std::move(name), std::move(entries), flags));
    }
};

} // namespace Engine
