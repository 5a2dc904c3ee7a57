/*
 * Describes an area's two fields, marking the name as the node title and the monster list as the
 * source of child nodes.
 */
#include "data/area_data.hpp"

#include "data/data_editor_annotations.hpp"
#include "engine/core/describe.hpp"

using namespace PellanCollections::DataEditor;

BW_DESCRIBE(AreaData, QueryableData) {
    d.Field("areaName", &AreaData::areaName, NodeTitleAttribute{})
        .Field("monsterDatas", &AreaData::monsterDatas, NodeElementAttribute{});
}
