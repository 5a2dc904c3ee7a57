#pragma once

#include "stage/stage_object.hpp"

/// A person that wanders in its parent's horizontal plane inside a rectangle, changing direction at
/// random intervals and whenever it leaves the rectangle, and stops wandering while it is off the
/// ground (local height above 0.1).
///
/// All values are in the coordinates of the person's parent (its local position). The step is per
/// frame, not scaled by time, so the walking speed follows the frame rate; the change-of-direction
/// timer runs on game time. None of the fields is stored: every person starts from the values below.
///
/// Main thread only.
class StageObject_People : public StageObject {
public:
    /// Largest step per frame along each axis, local units.
    float velocidadMax = 0.01f;
    /// Bounds of the wander rectangle along local x and z (a person beyond one, strictly, turns back).
    float xMax = 2.5f;
    float zMax = 2.5f;
    float xMin = -2.5f;
    float zMin = -2.5f;
    /// Current step per frame along local x and z.
    float x = 0.0f;
    float z = 0.0f;
    /// Seconds since the last change of direction.
    float tiempo = 0.0f;
    /// Current heading, degrees about the vertical axis.
    float angulo = 0.0f;
    /// Seconds after which the next random change of direction is due.
    float tiempoInterval = 1.0f;

    StageObject_People() = default;
    ~StageObject_People() override;

protected:
    /// Picks the first direction (the timer is left as it is).
    void OnStart() override;
    /// Times, turns and steps once, unless the person is off the ground.
    void OnTick() override;

private:
    void FaceStep();
    void Turn();
};
