#pragma once

#include "stage/stage_object.hpp"

/// A stage object kind without behaviour of its own: it plays exactly as a plain stage object, and
/// stages and the HUD tell it apart by its type.
class StageObject_Treasure : public StageObject {
public:
    StageObject_Treasure() = default;
    ~StageObject_Treasure() override;
};
