#include "data/queryable_data.hpp"

#include "engine/core/describe.hpp"

// Abstract: described so that members typed `Ref<QueryableData>` accept any record derived from it.
BW_DESCRIBE(QueryableData, Engine::DataAsset) {}
