#pragma once

#include <stdexcept>

namespace Author {

/// A command line the authoring tool cannot run: a missing file or folder, an unknown menu path,
/// a file of the wrong kind for the command. The tool prints the message and exits with status 2.
class AuthorUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Author
