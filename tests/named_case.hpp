#pragma once
// NamedCase: the base of a table's parameter case, which tests print by its name.
#include <concepts>
#include <ostream>

namespace BwTesting {

/// Derive a parameter case from this, with the name first in its initialiser
/// (`{"ZeroDelta", 0.0f, 1}`): GoogleTest then prints the case as its name, and ctest lists the cases
/// as sentences rather than bytes.
struct NamedCase {
    /// The case's name: one word in upper camel case, also used as the test's name.
    const char* name;
};

/// Found through the case's base class: prints a named case by its name.
template <class Case>
requires std::derived_from<Case, NamedCase>
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

} // namespace BwTesting
