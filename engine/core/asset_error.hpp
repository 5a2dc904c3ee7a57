#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

/// A file the asset store refuses: unparsable, unknown type or member, wrong type, dangling
/// reference, a path that leaves the assets folder, a file that cannot be read.
///
/// `what()` reads "<file>: at <pointer>: <reason>", e.g.
/// "stages/stage01.json: at /children/0/components/1/size: expected an array of 3 numbers".
class AssetError : public std::runtime_error {
public:
    /// @param file the assets-relative path (or the path as given when it could not be resolved).
    /// @param pointer JSON pointer of the offending value ("" for the whole file).
    AssetError(std::string file, std::string pointer, std::string reason);

    const std::string& File() const { return _file; }
    /// JSON pointer (RFC 6901) into the file; "" means the document itself.
    const std::string& Pointer() const { return _pointer; }
    const std::string& Reason() const { return _reason; }

private:
    std::string _file;
    std::string _pointer;
    std::string _reason;
};

} // namespace Engine
