#pragma once

#include "data/i_queryable_data.hpp"
#include "engine/core/data_asset.hpp"

/// A record that is a data asset of its own (a file under assets/), with an identifier: the base
/// of `DataGroup` and of the sample records. Derived types say what their identifier is.
class QueryableData : public Engine::DataAsset, public IQueryableData {
public:
    std::optional<std::string> GetID() const override = 0;

protected:
    QueryableData() = default;
};
