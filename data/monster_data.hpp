#pragma once

#include "data/queryable_data.hpp"

#include <cstdint>
#include <string>

/// A sample record: a monster with its name, description and strength. Its identifier is its name.
class MonsterData : public QueryableData {
public:
    /// The node's title. Stored.
    std::string monsterName;
    /// The node's description. Stored.
    std::string monsterDescription;
    /// Hit points. Stored.
    std::int32_t hp = 0;
    /// Attack strength. Stored.
    std::int32_t atk = 0;

    std::optional<std::string> GetID() const override { return monsterName; }
};
