#pragma once
// NamedCase: the base of a table's parameter case, which tests print by its name.
#include <cctype>
#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace BwTesting {

/// Derive a parameter case from this, with the name first in its initialiser
/// (`{"ZeroDelta", 0.0f, 1}`): GoogleTest then prints the case as its name, and ctest lists the cases
/// as sentences rather than bytes.
struct NamedCase {
    /// The case's name, which names its test too: one word in upper camel case, or a sentence that the
    /// table's name generator turns into one (`UpperCamelName`).
    const char* name;
};

/// Found through the case's base class: prints a named case by its name.
template <class Case>
requires std::derived_from<Case, NamedCase>
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

/// A test name in upper camel case made from a sentence or a path: every run of characters other than
/// letters and digits starts a new word ("no keys give 0" -> NoKeysGive0, "stages/stage01.json" ->
/// StagesStage01Json), so every test of the tree is named in one casing.
inline std::string UpperCamelName(std::string_view text) {
    std::string name;
    bool wordStart = true;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(c)) : ch;
        wordStart = false;
    }
    return name;
}

} // namespace BwTesting
