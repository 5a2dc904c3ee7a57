/*
 * Finds the described type whose asset-menu annotation has the given path by scanning the type
 * registry; the first match wins, and no match gives nullptr.
 */
#include "data/asset_menu_entry.hpp"

#include "engine/core/type_description.hpp"

const Engine::TypeDescription* AssetMenuEntry::FindType(std::string_view menuPath) {
    for (const Engine::TypeDescription* type : Engine::TypeRegistry::All()) {
        const auto* entry = type->FindAnnotation<AssetMenuEntry>();
        if (entry != nullptr && entry->menuPath == menuPath) {
            return type;
        }
    }
    return nullptr;
}
