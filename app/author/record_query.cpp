#include "app/author/record_query.hpp"

#include "app/author/author_usage_error.hpp"
#include "app/author/reference_collector.hpp"
#include "data/queryable_data_extensions.hpp"
#include "engine/core/asset_store.hpp"
#include "engine/core/type_description.hpp"
#include "engine/core/value_traits.hpp"

#include <typeindex>

namespace Author {

std::optional<Engine::Json> QueryRecord(const Engine::AssetStore& store, const Engine::DataAsset& table,
                                        const std::string& id) {
    const auto* records = dynamic_cast<const IQueryableDataSequence*>(&table);
    if (records == nullptr) {
        const Engine::TypeDescription* type = Engine::TypeRegistry::Of(table);
        throw AuthorUsageError((table.AssetPath().empty() ? table.Name() : table.AssetPath()) + " (a " +
                               (type != nullptr ? type->Name() : std::string("data asset")) +
                               ") holds no records to look up");
    }
    const QueryableDataRef found = QueryableDataExtensions::QueryByID<IQueryableData>(*records, id);
    if (!found) {
        return std::nullopt;
    }
    if (found.IsAsset()) {
        return store.DataAssetToJson(dynamic_cast<const Engine::DataAsset&>(*found.Asset().Get()));
    }

    // An entry held inside the table: it is the one entry with this identifier, so its position in
    // the table's walk is its index in the array the table writes.
    std::size_t index = 0;
    std::size_t count = 0;
    for (const QueryableDataRef& record : *records) {
        if (record && record->GetID() == id) {
            index = count;
        }
        ++count;
    }
    const Engine::Json written = store.DataAssetToJson(table);
    if (const auto data = written.find("data");
        data != written.end() && data->is_array() && data->size() == count) {
        return (*data)[index];
    }

    // A table that keeps its entries elsewhere: write the entry through its own description, naming
    // the objects it refers to.
    const IQueryableData& record = *found;
    const Engine::TypeDescription* type = Engine::TypeRegistry::Find(std::type_index(typeid(record)));
    if (type == nullptr) {
        throw AuthorUsageError("the record found has no type description");
    }
    ReferenceCollector references;
    Engine::Json json = Engine::Json::object();
    Engine::detail::WriteMembers(*type, dynamic_cast<const void*>(&record), references, json);
    return references.Described(json);
}

} // namespace Author
