#pragma once

#include "data/monster_data.hpp"
#include "data/queryable_data.hpp"
#include "engine/core/ref.hpp"

#include <string>
#include <vector>

/// A sample record: an area and the monsters in it, which the data editor shows as child nodes.
/// Its identifier is its name. The monsters are data assets of their own, named by file.
class AreaData : public QueryableData {
public:
    /// The node's title. Stored.
    std::string areaName;
    /// The monsters of the area; each is a child node. Stored.
    std::vector<Engine::Ref<MonsterData>> monsterDatas;

    std::optional<std::string> GetID() const override { return areaName; }
};
