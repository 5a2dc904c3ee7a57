#include "engine/core/asset.hpp"
#include "engine/core/component.hpp"
#include "engine/core/data_asset.hpp"
#include "engine/core/describe.hpp"

namespace Engine {

// The roots of the described hierarchies: their own members are handled by the loader
// ("enabled" of a component, "name" of an asset).
BW_DESCRIBE(Component, void) {}
BW_DESCRIBE(Asset, void) {}
BW_DESCRIBE(DataAsset, Asset) {}

} // namespace Engine
