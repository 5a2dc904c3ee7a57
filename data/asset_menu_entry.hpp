#pragma once

#include "engine/core/annotation.hpp"

#include <string>
#include <string_view>
#include <utility>

namespace Engine {
class TypeDescription;
} // namespace Engine

/// On a data-asset type: the authoring tool offers new assets of the type in its asset menu under
/// `menuPath` ("Data/Data Group"), named `defaultName` ("DataGroup") unless the author renames them.
class AssetMenuEntry : public Engine::Annotation {
public:
    AssetMenuEntry(std::string menuPath, std::string defaultName)
        : menuPath(std::move(menuPath)), defaultName(std::move(defaultName)) {}

    const std::string menuPath;
    const std::string defaultName;

    /// The described type whose entry is `menuPath`, or nullptr. O(number of described types).
    static const Engine::TypeDescription* FindType(std::string_view menuPath);
};
