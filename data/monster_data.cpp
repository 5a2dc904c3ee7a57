/*
 * Registers a monster record's four fields under their stored names, tagging the name and
 * description as its node's title and description.
 */
#include "data/monster_data.hpp"

#include "data/data_editor_annotations.hpp"
#include "engine/core/describe.hpp"

using namespace PellanCollections::DataEditor;

BW_DESCRIBE(MonsterData, QueryableData) {
    d.Field("monsterName", &MonsterData::monsterName, NodeTitleAttribute{})
        .Field("monsterDescription", &MonsterData::monsterDescription, NodeDescriptionAttribute{})
        .Field("hp", &MonsterData::hp)
        .Field("atk", &MonsterData::atk);
}
