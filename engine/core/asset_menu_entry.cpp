/*
 * Looks up described types by their menu path and limits the entry to data-asset types.
 */
#include "engine/core/asset_menu_entry.hpp"

#include "engine/core/type_description.hpp"

namespace Engine {

const TypeDescription* AssetMenuEntry::FindType(std::string_view menuPath) {
    // When two types share a path, the first in registry order wins.
    for (const TypeDescription* type : TypeRegistry::All()) {
        const auto* entry = type->FindAnnotation<AssetMenuEntry>();
        if (entry != nullptr && entry->menuPath == menuPath) {
            return type;
        }
    }
    return nullptr;
}

std::string AssetMenuEntry::PlacementError(const AnnotationPlace& place) const {
    // The null test must precede the call to Kind.
    if (place.site != AnnotationSite::Type || place.type == nullptr ||
        place.type->Kind() != TypeKind::DataAsset) {
        return "it belongs on a data-asset type";
    }
    return {};
}

} // namespace Engine
