#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Author {

/// What `AutoInitFile` did.
struct AutoInitReport {
    /// One line per stage-object member whose stored value changed, as
    /// "#/Stage01/Box:StageObject colls"; empty when the file already held the computed values.
    std::vector<std::string> changes;
    /// Whether the file was rewritten (exactly when `changes` is not empty).
    bool written = false;
};

/// Runs `AutoInit` on every stage object of the template file `file` (inside the assets folder
/// `root`; inactive objects and split groups included) and stores the values it computes, `rigid`,
/// `colls` and, for split groups, `elements`, back into the file.
///
/// Only members whose value changed are touched, in the file's own JSON document: their values are
/// written as the engine's saver writes them (a member the file left out is added in description
/// order), and everything else stays as it is. A file that already holds the right values is not
/// written at all, so it stays byte-for-byte the same; a changed one is written in the file's own
/// indentation (the saver's two spaces by default), replacing it atomically.
///
/// Objects are done children first, so an inner split group is settled before the group around it.
/// Cost: one load of the file and what it refers to, one pass over the tree.
/// @throws Engine::AssetError when the file does not load, or is not a template.
/// @throws std::runtime_error when it cannot be written.
AutoInitReport AutoInitFile(const std::filesystem::path& root, const std::string& file);

} // namespace Author
