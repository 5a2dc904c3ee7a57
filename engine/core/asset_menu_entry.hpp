#pragma once

#include "engine/core/annotation.hpp"

#include <string>
#include <string_view>
#include <utility>

namespace Engine {

class TypeDescription;

/// On a data-asset type: the authoring tool offers new assets of the type in its asset menu under
/// `menuPath` ("Data/Data Group"), named `defaultName` ("DataGroup") unless the author renames them.
/// The game never reads it.
///
///     d.AnnotateType(Engine::AssetMenuEntry("Data/Data Group", "DataGroup"));
///
/// It belongs on a data-asset type; attached anywhere else, the description refuses it
/// (`DescriptionError`).
class AssetMenuEntry : public Annotation {
public:
    AssetMenuEntry(std::string menuPath, std::string defaultName)
        : menuPath(std::move(menuPath)), defaultName(std::move(defaultName)) {}

    const std::string menuPath;
    const std::string defaultName;

    /// The described type whose entry is `menuPath` (compared exactly), or nullptr.
    /// O(number of described types).
    static const TypeDescription* FindType(std::string_view menuPath);

    std::string PlacementError(const AnnotationPlace& place) const override;
};

} // namespace Engine
