#pragma once

#include "engine/core/asset_menu_entry.hpp"

/// The asset-menu annotation, now an engine one (`Engine::AssetMenuEntry`); this name stays for
/// code written against the data layer.
using AssetMenuEntry = Engine::AssetMenuEntry;
