/*
 * Registers a stage object type that adds nothing to its base.
 */
#include "stage/stage_object_treasure.hpp"

#include "engine/core/describe.hpp"

BW_DESCRIBE(StageObject_Treasure, StageObject) {}

StageObject_Treasure::~StageObject_Treasure() = default;
