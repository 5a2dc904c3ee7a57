/*
 * Lists the asset types that carry a menu entry and creates a new asset file for one of them.
 * Create first checks the menu path, the folder and the type, so a refused request leaves nothing
 * on disk. It then makes a default object, writes it to JSON text once, and offers that text to
 * one file name after another until one is accepted.
 */
#include "app/author/new_asset.hpp"

#include "app/author/author_usage_error.hpp"
#include "app/author/text_file.hpp"
#include "engine/core/asset_menu_entry.hpp"
#include "engine/core/asset_store.hpp"
#include "engine/core/data_asset.hpp"
#include "engine/core/type_description.hpp"

#include <algorithm>
#include <memory>
#include <system_error>

namespace Author::NewAsset {

namespace {

// Enough for any folder a person keeps; past it something is wrong (a loop of failed links).
constexpr int maxNumber = 100000;

} // namespace

std::vector<std::string> MenuPaths() {
    std::vector<std::string> paths;
    for (const Engine::TypeDescription* type : Engine::TypeRegistry::All()) {
        if (const auto* entry = type->FindAnnotation<Engine::AssetMenuEntry>()) {
            paths.push_back(entry->menuPath);
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::filesystem::path Create(std::string_view menuPath, const std::filesystem::path& folder) {
    const Engine::TypeDescription* type = Engine::AssetMenuEntry::FindType(menuPath);
    if (type == nullptr) {
        std::string known;
        for (const std::string& path : MenuPaths()) {
            known += "\n  " + path;
        }
        throw AuthorUsageError("no asset-menu entry \"" + std::string(menuPath) +
                               "\"; the entries are:" + (known.empty() ? std::string("\n  (none)") : known));
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        throw AuthorUsageError("no such folder: " + folder.string());
    }
    // An entry can sit on a type that cannot be made here; this test comes before CreateObject and
    // the cast to DataAsset, which throws on a mismatch.
    if (type->Kind() != Engine::TypeKind::DataAsset || type->IsAbstract()) {
        throw AuthorUsageError("the entry \"" + std::string(menuPath) + "\" is for " + type->Name() +
                               ", which is not a data asset that can be made");
    }

    const std::unique_ptr<Engine::Object> created = type->CreateObject();
    const Engine::AssetStore store(folder);
    Engine::Json json = store.DataAssetToJson(dynamic_cast<const Engine::DataAsset&>(*created));
    json.erase("name");
    const std::string text = json.dump(2) + "\n";

    const std::string defaultName = type->FindAnnotation<Engine::AssetMenuEntry>()->defaultName;
    // Number 0 stands for the bare name, so the order is "DataGroup.json", "DataGroup 1.json",
    // "DataGroup 2.json".
    for (int number = 0; number <= maxNumber; ++number) {
        const std::string name = number == 0 ? defaultName : defaultName + " " + std::to_string(number);
        const std::filesystem::path target = folder / (name + ".json");
        // The exists test skips names already taken; CreateNew has the last word, and when it
        // returns false the loop moves on to the next number.
        if (!std::filesystem::exists(target, error) && TextFile::CreateNew(target, text)) {
            return target;
        }
    }
    throw std::runtime_error("every name from \"" + defaultName + ".json\" to \"" + defaultName + " " +
                             std::to_string(maxNumber) + ".json\" is taken in " + folder.string());
}

} // namespace Author::NewAsset
