#pragma once

#include "engine/core/asset.hpp"

namespace Engine {

/// Base of records that live outside scenes and are edited as files (the stage list, the
/// object-type table, data groups). Derive from it, describe the type with `BW_DESCRIBE(T,
/// Engine::DataAsset)`, and the asset store loads it from a JSON file whose "type" names it.
class DataAsset : public Asset {
public:
    using Asset::Asset;
};

} // namespace Engine
