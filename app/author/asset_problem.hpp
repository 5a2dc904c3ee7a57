#pragma once

#include <string>

namespace Author {

/// One thing wrong with authored content, found by `ValidateAssets`.
struct AssetProblem {
    /// The assets-relative file the problem is in ("stages/stage01.json"); "." for one of the
    /// folder as a whole (a table that is missing).
    std::string file;
    /// What is wrong, starting with the JSON location when there is one ("at /data/2: ...").
    std::string message;

    bool operator==(const AssetProblem&) const = default;
};

} // namespace Author
